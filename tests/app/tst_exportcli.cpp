/*
 * Runs the export command on one tagged and one untagged MP3 file and checks the document it
 * writes. CSV is read back through Python's csv module, so quoting is judged by an independent
 * reader, while HTML and RTF are searched for byte sequences. The two MP3 files are made once and
 * reused by the export tests. The error test deletes its document before each run, so that a
 * document found afterwards must come from that run.
 */
#include "support/audiofixtures.h"
#include "support/clirun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace AudioFixtures;
using namespace CliRunner;

namespace {
// The rows of a ";" CSV file as Python's csv module reads them, one tab-joined line each.
QStringList csvRows(const QString &path) {
    // The path is passed as an argument of the script, not pasted into its text, so spaces or
    // quotes in it need no escaping. The utf-8-sig codec drops a byte order mark if there is one,
    // and newline='' leaves the line ends to the csv module.
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv,sys\n"
                            "for r in csv.reader(open(sys.argv[1], encoding='utf-8-sig', "
                            "newline=''), delimiter=';'): print('\\t'.join(r))"),
             path});
    // The failure is returned as a row, so the caller's comparison shows the Python error. A
    // python3 that cannot be started also ends up here, because waitForFinished then returns
    // false.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("python3 failed: ") + QString::fromUtf8(p.readAllStandardError())};
    // Empty rows are dropped, so the row numbers used by the tests count only rows with content.
    return QString::fromUtf8(p.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

// "zelvanore-cli export": the tag export without a window, run as a user runs it.
class TestExportCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Full paths, set in initTestCase. Qt Test runs that before the data functions, so errors_data
    // can already put them into its rows.
    QString m_tagged, m_plain;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Only the two MP3 files go into this folder, which folderAndOptions exports as a whole.
        // Documents and the WAV file of the other tests are written beside it and do not change
        // the counts.
        const QString in = m_dir.filePath(QStringLiteral("in"));
        QVERIFY(QDir().mkpath(in));
        m_tagged = makeMp3(in, QStringLiteral("mit tag.mp3"));
        m_plain = makeMp3(in, QStringLiteral("ohne.mp3"));
        QVERIFY(!m_tagged.isEmpty() && !m_plain.isEmpty());
        // The title contains the CSV delimiter and the quote character, so it comes back whole
        // only if the field is quoted and its inner quotes are doubled. The umlaut in the artist
        // exercises the text encoding.
        const CliRun tag = runCli({"tags", "--set", "title=Titel; mit \"Quote\"", "--set",
                                   "artist=Ärzte", "--v2", m_tagged});
        QVERIFY2(tag.exitCode == 0, qPrintable(tag.err));
    }

    // Fields chosen by name in any case; the file-list values as the list measures them
    // (lame's 1 s of 128 kbit/s joint stereo at 44.1 kHz); the document's path on stdout.
    void csvWithChosenFields() {
        const QString out = m_dir.filePath(QStringLiteral("liste.csv"));
        // The columns have to follow the order given here, and the header shows each field's own
        // spelling: "INTERPRET" comes out as "Interpret".
        const CliRun r = runCli({"export", "--format", "CSV", "--fields",
                                 "titel,INTERPRET,Dateigröße,bitrate,samplingrate,mode,dauer,"
                                 "Dateiname",
                                 "--out", out, m_tagged, m_plain});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Standard output holds nothing but the path, so a script can read it; the summary checked
        // next goes to standard error.
        QCOMPARE(records(r.out), QList<QStringList>{{out}});
        QVERIFY2(r.err.contains("Es wurde(n) 2 ID3-Tag(s) in die Datei"), qPrintable(r.err));
        // The expected size is computed from the real file, because the encoder decides how many
        // bytes it takes. The integer division cuts off the rest: 16999 bytes give "16 kByte".
        const auto kb = [](const QString &path) {
            return QString::number(QFileInfo(path).size() / 1000) + " kByte";
        };
        const QStringList rows = csvRows(out);
        // The four rows are the title, the header and one row per file. For the untagged file only
        // the tag fields carry the placeholder; its size, bitrate and length are still filled in.
        QCOMPARE(rows.mid(0, 4),
                 (QStringList{"Zelvanore ID3-Tag Übersicht.",
                              "Titel\tInterpret\tDateigröße\tBitrate\tSamplingrate\tMode\tDauer\t"
                              "Dateiname",
                              "Titel; mit \"Quote\"\tÄrzte\t" + kb(m_tagged) +
                                  "\t128 CBR\t44.100 Hz\tJoint stereo\t0:01 min\tmit tag.mp3",
                              "ohne ID3-Tag!\tohne ID3-Tag!\t" + kb(m_plain) +
                                  "\t128 CBR\t44.100 Hz\tJoint stereo\t0:01 min\tohne.mp3"}));
        // value() returns an empty string when the row is missing, so a document that is too short
        // fails the comparison instead of being read out of bounds.
        QCOMPARE(rows.value(4), QStringLiteral("ID3-Tags von 2 Dateien."));
    }

    // A folder gives its MP3 files; the options reach the document.
    void folderAndOptions_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("options");
        // The expectations are bytes, not QString, because the HTML document is not UTF-8: the
        // umlaut must appear as the single byte C4.
        QTest::addColumn<QByteArray>("begins");
        QTest::addColumn<QByteArrayList>("contains");
        QTest::addColumn<QByteArrayList>("lacks");
        // The escape \xc4 ends before the "r", which is no hexadecimal digit. A following letter
        // from a to f would be taken into it.
        QTest::newRow("html, font")
            << "html" << QStringList{"--font", "DejaVu Sans"} << QByteArray("<!DOCTYPE HTML PUBLIC")
            << QByteArrayList{"font-family: \"DejaVu Sans\"", "<td nowrap>ohne.mp3</td>",
                              "<td nowrap>\xc4rzte</td>"}
            << QByteArrayList{};
        // The count falls to 1 and the name of the untagged file must not appear anywhere in the
        // document.
        QTest::newRow("html, untagged skipped")
            << "html" << QStringList{"--skip-untagged"} << QByteArray("<!DOCTYPE HTML PUBLIC")
            << QByteArrayList{"ID3-Tags von 1 Dateien.", "\xc4rzte"} << QByteArrayList{"ohne.mp3"};
        // The rule is looked for as 100 underscores in a row, so a longer one would match too. The
        // expected path uses the encoding of file names on the system.
        QTest::newRow("rtf, line and full path")
            << "rtf" << QStringList{"--rtf-line", "--full-path"} << QByteArray("{\\rtf1")
            << QByteArrayList{QByteArray(100, '_'),
                              "Dateiname\\tab : " + QFile::encodeName(m_dir.path()) +
                                  "/in/ohne.mp3"}
            << QByteArrayList{};
    }

    void folderAndOptions() {
        QFETCH(QString, format);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, begins);
        QFETCH(QByteArrayList, contains);
        QFETCH(QByteArrayList, lacks);
        // Both HTML rows write the same file. The second must replace it completely, or the
        // "ohne.mp3" of the first row would still be found.
        const QString out = m_dir.filePath(QStringLiteral("liste.") + format);
        const CliRun r = runCli(QStringList{"export", "--format", format, "--out", out} + options +
                                QStringList{m_dir.filePath(QStringLiteral("in"))});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QByteArray bytes = readAll(out);
        QVERIFY2(bytes.startsWith(begins), bytes.left(80).constData());
        for (const QByteArray &part : contains)
            QVERIFY2(bytes.contains(part), part.constData());
        for (const QByteArray &part : lacks)
            QVERIFY2(!bytes.contains(part), part.constData());
    }

    // The help names the command and each of its options.
    void helpNamesTheOptions() {
        const CliRun r = runCli({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        const QString help = QString::fromUtf8(r.out);
        // The options stay plain C strings, so the one that is missing can serve directly as the
        // failure message.
        for (const char *option : {"export --format csv|html|rtf", "--fields", "--full-path",
                                   "--skip-untagged", "--rtf-line", "--font"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
    }

    // Usage errors are 2 and write nothing; a missing or foreign file is named, makes the
    // status 1, and the others are still exported.
    void errors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("written");
        // Must be the same path as in errors(), which deletes this document and looks for it
        // again.
        const QString out = m_dir.filePath(QStringLiteral("fehler.csv"));
        const QString wav = m_dir.filePath(QStringLiteral("x.wav"));
        // A real WAV file, so the rows that name it test a foreign type and not a missing file.
        QVERIFY(writeSineWav(wav, 0.1));
        QTest::newRow("unknown format")
            << QStringList{"export", "--format", "pdf", "--out", out, m_tagged} << 2
            << "--format csv, html oder rtf" << false;
        QTest::newRow("no --out") << QStringList{"export", "--format", "csv", m_tagged} << 2
                                  << "--out DATEI" << false;
        // One valid field does not save the export; an unknown name refuses the whole command
        // before anything is written.
        QTest::newRow("unknown field") << QStringList{"export",      "--format", "csv", "--fields",
                                                      "Titel,Farbe", "--out",    out,   m_tagged}
                                       << 2 << "Unbekanntes Feld \"Farbe\"" << false;
        // Field names match in any case, so "Titel" and "titel" are one field given twice.
        QTest::newRow("field twice") << QStringList{"export",      "--format", "csv", "--fields",
                                                    "Titel,titel", "--out",    out,   m_tagged}
                                     << 2 << "zweimal" << false;
        QTest::newRow("no path") << QStringList{"export", "--format", "csv", "--out", out} << 2
                                 << "mindestens einen Pfad" << false;
        // The missing file stands before the good one, so the export has to carry on after it.
        QTest::newRow("missing file")
            << QStringList{"export", "--format", "csv",
                           "--out",  out,        m_dir.filePath(QStringLiteral("weg.mp3")),
                           m_tagged}
            << 1 << "nicht gefunden" << true;
        QTest::newRow("not an MP3 file")
            << QStringList{"export", "--format", "csv", "--out", out, wav, m_tagged} << 1
            << "keine MP3-Datei" << true;
        // With no MP3 file left, no empty document is written. The arguments themselves were
        // valid, so the status is 1 and not 2.
        QTest::newRow("only foreign files")
            << QStringList{"export", "--format", "csv", "--out", out, wav} << 1
            << "Keine MP3-Datei zum Exportieren." << false;
        QTest::newRow("folder of the document missing")
            << QStringList{"export",
                           "--format",
                           "csv",
                           "--out",
                           m_dir.filePath(QStringLiteral("fehlt/x.csv")),
                           m_tagged}
            << 1 << "kann nicht geschrieben werden" << false;
    }

    void errors() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QFETCH(bool, written);
        const QString out = m_dir.filePath(QStringLiteral("fehler.csv"));
        // Removes what an earlier row left behind. The result is ignored because the file often
        // does not exist.
        QFile::remove(out);
        const CliRun r = runCli(arguments);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QCOMPARE(QFile::exists(out), written);
        // Both rows that write a document name two paths, one of them unusable, so the closing
        // line must count the exported files and not the paths given.
        if (written)
            QVERIFY(csvRows(out).contains("ID3-Tags von 1 Dateien."));
    }
};

QTEST_GUILESS_MAIN(TestExportCli)
#include "tst_exportcli.moc"
