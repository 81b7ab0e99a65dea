#include "core/htmltext.h"

#include <QList>

QString ZelvanoreWebAddress() {
    return QStringLiteral("https://zelvanore.example/");
}

QString HtmlEscapeLatin1(const QString &text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const auto codePoints = text.toUcs4();
    for (const uint c : codePoints) {
        switch (c) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            if (c < 0x20 || (c >= 0x7F && c < 0xA0))
                out += QLatin1Char(' ');
            else if (c > 0xFF)
                out += QStringLiteral("&#%1;").arg(quint32(c));
            else
                out += QChar(char16_t(c));
        }
    }
    return out;
}
