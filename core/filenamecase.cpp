#include "core/filenamecase.h"

#include <QLocale>

namespace {

bool isAsciiLetter(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Characters after which a new word starts.
bool startsWordAfter(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char('[') ||
           c == QLatin1Char('_') || c == QLatin1Char('{');
}

} // namespace

QString ChangeNameCase(const QString &fileName, NameCase mode) {
    const QLocale locale;
    switch (mode) {
    case NameCase::AllSmall:
        return locale.toLower(fileName);
    case NameCase::AllBig:
        return locale.toUpper(fileName);
    case NameCase::OneCharBig: {
        QString out = locale.toLower(fileName);
        for (qsizetype i = 0; i < out.size(); ++i)
            if (isAsciiLetter(out.at(i))) {
                out[i] = out.at(i).toUpper();
                break;
            }
        return out;
    }
    case NameCase::OneCarWordBig: {
        QString out = locale.toLower(fileName);
        if (out.isEmpty())
            return out;
        // Upper-case one character at a time so that a character whose upper case is
        // longer (ß) cannot shift the positions.
        auto upperAt = [&](qsizetype i) {
            const QString up = locale.toUpper(QString(out.at(i)));
            if (up.size() == 1)
                out[i] = up.at(0);
        };
        upperAt(0);
        for (qsizetype i = 1; i < out.size(); ++i)
            if (startsWordAfter(out.at(i - 1)))
                upperAt(i);
        return out;
    }
    case NameCase::ExtSmall: {
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            return fileName;
        return fileName.left(dot) + locale.toLower(fileName.mid(dot));
    }
    }
    return fileName;
}
