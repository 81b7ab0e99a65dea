#include "core/numberformat.h"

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

double parseDecimal(const QString &text, bool *ok) {
    return locale().toDouble(text.trimmed(), ok);
}

} // namespace NumberFormat
