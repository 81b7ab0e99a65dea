// The stored export order and tag values as a file or the settings file may hold them:
// the order read is always a valid one, the RTF stays 7-bit with its braces balanced, and
// no value opens an element or attribute in the HTML page.
#include "fuzzinput.h"
#include "metadata/tagexport.h"

#include <cstdlib>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // First line: the stored order; the rest: one value per line for the tag fields.
    const QStringList lines = QString::fromUtf8(fuzzBytes(data, size)).split(QLatin1Char('\n'));
    const TTagExportOrder order = ParseTagExportSequence(lines.value(0));
    const QList<int> columns = TagExportColumns(order);
    if (columns.isEmpty() || ParseTagExportSequence(TagExportSequenceText(order)) != order)
        std::abort();

    TTagExportRow row;
    row.path = lines.value(1);
    row.hasTag = true;
    TTagRecord &t = row.tag;
    QString *fields[] = {&t.V2Title,   &t.V2Artist,   &t.V2Album,   &t.V2Track,
                         &t.V2Year,    &t.V2Genre,    &t.V2Comment, &t.V2Composer,
                         &t.V2Encoder, &t.V2Language, &t.V2Link};
    for (qsizetype i = 0; i < qsizetype(std::size(fields)); ++i)
        *fields[i] = lines.value(i + 2);
    TTagExportSettings settings;
    settings.order = TagExportOrderOf(QList<int>{ExportLink, ExportTitle, ExportComment});
    settings.fontName = lines.value(13);
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5));

    const QByteArray rtf = TagExportDocument(TTagExportFormat::Rtf, {row}, settings, now);
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (uchar(c) >= 0x80)
            std::abort();
        if (c == '\\')
            ++i; // an escaped brace or backslash counts as text
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth < 0)
            std::abort();
    }
    if (depth != 0)
        std::abort();

    // The page's own markup is all there is: as many "<" as without values.
    TTagExportRow blank;
    blank.hasTag = true;
    blank.tag.V2Link = QStringLiteral("x");
    const QByteArray html = TagExportDocument(TTagExportFormat::Html, {row}, settings, now);
    const QByteArray plain = TagExportDocument(TTagExportFormat::Html, {blank}, settings, now);
    const auto markup = [](const QByteArray &page) {
        return page.count('<') - 2 * page.count("<a href=");
    };
    if (markup(html) != markup(plain) || html.contains('\0'))
        std::abort();
    TagExportDocument(TTagExportFormat::Csv, {row}, settings, now);
    return 0;
}
