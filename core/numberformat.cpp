#include "core/numberformat.h"

#include <limits>

namespace NumberFormat {

QLocale locale() {
    QLocale l(QLocale::German, QLocale::Germany);
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    return l;
}

void installProcessDefault() {
    QLocale::setDefault(locale());
}

QString integer(qint64 value) {
    return locale().toString(value);
}

QString decimal(double value, int decimals) {
    return locale().toString(value, 'f', decimals);
}

QString duration(qint64 seconds) {
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString minutesSeconds(qint64 seconds) {
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

qint64 parseMinutesSeconds(const QString &text, bool *ok) {
    if (ok)
        *ok = false;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return 0;
    bool okM = false, okS = false;
    const qint64 minutes = text.left(colon).toLongLong(&okM);
    const qint64 seconds = text.mid(colon + 1).toLongLong(&okS);
    if (!okM || !okS || minutes < 0 || seconds < 0 ||
        minutes > (std::numeric_limits<qint64>::max() - seconds) / 60)
        return 0;
    if (ok)
        *ok = true;
    return minutes * 60 + seconds;
}

double parseDecimal(const QString &text, bool *ok) {
    return locale().toDouble(text.trimmed(), ok);
}

} // namespace NumberFormat
