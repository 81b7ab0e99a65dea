#pragma once

#include "playlists/playlistcontents.h"
#include "playlists/playlisttoolrun.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Looking for the files of a playlist's missing entries and, per find, moving or copying
// the file back or adjusting the playlist to where it is now.
struct PlaylistLocateRequest {
    QString playlistPath;
    QList<PlaylistContentRow> rows;
    int focusedRow = -1;  // the row handled without `allRows`
    bool allRows = false; // every missing row, and the "apply to all" check box
    QString startFolders; // ";"-separated
    bool subFolders = true;
};

struct PlaylistLocateResult {
    QList<PlaylistContentRow> rows; // adjusted rows point at their finds
    int found = 0;                  // rows whose file was found
    int adjusted = 0;               // rows whose playlist line was changed
    bool cancelled = false;         // ended by a cancel: nothing written
    bool written = false;           // the playlist file was rewritten
    QString startFolders;           // narrowed to a find's folder when the user agreed
};

// Several finds: the index of the path the user takes, or -1 when the window is left
// without taking one.
using ChooseFoundPath = std::function<int(const QStringList &paths)>;

PlaylistLocateResult LocateMissingFiles(const PlaylistLocateRequest &request, PlaylistToolRun &run,
                                        const ChooseFoundPath &choosePath);

// The playlist text with the entry for `entryPath` (a row's path, or a Windows entry as
// written) pointing at `foundPath` instead. The line holding the file name decides the
// form: one that climbs folders ("../" or "..\") gets the found path relative to
// `playlistFolder`, any other the full path. Only the first occurrence, ignoring case, is
// replaced; `changed` tells whether there was one.
QString AdjustPlaylistEntry(const QString &text, const QString &playlistFolder,
                            const QString &entryPath, const QString &foundPath, bool *changed);

// The file name of a row's path; a Windows entry ("..\Old\a.mp3") is split at "\" too.
QString EntryFileName(const QString &entryPath);
