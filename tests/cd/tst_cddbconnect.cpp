/*
 * Checks the FreeDB client against a small HTTP server on this machine that returns prepared
 * replies and records what it was asked. Most tests follow one path: set a reply for a command,
 * point the client at the server, make a blocking call, then look at the reply's code, lines and
 * error text or at the recorded request. The proxy test lets the same server play the proxy, and
 * the site list parser is tested without a network.
 */
#include "cd/cddbconnect.h"
#include "core/networkclient.h"
#include "support/cddbtestserver.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// Disc ID, number of tracks, the start frame of each track and the length in seconds, as the CDDB
// query command expects them: 3 tracks, 3 offsets, 812 seconds.
const QString Query = QStringLiteral("7a0a4a0a 3 150 21052 43000 812");

// The three names come back in this order in the hello, followed by the version.
void setUp(TCDDBConnect &c, const CddbTestServer &server) {
    c.Server = server.baseUrl();
    c.UserName = QStringLiteral("hans@example.org");
    c.HostName = QStringLiteral("Zelvanore");
    c.ClientName = QStringLiteral("Zelvanore");
}
} // namespace

class TestCddbConnect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The request is one GET with the command, the hello and level 6, as the server reads it.
    void requestAsTheServerReadsIt() {
        CddbTestServer server;
        server.setReply(QStringLiteral("cddb query"),
                        QByteArray("202 No match for disc ID 7a0a4a0a.\r\n"));
        TCDDBConnect c;
        setUp(c, server);
        // Building the address sends nothing, which is why a single request is counted further
        // down. Blanks in the command become "+".
        QCOMPARE(c.BuildRequestUrl(QStringLiteral("cddb query ") + Query),
                 server.baseUrl() +
                     QStringLiteral("/cddb.cgi?cmd=cddb+query+7a0a4a0a+3+150+21052+43000+812"
                                    "&hello=hans@example.org+Zelvanore+Zelvanore+1.0&proto=6"));
        // Changed after the address above was built: the hello has to use the name as it is at the
        // time of the call.
        c.UserName = QStringLiteral("hans+cd@example.org");
        const TCddbReply reply = c.QueryDisc(Query);
        QVERIFY2(reply.ok(), qPrintable(reply.error));
        QCOMPARE(reply.code, 202);
        QCOMPARE(server.requests.size(), 1);
        const CddbTestServer::Request &r = server.requests.first();
        QVERIFY(r.head.startsWith("GET /~cddb/cddb.cgi?"));
        QCOMPARE(r.command, QStringLiteral("cddb query ") + Query);
        // A "+" in the address must not turn into a blank on the server's side.
        QCOMPARE(r.hello, QStringLiteral("hans+cd@example.org Zelvanore Zelvanore 1.0"));
        QCOMPARE(r.proto, QStringLiteral("6"));
    }

    void replies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        // 0 stands for a reply without a usable code.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QString>("error"); // a part of the error text; empty: none

        QTest::newRow("200 exact")
            << QByteArray("200 rock 7a0a4a0a Band / Platte\r\n") << 200 << 200 << 0 << QString();
        // The status line and the closing "." are not counted, so four lines of text give two.
        QTest::newRow("210 several") << QByteArray("210 Found exact matches, list follows\r\nrock "
                                                   "7a0a4a0a Band / Platte\r\nblues 7a0a4a0a "
                                                   "Band / Platte (Live)\r\n.\r\n")
                                     << 200 << 210 << 2 << QString();
        QTest::newRow("211 inexact, LF only")
            << QByteArray("211 Found inexact matches\nmisc 7a0a4a0b A / B\n.\n") << 200 << 211 << 1
            << QString();
        QTest::newRow("202 no match")
            << QByteArray("202 No match\r\n") << 200 << 202 << 0 << QString();
        // A refusal by the server is still a well-formed answer: the code tells about it and the
        // error text stays empty, here and for 500.
        QTest::newRow("403 corrupt")
            << QByteArray("403 Database entry is corrupt.\r\n") << 200 << 403 << 0 << QString();
        QTest::newRow("500 syntax")
            << QByteArray("500 Command syntax error.\r\n") << 200 << 500 << 0 << QString();
        // Without the closing "." the code is kept, but the one match that did arrive is dropped,
        // so that a partial list is not taken for a whole one.
        QTest::newRow("list cut off")
            << QByteArray("210 Found exact matches\r\nrock 7a0a4a0a A / B\r\n") << 200 << 210 << 0
            << QStringLiteral("unvollständig");
        QTest::newRow("html page") << QByteArray("<!DOCTYPE html><html><body>Moved</body></html>")
                                   << 200 << 0 << 0 << QStringLiteral("Web-Seite");
        QTest::newRow("empty body") << QByteArray() << 200 << 0 << 0 << QStringLiteral("leere");
        QTest::newRow("junk") << QByteArray("\x01\xff\xfeZZ 12") << 200 << 0 << 0
                              << QStringLiteral("keine FreeDB-Antwort");
        // The code must be exactly three digits; "2000" must not be read as 200.
        QTest::newRow("code glued to text") << QByteArray("2000 things\r\n") << 200 << 0 << 0
                                            << QStringLiteral("keine FreeDB-Antwort");
        // The HTTP status counts before the body, so the 200 in the text is not taken as a code.
        QTest::newRow("http error with a code-like body")
            << QByteArray("200 fine\r\n") << 404 << 0 << 0 << QStringLiteral("HTTP-Fehler 404");
    }
    // Whatever the server sends, the reply says what it is or why it cannot be used.
    void replies() {
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(QString, error);
        CddbTestServer server;
        server.setReply(QStringLiteral("cddb query"), CddbTestServer::Reply{body, httpStatus, 0});
        TCDDBConnect c;
        setUp(c, server);
        const TCddbReply reply = c.QueryDisc(Query);
        QTEST(reply.code, "code");
        // QTEST compares with the column of that name and needs the same type, hence the cast to
        // int.
        QTEST(int(reply.lines.size()), "lineCount");
        if (error.isEmpty())
            QVERIFY2(reply.ok(), qPrintable(reply.error));
        else
            QVERIFY2(reply.error.contains(error), qPrintable(reply.error));
    }

    // A server that does not answer in time gives a message naming it, and so does a cancel.
    void slowServerTimesOutOrIsCancelled() {
        CddbTestServer server;
        server.setReply(QStringLiteral("cddb"),
                        CddbTestServer::Reply{"202 No match\r\n", 200, 5000});
        TCDDBConnect c;
        setUp(c, server);
        // Far below the server's delay of 5000, so the time limit ends the call.
        c.setTimeout(300);
        TCddbReply reply = c.QueryDisc(Query);
        QVERIFY2(reply.error.contains(QStringLiteral("\"127.0.0.1\" hat nicht")),
                 qPrintable(reply.error));

        // Now the limit lies above the delay, and the cancel after 100 ms comes before both;
        // otherwise the error could be the timeout's.
        c.setTimeout(10000);
        // QueryDisc blocks this function, so the cancel has to come from a timer that fires while
        // the call is waiting. Connecting only now keeps the first query from being cancelled.
        connect(&c, &TCDDBConnect::requestStarted, &c,
                [&c] { QTimer::singleShot(100, &c, &TCDDBConnect::cancel); });
        reply = c.QueryDisc(Query);
        QCOMPARE(reply.error, QStringLiteral("Abgebrochen."));
        QCOMPARE(reply.code, 0);
    }

    // The entry is read as UTF-8 or, when it is not valid UTF-8, as Latin-1.
    void readEntryEncodings_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("title");
        QTest::newRow("utf-8") << QByteArray("DTITLE=Ärzte / Мир\r\nTTITLE0=Zu spät\r\n")
                               << QStringLiteral("Zu spät");
        // In UTF-8 the byte E4 would have to be followed by continuation bytes; here a "t"
        // follows, so the entry is invalid as UTF-8 and Latin-1 is used.
        QTest::newRow("latin-1") << QByteArray("DTITLE=\xc4rzte / Mir\r\nTTITLE0=Zu sp\xe4t\r\n")
                                 << QStringLiteral("Zu spät");
    }
    void readEntryEncodings() {
        QFETCH(QByteArray, entry);
        CddbTestServer server;
        server.setReply(QStringLiteral("cddb read rock 7a0a4a0a"),
                        CddbEntryReply(QStringLiteral("rock"), QStringLiteral("7a0a4a0a"), entry));
        TCDDBConnect c;
        setUp(c, server);
        TXmcdEntry parsed;
        const TCddbReply reply =
            c.ReadEntry(ParseCddbMatch(QStringLiteral("rock 7a0a4a0a Ärzte / Mir")), parsed);
        QVERIFY2(reply.ok(), qPrintable(reply.error));
        // The comparison is exact, including the blank that ends the command.
        QCOMPARE(server.requests.first().command, QStringLiteral("cddb read rock 7a0a4a0a "));
        QCOMPARE(parsed.artist, QStringLiteral("Ärzte"));
        // value(0) gives an empty string when no title was parsed, so the test fails instead of
        // reading past the end.
        QTEST(parsed.titles.value(0), "title");
    }

    // With the proxy on, the request goes to the proxy with the server's whole URL; with it
    // off, straight to the server even when the environment names a proxy.
    void proxyFromTheSettings() {
        CddbTestServer proxy;
        proxy.setReply(QStringLiteral("sites"), QByteArray("401 No site information.\r\n"));
        TSettingsRecord::Proxy settings;
        settings.proxyEnabled = true;
        settings.proxyServer = QStringLiteral("127.0.0.1");
        settings.proxyPort = proxy.port();
        TCDDBConnect c;
        // Names under .invalid never resolve, so an answer can only have come through the proxy.
        c.Server = QStringLiteral("http://cddb.example.invalid/~cddb");
        c.Proxy = NetworkProxyFor(settings);
        const TCddbReply reply = c.QuerySites();
        QVERIFY2(reply.ok(), qPrintable(reply.error));
        QCOMPARE(reply.code, 401);
        QCOMPARE(proxy.requests.size(), 1);
        QVERIFY(proxy.requests.first().target.startsWith(
            QStringLiteral("http://cddb.example.invalid/~cddb/cddb.cgi?cmd=sites&")));

        // Only the choice of proxy is checked here, nothing is sent. NoProxy differs from
        // DefaultProxy, which would fall back to the application's setting.
        settings.proxyEnabled = false;
        QCOMPARE(NetworkProxyFor(settings).type(), QNetworkProxy::NoProxy);
    }

    void sites_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("servers");
        // The cddbp line is left out, "/cddb.cgi" is cut off because the client appends it itself,
        // and the port is written only when it is not 80.
        QTest::newRow("http and cddbp")
            << QStringList{"gnudb.gnudb.org cddbp 8880 - N000.00 W000.00 Random gnudb server",
                           "gnudb.gnudb.org http 80 /~cddb/cddb.cgi N000.00 W000.00 Random",
                           "mirror.example.org http 8080 /~cddb/cddb.cgi N0 W0 Mirror"}
            << QStringList{"http://gnudb.gnudb.org/~cddb", "http://mirror.example.org:8080/~cddb"};
        // Each line fails for its own reason: no fields, a port above 65535, another path, a slash
        // in the host name, no path at all.
        QTest::newRow("junk, bad ports, foreign paths")
            << QStringList{"<html>", "x http 99999 /~cddb/cddb.cgi", "y http 80 /cgi-bin/q",
                           "bad/host http 80 /~cddb/cddb.cgi", "z http 80"}
            << QStringList{};
        QTest::newRow("duplicates once")
            << QStringList{"a.org http 80 /~cddb/cddb.cgi", "a.org http 80 /~cddb/cddb.cgi"}
            << QStringList{"http://a.org/~cddb"};
    }
    void sites() {
        QFETCH(QStringList, lines);
        QTEST(ParseCddbSites(lines), "servers");
    }
};

QTEST_GUILESS_MAIN(TestCddbConnect)
#include "tst_cddbconnect.moc"
