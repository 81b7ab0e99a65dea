/*
 * Tests the tag export by writing documents in CSV, HTML and RTF and reading them back through
 * Python's parsers or unrtf, so the checks rest on what another program sees and not on the
 * exporter's own text. Rows are built in memory or read from MP3 files made for the test, turned
 * into a document, saved in a temporary directory and fed to a script whose JSON answer is
 * compared cell by cell. The column order is tested on its own, without a document. A failed save
 * or read gives an empty object, which then fails the comparisons in the calling test.
 */
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/tageditor.h"
#include "metadata/tagexport.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace AudioFixtures;

namespace {

// Reads an exported document the way other programs read it and prints what they see as
// JSON: CSV through Python's csv module, HTML through html.parser (every cell's text, the
// links' targets, every tag and attribute), RTF through unrtf's HTML output (the value of
// every "name<tab>: value" line).
const char *const readerScript = R"PY(
import csv, html, io, json, re, subprocess, sys
from html.parser import HTMLParser
kind, path = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
out = {}
if kind == 'csv':
    out['bom'] = data.startswith(b'\xef\xbb\xbf')
    text = data.decode('utf-8-sig')
    out['rows'] = list(csv.reader(io.StringIO(text, newline=''), delimiter=';'))
elif kind == 'html':
    class Reader(HTMLParser):
        def __init__(self):
            super().__init__(convert_charrefs=True)
            self.rows, self.hrefs, self.tags, self.cell = [], [], [], None
        def handle_starttag(self, tag, attrs):
            self.tags.append([tag] + [a for a, _ in attrs])
            if tag == 'tr':
                self.rows.append([]); self.hrefs.append([])
            elif tag == 'td':
                self.cell = ''; self.href = ''
            elif tag == 'a' and self.cell is not None:
                self.href = dict(attrs).get('href', '')
        def handle_endtag(self, tag):
            if tag == 'td':
                self.rows[-1].append(self.cell); self.hrefs[-1].append(self.href)
                self.cell = None
        def handle_data(self, d):
            if self.cell is not None:
                self.cell += d
    r = Reader()
    r.feed(data.decode('latin-1'))
    r.close()
    out.update(rows=r.rows, hrefs=r.hrefs, tags=r.tags)
else:
    page = subprocess.run(['unrtf', '--html', path], capture_output=True).stdout.decode('utf-8')
    # unrtf writes each UTF-16 unit as a reference; join the surrogate pairs back.
    page = re.sub(r'&#(\d+);&#(\d+);', lambda m: chr(0x10000 + ((int(m[1]) - 0xD800) << 10)
                  + int(m[2]) - 0xDC00) if 0xD800 <= int(m[1]) < 0xDC00 else m[0], page)
    page = re.sub(r'<br>', '\n', page.split('<body>', 1)[1])
    text = html.unescape(re.sub(r'<[^>]*>', '', page)).replace('\xa0', ' ')
    out['text'] = text
    out['values'] = [line[2:] for line in text.split('\n') if line.startswith(': ')]
print(json.dumps(out))
)PY";

// Runs the reader script on one document and returns its JSON answer. An empty object means that
// Python did not finish or ended with an error, such as an exception on bytes that do not decode;
// the script's error output then goes to the test log.
QJsonObject readExport(const QString &kind, const QString &path) {
    QProcess p;
    // With "-c" Python puts "-c" itself into sys.argv[0], so the kind arrives as argv[1] and the
    // path as argv[2], where the script expects them. No shell is involved, so neither the script
    // nor the path needs quoting.
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"), QString::fromUtf8(readerScript), kind, path});
    // waitForFinished also returns false when python3 could not be started. The limit is in
    // milliseconds, so a hanging reader stops the test after two minutes.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Turns a JSON array of arrays into string lists. A missing or wrongly typed value becomes an
// empty list through toArray(), so after a failed read the tests compare against nothing; they use
// value(i) on the result because that tolerates a missing row.
QList<QStringList> rowsOf(const QJsonValue &value) {
    QList<QStringList> rows;
    for (const QJsonValue &row : value.toArray()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

QStringList stringsOf(const QJsonValue &value) {
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        out << v.toString();
    return out;
}

// The name serves twice: as the kind the reader script branches on and as the extension of the
// output file. The script treats whatever is neither "csv" nor "html" as RTF, so a new format
// needs a branch there as well as a case here.
QString kindName(TTagExportFormat format) {
    switch (format) {
    case TTagExportFormat::Rtf:
        return QStringLiteral("rtf");
    case TTagExportFormat::Html:
        return QStringLiteral("html");
    case TTagExportFormat::Csv:
        break;
    }
    return QStringLiteral("csv");
}

// Headings of the default eight columns in order. Dateiname is the last one and the only one still
// filled with a real value when a file has no tag, which is why such a file shows its notice seven
// times.
const QStringList defaultHeader{"Titel", "Interpret", "Album",     "Track",
                                "Jahr",  "Genre",     "Kommentar", "Dateiname"};
// A fixed time keeps the footer line predictable. Day, month, hour, minute and second are all
// different single digits, so a swapped pair or a missing leading zero shows up in the comparison.
const QDateTime exportTime(QDate(2026, 3, 4), QTime(5, 6, 7));

} // namespace

// Needed so that nastyValues_data can hold the enum in a test data column and QFETCH can take it
// out again. The macro has to stand outside every namespace and before the first use of the type.
Q_DECLARE_METATYPE(TTagExportFormat)

class TestTagExport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the document and reads it back as other programs do.
    QJsonObject exportAndRead(TTagExportFormat format, const QList<TTagExportRow> &rows,
                              const TTagExportSettings &settings, int *count = nullptr) {
        // The name depends on the format alone, so each export replaces the previous one of the
        // same kind. Tests that look at the raw bytes of out.csv or out.rtf must do so before the
        // next export.
        const QString path = m_dir.filePath(QStringLiteral("out.") + kindName(format));
        QString error;
        // The document is an argument of the save call and so is built first: count is handed to
        // the builder, not to the save.
        if (!SaveTagExport(path, TagExportDocument(format, rows, settings, exportTime, count),
                           error)) {
            qWarning() << error;
            return {};
        }
        return readExport(kindName(format), path);
    }

private Q_SLOTS:
    // A skip here skips every test of the class, including the column order tests that run no
    // Python. unrtf is checked in the RTF tests instead, so that its absence costs only those.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is needed to read the documents back");
    }

    // The stored order: kept when it is 17 columns each followed by "|", each column once;
    // anything else is the default.
    void storedOrder_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString def = TagExportDefaultSequence();
        // Each of the 17 places belongs to a field, and its number is the column the field goes
        // to, with 0 for a field that is not exported. Here three fields take columns 1, 2 and 3.
        const QString custom = QStringLiteral("1|0|0|0|2|0|0|0|0|0|0|0|0|0|0|0|3|");
        QTest::newRow("default") << def << def;
        QTest::newRow("own order kept") << custom << custom;
        // Columns 9 and 4 are used without 1 to 3 or 5 to 8. The text must come back exactly so,
        // not renumbered to 2 and 1.
        QTest::newRow("gaps between columns kept") << "0|0|0|0|0|0|0|0|0|0|9|0|0|0|0|0|4|"
                                                   << "0|0|0|0|0|0|0|0|0|0|9|0|0|0|0|0|4|";
        QTest::newRow("empty") << "" << def;
        QTest::newRow("sixteen numbers") << "1|0|0|0|2|0|0|0|0|0|0|0|0|0|0|3|" << def;
        QTest::newRow("eighteen numbers") << custom + "0|" << def;
        QTest::newRow("last bar missing") << custom.chopped(1) << def;
        QTest::newRow("not a number") << "1|0|0|0|x|0|0|0|0|0|0|0|0|0|0|0|3|" << def;
        QTest::newRow("column twice") << "1|0|0|0|1|0|0|0|0|0|0|0|0|0|0|0|3|" << def;
        QTest::newRow("column 18") << "1|0|0|0|18|0|0|0|0|0|0|0|0|0|0|0|3|" << def;
        QTest::newRow("negative column") << "1|0|0|0|-2|0|0|0|0|0|0|0|0|0|0|0|3|" << def;
        // Zero may repeat, unlike a column number, but a text with nothing except zeros would
        // export no column and so counts as invalid.
        QTest::newRow("no field at all") << "0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|" << def;
    }

    // Sends the text through the parser and back. A valid order has to return character for
    // character, while a malformed one is replaced as a whole by the default instead of being
    // repaired in part.
    void storedOrder() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(TagExportSequenceText(ParseTagExportSequence(stored)), expected);
    }

    // The order the settings window's right list gives: its fields in list order, an empty
    // list the default eight.
    void orderFromList_data() {
        QTest::addColumn<QList<int>>("fields");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("empty list") << QList<int>() << defaultHeader;
        QTest::newRow("two fields")
            << QList<int>{ExportLength, ExportTitle} << QStringList{"Dauer", "Titel"};
        // Plain numbers are used here, not the enum names, so this row pins which number stands
        // for which heading: 16 is "Dauer", 10 is "Titel", 0 is "Album". Renumbering the fields
        // fails here.
        QTest::newRow("all seventeen, last first")
            << QList<int>{16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}
            << QStringList{"Dauer",     "Mode",  "Samplingrate", "Bitrate", "Dateigröße",
                           "Track",     "Titel", "Sprache",      "Link",    "Komponist",
                           "Kommentar", "Jahr",  "Interpret",    "Genre",   "Encoder",
                           "Dateiname", "Album"};
    }

    void orderFromList() {
        QFETCH(QList<int>, fields);
        QFETCH(QStringList, columns);
        // TagExportOrderOf turns the list into an order and TagExportColumns turns that back into
        // fields sorted by column. For {ExportLength, ExportTitle} the length must come out first
        // although its field number is the higher one.
        const TTagExportOrder order = TagExportOrderOf(fields);
        QStringList names;
        for (const int field : TagExportColumns(order))
            names << TagExportFieldName(field);
        QCOMPARE(names, columns);
        // What the window rebuilds survives the settings file.
        QCOMPARE(ParseTagExportSequence(TagExportSequenceText(order)), order);
    }

    void defaultCsvHead() {
        // With no rows the document is only its frame: title, header, count, time and web address.
        // Since mid(2) takes everything after the header, a stray extra line at the end would fail
        // too.
        const QJsonObject read = exportAndRead(TTagExportFormat::Csv, {}, TTagExportSettings());
        QVERIFY(read.value("bom").toBool());
        const QList<QStringList> rows = rowsOf(read.value("rows"));
        QCOMPARE(rows.value(0), QStringList{"Zelvanore ID3-Tag Übersicht."});
        QCOMPARE(rows.value(1), defaultHeader);
        QCOMPARE(rows.mid(2),
                 (QList<QStringList>{{"ID3-Tags von 0 Dateien."},
                                     {"Erzeugt mit Zelvanore am 04.03.2026 um 05:06:07 Uhr"},
                                     {"https://zelvanore.example/"}}));
        // The header line as a spreadsheet user sees it in a text editor.
        const QByteArray bytes = readAll(m_dir.filePath(QStringLiteral("out.csv")));
        // Python's csv reader drops the quotes and accepts other line endings, so only the raw
        // bytes can show that every heading is quoted and that lines end in CR LF.
        QVERIFY(bytes.contains("\r\n\"Titel\";\"Interpret\";\"Album\";\"Track\";\"Jahr\";"
                               "\"Genre\";\"Kommentar\";\"Dateiname\"\r\n"));
    }

    // Real MP3 files: one with an ID3v2 tag, one with only an ID3v1 tag (exported with its
    // ID3v1 values), one without tag ("ohne ID3-Tag!" in every tag column, its name in
    // Dateiname) - left out when files without tag are skipped.
    void filesFromDisk_data() {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("withFolder");
        QTest::newRow("all files") << false << false;
        QTest::newRow("files without tag skipped") << true << false;
        QTest::newRow("names with folder") << false << true;
    }

    // Covers the way from files on disk to the document: tags are written with the editor's own
    // function, read into rows, exported and read back. mkpath also succeeds when the folder
    // exists, so the later data rows can use it again.
    void filesFromDisk() {
        QFETCH(bool, skip);
        QFETCH(bool, withFolder);
        const QString folder = m_dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(folder));
        const QString v2 = makeMp3(folder, QStringLiteral("eins.mp3"));
        const QString v1 = makeMp3(folder, QStringLiteral("zwei.mp3"));
        const QString none = makeMp3(folder, QStringLiteral("drei.mp3"));
        QVERIFY(!v2.isEmpty() && !v1.isEmpty() && !none.isEmpty());
        TID3v1 tv1;
        TID3v2 tv2;
        TTagChanges first;
        first.title = QStringLiteral("Eins");
        first.artist = QStringLiteral("Künstlerin");
        first.track = QStringLiteral("3");
        first.genre = QStringLiteral("Jazz");
        // Only the ID3v2 tag is written here and only the ID3v1 tag for the second file, so the
        // second one proves that ID3v1 values are used when there is no ID3v2 tag. Fields left
        // unset in the changes are expected as empty cells.
        QVERIFY(WriteTagFields(v2, first, EditorWritesV2, tv1, tv2).ok);
        TTagChanges second;
        second.title = QStringLiteral("Zwei");
        second.year = QStringLiteral("1999");
        QVERIFY(WriteTagFields(v1, second, EditorWritesV1, tv1, tv2).ok);

        RecordingPrompter prompter;
        const QList<TTagExportRow> rows = ReadTagExportRows({v2, v1, none}, {}, prompter);
        // Reading must not bring up any message, not even for the file without a tag.
        QVERIFY(prompter.shown.isEmpty());
        TTagExportSettings settings;
        settings.skipFilesWithoutTag = skip;
        settings.fileNameWithFolder = withFolder;
        // Starts at a value no export can give, so a count that is never written cannot pass by
        // chance.
        int count = -1;
        const QJsonObject read = exportAndRead(TTagExportFormat::Csv, rows, settings, &count);
        const QString oh = QStringLiteral("ohne ID3-Tag!");
        const auto name = [&](const QString &path) {
            return withFolder ? path : QFileInfo(path).fileName();
        };
        QList<QStringList> expected{
            {"Eins", "Künstlerin", "", "3", "", "Jazz", "", name(v2)},
            {"Zwei", "", "", "", "1999", "", "", name(v1)},
        };
        // Seven notices fill the tag columns and the file name takes the eighth.
        if (!skip)
            expected << QStringList{oh, oh, oh, oh, oh, oh, oh, name(none)};
        const QList<QStringList> got = rowsOf(read.value("rows"));
        // Row 0 is the title and row 1 the header, so the files start at row 2 in the order they
        // were passed. With skipping on there are two of them, and the count line is then row 4
        // and must say 2: skipped files are not counted.
        QCOMPARE(got.mid(2, expected.size()), expected);
        QCOMPARE(count, int(expected.size()));
        QCOMPARE(got.value(2 + expected.size()),
                 QStringList{QStringLiteral("ID3-Tags von %1 Dateien.").arg(expected.size())});
    }

    // A link becomes a hyperlink with "www." and "http://" in front unless it holds them;
    // what is then no web address stays text, and no value leaves its attribute.
    void htmlLinks_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("href");
        QTest::newRow("bare host gets both") << "example.org"
                                             << "http://www.example.org"
                                             << "http://www.example.org";
        QTest::newRow("www kept, any case") << "WWW.Example.org/x"
                                            << "http://WWW.Example.org/x"
                                            << "http://WWW.Example.org/x";
        QTest::newRow("http kept") << "http://www.example.org"
                                   << "http://www.example.org"
                                   << "http://www.example.org";
        QTest::newRow("http without www is no web address then") << "http://example.org"
                                                                 << "www.http://example.org"
                                                                 << "";
        QTest::newRow("script scheme made a web address") << "javascript:alert(1)"
                                                          << "http://www.javascript:alert(1)"
                                                          << "http://www.javascript:alert(1)";
        QTest::newRow("script scheme holding both stays text") << "javascript:alert('www.http')"
                                                               << "javascript:alert('www.http')"
                                                               << "";
        QTest::newRow("quote cannot add an attribute") << "x\" onmouseover=\"alert(1)"
                                                       << "http://www.x\" onmouseover=\"alert(1)"
                                                       << "http://www.x\" onmouseover=\"alert(1)";
        QTest::newRow("empty link") << ""
                                    << ""
                                    << "";
    }

    // Exports one row with the link as first column and an empty title as second. The reader
    // reports "" as the target of a cell without a link, so an empty expected href stands for
    // plain text.
    void htmlLinks() {
        QFETCH(QString, link);
        QFETCH(QString, text);
        QFETCH(QString, href);
        TTagExportRow row;
        row.path = QStringLiteral("/m/a.mp3");
        // Without this the link cell would hold the notice for files without a tag instead of the
        // link.
        row.hasTag = true;
        row.tag.V2Link = link;
        TTagExportSettings settings;
        settings.order = TagExportOrderOf({ExportLink, ExportTitle});
        const QJsonObject read = exportAndRead(TTagExportFormat::Html, {row}, settings);
        const QList<QStringList> rows = rowsOf(read.value("rows"));
        QCOMPARE(rows.value(0), (QStringList{"Link", "Titel"}));
        QCOMPARE(rows.value(1), (QStringList{text, ""}));
        QCOMPARE(rowsOf(read.value("hrefs")).value(1).value(0), href);
        // Each entry is the tag name followed by its attribute names. A quote that ended the href
        // value early would make onmouseover a second attribute of the link, and the comparison
        // with the single "href" would fail.
        for (const QJsonValue &tag : read.value("tags").toArray()) {
            const QStringList parts = stringsOf(tag);
            if (parts.first() == QLatin1String("a"))
                QCOMPARE(parts.mid(1), QStringList{"href"});
        }
    }

    // Values that break a document unless escaped come back unchanged from each format's
    // reader; control characters come back as blanks, line breaks too except in CSV.
    void nastyValues_data() {
        QTest::addColumn<TTagExportFormat>("format");
        QTest::newRow("csv") << TTagExportFormat::Csv;
        QTest::newRow("html") << TTagExportFormat::Html;
        QTest::newRow("rtf") << TTagExportFormat::Rtf;
    }

    // Puts one row full of special characters through each format. The path need not exist, since
    // the row is built in memory and only its text is exported.
    void nastyValues() {
        QFETCH(TTagExportFormat, format);
        if (format == TTagExportFormat::Rtf &&
            QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
            QSKIP("unrtf is needed to read RTF back (scripts/install-deps.sh)");
        // 1000 repeats of nine characters give a value of 9000, with characters that are special
        // in each format: braces and backslash for RTF, angle brackets for HTML, the semicolon for
        // CSV.
        QString longValue;
        for (int i = 0; i < 1000; ++i)
            longValue += QStringLiteral("ä{x}<y>\\;");
        TTagExportRow row;
        row.path = QStringLiteral("/m/\"a;b\".mp3");
        row.hasTag = true;
        TTagRecord &t = row.tag;
        t.V2Title = QStringLiteral("<script>alert(1)</script>");
        t.V2Artist = QStringLiteral("{\\rtf1\\b fett} \\par }{");
        t.V2Album = QStringLiteral("\"a;b\"");
        t.V2Comment = QStringLiteral("eins\nzwei\rdrei\tvier");
        // The literal is split because a hex escape takes in every hex digit that follows: "\x01B"
        // would be the single character 0x1B and not 0x01 followed by B.
        t.V2Genre = QStringLiteral("A\x01"
                                   "B\x1f"
                                   "C\x7f"
                                   "D");
        t.V2Composer = longValue;
        t.V2Language = QStringLiteral("東京");
        // The emoji lies outside the 16-bit range and is two UTF-16 units, D83D and DE00. For RTF
        // the reader script joins them again: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        t.V2Encoder = QStringLiteral("Lame 😀 ok");
        t.V2Track = QStringLiteral("7");
        // Size, bitrate, sampling rate, mode and length, in the same order as their fields. The
        // units are not part of the values; the export adds them, so "1.234" is expected as "1.234
        // kByte" and "3:05" as "3:05 min".
        row.list = {QStringLiteral("1.234"), QStringLiteral("128 CBR"), QStringLiteral("44.100"),
                    QStringLiteral("Joint Stereo"), QStringLiteral("3:05")};
        TTagExportSettings settings;
        settings.order = TagExportOrderOf(
            {ExportTitle, ExportArtist, ExportAlbum, ExportComment, ExportGenre, ExportComposer,
             ExportLanguage, ExportEncoder, ExportTrack, ExportFileName, ExportSize, ExportLength});
        // A quoted CSV cell can hold line breaks, so there the comment keeps them and its tab too.
        // The control characters in the genre turn into blanks in all three formats.
        const bool csv = format == TTagExportFormat::Csv;
        const QStringList expected{t.V2Title,
                                   t.V2Artist,
                                   t.V2Album,
                                   csv ? t.V2Comment : QStringLiteral("eins zwei drei vier"),
                                   QStringLiteral("A B C D"),
                                   longValue,
                                   t.V2Language,
                                   t.V2Encoder,
                                   QStringLiteral("7"),
                                   QStringLiteral("\"a;b\".mp3"),
                                   QStringLiteral("1.234 kByte"),
                                   QStringLiteral("3:05 min")};

        const QJsonObject read = exportAndRead(format, {row}, settings);
        QStringList got;
        if (format == TTagExportFormat::Rtf) {
            got = stringsOf(read.value("values"));
            // The title line reads back with its umlaut.
            QVERIFY(read.value("text").toString().contains("Zelvanore ID3-Tag Übersicht."));
            const QByteArray bytes = readAll(m_dir.filePath(QStringLiteral("out.rtf")));
            // unrtf would hide a raw byte by decoding it, so the file itself is checked. The cast
            // matters: where char is signed, bytes from 0x80 up are negative and would pass the
            // comparison.
            for (const char c : bytes)
                QVERIFY2(uchar(c) < 0x80, "RTF must stay 7-bit");
        } else {
            // The CSV has a title line before its header, so the file is row 2. In HTML the title
            // stands outside the table and the file is row 1.
            got = rowsOf(read.value("rows")).value(csv ? 2 : 1);
        }
        // Comes before the loop because at() must not be called beyond the end of a shorter list.
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(got.at(i), expected.at(i));
        // Comparing the cells alone would not show every leak. Unescaped, the title would add a
        // "script" element and the long value a "y" element, and neither is in the list.
        if (format == TTagExportFormat::Html) {
            // Only the page's own elements: no value became markup.
            const QStringList allowed{"html", "head", "meta",  "title",    "style", "body",
                                      "h1",   "u",    "table", "colgroup", "col",   "tr",
                                      "td",   "b",    "br",    "a"};
            for (const QJsonValue &tag : read.value("tags").toArray())
                QVERIFY2(allowed.contains(stringsOf(tag).first()),
                         qPrintable(stringsOf(tag).join(' ')));
        }
    }

    // The RTF separator line follows each file only when asked for.
    void rtfSeparatorLine_data() {
        QTest::addColumn<bool>("line");
        QTest::newRow("with line") << true;
        QTest::newRow("without line") << false;
    }

    // Exports the same untagged row twice; both must appear, as equal rows are not merged.
    void rtfSeparatorLine() {
        QFETCH(bool, line);
        if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
            QSKIP("unrtf is needed to read RTF back (scripts/install-deps.sh)");
        TTagExportRow row;
        row.path = QStringLiteral("/m/a.mp3");
        TTagExportSettings settings;
        settings.rtfSeparatorLine = line;
        const QJsonObject read = exportAndRead(TTagExportFormat::Rtf, {row, row}, settings);
        const QString text = read.value("text").toString();
        // count() also finds overlapping matches, so underscores alone would match a longer line
        // several times. With the line break at the end of the pattern each line counts once.
        QCOMPARE(text.count(QString(100, QLatin1Char('_')) + QLatin1Char('\n')), line ? 2 : 0);
        // Two files with seven tag columns each give 14 notices, with or without the line. This
        // relies on the default settings exporting the eight default columns and not skipping
        // files without a tag.
        QCOMPARE(stringsOf(read.value("values")).count(QStringLiteral("ohne ID3-Tag!")), 14);
    }
};

// The tests need an event-capable application object but no display, so they can run on a machine
// without a GUI. The moc file has to be included below because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestTagExport)
#include "tst_tagexport.moc"
