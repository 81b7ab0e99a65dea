#include "cd/discid.h"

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
