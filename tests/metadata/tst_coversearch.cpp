/*
 * Runs the cover search without a window against a fixture server and checks its signals, its
 * requests and the files it saves. Each test sets the server's releases and answers first, builds
 * a Searcher on it, starts the search and waits for the finished signal before reading the
 * collected hits, statuses and failures. That signal carries the number of hits. Saving continues
 * from a finished search: it takes one of the hits and ends with its own signal, which tells
 * whether the large picture was written as well.
 */
#include "core/networkclient.h"
#include "metadata/coversearch.h"
#include "support/coverserver.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace CoverServerFixtures;

namespace {

// The client and the search on it, as the window makes them (without the interval).
struct Searcher {
    // The order of the members matters: client is built on network, search on client and the spy
    // on search. Destruction runs the other way round, so none of them outlives what it was built
    // on.
    QNetworkAccessManager network;
    TMusicBrainzSearch client;
    TCoverSearch search{client};
    QList<TCoverHit> hits;
    QStringList statuses;
    QStringList failures;
    QSignalSpy finished{&search, &TCoverSearch::finished};

    explicit Searcher(const CoverServer &server) : client(network, nullptr, server.service(), 0) {
        client.setCoverArchiveUrl(server.archive());
        // Connected without a receiver object, the lambdas run directly at each emit, so the lists
        // keep the order in which the signals came.
        QObject::connect(&search, &TCoverSearch::hit, [this](const TCoverHit &h) { hits << h; });
        QObject::connect(&search, &TCoverSearch::status,
                         [this](const QString &text) { statuses << text; });
        QObject::connect(&search, &TCoverSearch::failed,
                         [this](const QString &text) { failures << text; });
    }
};

} // namespace

class TestCoverSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only the release with a front picture and a readable thumbnail is a hit; every
    // request names the program.
    void searchFindsTheCovers() {
        CoverServer server;
        // Added to the kinds the fixture already has. Of the four releases two get as far as a
        // thumbnail request, and one of these thumbnails is readable, which leaves one hit.
        server.kinds << CoverServer::Release::BackOnly;
        server.total = 4;
        Searcher s(server);
        s.search.start(QStringLiteral("Band Platte"), 1, false);
        QTRY_COMPARE(s.finished.size(), 1);
        QCOMPARE(s.finished.first().first().toInt(), 1);
        QCOMPARE(s.failures, QStringList());
        QCOMPARE(s.hits.size(), 1);
        const TCoverHit &hit = s.hits.first();
        QCOMPARE(hit.releaseId, mbid(1));
        QCOMPARE(hit.caption, QStringLiteral("Band 1 - Platte 1"));
        QCOMPARE(hit.thumbnailUrl, server.server.url(QStringLiteral("/img/1-250.jpg")));
        QCOMPARE(hit.imageUrl, server.server.url(QStringLiteral("/img/1.jpg")));
        QCOMPARE(hit.thumbnail, server.thumbnail);
        QCOMPARE(s.statuses, (QStringList{"Page Count...", "Lade Bilder...", "Lade 1 Cover...",
                                          "Anzahl gefundener Cover 1."}));

        // One search page, four listings, the thumbnails of the two with a front picture.
        QCOMPARE(server.requestsTo(QStringLiteral("/ws/2/")), 1);
        QCOMPARE(server.requestsTo(QStringLiteral("/caa/release/")), 4);
        QCOMPARE(server.requestsTo(QStringLiteral("/img/")), 2);
        const HttpTestServer::Request &search = server.server.requests.first();
        QCOMPARE(search.queryValue(QStringLiteral("query")),
                 QStringLiteral("release:(Band Platte) OR artist:(Band Platte)"));
        QCOMPARE(search.queryValue(QStringLiteral("limit")),
                 QString::number(TCoverSearch::PageSize));
        for (const HttpTestServer::Request &r : server.server.requests)
            QCOMPARE(r.header("User-Agent"),
                     ClientUserAgent(QStringLiteral("Zelvanore"), ProgramVersion()).toUtf8() +
                         " ( https://zelvanore.example/ )");
    }

    // "Max. Seite laden" counts result pages; Auto-Cover loads one and stops at the first hit.
    void pageLimit_data() {
        QTest::addColumn<int>("maxPages");
        QTest::addColumn<bool>("firstHitOnly");
        QTest::addColumn<int>("searchRequests");
        QTest::addColumn<int>("hits");
        // The 60 releases fill pages of 25, 25 and 10. One page gives 25 hits, two give 50, and a
        // limit of 0 loads all three pages for 60.
        QTest::newRow("one page") << 1 << false << 1 << 25;
        QTest::newRow("two pages") << 2 << false << 2 << 50;
        QTest::newRow("all pages") << 0 << false << 3 << 60;
        QTest::newRow("Auto-Cover") << 0 << true << 1 << 1;
    }
    void pageLimit() {
        QFETCH(int, maxPages);
        QFETCH(bool, firstHitOnly);
        QFETCH(int, hits);
        CoverServer server;
        server.total = 60;
        // Without listed kinds every release has a usable picture, so the number of hits depends
        // on the paging alone.
        server.kinds.clear();
        Searcher s(server);
        s.search.start(QStringLiteral("Band"), maxPages, firstHitOnly);
        // The row with all pages needs 3 searches, 60 listings and 60 thumbnails, so it gets more
        // time than the default wait.
        QTRY_COMPARE_WITH_TIMEOUT(s.finished.size(), 1, 20000);
        QCOMPARE(s.finished.first().first().toInt(), hits);
        QCOMPARE(int(s.hits.size()), hits);
        // The number in the caption shows that hits arrive in the order of the releases: with 25
        // hits the last one is "Band 25 - Platte 25".
        QCOMPARE(s.hits.last().caption, QStringLiteral("Band %1 - Platte %1").arg(hits));
        // QTEST fetches the expected column by its name, which is why searchRequests has no QFETCH
        // above.
        QTEST(server.requestsTo(QStringLiteral("/ws/2/")), "searchRequests");
        // One listing per hit also proves the early stop: Auto-Cover asks for a single release
        // although the page holds 25.
        QCOMPARE(server.requestsTo(QStringLiteral("/caa/release/")), hits);
        QCOMPARE(s.statuses.last(), QStringLiteral("Anzahl gefundener Cover %1.").arg(hits));
        QVERIFY(!s.search.running());
    }

    // What goes wrong is told in German; what could be loaded is kept.
    void failures_data() {
        QTest::addColumn<QByteArray>("searchBody");
        QTest::addColumn<int>("searchStatus");
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("hits");
        QTest::addColumn<QStringList>("failures");
        QTest::newRow("search answered with a web page")
            << QByteArray("<!DOCTYPE html><html><body>Hallo</body></html>") << 200 << "Band" << 0
            << QStringList{"Die Antwort des MusicBrainz-Dienstes konnte nicht gelesen werden."};
        QTest::newRow("service unavailable")
            << QByteArray("<html>503</html>") << 503 << "Band" << 0
            << QStringList{
                   "MusicBrainz (127.0.0.1) konnte nicht erreicht werden: HTTP-Status 503."};
        // An empty searchBody lets the fixture send its own result list. Two releases then fail
        // with the same status 502, which must give one message, and the third still becomes a
        // hit.
        QTest::newRow("archive broken, told once")
            << QByteArray() << 200 << "Band" << 1
            << QStringList{
                   "Cover Art Archive (127.0.0.1) konnte nicht erreicht werden: HTTP-Status 502."};
        // Two blanks count as no words. The search must still emit finished, or the wait in the
        // test would run out.
        QTest::newRow("no words") << QByteArray() << 200 << "  " << 0
                                  << QStringList{"Bitte einen Suchbegriff eingeben."};
    }
    void failures() {
        QFETCH(QByteArray, searchBody);
        QFETCH(int, searchStatus);
        QFETCH(QString, words);
        QFETCH(int, hits);
        CoverServer server;
        server.searchBody = searchBody;
        server.searchStatus = searchStatus;
        // The kinds matter for the row with the broken archive; the other rows end before a
        // release is known.
        server.kinds = {CoverServer::Release::ArchiveBroken, CoverServer::Release::ArchiveBroken,
                        CoverServer::Release::Picture};
        Searcher s(server);
        s.search.start(words, 1, false);
        QTRY_COMPARE(s.finished.size(), 1);
        QTEST(s.failures, "failures");
        QCOMPARE(int(s.hits.size()), hits);
        QCOMPARE(s.statuses.last(), hits ? QStringLiteral("Anzahl gefundener Cover 1.")
                                         : QStringLiteral("Kein Treffer gefunden!"));
    }

    // Saving writes the thumbnail as the small file and the full picture as the large one;
    // without a usable full picture only the small file is left.
    void save_data() {
        QTest::addColumn<QByteArray>("large");
        QTest::addColumn<bool>("complete");
        // A default QSize is invalid, which save() uses as the mark for "no readable Folder.jpg".
        QTest::addColumn<QSize>("largeSize"); // of Folder.jpg; empty: none
        QTest::newRow("JPEG") << EncodedPicture("JPEG", QSize(50, 50)) << true << QSize(50, 50);
        QTest::newRow("PNG becomes JPEG")
            << EncodedPicture("PNG", QSize(60, 60)) << true << QSize(60, 60);
        QTest::newRow("missing") << QByteArray() << false << QSize();
        QTest::newRow("error page") << QByteArray("<html>Fehler</html>") << false << QSize();
    }
    void save() {
        QFETCH(QByteArray, large);
        QFETCH(bool, complete);
        QFETCH(QSize, largeSize);
        CoverServer server;
        server.large = large;
        server.total = 1;
        Searcher s(server);
        s.search.start(QStringLiteral("Band"), 1, false);
        QTRY_COMPARE(s.finished.size(), 1);
        QCOMPARE(s.hits.size(), 1);

        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        // The old file must not survive a failed download, or an earlier cover would stand beside
        // the new small one. The file count at the end of the test shows whether it was removed.
        QVERIFY(QFile(folder + "Folder.jpg").open(QIODevice::WriteOnly)); // an older cover
        QSignalSpy saved(&s.search, &TCoverSearch::saved);
        s.search.save(s.hits.first(), folder);
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first().toBool(), complete);
        // Both messages come in every row: a failed large picture is told through the failed
        // signal, while the status still ends with the saved text.
        QCOMPARE(s.statuses.mid(s.statuses.size() - 2),
                 (QStringList{"Big Cover download...", "Cover gespeichert."}));
        QFile small(folder + "AlbumArtSmall.jpg");
        QVERIFY(small.open(QIODevice::ReadOnly));
        QCOMPARE(small.readAll(), server.thumbnail);
        QImage folderPicture;
        // With the format named, Qt doesn't guess it from the header, so PNG bytes merely stored
        // under the .jpg name would not load.
        const bool loaded = folderPicture.load(folder + "Folder.jpg", "JPEG");
        QCOMPARE(loaded, largeSize.isValid());
        QCOMPARE(loaded ? folderPicture.size() : QSize(), largeSize);
        QCOMPARE(s.failures.size(), complete ? 0 : 1);
        if (!complete)
            QVERIFY(s.failures.first().startsWith(
                QStringLiteral("Das große Cover konnte nicht geladen werden.")));
        // Hidden files are counted too, so a leftover temporary file would fail the test. Expected
        // are both covers, or just the small one.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), complete ? 2 : 1);
    }
};

QTEST_GUILESS_MAIN(TestCoverSearch)
#include "tst_coversearch.moc"
