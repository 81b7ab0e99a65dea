#pragma once

#include <QString>
#include <QStringList>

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

// Moves each file to the desktop trash. Returns the paths that went; the others failed.
QStringList MoveFilesToTrash(const QStringList &paths);

// Copies or moves each file into `folder` (which ends with "/"), giving a colliding name a
// new one. `targets` gets one entry per path: the new path, or empty where it failed.
// True when every file arrived.
bool CopyFilesTo(const QStringList &paths, const QString &folder, QStringList &targets);
bool MoveFilesTo(const QStringList &paths, const QString &folder, QStringList &targets);

// Renames a file inside its folder; false when the target exists or the rename failed.
// A change of letter case alone is a rename like any other.
bool RenameFile(const QString &path, const QString &newName);
