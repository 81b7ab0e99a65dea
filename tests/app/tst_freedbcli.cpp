#include "support/cddbtestserver.h"
#include "support/cdimagefixtures.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using CdImageFixtures::Disc;
using CdImageFixtures::Track;

namespace {
struct CliRun {
    int exitCode = -1;
    QList<QStringList> records;
    QString err;
};

// zelvanore-cli as a script runs it; the test's event loop keeps the CDDB server answering.
CliRun runCli(const QStringList &arguments) {
    QProcess p;
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(QStringLiteral(ZV_BINARY_DIR "/zelvanore-cli"), arguments);
    CliRun r;
    if (!finished.wait(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    for (const QString &line :
         QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        r.records << line.split(QLatin1Char('\t'));
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A disc without CD-Text: only FreeDB or the cache can name it.
QString writeDisc(const QTemporaryDir &dir) {
    Disc d;
    for (int seconds : {3, 4}) {
        Track t;
        t.sectors = seconds * 75;
        d.tracks << t;
    }
    return CdImageFixtures::writeImage(dir.path(), QStringLiteral("cd"), d);
}

QStringList queryArguments(const QString &cue, const CddbTestServer &server) {
    return {QStringLiteral("freedb"),   QStringLiteral("query"), QStringLiteral("--image"), cue,
            QStringLiteral("--server"), server.baseUrl()};
}
} // namespace

class TestFreeDBCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The matches, then the picked entry's disc and tracks; the cache names the disc next time.
    void pickedEntryNamesTheDiscAndIsCached() {
        QTemporaryDir dir;
        const QString cue = writeDisc(dir);
        QVERIFY(!cue.isEmpty());
        CddbTestServer server;
        server.setReply(QStringLiteral("cddb query"),
                        QByteArray("210 Found exact matches\r\nrock 0a00070b Falsch / Falsch\r\n"
                                   "jazz 0a00070b Quartett / Nacht\r\n.\r\n"));
        server.setReply(QStringLiteral("cddb read jazz 0a00070b"),
                        CddbEntryReply(QStringLiteral("jazz"), QStringLiteral("0a00070b"),
                                       "DTITLE=Quartett / Nacht\r\nEXTD=YEAR: 1961\r\n"
                                       "TTITLE0=Blau\r\nTTITLE1=Gr\xc3\xbcn\r\n"));
        QStringList args = queryArguments(cue, server);
        args << QStringLiteral("--email") << QStringLiteral("hans@example.org")
             << QStringLiteral("--pick") << QStringLiteral("2");
        const CliRun r = runCli(args);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(server.requests.size(), 2);
        QVERIFY(server.requests.first().hello.startsWith(QStringLiteral("hans@example.org ")));
        QCOMPARE(r.records.size(), 8);
        QCOMPARE(r.records.at(0), (QStringList{"Nr", "Kategorie", "DiscId", "Titel"}));
        QCOMPARE(r.records.at(2), (QStringList{"2", "jazz", "0a00070b", "Quartett / Nacht"}));
        QCOMPARE(r.records.at(4).mid(1), (QStringList{"Quartett", "Nacht", "jazz", "1961"}));
        QCOMPARE(r.records.at(7).value(1), QStringLiteral("Grün"));
        QCOMPARE(r.records.at(7).value(3), QStringLiteral("Quartett - [2] - Grün.wav"));

        const CliRun again = runCli(
            {QStringLiteral("cd"), QStringLiteral("tracks"), QStringLiteral("--image"), cue});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.records.at(1).mid(1), (QStringList{"Quartett", "Nacht", "jazz", "1961"}));
        QCOMPARE(again.records.at(4).value(1), QStringLiteral("Grün"));
        QCOMPARE(server.requests.size(), 2);
    }

    void failures_data() {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QByteArray>("queryReply");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("message");
        const QStringList email{"--email", "hans@example.org"};
        QTest::newRow("placeholder address: nothing sent")
            << QStringList{} << QByteArray("200 rock 0a00070b A / B\r\n") << 0
            << QStringLiteral("Optionen > FreeDB");
        QTest::newRow("no match") << email << QByteArray("202 No match for disc ID 0a00070b.\r\n")
                                  << 1 << QStringLiteral("Antwort vom Server: 202");
        QTest::newRow("pick beyond the matches")
            << (email + QStringList{"--pick", "3"})
            << QByteArray("211 Found inexact matches\r\nrock 0a00070b A / B\r\n.\r\n") << 1
            << QStringLiteral("--pick 3");
        QTest::newRow("junk from the server")
            << email << QByteArray("<html>502</html>") << 1 << QStringLiteral("Web-Seite");
    }
    // Every failure says why on standard error and ends with 1; nothing names the disc.
    void failures() {
        QFETCH(QStringList, extra);
        QFETCH(QByteArray, queryReply);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString cue = writeDisc(dir);
        CddbTestServer server;
        server.setReply(QStringLiteral("cddb query"), queryReply);
        const CliRun r = runCli(queryArguments(cue, server) + extra);
        QCOMPARE(r.exitCode, 1);
        QTEST(int(server.requests.size()), "requests");
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        for (const QStringList &record : r.records)
            QVERIFY(record.value(0) != QLatin1String("DiscId"));
    }
};

QTEST_GUILESS_MAIN(TestFreeDBCli)
#include "tst_freedbcli.moc"
