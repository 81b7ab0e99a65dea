/*
 * Checks the MusicBrainz client in two layers. Table-driven slots pass words, bytes or a filled
 * release straight to the free functions that build a query, parse JSON and form entry lines, with
 * no network involved. The remaining slots run a TMusicBrainzSearch against an HttpTestServer on
 * the local machine, watch its signals through QSignalSpy and then look at the requests the server
 * recorded. Spies and handlers have to be in place before the call under test, and the event loop
 * has to turn (QTRY_COMPARE) before an answer can arrive. Qt Test runs a slot once for each row of
 * the slot with the same name plus "_data".
 */
#include "core/networkclient.h"
#include "metadata/musicbrainzsearch.h"
#include "support/httptestserver.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <limits>

namespace {
// Lower case on purpose. SearchPage carries the same id in capitals, and fetchCoverListing()
// passes it in capitals, so comparing against this constant shows that the client normalises ids.
const QString BandId = QStringLiteral("0f6b2f8c-1b3e-4a4e-9d8b-6f3a5c1e2d4b");

// A search reply's first release as the service sends it: two credits, two discs.
const QByteArray SearchPage = R"J({"created":"2024-03-01T10:00:00.000Z","count":2,"offset":0,
"releases":[
 {"id":"0F6B2F8C-1B3E-4A4E-9D8B-6F3A5C1E2D4B","score":100,"status-id":"4e304316","count":1,
  "title":"Platte","status":"Official",
  "artist-credit":[{"name":"Band","joinphrase":" & ","artist":{"id":"a1","name":"Band"}},
                   {"artist":{"id":"a2","name":"Gast"}}],
  "release-group":{"id":"rg1","primary-type":"Album","title":"Platte"},
  "date":"1999-05-10","country":"DE","track-count":24,
  "media":[{"format":"CD","disc-count":1,"track-count":12},{"format":"CD","track-count":12}]},
 {"id":"11111111-2222-4333-8444-555555555555","title":"Nur Titel"},
 {"id":"../../etc","title":"Kaputt"},
 {"title":"Ohne Id"}
]})J";

// A release looked up with its recordings.
const QByteArray ReleaseReply = R"J({"id":"0f6b2f8c-1b3e-4a4e-9d8b-6f3a5c1e2d4b","title":"Platte",
"artist-credit":[{"name":"Die Ärzte","joinphrase":"","artist":{"name":"Die Ärzte"}}],
"release-group":{"primary-type":"Single"},"date":"2001","country":"XE",
"media":[
 {"position":1,"format":"CD","track-count":2,"tracks":[
   {"position":1,"number":"1","title":"Eins","recording":{"title":"Eins (Original)"
}
},
   {"position":2,"number":"2","recording":{"title":"Zwei"}}]
},
 {"position":2,"format":"DVD","track-count":1,"tracks":[{"title":"Drei\r\nzeilig"}]}
]
})J";

// "artist|album|year|category|detail" of a release, for compact tables.
QString summary(const TOnlineRelease &r) {
    // Five fields always give four bars, so an untouched release reads "||||". The rows of
    // release_data() whose parse fails expect exactly that.
    return QStringList{r.artist, r.album, r.year, r.category, r.detail}.join(QLatin1Char('|'));
}

// Pads the number to eight hexadecimal digits, so 255 gives
// "000000ff-0000-4000-8000-000000000000". The result has the full shape of an id, which matters
// because the list parser drops entries whose id has not.
QString mbid(int n) {
    return QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0'));
}

// A search reply page: releases first..first+count-1 of `total`.
QByteArray searchPage(int first, int count, int total) {
    // The count is written as given and need not match the releases that follow. The "too many
    // results" row relies on this: it claims 2001 matches while the page holds 100.
    QByteArray json = "{\"count\":" + QByteArray::number(total) + ",\"releases\":[";
    for (int i = first; i < first + count; ++i)
        json += (i > first ? "," : "") + ("{\"id\":\"" + mbid(i).toLatin1() +
                                          "\",\"title\":\"Platte " + QByteArray::number(i) + "\"}");
    return json + "]}";
}

// The trailing 0 is the delay in milliseconds, so these replies go out at once. Rows that need a
// delay build their Reply themselves.
HttpTestServer::Reply json(const QByteArray &body, int status = 200) {
    return HttpTestServer::Reply{body, status, {{"Content-Type", "application/json"}}, 0};
}

// One emission of the page signal, with the list reduced to its size. foundSoFar adds up over the
// pages, while releases counts this page alone.
struct PageSeen {
    int releases;
    int foundSoFar;
    int total;
};
} // namespace

class TestMusicBrainzSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void query_data() {
        // Title and artist each get a group with a field name. Track and rest share one group
        // without a name, and ticking all four fields drops the groups altogether.
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("fields"); // letters of the ticked boxes: t a k r
        QTest::addColumn<QString>("query");
        QTest::newRow("title and artist") << "lied band"
                                          << "ta"
                                          << "release:(lied band) OR artist:(lied band)";
        QTest::newRow("all four: plain words") << "lied band"
                                               << "takr"
                                               << "lied band";
        QTest::newRow("track") << "lied"
                               << "k"
                               << "(lied)";
        QTest::newRow("rest") << "lied"
                              << "r"
                              << "(lied)";
        // Track and rest together still add the unnamed group once: "release:(x) OR (x)", not a
        // third group.
        QTest::newRow("three") << "x"
                               << "tkr"
                               << "release:(x) OR (x)";
        // An empty query is the sign that there is nothing to ask. nothingToSearchFor() checks
        // that the client then sends no request.
        QTest::newRow("no field") << "lied"
                                  << ""
                                  << "";
        QTest::newRow("no words") << " \t "
                                  << "ta"
                                  << "";
        QTest::newRow("blanks collapse") << "  a \t b  "
                                         << "r"
                                         << "(a b)";
        QTest::newRow("quotes, colon, brackets") << "AC/DC: \"Live\" (1992)"
                                                 << "t"
                                                 << "release:(AC\\/DC\\: \\\"Live\\\" \\(1992\\))";
        // Each character gets its own backslash, the backslash included, and "&" and "|" are
        // escaped one by one. C++ doubles the backslashes here, so "\\+" in the source is the two
        // characters \+ in the query. All four fields are ticked, so no group brackets mix with
        // the escaped ones.
        QTest::newRow("every special character")
            << "+-&|!(){}[]^\"~*?:\\/"
            << "takr"
            << "\\+\\-\\&\\|\\!\\(\\)\\{\\}\\[\\]\\^\\\"\\~\\*\\?\\:\\\\\\/";
        // AND, OR and NOT in capitals are operators to the search service; in lower case they are
        // ordinary words. "Nothing" keeps its capital, so the replacement has to match whole words
        // and not a prefix.
        QTest::newRow("operator words") << "rock AND roll OR NOT Nothing"
                                        << "a"
                                        << "artist:(rock and roll or not Nothing)";
        // Both defences are needed at once: the escaped bracket keeps the text inside the group,
        // and the lowered "or" keeps it from joining two conditions.
        QTest::newRow("a closing bracket cannot end the group")
            << "a) OR artist:(b"
            << "t"
            << "release:(a\\) or artist\\:\\(b)";
    }
    void query() {
        QFETCH(QString, words);
        QFETCH(QString, fields);
        TOnlineSearchFields f;
        // All four flags are set from the letters, so the defaults of the structure play no part
        // in these rows.
        f.title = fields.contains(QLatin1Char('t'));
        f.artist = fields.contains(QLatin1Char('a'));
        f.track = fields.contains(QLatin1Char('k'));
        f.rest = fields.contains(QLatin1Char('r'));
        QTEST(MusicBrainzQuery(words, f), "query");
    }

    void releaseList_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("total");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("summaries");

        // Of four entries two remain: "../../etc" is not shaped like an id and the last entry has
        // none. The first id comes out in lower case. The artist is "Band" + " & " + "Gast", the
        // second name taken from the inner artist object because the credit has none. Two CDs of
        // 12 tracks become "2×CD, 24 Titel". An entry without a release group gets the category
        // "musicbrainz".
        QTest::newRow("page of the service")
            << SearchPage << true << 2
            << QStringList{BandId, "11111111-2222-4333-8444-555555555555"}
            << QStringList{"Band & Gast|Platte|1999|album|DE 2×CD, 24 Titel",
                           "|Nur Titel||musicbrainz|"};
        // Without a count the total is the number of releases read, here 1. Tab and line break
        // each become a blank, a short date is kept as it is, and a null type falls back to
        // "musicbrainz". The track sum is 3: the second medium gives no number and the -4 is not
        // added. The third medium has no format, so it leaves no empty piece after the last "+".
        QTest::newRow("mixed formats, broken lines, no count")
            << QByteArray(R"J({"releases":[{"id":"11111111-2222-4333-8444-555555555555",
                "title":"Zwei\nZeilen","date":"20","release-group":{"primary-type":null},
                "artist-credit":[{"name":"A\tB","joinphrase":" feat. "},{"name":"C"}],
                "media":[{"format":"CD","track-count":3},{"format":"DVD-Video"},
                         {"track-count":-4}]}]})J")
            << true << 1 << QStringList{"11111111-2222-4333-8444-555555555555"}
            << QStringList{"A B feat. C|Zwei Zeilen|20|musicbrainz|CD + DVD-Video, 3 Titel"};
        // The total never drops below what the reply holds: -5 with one release gives 1.
        QTest::newRow("count below the releases")
            << QByteArray(
                   R"J({"count":-5,"releases":[{"id":"11111111-2222-4333-8444-555555555555"}]})J")
            << true << 1 << QStringList{"11111111-2222-4333-8444-555555555555"}
            << QStringList{"|||musicbrainz|"};
        // 1e300 does not fit an int, and C++ leaves such a conversion undefined, so the value has
        // to be limited before it is converted. The row expects the largest int.
        QTest::newRow("huge count")
            << QByteArray(R"J({"count":1e300,"releases":[]})J") << true
            << std::numeric_limits<int>::max() << QStringList() << QStringList();
        QTest::newRow("no releases") << QByteArray(R"J({"count":0,"releases":[]})J") << true << 0
                                     << QStringList() << QStringList();
        QTest::newRow("error object")
            << QByteArray(R"J({"error":"Invalid query","help":"see docs"})J") << false << 0
            << QStringList() << QStringList();
        QTest::newRow("releases no array") << QByteArray(R"J({"count":1,"releases":{"id":"x"}})J")
                                           << false << 0 << QStringList() << QStringList();
        QTest::newRow("array") << QByteArray("[1,2]") << false << 0 << QStringList()
                               << QStringList();
        QTest::newRow("html") << QByteArray("<!DOCTYPE html><html><body>503</body></html>") << false
                              << 0 << QStringList() << QStringList();
        // The first 200 bytes end inside the first release. A broken document is refused as a
        // whole, so no half-read release is handed on.
        QTest::newRow("cut off") << SearchPage.left(200) << false << 0 << QStringList()
                                 << QStringList();
        QTest::newRow("empty") << QByteArray() << false << 0 << QStringList() << QStringList();
    }
    void releaseList() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, summaries);
        // The list starts with one entry and the total at -1, so the failing rows also prove that
        // the parser clears both outputs: they expect no ids and a total of 0.
        QList<TOnlineRelease> releases{TOnlineRelease{}};
        int total = -1;
        QTEST(ParseMusicBrainzReleaseList(json, releases, total), "ok");
        QTEST(total, "total");
        QStringList gotIds, gotSummaries;
        for (const TOnlineRelease &r : releases) {
            gotIds << r.id;
            gotSummaries << summary(r);
            // The cover address is built from the normalised id, not from the spelling in the
            // reply, and asks for the 250 front picture.
            QCOMPARE(r.coverUrl, "https://coverartarchive.org/release/" + r.id + "/front-250");
            // A search reply brings no track titles. They come only with the single release that
            // fetchRelease() asks for.
            QVERIFY(r.titles.isEmpty());
        }
        QCOMPARE(gotIds, ids);
        QCOMPARE(gotSummaries, summaries);
    }

    // However many releases a reply holds, a page hands on at most one page's worth.
    void releaseListIsCapped() {
        QList<TOnlineRelease> releases;
        int total = 0;
        // The reply holds releases 0 to 149. The cut keeps the first ones, so the last album is
        // "Platte 99", while the total stays 150 because it counts the matches at the service and
        // not the entries kept.
        QVERIFY(ParseMusicBrainzReleaseList(searchPage(0, 150, 150), releases, total));
        QCOMPARE(releases.size(), TMusicBrainzSearch::MaxReleasesPerPage);
        QCOMPARE(releases.last().album, QStringLiteral("Platte 99"));
        QCOMPARE(total, 150);
    }

    void release_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("titles");
        // Titles run on across the media in order, 2 + 1 = 3. The track's own title wins over the
        // recording's ("Eins", not "Eins (Original)"), and the recording's is used when the track
        // has none ("Zwei"). Carriage return and line feed are replaced one for one, which leaves
        // two blanks in "Drei  zeilig".
        QTest::newRow("two media")
            << ReleaseReply << true << "Die Ärzte|Platte|2001|single|XE CD + DVD, 3 Titel"
            << QStringList{"Eins", "Zwei", "Drei  zeilig"};
        // With no media to add up, the number of tracks comes from the release's own track-count,
        // and the title list stays empty.
        QTest::newRow("no media")
            << QByteArray(R"J({"id":"11111111-2222-4333-8444-555555555555","title":"Leer",
                              "track-count":7})J")
            << true << "|Leer||musicbrainz|7 Titel" << QStringList();
        // An unreadable track still takes its place as an empty title, so the tracks after it keep
        // their numbers. The medium has no track-count, yet the detail says 3, the number of its
        // entries. The 7 in place of a medium adds nothing.
        QTest::newRow("tracks not objects")
            << QByteArray(R"J({"id":"11111111-2222-4333-8444-555555555555",
                              "media":[{"tracks":[1,"x",null]},7]})J")
            << true << "|||musicbrainz|3 Titel" << QStringList{"", "", ""};
        // In the raw string \n is a JSON escape, so the id decodes to 36 valid characters and a
        // line break. A pattern that ends in $ would let this through, because $ also matches
        // before a final line break.
        QTest::newRow("id with a line break after it")
            << QByteArray(R"J({"id":"11111111-2222-4333-8444-555555555555\n","title":"X"})J")
            << false << "||||" << QStringList();
        QTest::newRow("no id") << QByteArray(R"J({"title":"Platte","media":[]})J") << false
                               << "||||" << QStringList();
        // The length is given because the data starts with a zero byte; without it QByteArray
        // would stop there and the row would repeat "empty".
        QTest::newRow("junk") << QByteArray("\x00\xff{{{", 5) << false << "||||" << QStringList();
        QTest::newRow("html") << QByteArray("<html><body>Fehler</body></html>") << false << "||||"
                              << QStringList();
        QTest::newRow("empty") << QByteArray() << false << "||||" << QStringList();
    }
    void release() {
        QFETCH(QByteArray, json);
        TOnlineRelease r;
        // An old title is left in on purpose. The failing rows expect an empty list, so the parser
        // must reset the release before it gives up.
        r.titles = QStringList{"alt"};
        QTEST(ParseMusicBrainzRelease(json, r), "ok");
        QTEST(summary(r), "summary");
        QTEST(r.titles, "titles");
    }

    void entryLines_data() {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("lines");
        // The order of the lines is part of the result: id, title, year, genre, then the tracks
        // counted from 0.
        QTest::newRow("album") << "Band" << QStringList{"Eins", "Zwei"}
                               << QStringList{
                                      "DISCID=" + BandId, "DTITLE=Band / Platte", "DYEAR=1999",
                                      "DGENRE=",          "TTITLE0=Eins",         "TTITLE1=Zwei"};
        // The separator stays when the artist is empty, giving "DTITLE= / Platte", and without
        // titles no TTITLE line follows.
        QTest::newRow("no artist, no titles")
            << "" << QStringList()
            << QStringList{"DISCID=" + BandId, "DTITLE= / Platte", "DYEAR=1999", "DGENRE="};
        // A line break in a value must not make a line of its own ("DGENRE=Rock").
        QTest::newRow("line breaks")
            << "A\nDGENRE=Rock" << QStringList{"x\r\nTTITLE5=y"}
            << QStringList{"DISCID=" + BandId, "DTITLE=A DGENRE=Rock / Platte", "DYEAR=1999",
                           "DGENRE=", "TTITLE0=x  TTITLE5=y"};
    }
    void entryLines() {
        QFETCH(QString, artist);
        QFETCH(QStringList, titles);
        TOnlineRelease r;
        r.id = BandId;
        r.artist = artist;
        r.album = QStringLiteral("Platte");
        r.year = QStringLiteral("1999");
        // The category is filled although every row expects an empty "DGENRE=": it must not end up
        // as the genre.
        r.category = QStringLiteral("album");
        r.titles = titles;
        QTEST(OnlineReleaseEntryLines(r), "lines");
    }

    // A search pages through the service's results with the query, the program's name and
    // the JSON format; the second page waits out the minimum interval.
    void searchPagesThroughTheResults() {
        HttpTestServer server;
        server.setHandler([](const HttpTestServer::Request &r) {
            // The answer depends on the offset asked for: 0 brings releases 0 to 99, 100 brings
            // 100 to 149. Both pages claim 150, so the client has reached the total after the
            // second one and must stop.
            const int offset = r.queryValue(QStringLiteral("offset")).toInt();
            return json(searchPage(offset, offset == 0 ? 100 : 50, 150));
        });
        QNetworkAccessManager network;
        // Shorter than the service's one second to keep the test quick, yet well above the 50 ms
        // allowed for jitter in the last check.
        const int interval = 300;
        // This base address has no slash at the end, while other slots pass "/ws/2/". The path
        // checked below shows that the client joins both forms correctly.
        TMusicBrainzSearch search(network, nullptr, server.url(QStringLiteral("/ws/2")), interval);
        QList<PageSeen> pages;
        QStringList lastAlbums;
        connect(&search, &TMusicBrainzSearch::page, this,
                [&](const QList<TOnlineRelease> &releases, int found, int total) {
                    pages << PageSeen{int(releases.size()), found, total};
                    // first() and last() need a list that is not empty, which holds here because
                    // the handler puts releases on both pages.
                    lastAlbums = {releases.first().album, releases.last().album};
                });
        QSignalSpy finished(&search, &TMusicBrainzSearch::finished);
        QSignalSpy failed(&search, &TMusicBrainzSearch::failed);
        // Left at its defaults, which tick title and artist only; the query expected below has
        // just these two groups.
        TOnlineSearchFields fields;
        search.search(QStringLiteral("AC/DC + Live&Loud"), fields);
        // The client counts as busy as soon as search() returns, before the event loop has sent
        // anything.
        QVERIFY(search.busy());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(failed.size(), 0);
        QVERIFY(!search.busy());
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0).releases, 100);
        QCOMPARE(pages.at(0).foundSoFar, 100);
        QCOMPARE(pages.at(1).releases, 50);
        QCOMPARE(pages.at(1).foundSoFar, 150);
        QCOMPARE(pages.at(1).total, 150);
        // The names belong to the second page, so its releases followed on from the first instead
        // of repeating it.
        QCOMPARE(lastAlbums, (QStringList{"Platte 100", "Platte 149"}));

        QCOMPARE(server.requests.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const HttpTestServer::Request &r = server.requests.at(i);
            QCOMPARE(r.method, QByteArray("GET"));
            QCOMPARE(r.path, QStringLiteral("/ws/2/release/"));
            // As the service decodes it: the "+" and "&" of the words arrive as themselves.
            QCOMPARE(r.queryValue(QStringLiteral("query")),
                     QStringLiteral("release:(AC\\/DC \\+ Live\\&Loud) OR "
                                    "artist:(AC\\/DC \\+ Live\\&Loud)"));
            QCOMPARE(r.queryValue(QStringLiteral("fmt")), QStringLiteral("json"));
            QCOMPARE(r.queryValue(QStringLiteral("limit")), QStringLiteral("100"));
            QCOMPARE(r.queryValue(QStringLiteral("offset")), QString::number(i * 100));
            QCOMPARE(r.header("User-Agent"),
                     ClientUserAgent(QStringLiteral("Zelvanore"), ProgramVersion()).toUtf8() +
                         " ( https://zelvanore.example/ )");
            QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        }
        // The service allows one request a second; the client keeps the interval it is given
        // (less a margin for the two connections' different set-up time on the way here).
        QVERIFY2(server.requests.at(1).receivedMs - server.requests.at(0).receivedMs >=
                     interval - 50,
                 qPrintable(QString::number(server.requests.at(1).receivedMs -
                                            server.requests.at(0).receivedMs)));
    }

    void failures_data() {
        QTest::addColumn<bool>("release");    // a release fetch instead of a search
        QTest::addColumn<bool>("closedPort"); // nobody listens
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("parts"); // parts of the message
        QTest::newRow("busy service") << false << false << 503 << QByteArray("<html>503</html>")
                                      << 0 << 0 << QStringList{"MusicBrainz", "127.0.0.1", "503"};
        QTest::newRow("junk") << false << false << 200 << QByteArray("<html>hallo</html>") << 0 << 0
                              << QStringList{"nicht gelesen"};
        QTest::newRow("no server")
            << false << true << 200 << QByteArray() << 0 << 0
            << QStringList{"Es konnte keine Internetverbindung hergestellt werden!"};
        // The three times depend on each other: the client gives up after 1000 ms, the answer
        // would come after 8000, and the test waits up to 10000. The answer itself is a valid
        // page, so only the timeout can cause the failure.
        QTest::newRow("no answer in time")
            << false << false << 200 << searchPage(0, 1, 1) << 8000 << 0
            << QStringList{"127.0.0.1", "nicht innerhalb von 1 Sekunden"};
        // The first page is still handed on, hence one page, and then the search fails instead of
        // fetching the remaining ones.
        QTest::newRow("too many results")
            << false << false << 200 << searchPage(0, 100, 2001) << 0 << 1
            << QStringList{"Es wurden 2001 Ergebnisse gefunden!",
                           "Zu viel Suchergebnisse! Versuchen Sie es mit einen genaueren "
                           "Suchbegriff."};
        // A 404 is a failure for a release, whereas for a cover listing it only means that there
        // are no pictures.
        QTest::newRow("release unknown") << true << false << 404 << QByteArray("{}") << 0 << 0
                                         << QStringList{"MusicBrainz", "404"};
        // Valid JSON with the wrong type: the id is a number, so the reply counts as unreadable.
        QTest::newRow("release junk") << true << false << 200 << QByteArray("{\"id\":1}") << 0 << 0
                                      << QStringList{"nicht gelesen"};
    }
    void failures() {
        QFETCH(bool, release);
        QFETCH(bool, closedPort);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        HttpTestServer server;
        // The handler captures the row's values by reference. They are declared before the server
        // and so outlive it.
        server.setHandler([&](const HttpTestServer::Request &) {
            return HttpTestServer::Reply{body, status, {}, delayMs};
        });
        QUrl base = server.url(QStringLiteral("/ws/2/"));
        // Only the client's address changes. The server keeps running, so its empty request list
        // shows that nothing reached it.
        if (closedPort)
            base.setPort(ClosedLocalPort());
        QNetworkAccessManager network;
        TMusicBrainzSearch search(network, nullptr, base, 0);
        search.setTimeout(1000);
        int pages = 0;
        connect(&search, &TMusicBrainzSearch::page, this, [&] { ++pages; });
        QSignalSpy failed(&search, &TMusicBrainzSearch::failed);
        QSignalSpy finished(&search, &TMusicBrainzSearch::finished);
        QSignalSpy ready(&search, &TMusicBrainzSearch::releaseReady);
        if (release)
            search.fetchRelease(BandId);
        else
            search.search(QStringLiteral("lied"), TOnlineSearchFields{});
        // The usual limit of five seconds would end before the delayed answer is due, so the wait
        // is set longer than that delay.
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        const QString message = failed.first().first().toString();
        QFETCH(QStringList, parts);
        for (const QString &part : parts)
            QVERIFY2(message.contains(part), qPrintable(message));
        QTEST(pages, "pages");
        // A failure is the only ending reported: finished does not follow it, and the client is
        // free for the next request.
        QCOMPARE(finished.size(), 0);
        QCOMPARE(ready.size(), 0);
        QVERIFY(!search.busy());
        // Exactly one request also means that a 503 is not tried again and that no second page is
        // asked for after 2001 matches.
        QCOMPARE(server.requests.size(), closedPort ? 0 : 1);
    }

    // A release is fetched with its recordings, credits and group, and read whole.
    void fetchRelease() {
        HttpTestServer server;
        server.setHandler([](const HttpTestServer::Request &) { return json(ReleaseReply); });
        QNetworkAccessManager network;
        TMusicBrainzSearch search(network, nullptr, server.url(QStringLiteral("/ws/2/")), 0);
        QSignalSpy ready(&search, &TMusicBrainzSearch::releaseReady);
        search.fetchRelease(BandId);
        QTRY_COMPARE(ready.size(), 1);
        const auto release = ready.first().first().value<TOnlineRelease>();
        QCOMPARE(release.id, BandId);
        QCOMPARE(release.titles, (QStringList{"Eins", "Zwei", "Drei  zeilig"}));
        QCOMPARE(server.requests.size(), 1);
        const HttpTestServer::Request &r = server.requests.first();
        QCOMPARE(r.path, "/ws/2/release/" + BandId);
        // The names are separated by blanks once decoded. MusicBrainz leaves tracks, credits and
        // group out of a release unless inc asks for them, and the parser needs all three.
        QCOMPARE(r.queryValue(QStringLiteral("inc")),
                 QStringLiteral("recordings artist-credits release-groups"));
        QCOMPARE(r.queryValue(QStringLiteral("fmt")), QStringLiteral("json"));
    }

    void cover_data() {
        // The column also selects the case: "closed" and "ftp" are no paths but tell cover() to
        // replace the whole address.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("picture"); // empty: coverMissing
        QTest::newRow("found") << "/release/x/front-250" << QByteArray("\xff\xd8\xff\xe0JFIF");
        QTest::newRow("redirected") << "/umleitung" << QByteArray("\xff\xd8\xff\xe0JFIF");
        QTest::newRow("none") << "/fehlt" << QByteArray();
        // Status 200 with an empty body still counts as no cover, so a caller of coverReady does
        // not get empty data.
        QTest::newRow("empty picture") << "/leer" << QByteArray();
        QTest::newRow("no server") << "closed" << QByteArray();
        QTest::newRow("no web address") << "ftp" << QByteArray();
    }
    void cover() {
        QFETCH(QString, path);
        QFETCH(QByteArray, picture);
        HttpTestServer server;
        server.setHandler([&](const HttpTestServer::Request &r) {
            // The Location is relative, so the client has to follow the 307 and resolve it against
            // the address it asked.
            if (r.path == QLatin1String("/umleitung"))
                return HttpTestServer::Reply{"", 307, {{"Location", "/release/x/front-250"}}, 0};
            if (r.path == QLatin1String("/release/x/front-250"))
                return HttpTestServer::Reply{picture, 200, {{"Content-Type", "image/jpeg"}}, 0};
            if (r.path == QLatin1String("/leer"))
                return HttpTestServer::Reply{"", 200, {}, 0};
            return HttpTestServer::Reply{"<html>404</html>", 404, {}, 0};
        });
        QUrl url = server.url(path);
        if (path == QLatin1String("closed"))
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/x.jpg").arg(ClosedLocalPort()));
        else if (path == QLatin1String("ftp"))
            url = QUrl(QStringLiteral("ftp://127.0.0.1/x.jpg"));
        QNetworkAccessManager network;
        TMusicBrainzSearch search(network, nullptr, server.url(QStringLiteral("/ws/2/")), 0);
        QSignalSpy ready(&search, &TMusicBrainzSearch::coverReady);
        QSignalSpy missing(&search, &TMusicBrainzSearch::coverMissing);
        search.fetchCover(url);
        // Waiting for the sum ends as soon as either signal comes. A wrong signal then fails in
        // the comparison below at once instead of running into the time limit.
        QTRY_COMPARE(ready.size() + missing.size(), 1);
        QVERIFY(!search.busy());
        if (picture.isEmpty()) {
            QCOMPARE(missing.size(), 1);
        } else {
            QCOMPARE(ready.size(), 1);
            QCOMPARE(ready.first().first().toByteArray(), picture);
        }
    }

    // The archive's listing: only usable web addresses, the 250 thumbnail before the small
    // one, the picture itself when there is no thumbnail.
    void coverListing_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("images"); // "front|image|thumbnail"
        // The 250 thumbnail is taken although "small" and "500" are there too; the second picture
        // offers only "small", so that one is used. Plain http addresses are kept as they are.
        QTest::newRow("front and back")
            << QByteArray("{\"images\":["
                          "{\"front\":true,\"image\":\"http://caa.example/1.jpg\","
                          "\"thumbnails\":{\"250\":\"http://caa.example/"
                          "1-250.jpg\",\"small\":\"http://caa.example/s.jpg\","
                          "\"500\":\"http://caa.example/1-500.jpg\"}},"
                          "{\"front\":false,\"image\":\"https://caa.example/2.png\","
                          "\"thumbnails\":{\"small\":\"https://caa.example/"
                          "2-s.jpg\"}}],\"release\":\"x\"}")
            << true
            << QStringList{"1|http://caa.example/1.jpg|http://caa.example/1-250.jpg",
                           "0|https://caa.example/2.png|https://caa.example/2-s.jpg"};
        // One of six entries remains. 7 and null are no objects, "javascript:" is no web address,
        // "/relativ.jpg" has no host, and the last entry has no image. In the one kept, "ja" is
        // not a boolean and reads as not front, and neither the ftp address nor the 12 can serve
        // as a thumbnail, so the picture stands in for it.
        QTest::newRow("wrong types and addresses")
            << QByteArray(
                   "{\"images\":[7,null,{\"front\":\"ja\",\"image\":\"http://caa.example/3.jpg\","
                   "\"thumbnails\":{\"250\":\"ftp://caa.example/t.jpg\",\"small\":12}},"
                   "{\"front\":true,\"image\":\"javascript:alert(1)\"},{\"front\":true,\"image\":"
                   "\"/relativ.jpg\"},"
                   "{\"front\":true}]}")
            << true << QStringList{"0|http://caa.example/3.jpg|http://caa.example/3.jpg"};
        QTest::newRow("no pictures") << QByteArray("{\"images\":[]}") << true << QStringList();
        // An empty array is a valid listing without pictures; an object in its place is an
        // unreadable reply.
        QTest::newRow("images no array")
            << QByteArray("{\"images\":{\"front\":true}}") << false << QStringList();
        QTest::newRow("html") << QByteArray("<html><body>Not Found</body></html>") << false
                              << QStringList();
        // Five entries more than the limit, of which the first ones must be kept in their order.
        // They have neither "front" nor thumbnails, so each expected line starts with 0 and names
        // the same address twice; arg(i) fills both %1 in one go.
        QByteArray many = "{\"images\":[";
        for (int i = 0; i < MaxCoverArchiveImages + 5; ++i)
            many += QByteArray(i ? "," : "") + "{\"image\":\"http://caa.example/" +
                    QByteArray::number(i) + ".jpg\"}";
        many += "]}";
        QStringList capped;
        for (int i = 0; i < MaxCoverArchiveImages; ++i)
            capped
                << QStringLiteral("0|http://caa.example/%1.jpg|http://caa.example/%1.jpg").arg(i);
        QTest::newRow("capped") << many << true << capped;
    }
    void coverListing() {
        QFETCH(QByteArray, json);
        // Starts with one entry, so a refused listing must also empty the list.
        QList<TCoverArchiveImage> images{TCoverArchiveImage{}};
        QTEST(ParseCoverArchiveListing(json, images), "ok");
        QStringList got;
        // The two addresses go in through a single arg() call. Filled in one after the other, a
        // percent sign in the first could be taken for a placeholder.
        for (const TCoverArchiveImage &i : images)
            got << QStringLiteral("%1|%2|%3")
                       .arg(int(i.front))
                       .arg(i.image.toString(), i.thumbnail.toString());
        QTEST(got, "images");
    }

    // A listing is fetched below the archive's address; a release the archive does not know
    // has no pictures, a failure is told.
    void fetchCoverListing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("images"); // -1: failed
        QTest::addColumn<QString>("message");
        QTest::newRow("listing") << 200
                                 << QByteArray("{\"images\":[{\"front\":true,"
                                               "\"image\":\"http://caa.example/1.jpg\"}]}")
                                 << 1 << "";
        // An HTML body does no harm here: the status decides before anything is parsed, and the
        // result is a listing with 0 pictures.
        QTest::newRow("not in the archive") << 404 << QByteArray("<html>404</html>") << 0 << "";
        QTest::newRow("archive down")
            << 503 << QByteArray("<html>503</html>") << -1
            << "Cover Art Archive (127.0.0.1) konnte nicht erreicht werden: HTTP-Status 503.";
        // The status is fine and the body is not, so the message speaks of an unreadable answer
        // and not of an unreachable archive.
        QTest::newRow("web page")
            << 200 << QByteArray("<html>Hallo</html>") << -1
            << "Die Antwort des Cover Art Archive konnte nicht gelesen werden.";
    }
    void fetchCoverListing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        HttpTestServer server;
        server.setHandler([&](const HttpTestServer::Request &) { return json(body, status); });
        QNetworkAccessManager network;
        TMusicBrainzSearch search(network, nullptr, server.url(QStringLiteral("/ws/2/")), 0);
        // Has to come before the fetch, as it sets where the listing is asked for. The listing
        // does not use the base address given to the constructor.
        search.setCoverArchiveUrl(server.url(QStringLiteral("/caa")));
        QSignalSpy ready(&search, &TMusicBrainzSearch::coverListingReady);
        QSignalSpy failed(&search, &TMusicBrainzSearch::coverListingFailed);
        // The request uses the id in lower case, but both signals return it as it was passed in,
        // so a caller can match the answer to its own entry.
        search.fetchCoverListing(BandId.toUpper());
        QTRY_COMPARE(ready.size() + failed.size(), 1);
        QCOMPARE(server.requests.first().path, "/caa/release/" + BandId);
        QCOMPARE(server.requests.first().header("Accept"), QByteArray("application/json"));
        QFETCH(int, images);
        if (images < 0) {
            QCOMPARE(failed.first().at(0).toString(), BandId.toUpper());
            QTEST(failed.first().at(1).toString(), "message");
        } else {
            QCOMPARE(ready.first().at(0).toString(), BandId.toUpper());
            QCOMPARE(ready.first().at(1).value<QList<TCoverArchiveImage>>().size(), images);
        }
    }

    // A cancelled search ends with `finished` alone; the late answer is never read.
    void cancelEndsTheSearch() {
        HttpTestServer server;
        server.setHandler(
            [](const HttpTestServer::Request &) { return json(searchPage(0, 1, 1)); });
        QNetworkAccessManager network;
        TMusicBrainzSearch search(network, nullptr, server.url(QStringLiteral("/ws/2/")), 0);
        int pages = 0;
        connect(&search, &TMusicBrainzSearch::page, this, [&] { ++pages; });
        QSignalSpy finished(&search, &TMusicBrainzSearch::finished);
        QSignalSpy failed(&search, &TMusicBrainzSearch::failed);
        QSignalSpy ready(&search, &TMusicBrainzSearch::releaseReady);
        search.search(QStringLiteral("lied"), TOnlineSearchFields{});
        // Starts a release fetch while the search is still open, so that cancel() has two requests
        // to end. No releaseReady may follow.
        search.fetchRelease(BandId);
        search.cancel();
        // Compared without waiting: cancel() emits finished before it returns.
        QCOMPARE(finished.size(), 1);
        QVERIFY(!search.busy());
        // Nothing is left to arrive: a search started afterwards is the only one answered.
        search.search(QStringLiteral("band"), TOnlineSearchFields{});
        QTRY_COMPARE(finished.size(), 2);
        // Both searches would have brought one page each, so a count of 1 shows that only the
        // second was read.
        QCOMPARE(pages, 1);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(ready.size(), 0);
        // Only the last request is looked at, because the cancelled ones may or may not have
        // reached the server.
        QVERIFY(server.requests.last().queryValue(QStringLiteral("query")).contains("band"));
    }

    // Without a word or a ticked field there is nothing to ask the service.
    void nothingToSearchFor() {
        HttpTestServer server;
        QNetworkAccessManager network;
        TMusicBrainzSearch search(network, nullptr, server.url(QStringLiteral("/ws/2/")), 0);
        QSignalSpy failed(&search, &TMusicBrainzSearch::failed);
        TOnlineSearchFields none;
        // Clearing these two is enough for an empty query, since track and rest are not ticked by
        // default.
        none.title = none.artist = false;
        search.search(QStringLiteral("lied"), none);
        search.search(QStringLiteral("  "), TOnlineSearchFields{});
        // Both failures are reported from within search(), so no waiting is needed, and each
        // refused call gives its own signal.
        QCOMPARE(failed.size(), 2);
        QVERIFY(!search.busy());
        QVERIFY(server.requests.isEmpty());
    }

    // With the proxy on, the request goes to the proxy with the service's whole address.
    void proxyFromTheSettings() {
        HttpTestServer proxy;
        // A result without releases is still a success and ends with finished.
        proxy.setHandler([](const HttpTestServer::Request &) { return json(searchPage(0, 0, 0)); });
        TSettingsRecord::Proxy settings;
        settings.proxyEnabled = true;
        settings.proxyServer = QStringLiteral("127.0.0.1");
        settings.proxyPort = proxy.port();
        QNetworkAccessManager network;
        // Names under .invalid are reserved and never resolve, so an answer can only come by way
        // of the proxy. The address is plain http because for https a client asks the proxy for a
        // tunnel, and the proxy would not see the whole address.
        TMusicBrainzSearch search(
            network, nullptr, QUrl(QStringLiteral("http://musicbrainz.example.invalid/ws/2/")), 0);
        search.setProxy(NetworkProxyFor(settings));
        QSignalSpy finished(&search, &TMusicBrainzSearch::finished);
        QSignalSpy failed(&search, &TMusicBrainzSearch::failed);
        search.search(QStringLiteral("lied"), TOnlineSearchFields{});
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(proxy.requests.size(), 1);
        // A direct request names only the path in its first line. The full address there proves
        // that the client spoke to the server as a proxy.
        QVERIFY(proxy.requests.first().target.startsWith(
            QStringLiteral("http://musicbrainz.example.invalid/ws/2/release/?query=")));
    }
};

// Runs the slots with a QCoreApplication, which gives the event loop that network and timers need,
// without a display. The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestMusicBrainzSearch)
#include "tst_musicbrainzsearch.moc"
