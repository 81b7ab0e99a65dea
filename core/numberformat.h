#pragma once

#include <QLocale>
#include <QString>

// The program formats every number the German way: "." groups thousands, "," separates
// decimals, ":" separates hours, minutes and seconds, whatever the desktop's locale is.
namespace NumberFormat {

QLocale locale();
// Makes the program's locale the default for the whole process.
void installProcessDefault();

QString integer(qint64 value);               // 1234567 -> "1.234.567"
QString decimal(double value, int decimals); // 1234.5, 2 -> "1.234,50"
QString duration(qint64 seconds);            // 3725 -> "01:02:05"
QString minutesSeconds(qint64 seconds);      // 125 -> "2:05"
// Reads a length "m:ss" back: any number of minute digits, a colon, the seconds ("75:00"
// is 4500). 0, and false in *ok, when either part is missing, no number or negative.
qint64 parseMinutesSeconds(const QString &text, bool *ok = nullptr);
// Reads a number written in the program's format ("1.234,5"); false in *ok when it is none.
double parseDecimal(const QString &text, bool *ok = nullptr);

} // namespace NumberFormat
