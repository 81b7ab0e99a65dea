// zelvanore-cli dupes as a user runs it: each method over a folder tree, the output
// format, tagged MP3 files, and the errors.
#include "support/audiofixtures.h"
#include "support/clirun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace AudioFixtures;
using namespace CliRunner;

// The tree below m_root is written once and only read by methods and errors. tagsOfMp3Files works
// in a folder beside it, so its files never show up in the groups expected from the tree.
class TestDupesCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void methods_data();
    void methods();
    void tagsOfMp3Files();
    void errors_data();
    void errors();

private:
    // Writes a file below m_root and creates its folders first. If the folder cannot be made, the
    // write is skipped and false is returned, which the callers turn into a failure with QVERIFY.
    bool put(const QString &relative, const QByteArray &bytes) {
        const QString path = m_root + QLatin1Char('/') + relative;
        return QDir().mkpath(QFileInfo(path).absolutePath()) && writeAll(path, bytes);
    }
    QTemporaryDir m_dir;
    // Has no trailing slash; methods relies on that when it cuts the prefix off the listed paths.
    QString m_root;
};

void TestDupesCli::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_root = m_dir.path() + QStringLiteral("/baum");
    // Filler bytes are enough, since the name, size and checksum searches run on them without real
    // audio. The two Song.mp3 files differ by 99 bytes, which lies inside a tolerance of 100 and
    // outside 0.
    QVERIFY(put(QStringLiteral("a/Song.mp3"), QByteArray(5000, 'a')));
    QVERIFY(put(QStringLiteral("b/Song.mp3"), QByteArray(5099, 'a')));
    // The same bytes as a/Song.mp3 under another extension, so the two match only when extensions
    // are ignored.
    QVERIFY(put(QStringLiteral("b/Song.wav"), QByteArray(5000, 'a')));
    QVERIFY(put(QStringLiteral("c/Kopie.mp3"), QByteArray(5000, 'a')));
    // The same size as Kopie.mp3 but other bytes: the size search finds it and the checksum search
    // must not.
    QVERIFY(put(QStringLiteral("c/Anders.mp3"), QByteArray(5000, 'b')));
    // The same bytes as a/Song.mp3, yet no row expects it, so a text file has to be left out even
    // without --types.
    QVERIFY(put(QStringLiteral("c/notiz.txt"), QByteArray(5000, 'a')));
}

void TestDupesCli::methods_data() {
    QTest::addColumn<QStringList>("arguments");
    // The first file of a group has an empty reason; the later ones say why they match it. Order
    // counts, because the whole lists are compared.
    QTest::addColumn<QStringList>("expected"); // "group|path below the tree|reasons"
    QTest::newRow("name") << QStringList{"--by", "name"}
                          << QStringList{"1|a/Song.mp3|", "1|b/Song.mp3|Dateiname identisch"};
    // The reason is given per file: the WAV matches only without its extension, while b/Song.mp3
    // has the same full name as the first file.
    QTest::newRow("name, extensions ignored")
        << QStringList{"--by", "name", "--ignore-ext"}
        << QStringList{"1|a/Song.mp3|", "1|b/Song.wav|Dateiname identisch OHNE Datei-Ext",
                       "1|b/Song.mp3|Dateiname identisch"};
    QTest::newRow("name with size tolerance 100")
        << QStringList{"--by", "name", "--size-tolerance", "100"}
        << QStringList{"1|a/Song.mp3|",
                       "1|b/Song.mp3|Dateiname identisch, Dateigröße mit Differenz OK"};
    QTest::newRow("name with equal sizes")
        << QStringList{"--by", "name", "--size-tolerance", "0"} << QStringList{};
    // b/Song.wav also has 5000 bytes, but the type filter removes it. b/Song.mp3 drops out because
    // of its 5099 bytes.
    QTest::newRow("size, mp3 only")
        << QStringList{"--by", "size", "--types", "mp3"}
        << QStringList{"1|a/Song.mp3|", "1|c/Anders.mp3|Dateigröße identisch",
                       "1|c/Kopie.mp3|Dateigröße identisch"};
    // b/Song.wav has the same content but is missing here, because without --ignore-ext the
    // extensions must agree as well.
    QTest::newRow("crc") << QStringList{"--by", "crc"}
                         << QStringList{"1|a/Song.mp3|", "1|c/Kopie.mp3|Prüfsumme identisch"};
    // The types are written in capitals to show that their case does not matter.
    QTest::newRow("crc across extensions")
        << QStringList{"--by", "crc", "--ignore-ext", "--types", "WAV,MP3"}
        << QStringList{"1|a/Song.mp3|", "1|b/Song.wav|Prüfsumme identisch",
                       "1|c/Kopie.mp3|Prüfsumme identisch"};
    // The tree holds a single WAV file, so there is nothing to pair it with. An empty result still
    // ends with status 0.
    QTest::newRow("crc, wav only: nothing")
        << QStringList{"--by", "crc", "--types", "wav"} << QStringList{};
}

void TestDupesCli::methods() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    const CliRun r = runCli(QStringList{QStringLiteral("dupes")} + arguments + QStringList{m_root});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QStringList lines;
    for (const QStringList &fields : records(r.out)) {
        // A failed QCOMPARE leaves the function, so the indexing below is reached only with three
        // fields.
        QCOMPARE(fields.size(), 3);
        QVERIFY(fields[1].startsWith(m_root + QLatin1Char('/')));
        // The temporary folder has a new name on each run, so only the part below the tree is
        // compared. The extra 1 skips the slash: m_root followed by "/a/Song.mp3" becomes
        // "a/Song.mp3".
        lines << fields[0] + QLatin1Char('|') + fields[1].mid(m_root.size() + 1) +
                     QLatin1Char('|') + fields[2];
    }
    QCOMPARE(lines, expected);
}

void TestDupesCli::tagsOfMp3Files() {
    const QString folder = m_dir.filePath(QStringLiteral("tags"));
    QVERIFY(QDir().mkpath(folder));
    const QString first = makeMp3(folder, QStringLiteral("eins.mp3"), 0.5);
    QVERIFY(!first.isEmpty());
    // The copies are made before tagging, so the three files start out identical and only the
    // titles written below tell them apart.
    const QString second = copyInto(first, folder, QStringLiteral("zwei.mp3"));
    const QString third = copyInto(first, folder, QStringLiteral("drei.mp3"));
    // Artist and album are the same for each file; only the title varies. The exit status is
    // returned so that a failed tagging stops the test at its own line.
    const auto tag = [](const QString &path, const QString &title) {
        return runCli({QStringLiteral("tags"), QStringLiteral("--v2"), QStringLiteral("--set"),
                       QStringLiteral("title=") + title, QStringLiteral("--set"),
                       QStringLiteral("artist=Band"), QStringLiteral("--set"),
                       QStringLiteral("album=Platte"), path})
            .exitCode;
    };
    QCOMPARE(tag(first, QStringLiteral("Lied")), 0);
    // Differs from the first title only in case and must still count as the same tag.
    QCOMPARE(tag(second, QStringLiteral("LIED")), 0);
    // Equal artist and album are not enough, so this file must be absent from the result.
    QCOMPARE(tag(third, QStringLiteral("Anderes")), 0);
    const CliRun r = runCli({QStringLiteral("dupes"), QStringLiteral("--by"),
                             QStringLiteral("tags"), first, second, third});
    QCOMPARE(r.exitCode, 0);
    const QList<QStringList> rows = records(r.out);
    // Checked before the rows are indexed, since reading past the end of the list is not allowed.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], (QStringList{"1", first, ""}));
    QCOMPARE(rows[1], (QStringList{"1", second, "ID3-Tag identisch"}));
}

void TestDupesCli::errors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no method") << QStringList{"TREE"} << 2 << "dupes braucht --by";
    QTest::newRow("unknown method")
        << QStringList{"--by", "farbe", "TREE"} << 2 << "dupes braucht --by";
    QTest::newRow("no path") << QStringList{"--by", "crc"} << 2 << "mindestens einen Pfad";
    // One known type beside an unknown one does not help: the whole command is refused.
    QTest::newRow("unknown type") << QStringList{"--by", "crc", "--types", "mp3,flac", "TREE"} << 2
                                  << "Unbekannter Soundtyp \"flac\"";
    QTest::newRow("tolerance no number")
        << QStringList{"--by", "name", "--size-tolerance", "viel", "TREE"} << 2
        << "--size-tolerance braucht eine Zahl";
    // A number above the limit gets the same message as a word that is no number.
    QTest::newRow("tolerance too large")
        << QStringList{"--by", "size", "--size-tolerance", "100001", "TREE"} << 2
        << "--size-tolerance braucht eine Zahl";
    // Both options are accepted with --by name on their own, as rows of methods_data show; only
    // the combination is refused.
    QTest::newRow("tolerance and ignored extensions")
        << QStringList{"--by", "name", "--ignore-ext", "--size-tolerance", "5", "TREE"} << 2
        << "schließen sich";
    // The missing path comes first, so the search has to go on past it. The two rows then expected
    // are the Song.mp3 pair found by name.
    QTest::newRow("missing path, the rest still searched")
        << QStringList{"--by", "name", "TREE/fehlt", "TREE"} << 1 << "gibt es nicht";
}

void TestDupesCli::errors() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Replaces inside each argument, so "TREE/fehlt" becomes a path below m_root that does not
    // exist.
    arguments.replaceInStrings(QStringLiteral("TREE"), m_root);
    const CliRun r = runCli(QStringList{QStringLiteral("dupes")} + arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A missing path does not stop the search of the others.
    QCOMPARE(records(r.out).size(), exitCode == 1 ? 2 : 0);
}

QTEST_GUILESS_MAIN(TestDupesCli)
#include "tst_dupescli.moc"
