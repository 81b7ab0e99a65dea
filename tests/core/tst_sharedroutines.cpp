/*
 * Table-driven Qt Test checks for five groups of shared text helpers: file name cleaning, the
 * rename log, BASS error texts, number and duration formats, and HTML escaping. Where a test has a
 * data function, that function fills a table of inputs and expected results, and the test body
 * runs once per row, fetching the columns by name. The two log tests have no table and build a log
 * object directly, comparing exact bytes in memory and on disk. Column names and types in a data
 * function must match what its test body fetches.
 */
#include "core/basserrortext.h"
#include "core/bulogfile.h"
#include "core/cleanfilename.h"
#include "core/htmltext.h"
#include "core/numberformat.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSharedRoutines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with the slot of the same name plus "_data", so both must be renamed
    // together. The data slots are not run as tests of their own.
    void cleanFileName_data();
    void cleanFileName();
    void logFileLines();
    void logFileSavesAndRemoves();
    void bassErrorText_data();
    void bassErrorText();
    void numberFormats_data();
    void numberFormats();
    void minutesSecondsRead_data();
    void minutesSecondsRead();
    void htmlEscape_data();
    void htmlEscape();
};

void TestSharedRoutines::cleanFileName_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("title with slash colon question") << "Rock/Pop: Live?"
                                                     << "Rock-Pop- Live-";
    // The leading slash decides: here the slashes survive and only the colon becomes a dash. The
    // next row has the same text without that slash, so its separator is replaced too.
    QTest::newRow("absolute path keeps separators") << "/Musik/A:B"
                                                    << "/Musik/A-B";
    QTest::newRow("relative path loses separators") << "Musik/A:B"
                                                    << "Musik-A-B";
    QTest::newRow("backslash becomes dash") << "AC\\DC"
                                            << "AC-DC";
    QTest::newRow("every reserved character") << "a*b?c\"d<e>f|g"
                                              << "a-b-c-d-e-f-g";
    QTest::newRow("absolute path with reserved characters")
        << "/home/u/Best Of: \"Live\"/01 <Intro>.mp3"
        << "/home/u/Best Of- -Live-/01 -Intro-.mp3";
    QTest::newRow("umlauts untouched") << "Größe & Übermut"
                                       << "Größe & Übermut";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSharedRoutines::cleanFileName() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString result = CleanFileName(input);
    QCOMPARE(result, expected);
    // Replacement is one for one: a reserved character turns into exactly one dash and is neither
    // dropped nor merged with its neighbour, so the length stays the same.
    QCOMPARE(result.size(), input.size());
}

void TestSharedRoutines::logFileLines() {
    TBULogFile log;
    // A ">" inside the second field is doubled, because a single ">" separates that field from the
    // text: "a>b" and "c" come out as "a>>b>c".
    log.add(QStringLiteral("12:00:00"), QStringLiteral("a>b"), QStringLiteral("c"));
    // An entry with three empty fields still yields a line, "[]>", with brackets, separator and
    // CRLF.
    log.add(QString(), QString(), QString());
    log.add(QStringLiteral("13:01:02"), QString(), QStringLiteral("Datei umbenannt: Ä.mp3"));
    // The expected bytes are Latin-1, not UTF-8: "Ä" is the single byte C4. Each entry, including
    // the last, ends in CRLF.
    const QByteArray expected =
        QByteArray("[12:00:00]a>>b>c\r\n[]>\r\n[13:01:02]>Datei umbenannt: ") +
        QByteArray("\xC4.mp3\r\n");
    QCOMPARE(log.toBytes(), expected);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Saving to a stream must give the same bytes as toBytes().
    QVERIFY(log.saveToStream(buffer));
    QCOMPARE(buffer.data(), expected);
}

void TestSharedRoutines::logFileSavesAndRemoves() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rename.log"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old content is 61 bytes and the new log only 24, so a save that overwrote without
    // truncating would leave a tail behind and fail the comparison below.
    old.write("an older and much longer log that must be replaced entirely\r\n");
    old.close();

    TBULogFile log;
    log.add(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("first"));
    log.add(QStringLiteral("2"), QStringLiteral("y"), QStringLiteral("second"));
    log.add(QStringLiteral("3"), QStringLiteral("z"), QStringLiteral("third"));
    // Indexes start at zero, so this drops "second" and leaves entries 1 and 3 in their order.
    log.removeAt(1);
    log.removeAt(7); // out of range: nothing happens
    QCOMPARE(log.count(), 2);
    QVERIFY(log.saveToFile(path));

    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("[1]x>first\r\n[3]z>third\r\n"));

    log.clear();
    QCOMPARE(log.count(), 0);
    // A save into a folder that does not exist reports false, even though the log is empty and has
    // nothing to write.
    QVERIFY(!log.saveToFile(dir.filePath(QStringLiteral("missing/folder/x.log"))));
}

void TestSharedRoutines::bassErrorText_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("no error") << 0 << "";
    QTest::newRow("memory") << 1 << "Ungenügend freier Speicher";
    QTest::newRow("open") << 2 << "Datei kann nicht geöffnet werden!";
    QTest::newRow("no cd") << 12 << "Keine CD im Laufwerk!";
    // The carriage return and the doubled "&&" are part of the expected text and must come back
    // unchanged.
    QTest::newRow("format")
        << 41
        << "Dateiformat wird nicht unterstützt!\rBei AAC && MP4 Plugin "
           "installieren (Ist das Plugin installiert, ist es keine Audio-Datei!)";
    QTest::newRow("codec") << 44 << "Unbekannter/nicht unterstützter Codec!";
    QTest::newRow("drm") << 1000
                         << "Die WMA Datei ist durch DRM (Digital Right Management) geschützt!";
    QTest::newRow("unknown") << -1 << "Unbekannter Fehler!";
    // A code without a text, whether between known codes or past the last one, gives an empty
    // string. Only -1 in this table gives the "unknown error" text.
    QTest::newRow("gap in table") << 10 << "";
    QTest::newRow("beyond table") << 5000 << "";
}

void TestSharedRoutines::bassErrorText() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(BassErrorText(code), text);
}

void TestSharedRoutines::numberFormats_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("thousands") << "integer" << 1234567.0 << "1.234.567";
    QTest::newRow("small integer") << "integer" << 999.0 << "999";
    QTest::newRow("negative") << "integer" << -4500.0 << "-4.500";
    QTest::newRow("decimal") << "decimal2" << 1234.5 << "1.234,50";
    QTest::newRow("decimal rounds") << "decimal1" << 44.0996 << "44,1";
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5. Hours do not wrap into days, so 90000 seconds in the
    // next row read 25:00:00.
    QTest::newRow("duration") << "duration" << 3725.0 << "01:02:05";
    QTest::newRow("duration over a day") << "duration" << 90000.0 << "25:00:00";
    QTest::newRow("minutes seconds") << "minutes" << 125.0 << "2:05";
}

void TestSharedRoutines::numberFormats() {
    QFETCH(QString, kind);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The desktop's locale must not leak into the program's numbers.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QString formatted;
    // The kind column picks the formatter. Kinds not named here fall through to minutesSeconds, as
    // "minutes" does.
    if (kind == QLatin1String("integer"))
        formatted = NumberFormat::integer(qint64(value));
    else if (kind == QLatin1String("decimal2"))
        formatted = NumberFormat::decimal(value, 2);
    else if (kind == QLatin1String("decimal1"))
        formatted = NumberFormat::decimal(value, 1);
    else if (kind == QLatin1String("duration"))
        formatted = NumberFormat::duration(qint64(value));
    else
        formatted = NumberFormat::minutesSeconds(qint64(value));
    QCOMPARE(formatted, expected);

    if (kind.startsWith(QLatin1String("decimal"))) {
        bool ok = false;
        // Decimal texts are read back as well. Rounding loses digits, so 44.0996 written as "44,1"
        // returns as 44.1, while 1234.5 survives two decimals unchanged.
        QCOMPARE(NumberFormat::parseDecimal(formatted, &ok),
                 expected == QLatin1String("44,1") ? 44.1 : value);
        QVERIFY(ok);
    }
}

// The one reader of length texts "m:ss" (file list cells, and through them the playlists).
void TestSharedRoutines::minutesSecondsRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<bool>("ok");
    QTest::newRow("short") << "3:07" << qint64(187) << true;
    // Minutes may exceed 59, since this format has no hours: 75 * 60 = 4500.
    QTest::newRow("minutes past an hour") << "75:00" << qint64(4500) << true;
    QTest::newRow("zero") << "0:00" << qint64(0) << true;
    QTest::newRow("empty") << "" << qint64(0) << false;
    QTest::newRow("no colon") << "307" << qint64(0) << false;
    QTest::newRow("no minutes") << ":30" << qint64(0) << false;
    QTest::newRow("minutes no number") << "x:5" << qint64(0) << false;
    QTest::newRow("seconds no number") << "3:0x" << qint64(0) << false;
    QTest::newRow("negative") << "-1:00" << qint64(0) << false;
    // The minutes alone fit into 64 bits, but times 60 they exceed the qint64 range, so the text
    // must be refused rather than wrap around.
    QTest::newRow("too large") << "999999999999999999:00" << qint64(0) << false;
}

void TestSharedRoutines::minutesSecondsRead() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    // Starts as the opposite of the expected flag, so the test fails if the parser leaves it
    // unwritten.
    bool parsed = !ok;
    QTEST(NumberFormat::parseMinutesSeconds(text, &parsed), "seconds");
    QCOMPARE(parsed, ok);
    if (ok) // what the list writes reads back
        QCOMPARE(NumberFormat::minutesSeconds(NumberFormat::parseMinutesSeconds(text)), text);
}

void TestSharedRoutines::htmlEscape_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("markup") << "<script>alert(\"x\")</script>"
                            << "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;";
    // Input counts as plain text, so the "&" of an existing entity is escaped again.
    QTest::newRow("entity stays text") << "R&amp;B"
                                       << "R&amp;amp;B";
    QTest::newRow("latin-1 kept") << QStringLiteral("Grüße é") << QStringLiteral("Grüße é");
    QTest::newRow("beyond latin-1") << QStringLiteral("€ 東") << "&#8364; &#26481;";
    // The character takes two UTF-16 units but must become one reference with its full code point,
    // 0x1F3B5 = 127925.
    QTest::newRow("outside the BMP") << QString::fromUcs4(U"a\U0001F3B5b") << "a&#127925;b";
    // The literal is split after \x01 because the "b" would otherwise be read as another hex digit
    // of the escape.
    QTest::newRow("control characters") << QStringLiteral("a\x01"
                                                          "b\tc\u0085d")
                                        << "a b c d";
    // Half a surrogate pair is no valid character and turns into the replacement character U+FFFD,
    // 65533.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x"
                                    << "&#65533;x";
}

void TestSharedRoutines::htmlEscape() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString escaped = HtmlEscapeLatin1(input);
    QCOMPARE(escaped, expected);
    // Every character of the result fits the page's ISO-8859-1 encoding.
    QCOMPARE(QString::fromLatin1(escaped.toLatin1()), escaped);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestSharedRoutines)
#include "tst_sharedroutines.moc"
