#include "encoding/prozessvar.h"

void TProzessVar::Reset(const QDateTime &now) {
    const QString keptSwitches = switches;
    *this = TProzessVar();
    switches = keptSwitches; // set by the job before or after the reset; not progress state
    jobStart = now;
}

void TProzessVar::StartFile(qint64 sizeKb, const QDateTime &now) {
    fileSize = sizeKb;
    fileStart = now;
    fileStart2 = now;
    filePercent = 0;
    lastLine.clear();
    carriedLine.clear();
    spareFlag = 0;
}

QString FormatJobTime(qint64 seconds) {
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
