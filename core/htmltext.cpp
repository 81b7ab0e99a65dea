#include "core/htmltext.h"

#include "core/programaddresses.h"

#include <QList>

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

QString HtmlPageStart(const QString &title, const QString &fontFamily) {
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\n"
                          "  \"http://www.w3.org/TR/html4/loose.dtd\">\n"
                          "<html>\n<head>\n"
                          "<meta http-equiv=\"Content-Type\" "
                          "content=\"text/html; charset=ISO-8859-1\">\n"
                          "<meta name=\"generator\" content=\"Zelvanore %1\">\n"
                          "<title>%2</title>\n"
                          "<style type=\"text/css\">\n"
                          "h1 { font-family: %3; font-size: 14pt; }\n"
                          "body { font-family: %3; font-size: 8pt; }\n"
                          "table { font-family: %3; font-size: 9pt; }\n"
                          "a:link, a:visited { color: #0033FF; }\n"
                          "a:hover { color: #FF0033; }\n"
                          "</style>\n</head>\n<body>\n")
        .arg(HtmlEscapeLatin1(ZelvanoreHomepageUrl()), title, fontFamily);
}
