/*
 * Builds the contents list of a playlist: one row per entry with title, tags, playing time, size
 * and read-only state, plus totals over the rows. ReadPlaylistContents gets the full entry paths
 * from ReadPlaylistEntries and passes each one to ReadPlaylistContentRow, which looks at the file
 * on disk. The two tag reader objects are created once per playlist and reused for its rows.
 */
#include "playlists/playlistcontents.h"

#include "core/fileoperations.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"
#include "metadata/soundfile.h"
#include "metadata/soundinfo.h"

#include <QFileInfo>

#include <cmath>

namespace {

const QString yes = QStringLiteral("Ja");
const QString no = QStringLiteral("Nein");

// Cuts fractions off, so 215.9 becomes 215. NaN, infinite, zero and negative durations give 0,
// because converting NaN or infinity to an integer is undefined in C++.
qint64 wholeSeconds(double duration) {
    return duration > 0 && std::isfinite(duration) ? qint64(duration) : 0;
}

qint64 lengthOf(SoundKind kind, const QString &path, Prompter &prompter) {
    switch (kind) {
    case WavFile: {
        TWAVRecord record;
        ReadWavInfo(path, record, prompter);
        return wholeSeconds(record.Duration);
    }
    case OggFile:
    case WmaFile: {
        TCompressedRecord record;
        ReadCompressedInfo(kind, path, record, prompter);
        return wholeSeconds(record.Duration);
    }
    default:
        return 0;
    }
}

} // namespace

PlaylistContentRow ReadPlaylistContentRow(const QString &path, bool fileNameAsTitle,
                                          Prompter &prompter, TID3v1 &v1, TID3v2 &v2) {
    PlaylistContentRow row;
    row.path = path;
    const QFileInfo info(path);
    // A missing file returns here with size and seconds still 0, so it adds nothing to the totals,
    // and its message is not replaced by the file name below.
    if (!info.isFile()) {
        row.title = QStringLiteral("Datei nicht gefunden!");
        return row;
    }
    row.found = true;
    row.readOnly = IsReadOnlyFile(path) ? yes : no;
    row.size = info.size();
    const SoundKind kind = SoundFileKind(path);
    if (kind == Mp3File) {
        MPEGRecord record;
        ReadMp3Info(path, record);
        row.seconds = wholeSeconds(record.Duration);
        const TTagRecord tags = ReadTags(path, false, v1, v2);
        // Chosen field by field: a row can show the ID3v2 title next to the ID3v1 album when the
        // ID3v2 album is empty.
        auto pick = [](const QString &v2Value, const QString &v1Value) {
            return v2Value.isEmpty() ? v1Value : v2Value;
        };
        row.title = pick(tags.V2Title, tags.V1Title);
        row.artist = pick(tags.V2Artist, tags.V1Artist);
        row.album = pick(tags.V2Album, tags.V1Album);
        row.genre = pick(tags.V2Genre, tags.V1Genre);
    } else {
        row.seconds = lengthOf(kind, path, prompter);
    }
    if (row.title.isEmpty() && fileNameAsTitle)
        row.title = info.completeBaseName();
    return row;
}

PlaylistContents ReadPlaylistContents(const QString &playlistPath, bool fileNameAsTitle,
                                      Prompter &prompter) {
    PlaylistContents contents;
    // A playlist that cannot be read gives no entries; the status tells that apart from an empty
    // one.
    const QStringList entries = ReadPlaylistEntries(playlistPath, &contents.status);
    TID3v1 v1;
    TID3v2 v2;
    contents.rows.reserve(entries.size());
    for (const QString &entry : entries) {
        PlaylistContentRow row = ReadPlaylistContentRow(entry, fileNameAsTitle, prompter, v1, v2);
        contents.totalBytes += row.size;
        contents.totalSeconds += row.seconds;
        contents.rows.append(std::move(row));
    }
    return contents;
}

// Example: 3725 seconds give "62:05".
QString PlaylistLengthText(qint64 seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
