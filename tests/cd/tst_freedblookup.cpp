#include "cd/freedbcache.h"
#include "cd/freedblookup.h"
#include "cd/freedbservers.h"
#include "cd/ripnaming.h"
#include "core/ordnerverwaltung.h"
#include "support/cddbtestserver.h"
#include "support/recordingprompter.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
const QString Query = QStringLiteral("7a0a4a0a 3 150 21052 43000 812");

const QByteArray Entry =
    "# xmcd\r\nDISCID=7a0a4a0a\r\nDTITLE=Die \xc3\x84rzte / Gr\xc3\xbcne Wiese\r\n"
    "DYEAR=1986\r\nTTITLE0=Schrei\r\nTTITLE1=Part one \r\nTTITLE1=and two\r\n"
    "TTITLE2=Zu sp\xc3\xa4t\r\nEXTD=\r\n";

// A disc of three audio tracks and what the lookup works on.
struct Fixture {
    QTemporaryDir dir;
    CddbTestServer server;
    RecordingPrompter prompter;
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    TCDROMInfo info;
    TCdNaming naming{info, settings, folders};
    TFreeDBCache cache{dir.filePath(QStringLiteral("FreeDB.ini"))};
    TCDDBConnect connect;
    TFreeDBLookup lookup{info, naming, settings, cache, prompter, connect};
    int chooserCalls = 0;

    explicit Fixture(int tracks = 3) {
        folders.ripFolder = dir.filePath(QStringLiteral("rips")) + QLatin1Char('/');
        settings.freeDB.emailAddress = QStringLiteral("hans@example.org");
        settings.freeDB.servers = {server.baseUrl()};
        settings.freeDB.server = 0;
        info.TrackCount = tracks;
        info.resizeArrays(tracks);
        for (int n = 1; n <= tracks; ++n) {
            info.Titles[n] = QStringLiteral("Track %1").arg(n, 2, 10, QLatin1Char('0'));
            info.TocIndex[n] = n - 1;
        }
        info.DiscId = QStringLiteral("7A0A4A0A");
    }
    void chooseWith(int pick) {
        lookup.setMatchChooser([this, pick](const QList<TCddbMatch> &) {
            ++chooserCalls;
            return pick;
        });
    }
    QStringList commands() const {
        QStringList list;
        for (const CddbTestServer::Request &r : server.requests)
            list << r.command;
        return list;
    }
};
} // namespace

class TestFreeDBLookup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The exact match names the tracks through the template and goes into the cache.
    void exactMatchNamesTracksAndFillsTheCache() {
        Fixture f;
        f.server.setReply(QStringLiteral("cddb query"),
                          QByteArray("200 rock 7a0a4a0a Die Ärzte / Grüne Wiese\r\n"));
        f.server.setReply(
            QStringLiteral("cddb read rock 7a0a4a0a"),
            CddbEntryReply(QStringLiteral("rock"), QStringLiteral("7a0a4a0a"), Entry));
        f.chooseWith(0);
        QCOMPARE(f.lookup.FreeDBExecute(Query), TFreeDBLookup::Outcome::Applied);
        QCOMPARE(f.chooserCalls, 0);
        QCOMPARE(f.prompter.shown.size(), 0);
        QCOMPARE(f.info.Artist, QStringLiteral("Die Ärzte"));
        QCOMPARE(f.info.Album, QStringLiteral("Grüne Wiese"));
        QCOMPARE(f.info.Genre, QStringLiteral("rock"));
        QCOMPARE(f.info.Year, QStringLiteral("1986"));
        QCOMPARE(f.info.Titles.at(2), QStringLiteral("Part one and two"));
        QCOMPARE(f.lookup.fileNames(), (QStringList{"Die Ärzte - [1] - Schrei.wav",
                                                    "Die Ärzte - [2] - Part one and two.wav",
                                                    "Die Ärzte - [3] - Zu spät.wav"}));
        QCOMPARE(f.info.RipFolder, f.folders.ripFolder + QStringLiteral("Die Ärzte/Grüne Wiese/"));
        QCOMPARE(f.cache.ReadFreeDBCache(QStringLiteral("7a0a4a0a")),
                 (QStringList{"Die Ärzte", "Grüne Wiese", "rock", "1986", "Schrei",
                              "Part one and two", "Zu spät"}));
    }

    void failuresChangeNothing_data() {
        QTest::addColumn<QByteArray>("queryReply");
        QTest::addColumn<QByteArray>("readReply");
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("message"); // a part of the one error shown; empty: none

        const QByteArray list = "210 Found exact matches\r\nrock 7a0a4a0a A / B\r\nblues 7a0a4a0a "
                                "A / B\r\n.\r\n";
        const int failed = int(TFreeDBLookup::Outcome::Failed);
        QTest::newRow("202 no match")
            << QByteArray("202 No match for disc ID 7a0a4a0a.\r\n") << QByteArray() << 0 << failed
            << 1 << QStringLiteral("Antwort vom Server: 202 No match for disc ID 7a0a4a0a.\r");
        QTest::newRow("403") << QByteArray("403 Database entry is corrupt.\r\n") << QByteArray()
                             << 0 << failed << 1 << QStringLiteral("beschädigt");
        QTest::newRow("500") << QByteArray("500 Command syntax error.\r\n") << QByteArray() << 0
                             << failed << 1 << QStringLiteral("500 Command syntax error.");
        QTest::newRow("html instead of a reply") << QByteArray("<html>Login</html>") << QByteArray()
                                                 << 0 << failed << 1 << QStringLiteral("Web-Seite");
        QTest::newRow("choice cancelled")
            << list << QByteArray() << -1 << int(TFreeDBLookup::Outcome::Cancelled) << 1
            << QString();
        QTest::newRow("read refused")
            << list << QByteArray("401 blues 7a0a4a0a No such CD entry.\r\n") << 1 << failed << 2
            << QStringLiteral("401 blues");
        QTest::newRow("entry cut off")
            << list
            << QByteArray("210 blues 7a0a4a0a entry follows\r\nDTITLE=A / B\r\nTTITLE0=x\r\n") << 1
            << failed << 2 << QStringLiteral("unvollständig");
        QTest::newRow("entry without titles")
            << list
            << CddbEntryReply(QStringLiteral("blues"), QStringLiteral("7a0a4a0a"),
                              "DTITLE=A / B\r\n")
            << 1 << failed << 2 << QStringLiteral("Anzahl der FreeDB-Titel");
        QTest::newRow("more titles than tracks")
            << list
            << CddbEntryReply(QStringLiteral("blues"), QStringLiteral("7a0a4a0a"),
                              "TTITLE0=a\r\nTTITLE1=b\r\nTTITLE2=c\r\nTTITLE3=d\r\n")
            << 1 << failed << 2 << QStringLiteral("Anzahl der FreeDB-Titel");
    }
    // A failed or cancelled lookup leaves the track names and the cache as they were.
    void failuresChangeNothing() {
        QFETCH(QByteArray, queryReply);
        QFETCH(QByteArray, readReply);
        QFETCH(int, pick);
        QFETCH(int, requests);
        QFETCH(QString, message);
        Fixture f;
        f.server.setReply(QStringLiteral("cddb query"), queryReply);
        f.server.setReply(QStringLiteral("cddb read"), readReply);
        f.chooseWith(pick);
        QTEST(int(f.lookup.FreeDBExecute(Query)), "outcome");
        QCOMPARE(int(f.server.requests.size()), requests);
        if (requests == 2)
            QCOMPARE(f.commands().last(), QStringLiteral("cddb read blues 7a0a4a0a "));
        if (message.isEmpty()) {
            QVERIFY(f.prompter.errors().isEmpty());
        } else {
            QCOMPARE(f.prompter.errors().size(), 1);
            QVERIFY2(f.prompter.errors().first().contains(message),
                     qPrintable(f.prompter.errors().first()));
        }
        QCOMPARE(f.info.Titles.at(1), QStringLiteral("Track 01"));
        QVERIFY(f.lookup.fileNames().isEmpty());
        QVERIFY(!QFile::exists(f.cache.path()));
    }

    // The data track's title is no track of the list; the year comes from DYEAR when EXTD
    // has none; with SaveFreeDBCall off nothing is cached.
    void dataTrackAndNoCache() {
        Fixture f(2);
        f.settings.freeDB.saveFreeDBCall = false;
        f.server.setReply(QStringLiteral("cddb query"),
                          QByteArray("211 Found inexact matches\r\nmisc 7a0a4a0b X / Y\r\n.\r\n"));
        f.server.setReply(QStringLiteral("cddb read misc 7a0a4a0b"),
                          CddbEntryReply(QStringLiteral("misc"), QStringLiteral("7a0a4a0b"),
                                         "DTITLE=X / Y\r\nDYEAR=2003\r\nTTITLE0=Eins\r\n"
                                         "TTITLE1=Zwei\r\nTTITLE2=Data Track\r\n"));
        f.chooseWith(0);
        QCOMPARE(f.lookup.FreeDBExecute(Query), TFreeDBLookup::Outcome::Applied);
        QCOMPARE(f.chooserCalls, 1);
        QCOMPARE(f.info.Year, QStringLiteral("2003"));
        QCOMPARE(f.lookup.fileNames(), (QStringList{"X - [1] - Eins.wav", "X - [2] - Zwei.wav"}));
        QVERIFY(!QFile::exists(f.cache.path()));
    }

    // A mixed disc: the entry names the data track (not "Data Track"); it is dropped by its
    // place in the table of contents.
    void dataTrackByPlace() {
        Fixture f(2);
        f.info.TocIndex[1] = 1;
        f.info.TocIndex[2] = 2;
        f.server.setReply(QStringLiteral("cddb query"), QByteArray("200 misc 7a0a4a0c X / Y\r\n"));
        f.server.setReply(QStringLiteral("cddb read"),
                          CddbEntryReply(QStringLiteral("misc"), QStringLiteral("7a0a4a0c"),
                                         "DTITLE=X / Y\r\nTTITLE0=Spiel\r\n"
                                         "TTITLE1=Eins\r\nTTITLE2=Zwei\r\n"));
        QCOMPARE(f.lookup.FreeDBExecute(QStringLiteral("7a0a4a0c 3 150 21052 43000 812")),
                 TFreeDBLookup::Outcome::Applied);
        QCOMPARE(f.lookup.fileNames(), (QStringList{"X - [1] - Eins.wav", "X - [2] - Zwei.wav"}));
    }

    void addressRequired_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << QString();
        QTest::newRow("placeholder") << SettingsDefaults::freeDBEmail();
        QTest::newRow("no address") << QStringLiteral("hans");
    }
    // Without a real address nothing is sent and the message says where to enter one.
    void addressRequired() {
        QFETCH(QString, address);
        Fixture f;
        f.settings.freeDB.emailAddress = address;
        QCOMPARE(f.lookup.FreeDBExecute(Query), TFreeDBLookup::Outcome::Failed);
        QVERIFY(f.server.requests.isEmpty());
        QCOMPARE(f.prompter.errors().size(), 1);
        QVERIFY(f.prompter.errors().first().contains(QStringLiteral("Optionen > FreeDB")));
    }

    // "sites" replaces the list by the chosen server's mirrors; a refused answer keeps it.
    void serverListRefresh() {
        Fixture f;
        f.settings.freeDB.server = 0;
        f.server.setReply(QStringLiteral("sites"), QByteArray("401 No site information.\r\n"));
        QVERIFY(!RefreshFreeDBServers(f.connect, f.settings, f.prompter, nullptr));
        QCOMPARE(f.settings.freeDB.servers, QStringList{f.server.baseUrl()});
        QVERIFY(f.prompter.errors().value(0).contains(QStringLiteral("401")));
        f.server.setReply(QStringLiteral("sites"),
                          QByteArray("210 OK, site information follows\r\n"
                                     "a.example http 80 /~cddb/cddb.cgi N0 W0 A\r\n"
                                     "a.example cddbp 8880 - N0 W0 A\r\n"
                                     "b.example http 8080 /~cddb/cddb.cgi N0 W0 B\r\n.\r\n"));
        QVERIFY(RefreshFreeDBServers(f.connect, f.settings, f.prompter, nullptr));
        QCOMPARE(f.settings.freeDB.servers,
                 (QStringList{"http://a.example/~cddb", "http://b.example:8080/~cddb"}));
        QCOMPARE(f.settings.freeDB.server, 0);
    }

    // The system's proxy as the environment names it.
    void systemProxy() {
        for (const char *name :
             {"HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
        qputenv("http_proxy", "http://proxy.example:3128/");
        QString host;
        int port = 0;
        QVERIFY(SystemHttpProxy(QStringLiteral("http://gnudb.gnudb.org/~cddb"), host, port));
        QCOMPARE(host, QStringLiteral("proxy.example"));
        QCOMPARE(port, 3128);
        qunsetenv("http_proxy");
        QVERIFY(!SystemHttpProxy(QStringLiteral("http://gnudb.gnudb.org/~cddb"), host, port));
    }

    void serverChoice_data() {
        QTest::addColumn<QStringList>("servers");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("random");
        QTest::addColumn<QString>("server");
        const QStringList two{"http://A.example/~cddb", "http://b.example/~cddb"};
        QTest::newRow("chosen entry, lower-cased")
            << two << 0 << false << QStringLiteral("http://a.example/~cddb");
        QTest::newRow("random entry")
            << two << 0 << true << QStringLiteral("http://b.example/~cddb");
        QTest::newRow("index beyond the list")
            << two << 7 << false << QStringLiteral("http://b.example/~cddb");
        QTest::newRow("empty list: default")
            << QStringList{} << 0 << false << QStringLiteral("http://gnudb.gnudb.org/~cddb");
    }
    void serverChoice() {
        QFETCH(QStringList, servers);
        QFETCH(int, chosen);
        QFETCH(bool, random);
        TSettingsRecord::FreeDB freeDB;
        freeDB.servers = servers;
        freeDB.server = chosen;
        freeDB.randomFreeDBServer = random;
        QTEST(FreeDBServerFor(freeDB, [](int bound) { return bound - 1; }), "server");
    }
};

QTEST_GUILESS_MAIN(TestFreeDBLookup)
#include "tst_freedblookup.moc"
