#pragma once

#include "core/soundkind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <functional>

// What a folder scan looks for. The start folders are one text, folders separated by
// ";". Without a pattern override every kind name K is searched as "*." + K; an
// override (one file name, or a pattern with "*" and "?") replaces them all.
struct FolderScanRequest {
    QString startFolders;
    QStringList kindNames; // "WAV", "MP3", "OGG", "WMA", "AAC", "MP4", "M4A"
    QString patternOverride;
    bool subFolders = true;
    // startFolders is one folder as it stands: a path from outside may hold a ";".
    bool singleStartFolder = false;
};

// Progress of a scan as it goes; any member may be left empty. The callbacks run on the
// thread that runs the scan.
struct FolderScanProgress {
    std::function<void(int count)> folderCounted;       // counting walk: folders so far
    std::function<void(const QString &path)> fileFound; // collecting walk: each find
    std::function<void(int done)> folderDone;           // collecting walk: folders handled
};

struct FolderScanResult {
    QStringList found;
    int foldersCounted = 0;
    bool cancelled = false;
};

// The scan names of kinds (SoundKindName, each once). WavFile stands for WAV and AIFF in
// the file list, but only "*.WAV" is searched for it.
QStringList SoundKindScanNames(const QList<SoundKind> &kinds);

// "*" and "?" wildcards as the file system search knows them; no character classes, so
// a file name with "[" in it is matched as it stands.
bool WildcardMatch(QStringView pattern, QStringView name, Qt::CaseSensitivity cs);

// The ";"-separated start folders, trimmed, empty parts left out.
QStringList SplitStartFolders(const QString &startFolders);

// Counting walk: every existing start folder and, with the sub-folder switch, all folders
// below it. Each folder is counted once even when symbolic links lead to it again, so a
// link loop ends. Stops early when `cancel` becomes true.
int CountScanFolders(const FolderScanRequest &request, const std::atomic_bool *cancel,
                     const FolderScanProgress &progress = {});

// Collecting walk: for each start folder in order (the walk stops at the first one that
// does not exist) the matching files of the folder, grouped by pattern in the request's
// order, then its sub-folders depth first, names in case-insensitive order. Found paths
// are the folder as walked + the file name.
FolderScanResult CollectScanFiles(const FolderScanRequest &request, const std::atomic_bool *cancel,
                                  const FolderScanProgress &progress = {});

// Both walks, counting first; the result carries the count.
FolderScanResult RunFolderScan(const FolderScanRequest &request, const std::atomic_bool *cancel,
                               const FolderScanProgress &progress = {});
