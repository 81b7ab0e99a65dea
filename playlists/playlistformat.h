#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The extensions the program reads and writes as playlists, upper case with the dot.
extern const std::array<QString, 4> PlaylistKindTable; // ".ZVT", ".M3U", ".PLS", ".CSV"
// Whether the path's extension, upper-cased, is one of PlaylistKindTable.
bool IsPlaylistKind(const QString &path);

// Playlists larger than this are not read: no real list comes near it, and reading a
// mistaken multi-gigabyte file would exhaust the memory.
constexpr qint64 MaxPlaylistBytes = 64 * 1024 * 1024;

// The lines of a playlist file: UTF-8, or Latin-1 when the bytes are no valid UTF-8;
// LF or CR LF line ends. A last line end does not start another line.
struct PlaylistText {
    enum Status { Ok, Missing, Unreadable, TooLarge };
    Status status = Missing;
    QStringList lines;
};
PlaylistText ReadPlaylistText(const QString &path, qint64 maxBytes = MaxPlaylistBytes);

// One row of the file list as a playlist keeps it.
struct PlaylistRow {
    QString path;       // full path
    qint64 seconds = 0; // the whole seconds of the length column
};

// The entry written for `fullPath`: the path itself, or with `relative` the path seen from
// `playlistFolder`, one "../" per folder to climb and "./" in front when none is needed,
// so that every reader takes it for a relative path.
QString PlaylistEntryPath(const QString &fullPath, const QString &playlistFolder, bool relative);

// A path written on Windows ("C:\Musik\a.mp3", "\\server\a.mp3", "..\a.mp3"). It is kept as
// written, so the file list reports it as missing instead of guessing where it went.
bool IsWindowsStyleEntry(const QString &entry);

// The full path of an own-format entry read from a playlist in `playlistFolder`; empty for
// a line that cannot be a path (empty, or holding a NUL character).
QString ResolvePlaylistEntry(const QString &entry, const QString &playlistFolder);

// The entries of an own-format file. With `dropIndexLine` a last line that is non-empty and
// at most 5 characters long is the selection index (1 when it is no number) and is removed;
// without such a line `index` is -1.
QStringList OwnPlaylistEntries(QStringList lines, bool dropIndexLine, int *index = nullptr);

// The import scanner: picks sound-file paths out of arbitrary text lines, relative ones
// resolved against `folder`. With `csv` each line is split into its fields first.
QStringList ScanPlaylistLines(const QStringList &lines, const QString &folder, bool csv);
// One line of the scanner; empty when the line names no sound file.
QString ScanPlaylistLine(const QString &line, const QString &folder);

// One row as the writers need it.
struct PlaylistWriteItem {
    QString entry; // what PlaylistEntryPath gives
    QString title; // the file name without its extension
    qint64 seconds = 0;
};
QList<PlaylistWriteItem> PlaylistWriteItems(const QList<PlaylistRow> &rows,
                                            const QString &playlistFolder, bool relative);

// A written format. Every extension outside the table gets the own format.
class PlaylistFormat {
public:
    virtual ~PlaylistFormat() = default;
    virtual QString extension() const = 0;
    // The whole file. `selectedIndex` is the selected row (-1 for none).
    virtual QByteArray write(const QString &playlistPath, const QList<PlaylistWriteItem> &items,
                             int selectedIndex) const = 0;
};
const PlaylistFormat &PlaylistFormatFor(const QString &playlistPath);

// The full paths a playlist file lists, in its order: an own-format file (".zvt") by its
// reader without the selection line, any other by the import scanner. Empty when the file
// cannot be read (`status` tells why).
QStringList ReadPlaylistEntries(const QString &playlistPath,
                                PlaylistText::Status *status = nullptr);
