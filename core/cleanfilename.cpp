#include "core/cleanfilename.h"

QString CleanFileName(const QString &text) {
    const bool absolutePath = text.startsWith(QLatin1Char('/'));
    QString out = text;
    for (QChar &c : out) {
        switch (c.unicode()) {
        case '/':
            if (!absolutePath)
                c = QLatin1Char('-');
            break;
        case ':':
        case '\\':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            c = QLatin1Char('-');
            break;
        default:
            break;
        }
    }
    return out;
}
