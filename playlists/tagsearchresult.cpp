/*
 * Turns tag search hits into figures and text: the size and playing time of one file, running
 * totals over ticked hits with their captions, and the lines or bytes of an export. The per-file
 * sums are computed once and handed to the totals with a sign, so the totals do not touch the
 * disk. Both byte builders end in the same UTF-8 writer.
 */
#include "playlists/tagsearchresult.h"

#include "core/numberformat.h"
#include "core/ordnerverwaltung.h"
#include "metadata/soundfile.h"
#include "metadata/soundinfo.h"

#include <QFileInfo>

namespace {

constexpr double maxCountedSeconds = 10000000;

QString folderOf(const QString &path) {
    return withTrailingSlash(QFileInfo(path).path());
}

QString nameOf(const QString &path) {
    return QFileInfo(path).fileName();
}

} // namespace

TagSearchFileSums TagSearchFileSumsOf(const QString &path) {
    TagSearchFileSums sums;
    if (!QFileInfo(path).isFile())
        return sums;
    MPEGRecord info;
    ReadMp3Info(path, info);
    sums.kiloBytes = FileSizeOf(path, false);
    // NaN fails both comparisons and leaves 0 seconds, as does a negative length. The fraction is
    // cut: 245.9 s counts as 245.
    if (info.Duration >= 0 && info.Duration <= maxCountedSeconds)
        sums.seconds = qint64(info.Duration);
    return sums;
}

// Unticking must pass the same sums that ticking added, otherwise the totals no longer return to
// zero.
void TagSearchTotals::change(const TagSearchFileSums &sums, bool ticked) {
    const int sign = ticked ? 1 : -1;
    m_count += sign;
    m_kiloBytes += sign * sums.kiloBytes;
    m_seconds += sign * sums.seconds;
}

QString TagSearchTotals::countText() const {
    return QStringLiteral("Anzahl markierter Dateien: %1 ").arg(NumberFormat::integer(m_count));
}

QString TagSearchTotals::playTimeText() const {
    // 3723 s gives 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3, so "01:02:03". Hours are not
    // wrapped at 24.
    return QString::asprintf("Spielzeit: %2.2d:%2.2d:%2.2d min", int(m_seconds / 3600),
                             int(m_seconds / 60 % 60), int(m_seconds % 60));
}

QString TagSearchTotals::sizeText() const {
    return QStringLiteral("Speicherplatz: %1 KB").arg(NumberFormat::integer(m_kiloBytes));
}

QStringList TagSearchOutputLines(const QList<TagSearchHit> &hits, bool playlistMode, bool asPath) {
    QStringList lines;
    for (const TagSearchHit &hit : hits) {
        const QString file = nameOf(hit.file);
        const QString fileFolder = folderOf(hit.file);
        if (!playlistMode) {
            lines << (asPath ? fileFolder + file : file + QStringLiteral(", ") + fileFolder);
            continue;
        }
        const QString list = nameOf(hit.playlist);
        const QString listFolder = folderOf(hit.playlist);
        lines << (asPath ? listFolder + list + QStringLiteral(", ") + fileFolder + file
                         : list + QStringLiteral(", ") + listFolder + QStringLiteral("; ") + file +
                               QStringLiteral(", ") + fileFolder);
    }
    return lines;
}

QByteArray TagSearchPlaylistBytes(const QList<TagSearchHit> &hits) {
    QStringList lines;
    for (const TagSearchHit &hit : hits)
        lines << hit.file;
    lines << QStringLiteral("0");
    return TagSearchTextBytes(lines);
}

QByteArray TagSearchTextBytes(const QStringList &lines) {
    QByteArray bytes;
    // The last line gets its line feed too, and no lines give an empty array.
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    return bytes;
}
