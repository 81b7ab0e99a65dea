#pragma once

#include "playlists/playlistcontents.h"
#include "playlists/playlisttoolrun.h"

#include <QList>
#include <QString>

// One rescan: the playlist's new content is exactly the sound files found in the folder of
// its first row.
struct PlaylistRescanRequest {
    QString playlistPath;
    QString nodeText;     // the playlist's name in the tree, for the log
    QString firstRowPath; // full path of the first row
    int rowsBefore = 0;
    bool automatic = false;           // runs when the playlist is selected: no questions
    bool automaticSubFolders = false; // "Im Haupt- und Subordnern"
    bool relativeEntries = false;     // entries written relative to the playlist's folder
    bool fileNameAsTitle = true;      // for the new rows
};

struct PlaylistRescanResult {
    enum Outcome {
        FolderMissing, // reported, nothing changed
        Cancelled,     // the scan was stopped, nothing changed
        NothingFound,  // no sound file in the folder, the playlist left as it was
        Rewritten,
        WriteFailed, // reported, the file left as it was
    };
    Outcome outcome = FolderMissing;
    int difference = 0; // files found minus rows before
    QList<PlaylistContentRow> rows;
};

// Scans, rewrites the playlist in the format of its extension (one atomic replace, the
// first row selected) and reports the difference: status and log always, an information
// box only when run by hand.
PlaylistRescanResult RescanPlaylist(const PlaylistRescanRequest &request, PlaylistToolRun &run);

// The log file's base name.
inline const QString PlaylistRescanLogName =
    QStringLiteral("Zelvanore_Playlisten aktuallisieren_LogFile");
