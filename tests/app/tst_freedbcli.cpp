#include "support/cddbtestserver.h"
#include "support/cdimagefixtures.h"
#include "support/httptestserver.h"
#include "support/imagefixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>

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

    // MusicBrainz lists the releases that fit the disc; the picked one names the disc, goes
    // into the cache and leaves its front cover in the rip folder; "cd tracks --musicbrainz"
    // asks the service of the settings.
    void musicBrainzNamesTheDisc() {
        QTemporaryDir dir;
        Disc d;
        for (int seconds : {5, 6}) {
            Track t;
            t.sectors = seconds * 75;
            d.tracks << t;
        }
        const QString cue = CdImageFixtures::writeImage(dir.path(), QStringLiteral("mb"), d);
        QVERIFY(!cue.isEmpty());
        HttpTestServer server;
        const QString front = server.url(QStringLiteral("/caa/front.jpg")).toString();
        const QByteArray cover = EncodedPicture("JPEG");
        server.setHandler([front, cover](const HttpTestServer::Request &r) {
            HttpTestServer::Reply reply;
            if (r.path == QLatin1String("/caa/front.jpg")) {
                reply.body = cover;
                return reply;
            }
            if (r.path.startsWith(QLatin1String("/caa/release/"))) {
                reply.body = "{\"images\":[{\"front\":true,\"image\":\"" + front.toUtf8() + "\"}]}";
                return reply;
            }
            const QString id = r.path.section(QLatin1Char('/'), -1);
            auto release = [&id](const char *mbid, const char *album, const char *tracks) {
                return QByteArray("{\"id\":\"") + mbid + "\",\"title\":\"" + album +
                       "\",\"date\":\"1972\",\"artist-credit\":[{\"name\":\"Kraftwerk\"}],"
                       "\"release-group\":{\"primary-type\":\"Album\"},\"media\":[{\"discs\":"
                       "[{\"id\":\"" +
                       id.toUtf8() + "\"}],\"tracks\":[" + tracks + "]}]}";
            };
            reply.body = "{\"releases\":[" +
                         release("11111111-2222-4333-8444-555555555555", "Ralf und Florian",
                                 "{\"title\":\"Tanzmusik\"},{\"title\":\"Ananas\"}") +
                         "," +
                         release("11111111-2222-4333-8444-666666666666", "Zu lang",
                                 "{\"title\":\"a\"},{\"title\":\"b\"},{\"title\":\"c\"}") +
                         "," +
                         release("11111111-2222-4333-8444-777777777777", "Neu gemastert",
                                 "{\"title\":\"Tanzmusik\"},{\"title\":\"Ananassymphonie\"}") +
                         "]}";
            return reply;
        });
        // The archive is the local server's; the service is named by --server first.
        const QString data = QDir::homePath() + QStringLiteral("/Documents/Zelvanore");
        QVERIFY(QDir().mkpath(data));
        QFile ini(data + QStringLiteral("/Zelvanore.ini"));
        const QString music = dir.path() + QStringLiteral("/Musik/");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Ordner]\nRippToSave=" + music.toUtf8() + "\n[Cover]\nCoverArtArchiveServer=" +
                  server.url(QStringLiteral("/caa/")).toString().toUtf8() + "\n");
        ini.close();

        const CliRun r =
            runCli({QStringLiteral("freedb"), QStringLiteral("query"), QStringLiteral("--image"),
                    cue, QStringLiteral("--musicbrainz"), QStringLiteral("--server"),
                    server.url(QStringLiteral("/ws/2/")).toString(), QStringLiteral("--pick"),
                    QStringLiteral("2")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(server.requests.size(), 3);
        QVERIFY(server.requests.first().path.startsWith(QStringLiteral("/ws/2/discid/")));
        QCOMPARE(server.requests.at(1).path,
                 QStringLiteral("/caa/release/11111111-2222-4333-8444-777777777777"));
        QCOMPARE(r.records.size(), 8);
        QCOMPARE(r.records.at(0), (QStringList{"Nr", "Kategorie", "DiscId", "Titel"}));
        QCOMPARE(r.records.at(2), (QStringList{"2", "album", "11111111-2222-4333-8444-777777777777",
                                               "Kraftwerk / Neu gemastert"}));
        QCOMPARE(r.records.at(4).mid(1), (QStringList{"Kraftwerk", "Neu gemastert", "", "1972"}));
        QCOMPARE(r.records.at(7).value(1), QStringLiteral("Ananassymphonie"));
        const QString picture = music + QStringLiteral("Kraftwerk/Neu gemastert/Folder.jpg");
        QVERIFY2(r.err.contains(QStringLiteral("Cover gespeichert: ") + picture),
                 qPrintable(r.err));
        QFile saved(picture);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), cover);

        // The cache names the disc from now on.
        const CliRun cached = runCli(
            {QStringLiteral("cd"), QStringLiteral("tracks"), QStringLiteral("--image"), cue});
        QCOMPARE(cached.exitCode, 0);
        QCOMPARE(cached.records.at(4).value(1), QStringLiteral("Ananassymphonie"));

        // "cd tracks --musicbrainz" takes the service from the settings and the first release.
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("MusicBrainzServer=" + server.url(QStringLiteral("/ws/2/")).toString().toUtf8() +
                  "\n");
        ini.close();
        const CliRun tracks =
            runCli({QStringLiteral("cd"), QStringLiteral("tracks"), QStringLiteral("--image"), cue,
                    QStringLiteral("--musicbrainz")});
        QVERIFY(QFile::remove(ini.fileName()));
        QVERIFY2(tracks.exitCode == 0, qPrintable(tracks.err));
        QCOMPARE(server.requests.at(3).path, server.requests.first().path);
        QCOMPARE(tracks.records.at(1).mid(1),
                 (QStringList{"Kraftwerk", "Ralf und Florian", "", "1972"}));
        QCOMPARE(tracks.records.at(4).value(1), QStringLiteral("Ananas"));
    }

    void musicBrainzFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown disc")
            << 404 << QByteArray("{}") << QStringLiteral("nicht eingetragen");
        QTest::newRow("busy") << 503 << QByteArray() << QStringLiteral("HTTP-Status 503");
        QTest::newRow("html") << 200 << QByteArray("<html></html>")
                              << QStringLiteral("konnte nicht gelesen werden");
    }
    // A failed MusicBrainz lookup says why and ends with 1; nothing names the disc.
    void musicBrainzFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString cue = writeDisc(dir);
        HttpTestServer server;
        server.setHandler([status, body](const HttpTestServer::Request &) {
            HttpTestServer::Reply reply;
            reply.body = body;
            reply.status = status;
            return reply;
        });
        const CliRun r =
            runCli({QStringLiteral("freedb"), QStringLiteral("query"), QStringLiteral("--image"),
                    cue, QStringLiteral("--musicbrainz"), QStringLiteral("--server"),
                    server.url(QStringLiteral("/ws/2/")).toString()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.records.isEmpty());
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
