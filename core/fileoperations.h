#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Plain file operations behind the file list's trash, copy, move and rename. None of them
// overwrites an existing file.

// The name `fileName` gets in `folder` without hitting an existing entry: the name itself
// when free, else "Song (2).mp3", "Song (3).mp3", ...
QString CollisionFreeName(const QString &folder, const QString &fileName);

// `newName` with the extension of `oldName` in place of its own ("Track" or "Track.wav"
// with "Song.mp3" give "Track.mp3").
QString NameKeepingExtension(const QString &oldName, const QString &newName);

// True when `name` can be a file name in the same folder: not empty, no "/", not "." or
// "..", no NUL.
bool IsPlainFileName(const QString &name);

// The file list's batch operations on whole files.
enum class FileOperationKind { Trash, Copy, Move };

struct FileOperationRequest {
    FileOperationKind kind = FileOperationKind::Copy;
    QStringList paths;
    QString folder; // target of copy and move, ends with "/"
};

struct FileOperationResult {
    // One entry per path: where the file is now (for the trash: the path it left), or
    // empty where it failed or was not reached after a cancel.
    QStringList targets;
    bool cancelled = false;
    int arrived() const;
    bool allArrived() const { return arrived() == targets.size(); }
};

// Runs the operation file by file: the trash takes each file; copy and move put it into
// the folder, a colliding name getting a new one. `cancel` is looked at between files
// (a file is never left half done); `fileDone` follows each file with the number done.
FileOperationResult RunFileOperation(const FileOperationRequest &request,
                                     const std::atomic_bool *cancel = nullptr,
                                     const std::function<void(int done)> &fileDone = {});

// Renames a file inside its folder; false when the target exists or the rename failed.
// A change of letter case alone is a rename like any other.
bool RenameFile(const QString &path, const QString &newName);

// Renames `from` to `to` without ever replacing a file at `to`, even one that appears
// between a check and the rename. 0 on success, else the system's error number (EEXIST
// when `to` is taken).
int RenameNoReplace(const QString &from, const QString &to);

// A read-only file is one whose owner may not write it; clearing the protection gives the
// owner the write bit back.
bool IsReadOnlyFile(const QString &path);
bool ClearReadOnly(const QString &path);
