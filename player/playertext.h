#pragma once

#include <QString>
#include <QtGlobal>

class PlayerList;

// The time label: "hh:mm:ss" of the whole seconds played; negative seconds give "".
QString PlayTimeText(double seconds);

// The position slider works in steps of one per cent of the stream, as its left edge on
// a track of `span` steps: the edge for `position` bytes of `sliderLength`...
int SliderLeftFor(qint64 position, qint64 sliderLength, int span);
// ...and the byte position a slider released at `left` seeks to.
qint64 SeekBytesFor(int left, qint64 sliderLength, int span);

// The message when a row cannot be played: its path, then the engine's error text.
QString PlayErrorText(const QString &path, int errorCode);

// Shown when playing starts while the computer is to shut down after the last song.
QString ShutdownAfterLastSongInfo();

// The info text of the tray icon for `row`: file, length, size, bitrate, sampling rate,
// mode, play position and playlist name, HTML-styled. Empty when `row` is no row.
QString TrayPlayInfoText(const PlayerList &list, int row, const QString &timeLabel,
                         const QString &playlistPath);
