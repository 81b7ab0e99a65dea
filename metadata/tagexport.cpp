#include "metadata/tagexport.h"

#include "core/filewriteerror.h"
#include "core/htmltext.h"
#include "core/programaddresses.h"
#include "core/prompter.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

namespace {

const char *const fieldNames[TagExportFieldCount] = {
    "Album",      "Dateiname", "Encoder",      "Genre",   "Interpret", "Jahr",
    "Kommentar",  "Komponist", "Link",         "Sprache", "Titel",     "Track",
    "Dateigröße", "Bitrate",   "Samplingrate", "Mode",    "Dauer"};

const QString noTagText = QStringLiteral("ohne ID3-Tag!");
const QString titleText = QStringLiteral("Zelvanore ID3-Tag Übersicht.");
const QString htmlTitle = QStringLiteral("Zelvanore - ID3-Tag &Uuml;bersicht");

bool isTagField(int field) {
    return field != ExportFileName && field < ExportSize;
}

bool isRightAligned(int field) {
    return field == ExportYear || field == ExportTrack || field == ExportSize ||
           field == ExportBitrate || field == ExportSamplerate || field == ExportLength;
}

QString countText(int exported) {
    return QStringLiteral("ID3-Tags von %1 Dateien.").arg(exported);
}

QString footerText(const QDateTime &now) {
    return QStringLiteral("Erzeugt mit Zelvanore am %1 um %2 Uhr")
        .arg(now.toString(QStringLiteral("dd.MM.yyyy")), now.toString(QStringLiteral("HH:mm:ss")));
}

bool isControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// --- RTF ---

// \uN with N the UTF-16 unit as a signed 16-bit number, then what readers without Unicode
// show: the Windows-1252 byte for Latin-1 letters, else "?". The fallback is written as
// \'hh so that no reader takes the following letters for part of it.
QByteArray rtfUnicode(char16_t c) {
    const char16_t fallback = c >= 0xA0 && c <= 0xFF ? c : u'?';
    return "\\u" + QByteArray::number(qint16(c)) + "\\'" +
           QByteArray::number(int(fallback), 16).rightJustified(2, '0');
}

// RTF text is 7-bit: the three syntax characters escaped, control characters (line breaks
// and tabs too) as blanks, so a value stays on its line, and every character
// beyond ASCII as \uN (surrogate pairs as two). A lone surrogate becomes the replacement
// character.
QByteArray rtfText(const QString &text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += rtfUnicode(c) + rtfUnicode(text.at(++i).unicode());
            continue;
        }
        if (QChar::isSurrogate(c))
            c = 0xFFFD;
        if (isControl(c))
            out += ' ';
        else if (c == '\\' || c == '{' || c == '}')
            out += '\\' + QByteArray(1, char(c));
        else if (c < 0x80)
            out += char(c);
        else
            out += rtfUnicode(c);
    }
    return out;
}

QByteArray rtfDocument(const QList<const TTagExportRow *> &rows, const QList<int> &columns,
                       const TTagExportSettings &settings, const QDateTime &now) {
    QByteArray doc = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil " +
                     rtfText(settings.fontName).replace(';', ' ') + ";}}\r\n";
    // Font size in half points; one tab stop at 65 pt (1300 twips) lines the values up.
    doc += "\\pard\\tx1300\\f0\\fs20\r\n";
    doc += "{\\fs28\\b\\ul " + rtfText(titleText) + "\\par}\r\n\\par\r\n";
    for (const TTagExportRow *row : rows) {
        for (const int field : columns)
            doc += rtfText(TagExportFieldName(field)) +
                   "\\tab : " + rtfText(TagExportValue(*row, field, settings)) + "\\par\r\n";
        if (settings.rtfSeparatorLine)
            doc += QByteArray(100, '_') + "\\par\r\n";
        doc += "\\par\r\n";
    }
    doc += "\\par\r\n{\\fs16 " + rtfText(countText(int(rows.size()))) + "\\par\r\n" +
           rtfText(footerText(now)) + "\\par\r\n" + rtfText(ZelvanoreHomepageUrl()) + "\\par}\r\n}";
    return doc;
}

// --- HTML ---

QString htmlValue(const TTagExportRow &row, int field, const TTagExportSettings &settings) {
    const QString value = TagExportValue(row, field, settings);
    if (field != ExportLink || !row.hasTag || value.isEmpty())
        return HtmlEscapeLatin1(value);
    const QString target = TagExportLinkTarget(value);
    // Only a web address becomes live: whatever names another scheme after the prefixes
    // ("javascript:", "data:") stays text.
    if (!target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return HtmlEscapeLatin1(target);
    const QString escaped = HtmlEscapeLatin1(target);
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped);
}

// A font name inside the style block: only characters a font name has, so the name
// cannot end the declaration or the block.
QString cssFontName(const QString &name) {
    QString out;
    for (const QChar c : name)
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
            c == QLatin1Char('_') || c == QLatin1Char('.'))
            out += c;
    return HtmlEscapeLatin1(out.trimmed());
}

QByteArray htmlDocument(const QList<const TTagExportRow *> &rows, const QList<int> &columns,
                        const TTagExportSettings &settings, const QDateTime &now) {
    const QString web = HtmlEscapeLatin1(ZelvanoreHomepageUrl());
    QString doc =
        HtmlPageStart(htmlTitle, QStringLiteral("\"%1\"").arg(cssFontName(settings.fontName)));
    doc += QStringLiteral("<h1><u>%1</u></h1>\n").arg(htmlTitle);
    doc += QStringLiteral("<table border=\"1\" width=\"100%\">\n<colgroup>\n");
    for (const int field : columns)
        doc +=
            QStringLiteral("<col align=\"%1\">\n")
                .arg(isRightAligned(field) ? QStringLiteral("right") : QStringLiteral("justify"));
    doc += QStringLiteral("</colgroup>\n<tr bgcolor=\"#aaaaaa\">");
    for (const int field : columns)
        doc += QStringLiteral("<td nowrap><b>%1</b></td>")
                   .arg(HtmlEscapeLatin1(TagExportFieldName(field)));
    doc += QStringLiteral("</tr>\n");
    for (const TTagExportRow *row : rows) {
        doc += QStringLiteral("<tr>");
        for (const int field : columns)
            doc += QStringLiteral("<td nowrap>%1</td>").arg(htmlValue(*row, field, settings));
        doc += QStringLiteral("</tr>\n");
    }
    doc += QStringLiteral("</table>\n<br>%1<br>\n%2<br>\n<a href=\"%3\">%3</a>\n"
                          "</body>\n</html>\n")
               .arg(HtmlEscapeLatin1(countText(int(rows.size()))),
                    HtmlEscapeLatin1(footerText(now)), web);
    // Everything beyond Latin-1 is a reference by now.
    return doc.toLatin1();
}

// --- CSV ---

// A value in double quotes, inner quotes doubled; line breaks and tabs stay (a CSV reader
// takes them inside quotes), other control characters become blanks as in the other
// formats.
QString csvValue(const QString &text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QLatin1String("\"\"");
        else if (!isControl(c.unicode()) || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
                 c == QLatin1Char('\r'))
            out += c;
        else
            out += QLatin1Char(' ');
    }
    return out + QLatin1Char('"');
}

QString csvLine(const QStringList &values) {
    QStringList quoted;
    for (const QString &value : values)
        quoted << csvValue(value);
    return quoted.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

QByteArray csvDocument(const QList<const TTagExportRow *> &rows, const QList<int> &columns,
                       const TTagExportSettings &settings, const QDateTime &now) {
    QString doc = csvLine({titleText});
    QStringList names;
    for (const int field : columns)
        names << TagExportFieldName(field);
    doc += csvLine(names);
    for (const TTagExportRow *row : rows) {
        QStringList values;
        for (const int field : columns)
            values << TagExportValue(*row, field, settings);
        doc += csvLine(values);
    }
    doc += csvLine({countText(int(rows.size()))}) + csvLine({footerText(now)}) +
           csvLine({ZelvanoreHomepageUrl()});
    // The byte order mark makes spreadsheet programs read UTF-8 instead of the locale's
    // code page; without it "Übersicht" and every non-Latin-1 value come out garbled.
    return QByteArray("\xEF\xBB\xBF") + doc.toUtf8();
}

} // namespace

QString TagExportFieldName(int field) {
    return field >= 0 && field < TagExportFieldCount ? QString::fromUtf8(fieldNames[field])
                                                     : QString();
}

int TagExportFieldByName(const QString &name) {
    for (int field = 0; field < TagExportFieldCount; ++field)
        if (TagExportFieldName(field).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return field;
    return -1;
}

QString TagExportDefaultSequence() {
    return QStringLiteral("3|8|0|6|2|5|7|0|0|0|1|4|0|0|0|0|0|");
}

TTagExportOrder TagExportDefaultOrder() {
    return {3, 8, 0, 6, 2, 5, 7, 0, 0, 0, 1, 4, 0, 0, 0, 0, 0};
}

TTagExportOrder ParseTagExportSequence(const QString &text) {
    if (!text.endsWith(QLatin1Char('|')))
        return TagExportDefaultOrder();
    const QStringList parts = text.chopped(1).split(QLatin1Char('|'));
    if (parts.size() != TagExportFieldCount)
        return TagExportDefaultOrder();
    TTagExportOrder order{};
    std::array<bool, TagExportFieldCount + 1> used{};
    bool any = false;
    for (int field = 0; field < TagExportFieldCount; ++field) {
        bool ok = false;
        const int column = parts.at(field).toInt(&ok);
        if (!ok || column < 0 || column > TagExportFieldCount || (column > 0 && used[column]))
            return TagExportDefaultOrder();
        used[column] = column > 0;
        any = any || column > 0;
        order[field] = column;
    }
    return any ? order : TagExportDefaultOrder();
}

QString TagExportSequenceText(const TTagExportOrder &order) {
    QString text;
    for (const int column : order)
        text += QString::number(column) + QLatin1Char('|');
    return text;
}

QList<int> TagExportColumns(const TTagExportOrder &order) {
    QList<int> fields;
    for (int field = 0; field < TagExportFieldCount; ++field)
        if (order[field] > 0)
            fields << field;
    std::stable_sort(fields.begin(), fields.end(),
                     [&order](int a, int b) { return order[a] < order[b]; });
    return fields;
}

TTagExportOrder TagExportOrderOf(const QList<int> &fields) {
    TTagExportOrder order{};
    int column = 0;
    for (const int field : fields)
        if (field >= 0 && field < TagExportFieldCount && order[field] == 0)
            order[field] = ++column;
    return column > 0 ? order : TagExportDefaultOrder();
}

QString TagExportValue(const TTagExportRow &row, int field, const TTagExportSettings &settings) {
    if (isTagField(field) && !row.hasTag)
        return noTagText;
    const TTagRecord &t = row.tag;
    switch (field) {
    case ExportAlbum:
        return t.V2Album;
    case ExportFileName:
        return settings.fileNameWithFolder ? QFileInfo(row.path).absoluteFilePath()
                                           : QFileInfo(row.path).fileName();
    case ExportEncoder:
        return t.V2Encoder;
    case ExportGenre:
        return t.V2Genre;
    case ExportArtist:
        return t.V2Artist;
    case ExportYear:
        return t.V2Year;
    case ExportComment:
        return t.V2Comment;
    case ExportComposer:
        return t.V2Composer;
    case ExportLink:
        return t.V2Link;
    case ExportLanguage:
        return t.V2Language;
    case ExportTitle:
        return t.V2Title;
    case ExportTrack: {
        bool ok = false;
        return t.V2Track.trimmed().toInt(&ok) == 0 && ok ? QString() : t.V2Track;
    }
    case ExportSize:
        return row.list.size + QStringLiteral(" kByte");
    case ExportBitrate:
        return row.list.bitrate;
    case ExportSamplerate:
        return row.list.samplerate + QStringLiteral(" Hz");
    case ExportMode:
        return row.list.mode;
    case ExportLength:
        return row.list.length + QStringLiteral(" min");
    default:
        return QString();
    }
}

QString TagExportLinkTarget(const QString &link) {
    QString target = link;
    if (!target.contains(QLatin1String("WWW."), Qt::CaseInsensitive))
        target.prepend(QLatin1String("www."));
    if (!target.contains(QLatin1String("HTTP"), Qt::CaseInsensitive))
        target.prepend(QLatin1String("http://"));
    return target;
}

QByteArray TagExportDocument(TTagExportFormat format, const QList<TTagExportRow> &rows,
                             const TTagExportSettings &settings, const QDateTime &now,
                             int *exported) {
    QList<const TTagExportRow *> kept;
    for (const TTagExportRow &row : rows)
        if (row.hasTag || !settings.skipFilesWithoutTag)
            kept << &row;
    if (exported)
        *exported = int(kept.size());
    const QList<int> columns = TagExportColumns(settings.order);
    switch (format) {
    case TTagExportFormat::Rtf:
        return rtfDocument(kept, columns, settings, now);
    case TTagExportFormat::Html:
        return htmlDocument(kept, columns, settings, now);
    case TTagExportFormat::Csv:
        break;
    }
    return csvDocument(kept, columns, settings, now);
}

QList<TTagExportRow> ReadTagExportRows(const QStringList &paths,
                                       const QList<TTagExportListTexts> &listTexts,
                                       Prompter &prompter) {
    TID3v1 v1;
    TID3v2 v2;
    QList<TTagExportRow> rows;
    rows.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        TTagExportRow row;
        row.path = paths.at(i);
        row.list = listTexts.value(i);
        QString error;
        row.tag = ReadTags(row.path, true, v1, v2, &error);
        if (row.tag.TagKind == 255)
            prompter.showError(error);
        row.hasTag = row.tag.TagKind >= 1 && row.tag.TagKind <= 3;
        rows << row;
    }
    return rows;
}

bool SaveTagExport(const QString &path, const QByteArray &document, QString &errorText) {
    QSaveFile file(path);
    errno = 0;
    if (file.open(QIODevice::WriteOnly) && file.write(document) == document.size() && file.commit())
        return true;
    errorText = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.\r%2")
                    .arg(path, FileWriteErrorText(errno, path));
    return false;
}

QString TagExportDoneText(int exported, const QString &path) {
    return QStringLiteral("Es wurde(n) %1 ID3-Tag(s) in die Datei\r\"%2\" geschrieben.")
        .arg(exported)
        .arg(path);
}
