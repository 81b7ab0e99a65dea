#include "support/cdimagefixtures.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cmath>

namespace CdImageFixtures {
namespace {

constexpr int SectorBytes = 2352;

QString msf(qint64 frames) {
    return QStringLiteral("%1:%2:%3")
        .arg(frames / 75 / 60, 2, 10, QLatin1Char('0'))
        .arg(frames / 75 % 60, 2, 10, QLatin1Char('0'))
        .arg(frames % 75, 2, 10, QLatin1Char('0'));
}

// `sectors` of the track's tone (or its data pattern).
QByteArray sectorsOf(const Track &t, int sectors, int trackIndex) {
    QByteArray out(qint64(sectors) * SectorBytes, '\0');
    if (!t.audio) {
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = char((i * 7 + trackIndex) & 0xff);
        return out;
    }
    if (t.frequency <= 0)
        return out;
    const qint64 frames = out.size() / 4;
    for (qint64 i = 0; i < frames; ++i) {
        const double v = std::sin(2 * M_PI * t.frequency * double(i) / 44100.0);
        const qint16 left = qint16(std::lround(v * 9000));
        const qint16 right = qint16(std::lround(v * 6000));
        qToLittleEndian(left, out.data() + i * 4);
        qToLittleEndian(right, out.data() + i * 4 + 2);
    }
    return out;
}

// The pause before a track: silence, held in the BIN.
QByteArray pauseOf(const Track &t) {
    return QByteArray(qint64(t.pregapSectors) * SectorBytes, '\0');
}

QByteArray sheetText(const QString &binName, const Disc &disc) {
    QString text;
    auto quoted = [](const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
    if (!disc.genre.isEmpty())
        text += QStringLiteral("REM GENRE %1\n").arg(quoted(disc.genre));
    if (!disc.date.isEmpty())
        text += QStringLiteral("REM DATE %1\n").arg(disc.date);
    if (!disc.performer.isEmpty())
        text += QStringLiteral("PERFORMER %1\n").arg(quoted(disc.performer));
    if (!disc.title.isEmpty())
        text += QStringLiteral("TITLE %1\n").arg(quoted(disc.title));
    text += QStringLiteral("FILE %1 BINARY\n").arg(quoted(binName));
    qint64 at = 0;
    for (int i = 0; i < disc.tracks.size(); ++i) {
        const Track &t = disc.tracks.at(i);
        text += QStringLiteral("  TRACK %1 %2\n")
                    .arg(i + 1, 2, 10, QLatin1Char('0'))
                    .arg(t.audio ? QStringLiteral("AUDIO") : QStringLiteral("MODE1/2352"));
        if (!t.title.isEmpty())
            text += QStringLiteral("    TITLE %1\n").arg(quoted(t.title));
        if (!t.performer.isEmpty())
            text += QStringLiteral("    PERFORMER %1\n").arg(quoted(t.performer));
        if (t.pregapSectors > 0) {
            text += QStringLiteral("    INDEX 00 %1\n").arg(msf(at));
            at += t.pregapSectors;
        }
        text += QStringLiteral("    INDEX 01 %1\n").arg(msf(at));
        at += t.sectors;
    }
    QByteArray bytes = disc.utf8 ? text.toUtf8() : text.toLatin1();
    if (!disc.extraLines.isEmpty()) {
        const qsizetype firstLine = bytes.indexOf('\n') + 1;
        bytes.insert(firstLine, disc.extraLines);
    }
    return bytes;
}

} // namespace

QByteArray binBytes(const Disc &disc) {
    QByteArray bin;
    for (int i = 0; i < disc.tracks.size(); ++i) {
        bin += pauseOf(disc.tracks.at(i));
        bin += sectorsOf(disc.tracks.at(i), disc.tracks.at(i).sectors, i);
    }
    return bin;
}

QByteArray trackBytes(const Disc &disc, int index) {
    QByteArray bytes = sectorsOf(disc.tracks.at(index), disc.tracks.at(index).sectors, index);
    if (index + 1 < disc.tracks.size() && disc.tracks.at(index + 1).audio)
        bytes += pauseOf(disc.tracks.at(index + 1));
    return bytes;
}

QString writeImage(const QString &folder, const QString &name, const Disc &disc) {
    if (!QDir().mkpath(folder))
        return {};
    const QString cue = QDir(folder).filePath(name + QStringLiteral(".cue"));
    const QString bin = name + QStringLiteral(".bin");
    QFile binFile(QDir(folder).filePath(bin));
    QFile cueFile(cue);
    if (!binFile.open(QIODevice::WriteOnly) || binFile.write(binBytes(disc)) < 0 ||
        !cueFile.open(QIODevice::WriteOnly) || cueFile.write(sheetText(bin, disc)) < 0)
        return {};
    return cue;
}

// Sample i (from 0) is the little-endian word at 4 i with the multiplier i + 1; the first
// track counts from sample 2939 on, the last one up to the sample 2940 before its end.
QPair<quint32, quint32> accurateRipSums(const QByteArray &pcm, bool firstTrack, bool lastTrack) {
    const qint64 n = pcm.size() / 4;
    quint64 sum = 0, high = 0;
    for (qint64 i = 0; i < n; ++i) {
        if ((firstTrack && i < 5 * 588 - 1) || (lastTrack && i >= n - 5 * 588))
            continue;
        const auto *b = reinterpret_cast<const uchar *>(pcm.constData() + 4 * i);
        const quint64 word = b[0] + 256ull * b[1] + 65536ull * b[2] + 16777216ull * b[3];
        const quint64 product = word * quint64(i + 1);
        sum += product & 0xffffffffull;
        high += product >> 32;
    }
    return {quint32(sum), quint32(sum + high)};
}

} // namespace CdImageFixtures
