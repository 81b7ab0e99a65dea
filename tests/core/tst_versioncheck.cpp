// The version check: the version file, the comparison of versions and the check against a
// local server standing in for the program's site.
#include "core/versioncheck.h"
#include "support/httptestserver.h"
#include "support/recordingprompter.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const QString noNewer = QStringLiteral("Keine neue Version gefunden!\rAktuelle Version: 4.0.0.12");
const QByteArray newerFile =
    "[Zelvanore]\r\nVersion=4.0.1.0\r\nUrl=https://zelvanore.example/download/\r\n"
    "FileName=zelvanore-4.0.1.tar.gz\r\n";
} // namespace

// The table tests call the free functions directly. The others run a whole check through Run, with
// HttpTestServer answering and the recorders keeping what the user would have seen.
class TestVersionCheck : public QObject {
    Q_OBJECT

    struct Run {
        // The recorders stand before check on purpose: members are destroyed in reverse order, so
        // check goes first while the prompter, status and list it was given still exist.
        RecordingPrompter prompter;
        RecordingStatus status;
        QList<QUrl> opened;
        int busy = 0; // how many busy-cursor calls are still open
        std::unique_ptr<TVersionCheck> check;

        // The two callbacks capture this, so a Run has to stay where it was built, which is why
        // the tests keep it as a local variable.
        explicit Run(QList<QUrl> feeds) {
            TVersionCheck::Context context{prompter};
            context.status = &status;
            context.feedUrls = std::move(feeds);
            context.ownVersion = QStringLiteral("4.0.0.12");
            context.homepage = QStringLiteral("https://zelvanore.example/");
            // Shorter than the 10000 ms that run() waits, so that a timeout can still end in
            // finished and not in a failed wait.
            context.timeoutMs = 5000;
            context.openUrl = [this](const QUrl &url) {
                opened << url;
                return true;
            };
            // Keeps the state of the last call, 1 for on and 0 for off. A 0 at the end of a test
            // shows that the busy state was not left switched on.
            context.setBusy = [this](bool on) { busy = on ? 1 : 0; };
            check = std::make_unique<TVersionCheck>(std::move(context));
        }
        // Runs one check to its end. The result is false if the start is refused, if finished does
        // not come within the time, or if it has come more than once by then.
        bool run(bool interactive) {
            QSignalSpy done(check.get(), &TVersionCheck::finished);
            if (!check->GetNewVersion(interactive))
                return false;
            // wait() only notices a signal that arrives while it is running. The check therefore
            // has to emit finished from the event loop, after GetNewVersion has returned.
            return done.wait(10000) && done.size() == 1;
        }
    };

    static HttpTestServer::Reply reply(const QByteArray &body, int status = 200) {
        HttpTestServer::Reply r;
        r.body = body;
        r.status = status;
        return r;
    }

private Q_SLOTS:
    void compare_data() {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("available");
        QTest::addColumn<bool>("newer");
        // 4 and 0 are equal, then 1 against 0 decides. The last parts, 0 against 12, no longer
        // matter.
        QTest::newRow("newer in round 3") << "4.0.0.12"
                                          << "4.0.1.0" << true;
        QTest::newRow("four equal rounds") << "4.0.0.12"
                                           << "4.0.0.12" << false;
        // 3 against 4 settles it at once, although the parts after it, 9.9.99, are all larger than
        // 0.0.12.
        QTest::newRow("older after round 1") << "4.0.0.12"
                                             << "3.9.9.99" << false;
        QTest::newRow("newer in round 4") << "4.0.0.12"
                                          << "4.0.0.13" << true;
        // Compared as text, "10" would sort before "9" and the newer version would be missed.
        QTest::newRow("numbers, not text") << "4.0.0.9"
                                           << "4.0.0.10" << true;
        QTest::newRow("default of a missing Version") << "0.1.0.0"
                                                      << "0.0.0.0" << false;
        // The x ends the comparison in round 2, before the 1 in round 3 could count as larger than
        // 0.
        QTest::newRow("not a number ends: not newer") << "4.0.0.12"
                                                      << "4.x.1.0" << false;
        // The same stop in round 3: the 99 in the last part would beat 12 but is not reached.
        QTest::newRow("result so far stays: not newer") << "4.0.0.12"
                                                        << "4.0.abc.99" << false;
        // Three characters of the last part give 123, which is above 12.
        QTest::newRow("last part without dot: three characters") << "4.0.0.12"
                                                                 << "4.0.0.1234" << true;
        QTest::newRow("empty") << "4.0.0.12"
                               << "" << false;
        // Both parts of 4.0 are equal to their counterparts. The further .0.1 has nothing to be
        // compared with and does not make the version newer.
        QTest::newRow("short own version ends at its end") << "4.0"
                                                           << "4.0.0.1" << false;
    }
    void compare() {
        QFETCH(QString, own);
        QFETCH(QString, available);
        QFETCH(bool, newer);
        QCOMPARE(IsNewerVersion(own, available), newer);
    }

    // Three dots separate four parts, the same form as the versions in the feed. ZV_VERSION has to
    // be the beginning of the text.
    void ownVersionHasFourComponents() {
        QCOMPARE(OwnVersionText().count(QLatin1Char('.')), 3);
        QVERIFY(OwnVersionText().startsWith(QStringLiteral(ZV_VERSION)));
    }

    void parse_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fileName");
        // The carriage return before each line feed must not remain in a value, or the comparison
        // with the plain texts would fail.
        QTest::newRow("complete, CRLF") << newerFile << "4.0.1.0"
                                        << "https://zelvanore.example/download/"
                                        << "zelvanore-4.0.1.tar.gz";
        QTest::newRow("missing Version")
            << QByteArray("[Zelvanore]\nUrl=https://a.example/\n") << "0.0.0.0"
            << "https://a.example/"
            << "";
        QTest::newRow("HTML page")
            << QByteArray("<!DOCTYPE html><html><body>Version=9.9.9.9</body></html>") << "0.0.0.0"
            << ""
            << "";
        QTest::newRow("empty") << QByteArray() << "0.0.0.0"
                               << ""
                               << "";
        QTest::newRow("other section only")
            << QByteArray("[Other]\nVersion=9.0.0.0\nUrl=https://a.example/\n") << "0.0.0.0"
            << ""
            << "";
        // The first lines alone would give version 9.0.0.0. The filler pushes the total above
        // MaxVersionFileBytes, and then the whole input is dropped, not just the part beyond the
        // limit.
        QByteArray big = "[Zelvanore]\nVersion=9.0.0.0\nUrl=https://a.example/\n";
        big += QByteArray(MaxVersionFileBytes, ';');
        QTest::newRow("oversized") << big << "0.0.0.0"
                                   << ""
                                   << "";
        // The bytes fc and df are ü and ß in Latin-1. They do not form valid UTF-8, so decoding
        // the file as UTF-8 would lose both letters.
        QTest::newRow("Latin-1 file name")
            << QByteArray("[Zelvanore]\nVersion=1.2.3.4\nUrl=https://a.example/\n"
                          "FileName=gr\xfc\xdf.tar.gz\n")
            << "1.2.3.4"
            << "https://a.example/" << QStringLiteral("grüß.tar.gz");
        // Section and key names are matched without regard to case, and a single carriage return
        // is enough to end a line.
        QTest::newRow("section name in other case, CR only")
            << QByteArray("[ZELVANORE]\rversion=2.0.0.0\rURL=https://b.example/\r") << "2.0.0.0"
            << "https://b.example/"
            << "";
    }
    void parse() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, version);
        QFETCH(QString, url);
        QFETCH(QString, fileName);
        const TVersionFile file = ParseVersionFile(bytes);
        QCOMPARE(file.version, version);
        QCOMPARE(file.url, url);
        QCOMPARE(file.fileName, fileName);
    }

    // The setting is split at semicolons, blanks around an entry are removed, and the ftp entry is
    // left out. The order of the remaining ones is kept.
    void feedAddressesFromTheSetting() {
        const QList<QUrl> urls = VersionFeedUrls(
            QStringLiteral(" http://127.0.0.1:9/a ; ftp://x/y;https://b.example/v"));
        QCOMPARE(urls, QList<QUrl>({QUrl(QStringLiteral("http://127.0.0.1:9/a")),
                                    QUrl(QStringLiteral("https://b.example/v"))}));
        // With the only entry left out the list would be empty, so the built-in address takes its
        // place.
        QCOMPARE(VersionFeedUrls(QStringLiteral("file:///etc/passwd")),
                 QList<QUrl>({QUrl(QStringLiteral(ZV_VERSION_FEED_URL))}));
    }

    // The status is 0 where no HTTP answer came at all, as with a refused connection. The 403 row
    // shows the fallback text, which carries the status number.
    void errorTexts_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("404") << int(QNetworkReply::ContentNotFoundError) << 404
                             << "Die Versionsdatei wurde nicht gefunden!";
        QTest::newRow("500") << int(QNetworkReply::InternalServerError) << 500
                             << "Internal Server Error. \rInternetserver kann nicht erreicht "
                                "werden!\rVersuchen Sie es später nocheinmal!";
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << 0
                                 << "Fehler beim herstellen der Internetverbindung!";
        QTest::newRow("403") << int(QNetworkReply::ContentAccessDenied) << 403
                             << "Ein unbekannter Fehler ist aufgetreten!\rFehlerCode: 403";
    }
    void errorTexts() {
        QFETCH(int, error);
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(VersionDownloadErrorText(QNetworkReply::NetworkError(error), status), text);
    }

    // A newer version: the question, and Yes opens the download page, with the User-Agent
    // of the program on the request. The first address failing is no different.
    void newerVersionOpensDownloadPage() {
        HttpTestServer server;
        server.setHandler([](const HttpTestServer::Request &request) {
            if (request.path == QLatin1String("/broken/zvversion"))
                return reply("gone", 404);
            return reply(newerFile);
        });
        // Order matters: the first address answers 404, and only the second delivers the file.
        Run run({server.url(QStringLiteral("/broken/zvversion")),
                 server.url(QStringLiteral("/download/zvversion"))});
        // The answer has to be queued before the run, since the question comes up while run() is
        // waiting.
        run.prompter.yesNoAnswers << true;
        QVERIFY(run.run(true));
        QCOMPARE(server.requests.size(), 2);
        QVERIFY(server.requests.at(1).header("User-Agent").startsWith("Zelvanore/"));
        QCOMPARE(run.prompter.questions(),
                 QStringList({"Eine neue Version ist verfügbar!\rJetzt den Download starten?\r\r"
                              "Ihre Version: 4.0.0.12\rNeue Version: 4.0.1.0"}));
        QCOMPARE(run.opened, QList<QUrl>({QUrl(QStringLiteral(
                                 "https://zelvanore.example/download/zelvanore-4.0.1.tar.gz"))}));
        QVERIFY(run.prompter.errors().isEmpty());
        QVERIFY(run.prompter.infos().isEmpty());
        // The status line names the homepage from the context, not the local address that is
        // really contacted.
        QCOMPARE(run.status.texts.first(),
                 QStringLiteral("Verbindung zu \"https://zelvanore.example/\" wird hergestellt."));
        QCOMPARE(run.busy, 0);
    }

    // Silent mode shows the offer too; No opens nothing.
    void silentOfferAnsweredNo() {
        HttpTestServer server;
        server.setHandler([](const HttpTestServer::Request &) { return reply(newerFile); });
        Run run({server.url(QStringLiteral("/zvversion"))});
        run.prompter.yesNoAnswers << false;
        QVERIFY(run.run(false));
        QCOMPARE(run.prompter.questions().size(), 1);
        QVERIFY(run.opened.isEmpty());
    }

    // Only web addresses go to the browser.
    void nonWebDownloadAddressRefused() {
        HttpTestServer server;
        server.setHandler([](const HttpTestServer::Request &) {
            return reply("[Zelvanore]\nVersion=5.0.0.0\nUrl=file:///usr/bin/\nFileName=sh\n");
        });
        Run run({server.url(QStringLiteral("/zvversion"))});
        QVERIFY(run.run(true));
        QVERIFY(run.opened.isEmpty());
        QCOMPARE(run.prompter.errors().size(), 1);
        QVERIFY(run.prompter.errors().first().contains(QStringLiteral("file:///usr/bin/sh")));
    }

    void notNewerInteractive() {
        HttpTestServer server;
        server.setHandler([](const HttpTestServer::Request &) {
            return reply("[Zelvanore]\nVersion=4.0.0.12\nUrl=https://a.example/\n");
        });
        Run run({server.url(QStringLiteral("/zvversion"))});
        QVERIFY(run.run(true));
        QCOMPARE(run.prompter.infos(), QStringList({noNewer}));
        QCOMPARE(run.status.texts.last(), noNewer);
        QVERIFY(run.prompter.questions().isEmpty());
    }

    // An HTML page in place of the file: the Url error once, then silence.
    void htmlFeedGivesUrlErrorOnce() {
        HttpTestServer server;
        server.setHandler([](const HttpTestServer::Request &) {
            return reply("<html><body>Not here</body></html>");
        });
        Run run({server.url(QStringLiteral("/zvversion"))});
        QVERIFY(run.run(true));
        QCOMPARE(run.prompter.errors().size(), 1);
        QVERIFY(run.prompter.errors().first().startsWith(
            QStringLiteral("Fehler beim Download der Versionsdatei!\r")));
        QVERIFY(run.prompter.errors().first().contains(QStringLiteral("zelvanore.example")));
        QVERIFY(run.prompter.infos().isEmpty());
        QVERIFY(!run.status.texts.contains(noNewer));
    }

    void failures_data() {
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("404") << false << 404 << "Die Versionsdatei wurde nicht gefunden!";
        QTest::newRow("503") << false << 503
                             << "Internal Server Error. \rInternetserver kann nicht erreicht "
                                "werden!\rVersuchen Sie es später nocheinmal!";
        // Nothing answers on this port, so the status 0 is never sent by the handler.
        QTest::newRow("unreachable port")
            << true << 0 << "Fehler beim herstellen der Internetverbindung!";
    }
    // Interactive: one error with the last attempt's text; silent: nothing at all.
    void failures() {
        QFETCH(bool, closedPort);
        QFETCH(int, status);
        QFETCH(QString, text);
        HttpTestServer server;
        server.setHandler(
            [status](const HttpTestServer::Request &) { return reply("nope", status); });
        QUrl url = server.url(QStringLiteral("/zvversion"));
        if (closedPort)
            url.setPort(ClosedLocalPort());
        // A new Run for each mode keeps the texts recorded in the first pass out of the second.
        for (const bool interactive : {true, false}) {
            Run run({url});
            QVERIFY(run.run(interactive));
            QCOMPARE(run.prompter.errors(), interactive ? QStringList({text}) : QStringList());
            QVERIFY(run.prompter.infos().isEmpty());
            QVERIFY(run.prompter.questions().isEmpty());
            QCOMPARE(run.busy, 0);
        }
    }

    // A body far larger than any version file is not read to its end and counts as none.
    void oversizedBodyIsNoVersionFile() {
        // Read up to the limit, the body would offer version 9.0.0.0. It has to end in the same
        // error as a page without a Url.
        HttpTestServer server;
        server.setHandler([](const HttpTestServer::Request &) {
            return reply("[Zelvanore]\nVersion=9.0.0.0\nUrl=https://a.example/\n" +
                         QByteArray(4 * MaxVersionFileBytes, ' '));
        });
        Run run({server.url(QStringLiteral("/zvversion"))});
        QVERIFY(run.run(true));
        QVERIFY(run.prompter.questions().isEmpty());
        QCOMPARE(run.prompter.errors().size(), 1);
        QVERIFY(run.prompter.errors().first().startsWith(
            QStringLiteral("Fehler beim Download der Versionsdatei!")));
    }

    // Run::run() would wait for the end of the first check, so this test uses its own spy and
    // calls GetNewVersion twice in a row.
    void secondStartWhileRunningIsRefused() {
        HttpTestServer server;
        server.setHandler([](const HttpTestServer::Request &) {
            HttpTestServer::Reply r = reply(newerFile);
            // The delay keeps the first check open while the second call is made.
            r.delayMs = 300;
            return r;
        });
        Run run({server.url(QStringLiteral("/zvversion"))});
        run.prompter.yesNoAnswers << false;
        QSignalSpy done(run.check.get(), &TVersionCheck::finished);
        QVERIFY(run.check->GetNewVersion(true));
        QVERIFY(!run.check->GetNewVersion(true));
        QVERIFY(done.wait(10000));
        QCOMPARE(server.requests.size(), 1);
    }
};

// No widgets are needed here, but the application object is: the network replies and
// QSignalSpy::wait() depend on its event loop.
QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
