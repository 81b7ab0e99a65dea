#include "cd/discid.h"
#include "outside/cddisc.h"
#include "support/cdimagefixtures.h"
#include "support/clirun.h"
#include "support/freedbfixtures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace CliRunner;

class TestFreeDBLocalCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_cue;
    QString m_discId;
    QList<qint32> m_offsets;

    // An entry for the image's disc under `id`, its offsets moved by `shift` frames.
    FreeDBFixtures::Entry entryFor(const QString &category, const QString &id, int shift,
                                   const QString &title) const {
        FreeDBFixtures::Entry e;
        e.category = category;
        e.discId = id;
        for (const qint32 o : m_offsets)
            e.offsets << o + shift;
        e.seconds = 10;
        e.title = title;
        e.tracks = {QStringLiteral("Anfang"), QStringLiteral("Mitte/Ende"),
                    QStringLiteral("Schluss")};
        e.year = QStringLiteral("1984");
        return e;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        CdImageFixtures::Disc d;
        for (const int seconds : {3, 2, 4}) {
            CdImageFixtures::Track t;
            t.sectors = seconds * 75;
            d.tracks << t;
        }
        m_cue = CdImageFixtures::writeImage(m_tmp.path(), QStringLiteral("cd"), d);
        QVERIFY(!m_cue.isEmpty());
        int error = 0;
        const std::unique_ptr<CdDisc> disc = CdDisc::open(m_cue, &error);
        QVERIFY(disc && disc->reload());
        m_discId = CddbDiscId(disc->toc(), disc->leadoutLba()).toLower();
        for (const CdTocEntry &t : disc->toc())
            m_offsets << t.startLba + CdLeadInSectors;
    }

    // The exact entry names the image's tracks; the choice of a second entry by --pick.
    void queryFindsTheEntry_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("album");
        QTest::newRow("win first") << true << ""
                                   << "Platte";
        QTest::newRow("unix first") << false << ""
                                    << "Platte";
        QTest::newRow("win second") << true << "2"
                                    << "Zweite";
    }
    void queryFindsTheEntry() {
        QFETCH(bool, windows);
        QFETCH(QString, pick);
        QFETCH(QString, album);
        QTemporaryDir db;
        QVERIFY(FreeDBFixtures::writeDatabase(
            db.path(),
            {entryFor("jazz", m_discId, 2, QStringLiteral("Band / Platte")),
             entryFor("rock", m_discId, 0, QStringLiteral("Band / Zweite"))},
            windows));
        QStringList arguments{"freedb", "query", "--image", m_cue, "--local", db.path()};
        if (!pick.isEmpty())
            arguments << "--pick" << pick;
        const CliRun r = runCli(arguments);
        QCOMPARE(r.exitCode, 0);
        const QList<QStringList> rows = records(r.out);
        QCOMPARE(rows.size(), 1 + 2 + 2 + 1 + 3);
        QCOMPARE(rows.at(0), (QStringList{"Nr", "Kategorie", "DiscId", "Titel"}));
        QCOMPARE(rows.at(1), (QStringList{"1", "jazz", m_discId.toUpper(), "Band / Platte"}));
        QCOMPARE(rows.at(2), (QStringList{"2", "rock", m_discId.toUpper(), "Band / Zweite"}));
        QCOMPARE(rows.at(4), (QStringList{m_discId.toUpper(), "Band", album,
                                          pick.isEmpty() ? "jazz" : "rock", "1984"}));
        QCOMPARE(rows.at(7).mid(0, 2), (QStringList{"2", "Mitte/Ende"}));
        QCOMPARE(rows.at(7).at(3), QStringLiteral("Band - [2] - Mitte-Ende.wav"));
    }

    // Under another id the disc is found only through the index, and only when asked.
    void intensiveQuery() {
        QTemporaryDir db;
        QVERIFY(FreeDBFixtures::writeDatabase(
            db.path(), {entryFor("folk", "12345603", 40, QStringLiteral("Chor / Lieder"))}, true));
        CliRun r = runCli({"freedb", "query", "--image", m_cue, "--local", db.path()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Keinen Eintrag in der FreeDB gefunden!"), qPrintable(r.err));

        r = runCli({"freedb", "query", "--image", m_cue, "--local", db.path(), "--intensive"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Indexdatei \"blues.ndx\" nicht gefunden."), qPrintable(r.err));

        r = runCli({"freedb", "index", db.path()});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(records(r.out).size(), 11);
        QVERIFY(QFileInfo::exists(db.filePath("folk.ndx")));

        r = runCli({"freedb", "query", "--image", m_cue, "--local", db.path(), "--intensive"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(records(r.out).value(1), (QStringList{"1", "folk", "12345603", "Chor / Lieder"}));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("index without folder") << QStringList{"freedb", "index"};
        QTest::newRow("pick zero")
            << QStringList{"freedb", "query", "--local", "/x", "--pick", "0"};
        QTest::newRow("unknown") << QStringList{"freedb", "export"};
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QCOMPARE(runCli(arguments).exitCode, 2);
    }

    void indexWithoutDatabase() {
        const CliRun r = runCli({"freedb", "index", m_tmp.filePath("keine")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains("Lokale FreeDB ist nicht installiert!"));
    }
};

QTEST_GUILESS_MAIN(TestFreeDBLocalCli)
#include "tst_freedblocalcli.moc"
