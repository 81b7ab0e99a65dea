#pragma once

#include "core/inifile.h"

#include <QString>
#include <QtTest>
#include <functional>

// Another value of the same kind as an INI entry's text, one the loading rules keep when
// the rest of the file is sensible: a number one step towards zero (0 becomes 1, so flags
// flip), a decimal with comma one lower, a folder with a letter before its final "/",
// any other text with a letter added.
inline QString changedIniValue(const QString &text) {
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok)
        return QString::number(number > 0 ? number - 1 : number + 1);
    const double decimal = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok)
        return QString::number(decimal - 1, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    if (text.endsWith(QLatin1Char('/')))
        return text.chopped(1) + QStringLiteral("x/");
    return text + QLatin1Char('x');
}

// Loads a file the way the program does and returns what it saves.
using IniPassThrough = std::function<IniFile(const IniFile &)>;

// Catches a key read under one name and written under another: such a key loses its
// value on the way through the program. Each key of `written` (what the program saved)
// gets a value that differs from what the program writes when the key is missing, and
// that value must come back. `checked` counts the keys checked.
inline void
checkEveryKeyComesBack(const IniFile &written, const IniPassThrough &passThrough,
                       const std::function<bool(const QString &, const QString &)> &skip,
                       int &checked) {
    checked = 0;
    for (const QString &section : written.sections()) {
        for (const QString &key : written.keys(section)) {
            if (skip(section, key))
                continue;
            const QString name = section + QLatin1Char('/') + key;
            IniFile without = written;
            without.deleteKey(section, key);
            const QString whenMissing = passThrough(without).readString(section, key);
            const QString stored = written.readString(section, key);
            const QString changed = changedIniValue(stored);
            const QString value = changed != whenMissing ? changed : stored;

            IniFile file = written;
            file.writeString(section, key, value);
            const QString back = passThrough(file).readString(section, key);
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(value != whenMissing, qPrintable(name));
            QVERIFY2(
                back == value,
                qPrintable(QStringLiteral("%1: wrote \"%2\", got \"%3\"").arg(name, value, back)));
            ++checked;
        }
    }
}
