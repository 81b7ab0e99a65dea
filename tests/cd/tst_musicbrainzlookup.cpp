/*
 * Checks how a disc lookup turns a MusicBrainz reply into names, a cache entry and a cover, with a
 * local HTTP server answering for both the web service and the cover archive. The free functions
 * build the JSON replies, and Fixture wires the lookup to a disc with placeholder names, a cache
 * file in a temporary folder and a recording prompter. A test sets the reply with answer(), may
 * install a chooser, calls lookUp() and then compares the disc, the cache, the recorded messages
 * and the requests. The reply must be set before lookUp(), because the requests go out during that
 * call.
 */
#include "cd/freedbcache.h"
#include "cd/musicbrainzlookup.h"
#include "cd/ripnaming.h"
#include "core/networkclient.h"
#include "core/ordnerverwaltung.h"
#include "support/httptestserver.h"
#include "support/imagefixtures.h"
#include "support/recordingprompter.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Passed to lookUp(), expected in the request path and put into a medium's disc list by default.
// The three must agree, or no medium of the reply would count as the one holding this disc.
const QString DiscId = QStringLiteral("lwHl8fGzJyLXQR33ug60E8jhf4k-");

// A credit of a single name; the empty join phrase means that the joined text is the name alone.
QJsonArray credit(const QString &name) {
    return QJsonArray{QJsonObject{{"name", name}, {"joinphrase", ""}}};
}

// A medium of the disc-id reply; `artists` per track (empty: none of their own).
QJsonObject medium(const QStringList &titles, const QString &discId = DiscId,
                   const QStringList &artists = {}) {
    QJsonArray tracks;
    // Positions count from 1 while the lists count from 0, so titles.at(0) becomes position 1.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        QJsonObject track{{"position", int(i + 1)}, {"title", titles.at(i)}};
        // value() yields an empty string past the end of the list, so `artists` may be shorter
        // than `titles`; at() is reached just for an index that exists.
        if (!artists.value(i).isEmpty())
            track.insert("artist-credit", credit(artists.at(i)));
        tracks << track;
    }
    // The track count is taken from the titles, so a test sets the number that decides whether a
    // release fits by the length of its title list.
    return QJsonObject{{"format", "CD"},
                       {"track-count", int(titles.size())},
                       {"discs", QJsonArray{QJsonObject{{"id", discId}}}},
                       {"tracks", tracks}};
}

QJsonObject release(const QString &idDigit, const QString &artist, const QString &album,
                    const QString &date, const QJsonArray &media) {
    // The digit fills both ends of the id: "1" gives 1a2b3c4d-0000-4000-8000-000000000001, which
    // is 36 characters long. Releases with different digits thus have different ids and different
    // paths in the cover archive.
    return QJsonObject{
        {"id", QStringLiteral("%1a2b3c4d-0000-4000-8000-00000000000%1").arg(idDigit).left(36)},
        {"title", album},
        {"date", date},
        {"country", "DE"},
        {"artist-credit", credit(artist)},
        {"release-group", QJsonObject{{"primary-type", "Album"}}},
        {"media", media}};
}

QByteArray discReply(const QJsonArray &releases) {
    return QJsonDocument(QJsonObject{{"id", DiscId}, {"releases", releases}}).toJson();
}

const QStringList ThreeTitles{"Schrei", "Part one and two", "Zu spät"};

// A disc of three audio tracks and what the lookup works on; nothing named yet.
struct Fixture {
    // Members are built in the order they stand here, and later ones take earlier ones: the cache
    // needs the folder, the client needs the network manager and the server's address, and the
    // lookup needs nearly all of them. Moving one up would use an object before it exists.
    QTemporaryDir dir;
    HttpTestServer server;
    RecordingPrompter prompter;
    RecordingStatus status;
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    TCDROMInfo info;
    TCdNaming naming{info, settings, folders};
    // The folder is new for each fixture, so the cache file does not exist until something is
    // stored in it.
    TFreeDBCache cache{dir.filePath(QStringLiteral("FreeDB.ini"))};
    QNetworkAccessManager network;
    TMusicBrainzSearch client{network, nullptr, server.url(QStringLiteral("/ws/2/")), 0};
    TMusicBrainzLookup lookup{info, naming, settings, cache, prompter, client};
    // One entry per call of the chooser, holding the lines it was offered; empty means that nobody
    // was asked.
    QList<QStringList> offered;
    // The archive's answers by path below "/caa/"; any other gets a 404.
    QMap<QString, HttpTestServer::Reply> archive;

    explicit Fixture(int tracks = 3) {
        folders.ripFolder = dir.filePath(QStringLiteral("rips")) + QLatin1Char('/');
        info.TrackCount = tracks;
        info.resizeArrays(tracks);
        // The track arrays are used from 1 and entry 0 stays unset, which is why the tests compare
        // from mid(1) on.
        for (int n = 1; n <= tracks; ++n) {
            info.Titles[n] = QStringLiteral("Track %1").arg(n, 2, 10, QLatin1Char('0'));
            // The place in the table of contents counts from 0: with no data track, track 1 is at
            // 0 and track 3 at 2.
            info.TocIndex[n] = n - 1;
        }
        info.DiscId = QStringLiteral("7A0A4A0A");
        lookup.setStatusLine(&status);
        client.setCoverArchiveUrl(server.url(QStringLiteral("/caa/")));
    }
    void answer(const QByteArray &body, int code = 200) {
        // The body and the status are copied into the handler because it runs after this function
        // has returned. The archive map is read through `this` when a request arrives, so entries
        // added after answer() are still served.
        server.setHandler([this, body, code](const HttpTestServer::Request &r) {
            if (r.path.startsWith(QLatin1String("/caa/"))) {
                HttpTestServer::Reply missing;
                missing.status = 404;
                // mid(5) drops "/caa/", so "/caa/front.img" is looked up as "front.img".
                return archive.value(r.path.mid(5), missing);
            }
            // The content type says JSON whatever the body holds, so the HTML reply in the failure
            // table can be told apart by its content alone.
            return HttpTestServer::Reply{body, code, {{"Content-Type", "application/json"}}};
        });
    }
    // The archive's listing of release `id` with one front picture at "/caa/front.img".
    void coverListing(const QString &id) {
        // The back picture stands first on purpose: taking the first image instead of the one
        // marked as front would fetch back.img, which frontCover() checks for.
        HttpTestServer::Reply listing;
        listing.body = "{\"images\":[{\"front\":false,\"image\":\"" +
                       server.url(QStringLiteral("/caa/back.img")).toString().toUtf8() +
                       "\"},{\"front\":true,\"image\":\"" +
                       server.url(QStringLiteral("/caa/front.img")).toString().toUtf8() + "\"}]}";
        archive.insert(QStringLiteral("release/") + id, listing);
    }
    // `pick` is an index into the releases offered, not into those of the reply; -1 stands for a
    // cancelled choice.
    void chooseWith(int pick) {
        lookup.setReleaseChooser([this, pick](const QList<TOnlineRelease> &releases) {
            QStringList lines;
            for (const TOnlineRelease &r : releases)
                lines << TMusicBrainzLookup::choiceLine(r);
            offered << lines;
            return pick;
        });
    }
};
} // namespace

// Each test function builds its own Fixture, so no names, cache entries or recorded requests carry
// over from one test or data row to the next.
class TestMusicBrainzLookup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One fitting release names the disc like a FreeDB result and goes into the cache under
    // the CDDB id, so the next reading of the disc finds it there.
    void oneReleaseNamesTheDiscAndFillsTheCache() {
        Fixture f;
        f.answer(discReply(
            {release("1", "Die Ärzte", "Grüne Wiese", "1986-05-01", {medium(ThreeTitles)})}));
        // The chooser is installed although it must not run: the empty `offered` list below shows
        // that a single fitting release is taken without asking.
        f.chooseWith(0);
        QCOMPARE(f.lookup.lookUp(DiscId, 3), TMusicBrainzLookup::Outcome::Applied);
        QVERIFY(f.offered.isEmpty());
        QCOMPARE(f.prompter.shown.size(), 0);
        QCOMPARE(f.info.Artist, QStringLiteral("Die Ärzte"));
        QCOMPARE(f.info.Album, QStringLiteral("Grüne Wiese"));
        // The year is the first four characters of the release date.
        QCOMPARE(f.info.Year, QStringLiteral("1986"));
        QCOMPARE(f.info.Titles.at(3), QStringLiteral("Zu spät"));
        QCOMPARE(f.lookup.fileNames(), (QStringList{"Die Ärzte - [1] - Schrei.wav",
                                                    "Die Ärzte - [2] - Part one and two.wav",
                                                    "Die Ärzte - [3] - Zu spät.wav"}));
        // The disc holds its id in capitals and the cache is asked in small letters, so the entry
        // must be found regardless of case. The list is artist, album, an empty third entry, year
        // and then the titles.
        QCOMPARE(f.cache.ReadFreeDBCache(QStringLiteral("7a0a4a0a")),
                 (QStringList{"Die Ärzte", "Grüne Wiese", "", "1986", "Schrei", "Part one and two",
                              "Zu spät"}));

        // The disc, then the archive's listing of the release (it has no pictures).
        QCOMPARE(f.server.requests.size(), 2);
        QCOMPARE(f.server.requests.at(1).path,
                 QStringLiteral("/caa/release/1a2b3c4d-0000-4000-8000-000000000001"));
        // The archive map is empty, so the listing request got a 404 and no picture was asked for.
        QVERIFY(f.info.Cover.isEmpty());
        const HttpTestServer::Request &r = f.server.requests.first();
        QCOMPARE(r.path, QStringLiteral("/ws/2/discid/") + DiscId);
        QCOMPARE(r.queryValue(QStringLiteral("inc")),
                 QStringLiteral("recordings artist-credits release-groups"));
        QCOMPARE(r.queryValue(QStringLiteral("fmt")), QStringLiteral("json"));
        const QByteArray agent = r.header("User-Agent");
        // MusicBrainz asks clients to name themselves with program, version and a contact, hence
        // the opening bracket and the start of a web address after the version.
        QVERIFY2(
            agent.startsWith(ClientUserAgent("Zelvanore", ProgramVersion()).toUtf8() + " ( http"),
            agent.constData());
    }

    // Releases whose medium has another number of tracks are no choice; of the others the
    // user picks one, and a compilation's track artists stand before their titles.
    void severalReleasesOfferTheFittingOnes() {
        Fixture f;
        f.answer(discReply(
            {release("1", "Various", "Sampler", "2001", {medium({"a", "b", "c", "d"})}),
             release("2", "Various", "Sampler", "2001", {medium(ThreeTitles)}),
             // Two discs: the tracks come from the medium holding this disc.
             release("3", "Various", "Sampler Box", "",
                     {medium({"x", "y"}, QStringLiteral("other")),
                      medium({"Eins", "Zwei", "Drei"}, DiscId, {"Various", "Nena", ""})})}));
        // The first release has four tracks and drops out, so index 1 means the third release of
        // the reply, the box.
        f.chooseWith(1);
        QCOMPARE(f.lookup.lookUp(DiscId, 3), TMusicBrainzLookup::Outcome::Applied);
        QCOMPARE(f.offered.size(), 1);
        // The title count of the box adds up both media, 2 + 3 = 5, although just the second one
        // holds the disc. Without a date the year is left out of the line.
        QCOMPARE(f.offered.first(), (QStringList{"Various / Sampler (2001, DE CD, 3 Titel)",
                                                 "Various / Sampler Box (DE 2×CD, 5 Titel)"}));
        QCOMPARE(f.info.Album, QStringLiteral("Sampler Box"));
        // A release without a date sets the year to "0000" rather than leaving it empty.
        QCOMPARE(f.info.Year, QStringLiteral("0000"));
        // "Various" equals the artist of the release and the third track has none of its own, so
        // just "Nena" is put in front of a title.
        QCOMPARE(f.info.Titles.mid(1), (QStringList{"Eins", "Nena / Zwei", "Drei"}));
        // The slash between artist and title cannot stand in a file name and becomes a hyphen.
        QCOMPARE(f.lookup.fileNames().at(1), QStringLiteral("Various - [2] - Nena - Zwei.wav"));
    }

    // A medium that lists the data track of a mixed-mode disc names the audio tracks by
    // their place in the table of contents.
    void dataTrackOfTheMediumIsLeftOut_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("named [data track]") << QStringList{"[data track]", "A", "B", "C"};
        // The second row shows that the place on the disc decides, not the special title of the
        // data track.
        QTest::newRow("named otherwise") << QStringList{"Video", "A", "B", "C"};
    }
    void dataTrackOfTheMediumIsLeftOut() {
        QFETCH(QStringList, titles);
        Fixture f;
        // Audio track 1 now sits at index 1 of the table of contents, so it takes the medium's
        // second title, "A", and index 0 is used by no track.
        for (int n = 1; n <= 3; ++n)
            f.info.TocIndex[n] = n; // track 1 of the disc is data
        f.answer(discReply({release("1", "X", "Y", "1999", {medium(titles)})}));
        // The 4 counts all tracks of the disc, data included, and so matches the medium's four
        // titles; the disc's audio track count stays at 3.
        QCOMPARE(f.lookup.lookUp(DiscId, 4), TMusicBrainzLookup::Outcome::Applied);
        QCOMPARE(f.info.Titles.mid(1), (QStringList{"A", "B", "C"}));
    }

    // Whatever goes wrong, the disc keeps its names, the cache stays untouched, and one
    // clear German message says why.
    void failuresChangeNothing_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message"); // part of the one error; empty: none

        const int failed = int(TMusicBrainzLookup::Outcome::Failed);
        const int notFound = int(TMusicBrainzLookup::Outcome::NotFound);
        // Two fitting releases are needed here, since a single one would be applied without the
        // chooser and the cancel could not happen.
        const QByteArray two = discReply({release("1", "A", "B", "2000", {medium(ThreeTitles)}),
                                          release("2", "A", "B", "2001", {medium(ThreeTitles)})});
        QTest::newRow("unknown disc") << QByteArray("{\"error\": \"Not Found\"}") << 404 << 0
                                      << notFound << QStringLiteral("nicht eingetragen");
        QTest::newRow("busy service")
            << QByteArray("Service Unavailable") << 503 << 0 << failed
            << QStringLiteral("konnte nicht erreicht werden: HTTP-Status 503.");
        QTest::newRow("rate limited")
            << QByteArray() << 429 << 0 << failed << QStringLiteral("HTTP-Status 429");
        QTest::newRow("html instead of json")
            << QByteArray("<html><body>Wartung</body></html>") << 200 << 0 << failed
            << QStringLiteral("konnte nicht gelesen werden");
        QTest::newRow("no release with three tracks")
            << discReply({release("1", "A", "B", "2000", {medium({"a", "b"})})}) << 200 << 0
            << notFound << QStringLiteral("keine Veröffentlichung hat 3 Titel");
        // This is valid JSON but has no list of releases, so it counts as an unknown disc and not
        // as an unreadable reply.
        QTest::newRow("only a stub") << QByteArray("{\"id\":\"x\",\"tracks\":[]}") << 200 << 0
                                     << notFound << QStringLiteral("nicht eingetragen");
        QTest::newRow("choice cancelled")
            << two << 200 << -1 << int(TMusicBrainzLookup::Outcome::Cancelled) << QString();
    }
    void failuresChangeNothing() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, pick);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        Fixture f;
        f.answer(body, status);
        f.chooseWith(pick);
        QCOMPARE(int(f.lookup.lookUp(DiscId, 3)), outcome);
        // These are the placeholder names the fixture gave the disc.
        QCOMPARE(f.info.Titles.mid(1), (QStringList{"Track 01", "Track 02", "Track 03"}));
        QCOMPARE(f.info.Artist, QString());
        QVERIFY(f.lookup.fileNames().isEmpty());
        // The file's mere existence would show that something was written.
        QVERIFY(!QFile::exists(f.cache.path()));
        const QStringList errors = f.prompter.errors();
        if (message.isEmpty()) {
            QVERIFY(errors.isEmpty());
        } else {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().contains(message), qPrintable(errors.first()));
        }
    }

    // When another source follows, a disc MusicBrainz does not know is only noted in the
    // status line; a failure of the service is still shown.
    void notFoundIsQuietWhenAnotherSourceFollows() {
        Fixture f;
        f.lookup.setReportNotFound(false);
        f.answer(QByteArray("{}"), 404);
        QCOMPARE(f.lookup.lookUp(DiscId, 3), TMusicBrainzLookup::Outcome::NotFound);
        QVERIFY(f.prompter.errors().isEmpty());
        QVERIFY(f.status.texts.last().contains(QStringLiteral("nicht eingetragen")));

        // The same lookup runs again with a new reply; the first run left no error behind, so the
        // single one counted below comes from the 503.
        f.answer(QByteArray(), 503);
        QCOMPARE(f.lookup.lookUp(DiscId, 3), TMusicBrainzLookup::Outcome::Failed);
        QCOMPARE(f.prompter.errors().size(), 1);
    }

    // The chosen release's front cover (not another picture of the listing) becomes the
    // disc's cover as JPEG; a cover that cannot be had leaves the names as they were set,
    // with a German message when something went wrong rather than there being no cover.
    void frontCover_data() {
        QTest::addColumn<int>("listingStatus");
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("message"); // part of the one information; empty: none
        QTest::newRow("PNG becomes JPEG") << 200 << EncodedPicture("PNG") << true << QString();
        QTest::newRow("JPEG") << 200 << EncodedPicture("JPEG") << true << QString();
        // A 404 means that the archive has no pictures for the release, which is no fault and is
        // not reported, unlike the 503 in the next row.
        QTest::newRow("no pictures in the archive") << 404 << QByteArray() << false << QString();
        QTest::newRow("archive down") << 503 << QByteArray() << false
                                      << QStringLiteral("Das Cover konnte nicht geladen werden.");
        QTest::newRow("not a picture") << 200 << QByteArray("<html>kein Bild</html>") << false
                                       << QStringLiteral("kein lesbares Bild");
    }
    void frontCover() {
        QFETCH(int, listingStatus);
        QFETCH(QByteArray, picture);
        QFETCH(bool, taken);
        QFETCH(QString, message);
        Fixture f;
        // Must be the id that release("1", ...) builds, or the listing would be stored under a
        // path that is not asked for.
        const QString id = QStringLiteral("1a2b3c4d-0000-4000-8000-000000000001");
        f.answer(discReply({release("1", "A", "B", "2000", {medium(ThreeTitles)})}));
        // 200 stores the listing and the picture, 404 stores nothing since an unknown path gets
        // that status anyway, and another status answers for the listing itself.
        if (listingStatus == 200) {
            f.coverListing(id);
            HttpTestServer::Reply front;
            front.body = picture;
            f.archive.insert(QStringLiteral("front.img"), front);
        } else if (listingStatus != 404) {
            HttpTestServer::Reply down;
            down.status = listingStatus;
            f.archive.insert(QStringLiteral("release/") + id, down);
        }
        QCOMPARE(f.lookup.lookUp(DiscId, 3), TMusicBrainzLookup::Outcome::Applied);
        QCOMPARE(f.info.Titles.at(1), QStringLiteral("Schrei"));
        // Four entries for the disc and three titles: the names are cached even when the cover
        // fails.
        QCOMPARE(f.cache.ReadFreeDBCache(QStringLiteral("7A0A4A0A")).size(), 7);
        QStringList paths;
        for (const HttpTestServer::Request &r : f.server.requests)
            paths << r.path;
        QCOMPARE(paths.value(1), QStringLiteral("/caa/release/") + id);
        QVERIFY(!paths.contains(QStringLiteral("/caa/back.img")));
        QCOMPARE(!f.info.Cover.isEmpty(), taken);
        if (taken) {
            // A JPEG file starts with the bytes FF D8, so the PNG row passes only if the picture
            // was converted.
            QVERIFY(f.info.Cover.startsWith("\xff\xd8"));
            QCOMPARE(QImage::fromData(f.info.Cover).size(), QSize(40, 40));
        }
        const QStringList infos = f.prompter.infos();
        // Cover trouble is shown as information and not as an error, since the names were applied
        // all the same.
        QVERIFY(f.prompter.errors().isEmpty());
        if (message.isEmpty()) {
            QVERIFY2(infos.isEmpty(), qPrintable(infos.join(QLatin1Char('|'))));
        } else {
            QCOMPARE(infos.size(), 1);
            QVERIFY2(infos.first().contains(message), qPrintable(infos.first()));
        }
    }

    void noConnection() {
        Fixture f;
        // Keeps the server's host and path but changes to a port where nobody listens, so the
        // connection itself fails and there is no HTTP status to report.
        QUrl base = f.server.url(QStringLiteral("/ws/2/"));
        base.setPort(ClosedLocalPort());
        f.client.setBaseUrl(base);
        QCOMPARE(f.lookup.lookUp(DiscId, 3), TMusicBrainzLookup::Outcome::Failed);
        QCOMPARE(f.prompter.errors(),
                 QStringList{"Es konnte keine Internetverbindung hergestellt werden!"});
        QCOMPARE(f.info.Titles.at(1), QStringLiteral("Track 01"));
    }
};

// Starts a core application without a GUI: its event loop carries the network traffic, and QImage
// works without a window system.
QTEST_GUILESS_MAIN(TestMusicBrainzLookup)
#include "tst_musicbrainzlookup.moc"
