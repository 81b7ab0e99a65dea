#include "cd/discid.h"

#include <QCryptographicHash>

namespace {
qint64 frameOf(qint32 lba) {
    return qint64(lba) + CdLeadInSectors;
}

int digitSum(qint64 n) {
    int sum = 0;
    for (; n > 0; n /= 10)
        sum += int(n % 10);
    return sum;
}

quint32 discIdValue(const QList<CdTocEntry> &toc, qint32 leadoutLba) {
    if (toc.isEmpty())
        return 0;
    qint64 sum = 0;
    for (const CdTocEntry &track : toc)
        sum += digitSum(frameOf(track.startLba) / 75);
    const qint64 seconds = frameOf(leadoutLba) / 75 - frameOf(toc.first().startLba) / 75;
    return (quint32(sum % 0xff) << 24) | (quint32(seconds & 0xffff) << 8) |
           quint32(toc.size() & 0xff);
}
} // namespace

QString CddbDiscId(const QList<CdTocEntry> &toc, qint32 leadoutLba) {
    return QStringLiteral("%1")
        .arg(discIdValue(toc, leadoutLba), 8, 16, QLatin1Char('0'))
        .toUpper();
}

QString CddbQueryText(const QList<CdTocEntry> &toc, qint32 leadoutLba) {
    QStringList parts{
        QStringLiteral("%1").arg(discIdValue(toc, leadoutLba), 8, 16, QLatin1Char('0')),
        QString::number(toc.size())};
    for (const CdTocEntry &track : toc)
        parts << QString::number(frameOf(track.startLba));
    parts << QString::number(frameOf(leadoutLba) / 75);
    return parts.join(QLatin1Char(' '));
}

QString MusicBrainzDiscId(const QList<CdTocEntry> &toc, qint32 leadoutLba) {
    // The gap between the sessions of an enhanced CD: lead-out, lead-in and pregap.
    constexpr qint32 SessionGapSectors = 11400;
    qsizetype last = toc.size();
    qint64 leadout = frameOf(leadoutLba);
    if (last > 1 && !toc.at(last - 1).audio) {
        --last;
        leadout = frameOf(toc.at(last).startLba) - SessionGapSectors;
    }
    if (last < 1 || leadout <= frameOf(toc.at(last - 1).startLba))
        return QString();
    QByteArray text = QByteArray::number(toc.first().number, 16).rightJustified(2, '0') +
                      QByteArray::number(toc.at(last - 1).number, 16).rightJustified(2, '0') +
                      QByteArray::number(leadout, 16).rightJustified(8, '0');
    // Slots 1..99 hold the tracks by their number; unused ones are 0.
    qint64 frames[100] = {};
    for (qsizetype i = 0; i < last; ++i)
        if (toc.at(i).number >= 1 && toc.at(i).number <= 99)
            frames[toc.at(i).number] = frameOf(toc.at(i).startLba);
    for (int n = 1; n <= 99; ++n)
        text += QByteArray::number(frames[n], 16).rightJustified(8, '0');
    const QByteArray digest = QCryptographicHash::hash(text.toUpper(), QCryptographicHash::Sha1);
    // MusicBrainz's Base64 alphabet: "." and "_" for "+" and "/", "-" for the padding.
    QByteArray id = digest.toBase64();
    id.replace('+', '.').replace('/', '_').replace('=', '-');
    return QString::fromLatin1(id);
}
