#pragma once

#include "playlists/playlistformat.h"

#include <QList>
#include <QString>

class Prompter;
class TID3v1;
class TID3v2;

// One row of the playlist manager's contents list: an entry of a playlist file with what
// the disk says about it.
struct PlaylistContentRow {
    QString title; // "Datei nicht gefunden!" for a missing file
    QString artist, album, genre;
    qint64 seconds = 0; // whole seconds of the playing time
    QString path;       // full path
    QString readOnly;   // "Ja", "Nein", or empty for a missing file
    bool found = false;
    qint64 size = 0;
};

struct PlaylistContents {
    QList<PlaylistContentRow> rows;
    qint64 totalBytes = 0;
    qint64 totalSeconds = 0;
    PlaylistText::Status status = PlaylistText::Missing;
};

// The row of one entry. MP3 files give their length and tags (each of title, artist, album
// and genre from the ID3v2 tag, else from the ID3v1 tag); WAV, AIFF, Ogg and WMA files their
// length; AAC, MP4 and M4A files length 0. With `fileNameAsTitle` a file without a title
// shows its name without the extension.
PlaylistContentRow ReadPlaylistContentRow(const QString &path, bool fileNameAsTitle,
                                          Prompter &prompter, TID3v1 &v1, TID3v2 &v2);

// Every entry of a playlist file in its order (ReadPlaylistEntries) with the totals.
PlaylistContents ReadPlaylistContents(const QString &playlistPath, bool fileNameAsTitle,
                                      Prompter &prompter);

// "%d:%2.2d": whole minutes (not limited to 59) and the remaining seconds.
QString PlaylistLengthText(qint64 seconds);
