/*
 * Turns character entities in a text into their characters. DecodeHtmlEntities walks the text
 * once, cuts out a piece from "&" to ";" and hands the part between to entityCharacter, which
 * looks it up as a decimal code or as a name. Decoded characters go straight to the output and are
 * not read again, so "&amp;lt;" becomes "&lt;".
 */
#include "playlists/htmlentities.h"

#include <QHash>

namespace {

// The Latin-1 characters the decoder knows, by the name it accepts. Six of the names are
// spelled the way the files of that time spelled them ("brkbar", "AEling", ...).
const QHash<QString, QChar> &namedEntities() {
    // Built on the first call and shared by later ones; a local static is initialised once even
    // with several threads.
    static const QHash<QString, QChar> table = [] {
        QHash<QString, QChar> t;
        t.insert(QStringLiteral("quot"), QLatin1Char('"'));
        t.insert(QStringLiteral("amp"), QLatin1Char('&'));
        t.insert(QStringLiteral("lt"), QLatin1Char('<'));
        t.insert(QStringLiteral("gt"), QLatin1Char('>'));
        t.insert(QStringLiteral("apos"), QLatin1Char('\''));
        const struct {
            const char *name;
            ushort code;
        } latin1[] = {
            {"nbsp", 160},   {"brkbar", 166}, {"sect", 167},   {"copy", 169},   {"laquo", 171},
            {"reg", 174},    {"acute", 180},  {"para", 182},   {"middot", 183}, {"raquo", 187},
            {"frac14", 188}, {"frac12", 189}, {"frac34", 190}, {"Agrave", 192}, {"Aacute", 193},
            {"Acirc", 194},  {"Atilde", 195}, {"Auml", 196},   {"Aring", 197},  {"AEling", 198},
            {"Ccedil", 199}, {"Egrave", 200}, {"Eacute", 201}, {"Ecirce", 202}, {"Euml", 203},
            {"Igrave", 204}, {"Iacute", 205}, {"Icirce", 206}, {"Iuml", 207},   {"ETH", 208},
            {"Ntilde", 209}, {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212},  {"Otilde", 213},
            {"Ouml", 214},   {"times", 215},  {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218},
            {"Ucirc", 219},  {"Uuml", 220},   {"Yacute", 221}, {"THORN", 222},  {"szlig", 223},
            {"agrave", 224}, {"aacute", 225}, {"acirc", 226},  {"atilde", 227}, {"auml", 228},
            {"aring", 229},  {"aeling", 230}, {"ccedil", 231}, {"egrave", 232}, {"eacute", 233},
            {"ecirc", 234},  {"euml", 235},   {"igrave", 236}, {"iacute", 237}, {"icirc", 238},
            {"iuml", 239},   {"eth", 240},    {"ntilde", 241}, {"ograve", 242}, {"oacute", 243},
            {"ocirc", 244},  {"otilde", 245}, {"ouml", 246},   {"divide", 247}, {"oslash", 248},
            {"ugrave", 249}, {"uacude", 250}, {"ucirc", 251},  {"uuml", 252},   {"yacute", 253},
            {"thorn", 254},  {"yuml", 255},
        };
        // Code 160, the no-break space, is stored as an ordinary blank, as entityCharacter does
        // for the numeric form.
        for (const auto &e : latin1)
            t.insert(QString::fromLatin1(e.name), e.code == 160 ? QLatin1Char(' ') : QChar(e.code));
        return t;
    }();
    return table;
}

// Accepts the same characters as the name table, so "&#174;" and "&reg;" are both known; a code
// such as 65 is refused and ends as a blank.
bool knownNumericCode(int code) {
    switch (code) {
    case 34:
    case 38:
    case 60:
    case 62:
    case 39:
    case 160:
    case 166:
    case 167:
    case 169:
    case 171:
    case 174:
    case 180:
    case 182:
    case 183:
    case 187:
    case 188:
    case 189:
    case 190:
        return true;
    default:
        return code >= 192 && code <= 255;
    }
}

// `body` is the entity without "&" and ";".
QChar entityCharacter(const QString &body) {
    if (body.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const int code = body.mid(1).toInt(&ok, 10);
        // Only plain decimal digits count: "#+65" or "# 65" are no codes.
        bool digits = body.size() > 1;
        for (qsizetype i = 1; i < body.size(); ++i)
            digits = digits && body.at(i).isDigit() && body.at(i).unicode() < 128;
        if (ok && digits && knownNumericCode(code))
            return code == 160 ? QLatin1Char(' ') : QChar(ushort(code));
        return QLatin1Char(' ');
    }
    // Names are case-sensitive: "Auml" is 196 and "auml" is 228, while "AUML" is unknown and gives
    // a blank.
    return namedEntities().value(body, QLatin1Char(' '));
}

} // namespace

QString DecodeHtmlEntities(const QString &text) {
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text.at(i) != QLatin1Char('&')) {
            out += text.at(i++);
            continue;
        }
        // "&" and up to 8 more characters, ending after ";".
        qsizetype end = i + 1;
        bool closed = false;
        // end may reach i + 9, which is the "&" and 8 more; the longest known names, such as
        // "frac14", need 7 with their ";". An "&" at the end of the text skips the loop and is
        // copied.
        while (end < n && end - i <= 8) {
            if (text.at(end++) == QLatin1Char(';')) {
                closed = true;
                break;
            }
        }
        // end lies behind the ";", so the body is 2 shorter than the piece: for "&amp;" at 0, end
        // is 5 and mid(1, 3) gives "amp".
        if (closed)
            out += entityCharacter(text.mid(i + 1, end - i - 2));
        else
            out += QStringView(text).mid(i, end - i);
        i = end;
    }
    return out;
}
