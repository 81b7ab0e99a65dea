/*
 * Translates between playlist files and lists of paths. For reading, ReadPlaylistText delivers the
 * lines within a size limit; ZVT lines then pass OwnPlaylistEntries and ResolvePlaylistEntry,
 * while other formats are searched by ScanPlaylistLines. The index line has to be taken off before
 * resolving, or "12" would become a file of that name in the playlist's folder. For writing,
 * PlaylistWriteItems prepares the rows and the format chosen by PlaylistFormatFor turns them into
 * bytes; saving them is left to the caller.
 */
#include "playlists/playlistformat.h"

#include "core/boundedread.h"
#include "playlists/htmlentities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

// Upper case with the dot; lookups have to bring the extension into this form first.
const std::array<QString, 4> PlaylistKindTable = {QStringLiteral(".ZVT"), QStringLiteral(".M3U"),
                                                  QStringLiteral(".PLS"), QStringLiteral(".CSV")};

bool IsPlaylistKind(const QString &path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return false;
    // "mix.m3u" is compared as ".M3U". The whole suffix must match, so ".m3u8" is not a playlist
    // kind here.
    const QString ext = QLatin1Char('.') + suffix.toUpper();
    return std::find(PlaylistKindTable.begin(), PlaylistKindTable.end(), ext) !=
           PlaylistKindTable.end();
}

PlaylistText ReadPlaylistText(const QString &path, qint64 maxBytes) {
    PlaylistText text;
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return text;
    // Refuses a large file by its size before it is opened.
    if (info.size() > maxBytes) {
        text.status = PlaylistText::TooLarge;
        return text;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        text.status = PlaylistText::Unreadable;
        return text;
    }
    // The size may have grown since it was looked at; never read more than allowed.
    const QByteArray bytes = readAtMost(file, maxBytes);
    if (bytes.size() > maxBytes) {
        text.status = PlaylistText::TooLarge;
        return text;
    }
    // UTF-8 is tried first because it can fail: a lone Latin-1 byte for "ü" is invalid there.
    // Latin-1 gives every byte a character, so as a first try it would accept everything and
    // garble UTF-8 names.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString all = utf8.decode(bytes);
    if (utf8.hasError())
        all = QString::fromLatin1(bytes);
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece after the last line end. That piece
    // is dropped and the "\r" cut, leaving "a" and "b". An empty file ends up with no lines.
    text.lines = all.split(QLatin1Char('\n'));
    if (!text.lines.isEmpty() && text.lines.last().isEmpty())
        text.lines.removeLast();
    for (QString &line : text.lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    text.status = PlaylistText::Ok;
    return text;
}

QString PlaylistEntryPath(const QString &fullPath, const QString &playlistFolder, bool relative) {
    if (!relative)
        return fullPath;
    // For the folder "/m/lists", "/m/lists/a.mp3" becomes "./a.mp3" and "/m/b.mp3" becomes
    // "../b.mp3". The added "./" gives ScanPlaylistLine a visible start of the path. A result that
    // is still absolute has no relative form and stays as it is.
    const QString rel = QDir(playlistFolder).relativeFilePath(fullPath);
    if (rel.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(rel))
        return rel;
    return QStringLiteral("./") + rel;
}

namespace {

// The full path of `entry` seen from `folder`. Steps above the root stay at the root, as
// the system resolves them, instead of leaving "/../" in front.
QString fullEntryPath(const QString &folder, const QString &entry) {
    QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(entry));
    // Example: "../../a.mp3" seen from "/m" is cleaned to "/../a.mp3"; removing three characters
    // leaves "/a.mp3".
    while (path.startsWith(QLatin1String("/../")))
        path.remove(0, 3);
    if (path == QLatin1String("/.."))
        path = QStringLiteral("/");
    return path;
}

} // namespace

// Recognizes "C:\", "\\" and "..\" at the start. The length is tested first, so the single
// characters are not read past the end of a short entry.
bool IsWindowsStyleEntry(const QString &entry) {
    if (entry.size() >= 3 && entry.at(0).isLetter() && entry.at(1) == QLatin1Char(':') &&
        entry.at(2) == QLatin1Char('\\'))
        return true;
    return entry.startsWith(QLatin1String("\\\\")) || entry.startsWith(QLatin1String("..\\"));
}

QString ResolvePlaylistEntry(const QString &entry, const QString &playlistFolder) {
    if (entry.trimmed().isEmpty() || entry.contains(QChar(0)))
        return {};
    // Returned unchanged, because on Linux a backslash is an ordinary character and "C:\a.mp3"
    // would turn into a file name below the playlist's folder.
    if (IsWindowsStyleEntry(entry))
        return entry;
    return fullEntryPath(playlistFolder, entry);
}

QStringList OwnPlaylistEntries(QStringList lines, bool dropIndexLine, int *index) {
    int selected = -1;
    // The last line counts as the index when it has 1 to 5 characters: "./a.mp3" followed by "2"
    // gives one entry and index 2. A short line that is no number is removed as well and gives 1.
    // Without such a line the index stays -1 and the lines stay complete.
    if (dropIndexLine && !lines.isEmpty() && !lines.last().isEmpty() && lines.last().size() <= 5) {
        bool ok = false;
        selected = lines.takeLast().trimmed().toInt(&ok);
        if (!ok)
            selected = 1;
    }
    if (index)
        *index = selected;
    return lines;
}

namespace {

// The fields of one CSV record separated by `sep`, quotes removed and doubled quotes
// undone. A record without quotes comes back as its plain pieces.
QStringList splitCsvRecord(const QString &line, QChar sep) {
    QStringList fields;
    QString field;
    bool quoted = false;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes, two quotes in a row stand for one; the second is skipped so that
                // it does not end the quoted part.
                if (i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == sep) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no separator behind it and is added here, so even an empty record gives
    // one empty field.
    fields << field;
    return fields;
}

// The earliest position at which any of `needles` occurs; -1 when none does.
qsizetype earliest(const QString &text, std::initializer_list<QLatin1String> needles) {
    qsizetype best = -1;
    for (const QLatin1String &needle : needles) {
        const qsizetype at = text.indexOf(needle);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    return best;
}

} // namespace

// Tries the readings of a line from the most certain to the loosest: an existing file in the
// playlist's folder, a file URL, a Windows drive path, a path with slashes, and last one with
// backslashes only. An empty result means the line names no file. Except for the first reading,
// the disk is not asked, so the path returned may not exist.
QString ScanPlaylistLine(const QString &rawLine, const QString &folder) {
    QString line = rawLine.trimmed();
    if (line.contains(QChar(0)))
        return {};
    // An extended M3U title line: on Linux titles hold "/" often ("AC/DC"), it names no file.
    if (line.startsWith(QLatin1String("#EXTINF:"), Qt::CaseInsensitive))
        return {};
    const QString upper = line.toUpper();
    qsizetype p = -1;
    for (const char *kind : {".WAV", ".MP3", ".OGG", ".WMA", ".AAC", ".MP4", ".M4A"}) {
        p = upper.indexOf(QLatin1String(kind));
        if (p >= 0)
            break;
    }
    if (p < 0)
        return {};
    // Each extension in the list is a dot and three letters. What follows, such as closing quotes
    // or markup, is cut off.
    line.truncate(p + 4);
    // Many playlists made on Linux hold bare names ("b.wav") or paths below their folder
    // without "./" ("Rock/a.mp3"); such an entry is the file in the playlist's folder when
    // that file exists.
    {
        static const QRegularExpression plsKey(QStringLiteral("^File\\d+="),
                                               QRegularExpression::CaseInsensitiveOption);
        // "File1=b.wav" is looked up as "b.wav". Absolute paths, backslash paths and addresses are
        // left to the later steps.
        const QRegularExpressionMatch key = plsKey.match(line);
        const QString bare = key.hasMatch() ? line.mid(key.capturedLength()) : line;
        if (!bare.startsWith(QLatin1Char('/')) && !bare.contains(QLatin1Char('\\')) &&
            !bare.contains(QLatin1String("://"))) {
            const QString local = fullEntryPath(folder, bare);
            if (QFileInfo(local).isFile())
                return local;
        }
    }
    // A bare name that is not in the folder gives no path to work with.
    if (!line.contains(QLatin1Char('/')) && !line.contains(QLatin1Char('\\')))
        return {};

    const qsizetype fileUrl = line.indexOf(QLatin1String("file://"), 0, Qt::CaseInsensitive);
    if (fileUrl >= 0) {
        const QString local = QUrl(line.mid(fileUrl)).toLocalFile();
        return local.isEmpty() ? QString() : QDir::cleanPath(local);
    }
    // A stream address is no file.
    if (line.contains(QLatin1String("://")))
        return {};

    QString entry;
    const qsizetype drive = line.indexOf(QLatin1String(":\\"));
    // At least one character must stand before the colon, the drive letter. "File1=C:\m\a.mp3" has
    // the colon at 7, so the entry starts at 6 with "C:\m\a.mp3".
    if (drive >= 1) {
        entry = line.mid(drive - 1);
    } else if (line.contains(QLatin1Char('/'))) {
        // Where a path can start: a parent or current folder step, or the root.
        const qsizetype start =
            earliest(line, {QLatin1String("../"), QLatin1String("./"), QLatin1String("/")});
        // The branch guarantees a "/", so a start is found. From "/m/lists", the line <media
        // src="../a.mp3 is cut to "../a.mp3" and gives "/m/a.mp3".
        entry = fullEntryPath(folder, line.mid(start));
    } else {
        // Backslashes only: written on Windows, kept as it stands.
        qsizetype start = line.indexOf(QLatin1String("..\\"));
        if (start < 0)
            start = line.indexOf(QLatin1Char('\\'));
        entry = line.mid(start);
    }
    // Entries taken from markup may hold "&amp;" for "&". Existing files and file URLs have
    // already returned above, so their names are not decoded.
    return DecodeHtmlEntities(entry);
}

QStringList ScanPlaylistLines(const QStringList &lines, const QString &folder, bool csv) {
    QStringList entries;
    for (const QString &line : lines) {
        if (!csv) {
            const QString entry = ScanPlaylistLine(line, folder);
            if (!entry.isEmpty())
                entries << entry;
            continue;
        }
        // Field by field undoes the quoting; a path with an unquoted ";" is found by
        // the whole line.
        QString found;
        // The first field with a path wins, so a record gives at most one entry. In a record with
        // the fields 1, a, /m/a.mp3 and 215 the third one matches. Column titles hold no sound
        // file extension and yield nothing.
        for (const QString &field : splitCsvRecord(line.trimmed(), QLatin1Char(';'))) {
            found = ScanPlaylistLine(field, folder);
            if (!found.isEmpty())
                break;
        }
        if (found.isEmpty())
            found = ScanPlaylistLine(line, folder);
        if (!found.isEmpty())
            entries << found;
    }
    return entries;
}

// Keeps the order of the rows, so an index into them is also valid for the items.
QList<PlaylistWriteItem> PlaylistWriteItems(const QList<PlaylistRow> &rows,
                                            const QString &playlistFolder, bool relative) {
    QList<PlaylistWriteItem> items;
    items.reserve(rows.size());
    for (const PlaylistRow &row : rows) {
        PlaylistWriteItem item;
        item.entry = PlaylistEntryPath(row.path, playlistFolder, relative);
        // The name without its extension; "cut four characters" would leave a dot of ".aiff".
        item.title = QFileInfo(row.path).completeBaseName();
        item.seconds = row.seconds;
        items << item;
    }
    return items;
}

namespace {

// The last line gets a line end too; ReadPlaylistText removes the empty piece this leaves after
// splitting.
QByteArray joinLines(const QStringList &lines) {
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// One entry per line and the index as the last line, which is written even for an empty list.
// OwnPlaylistEntries takes it off again when reading.
class ZvtFormat final : public PlaylistFormat {
public:
    QString extension() const override { return QStringLiteral(".ZVT"); }
    QByteArray write(const QString &, const QList<PlaylistWriteItem> &items,
                     int selectedIndex) const override {
        QStringList lines;
        for (const PlaylistWriteItem &item : items)
            lines << item.entry;
        lines << QString::number(selectedIndex < 1 ? 1 : selectedIndex);
        return joinLines(lines);
    }
};

// A title line goes before each entry. ScanPlaylistLine skips lines starting with "#EXTINF:", so a
// title that looks like a file name is not read back as an entry.
class M3uFormat final : public PlaylistFormat {
public:
    QString extension() const override { return QStringLiteral(".M3U"); }
    QByteArray write(const QString &, const QList<PlaylistWriteItem> &items, int) const override {
        QStringList lines{QStringLiteral("#EXTM3U")};
        for (const PlaylistWriteItem &item : items) {
            // The title is filled in last, so a "%1" inside it is kept as text.
            lines << QStringLiteral("#EXTINF:%1,%2").arg(item.seconds).arg(item.title);
            lines << item.entry;
        }
        return joinLines(lines);
    }
};

// The keys are numbered from 1, and the entry count is written after the loop, when n holds the
// total.
class PlsFormat final : public PlaylistFormat {
public:
    QString extension() const override { return QStringLiteral(".PLS"); }
    QByteArray write(const QString &playlistPath, const QList<PlaylistWriteItem> &items,
                     int) const override {
        QStringList lines{QStringLiteral("[playlist]"),
                          QStringLiteral("PlaylistName=") +
                              QFileInfo(playlistPath).completeBaseName()};
        int n = 0;
        for (const PlaylistWriteItem &item : items) {
            ++n;
            lines << QStringLiteral("File%1=%2").arg(n).arg(item.entry);
            lines << QStringLiteral("Title%1=%2").arg(n).arg(item.title);
            lines << QStringLiteral("Length%1=%2").arg(n).arg(item.seconds);
        }
        lines << QStringLiteral("NumberOfEntries=%1").arg(n);
        lines << QStringLiteral("Version=2");
        return joinLines(lines);
    }
};

class CsvFormat final : public PlaylistFormat {
public:
    QString extension() const override { return QStringLiteral(".CSV"); }
    QByteArray write(const QString &, const QList<PlaylistWriteItem> &items, int) const override {
        // Takes the value as a copy to change it. With each field quoted, a ";" in a name does not
        // split it, and splitCsvRecord undoes the doubled quotes.
        auto quote = [](QString value) {
            value.replace(QLatin1Char('"'), QLatin1String("\"\""));
            return QLatin1Char('"') + value + QLatin1Char('"');
        };
        QStringList lines{QStringLiteral("\"Nr.\";\"Filename\";\"File Ordner\";\"Laenge\"")};
        int n = 0;
        for (const PlaylistWriteItem &item : items) {
            ++n;
            lines << QStringList{quote(QString::number(n)), quote(item.title), quote(item.entry),
                                 quote(QString::number(item.seconds))}
                         .join(QLatin1Char(';'));
        }
        return joinLines(lines);
    }
};

} // namespace

// The formats are static and without state, so the returned reference stays valid and can be
// shared. ZVT is the fallback: "list.txt" or a name without extension is written in that format.
const PlaylistFormat &PlaylistFormatFor(const QString &playlistPath) {
    static const ZvtFormat zvt;
    static const M3uFormat m3u;
    static const PlsFormat pls;
    static const CsvFormat csv;
    const QString ext = QLatin1Char('.') + QFileInfo(playlistPath).suffix().toUpper();
    for (const PlaylistFormat *format :
         std::initializer_list<const PlaylistFormat *>{&m3u, &pls, &csv})
        if (format->extension() == ext)
            return *format;
    return zvt;
}

// A failed read leaves no lines, so the result is empty and only `status` gives the reason.
// Relative entries are resolved against the playlist's own folder, not the working folder.
QStringList ReadPlaylistEntries(const QString &playlistPath, PlaylistText::Status *status) {
    const PlaylistText text = ReadPlaylistText(playlistPath);
    if (status)
        *status = text.status;
    const QFileInfo info(playlistPath);
    const QString folder = info.absolutePath();
    const QString suffix = info.suffix().toUpper();
    if (suffix != QLatin1String("ZVT"))
        return ScanPlaylistLines(text.lines, folder, suffix == QLatin1String("CSV"));
    QStringList entries;
    // The index line is dropped and its value not asked for, as only the paths matter here.
    for (const QString &line : OwnPlaylistEntries(text.lines, true)) {
        const QString entry = ResolvePlaylistEntry(line, folder);
        if (!entry.isEmpty())
            entries << entry;
    }
    return entries;
}
