#pragma once

#include "core/folderscan.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class Prompter;

// A folder scan as the playlist manager's tools run it: with the "Suche in Ordner" window
// and its "Abbruch" in the program, straight through in tests. `cancelled` in the result
// tells that the user stopped it.
using PlaylistFolderScan = std::function<FolderScanResult(const FolderScanRequest &request)>;

// What one run of a manager tool works with: the questions, the scan, the message panel
// and the lines the run collects for its log file.
struct PlaylistToolRun {
    Prompter &prompter;
    PlaylistFolderScan scan;
    std::function<void(const QString &text)> status;
    QStringList log;

    void showStatus(const QString &text) {
        if (status)
            status(text);
    }
    // The message panel and the log get the same line.
    void report(const QString &text) {
        showStatus(text);
        log << text;
    }
};

// The kinds a rescan looks for: "WAV", "AIF", "MP3", "OGG", "WMA", "AAC", "MP4", "M4A".
QStringList RescanKindNames();

// Saves a tool's log lines (UTF-8, one a line) as LogFileNameFor(logFolder, baseName, when),
// creating the log folder when needed. The saved path, or empty when it could not be written.
QString SavePlaylistToolLog(const QStringList &lines, const QString &logFolder,
                            const QString &baseName, const QDateTime &when);

// The file operations of the tools. None leaves a half-written file at the target: a copy
// is written beside it under a temporary name and renamed into place only when complete.
// On failure `error` gets the system's report.
bool CopyFileReplacing(const QString &from, const QString &to, QString *error = nullptr);
bool MoveFileReplacing(const QString &from, const QString &to, QString *error = nullptr);
// A file that is at `to` already, or appears there meanwhile, is never replaced.
bool MoveFileNoReplace(const QString &from, const QString &to, QString *error = nullptr);

// True when `path` is `folder` itself or lies below it (the real paths behind links are
// compared as well).
bool PathLiesBelow(const QString &path, const QString &folder);
