#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// One release found online.
struct TOnlineRelease {
    QString id;         // MusicBrainz release id (MBID)
    QString artist;     // the artist credit joined as MusicBrainz shows it
    QString album;      // release title
    QString year;       // first 4 characters of "date", may be empty
    QString category;   // what the found list shows in brackets: the release group's primary
                        // type lower-cased ("album", "single", ...), "musicbrainz" when none
    QString coverUrl;   // Cover Art Archive front picture,
                        // "https://coverartarchive.org/release/<id>/front-250"
    QString detail;     // second text for the cover's hint: country + " " + format/track count,
                        // may be empty
    QStringList titles; // track titles over all media in order (only after fetchRelease)
    // The disc lookup's tracks: titles and artists of the medium that holds the disc.
    QStringList trackArtists; // per track, same length as titles (disc lookup only)
    QString genre;            // the genre most votes gave the release (or its group); may be empty
};

// Which fields the search words are looked for in (the window's four boxes, online captions
// "Titel", "Album / Interpret", "Track", "Rest").
struct TOnlineSearchFields {
    bool title = true, artist = true, track = false, rest = false;
};

// The Lucene query text for the words: each ticked field gives field:(escaped words), joined
// with " OR " (title -> release, artist -> artist; track and rest -> the plain words in
// brackets, once); all four ticked -> the plain escaped words. Every character Lucene
// reads as syntax is escaped and the operator words AND, OR, NOT are lower-cased, so the
// words never change the query's structure. Empty when there are no words or no field.
QString MusicBrainzQuery(const QString &words, const TOnlineSearchFields &fields);

// Readers of the service's JSON replies. The reply is outside input: a release without a
// well-formed id is skipped, texts lose their control characters, counts are capped; false
// when the reply is no JSON object of the expected kind.
// A search reply: "count" and the "releases" (at most MaxReleasesPerPage).
bool ParseMusicBrainzReleaseList(const QByteArray &json, QList<TOnlineRelease> &releases,
                                 int &total);
// A release looked up with its recordings: `titles` filled from all media.
bool ParseMusicBrainzRelease(const QByteArray &json, TOnlineRelease &release);
// A disc id lookup's reply: every release with the medium that holds `discId` (or its only
// medium), its titles and track artists from that medium. A reply without releases (a disc
// the service only knows as a stub) gives none; false when it is no JSON object.
bool ParseMusicBrainzDiscReleases(const QByteArray &json, const QString &discId,
                                  QList<TOnlineRelease> &releases);
// The xmcd-like lines the window's preview and "Übernehmen && Tag" read:
// "DISCID=<id>", "DTITLE=<artist> / <album>", "DYEAR=<year>", "DGENRE=", "TTITLE0=<t1>", ...
QStringList OnlineReleaseEntryLines(const TOnlineRelease &release);

// One picture of a release in the Cover Art Archive's listing.
struct TCoverArchiveImage {
    QUrl image;     // the full picture
    QUrl thumbnail; // the 250 pixel thumbnail ("250", else "small"); the picture when none
    bool front = false;
};

// Reads the archive's listing of a release ("images": "image", "front", "thumbnails" with
// "250"/"small"). The listing is outside input: only http(s) addresses of sane length are
// taken, at most MaxCoverArchiveImages pictures; false when it is no listing at all.
constexpr int MaxCoverArchiveImages = 100;
bool ParseCoverArchiveListing(const QByteArray &json, QList<TCoverArchiveImage> &images);

// The client of the MusicBrainz web service (ws/2, JSON) and of the Cover Art Archive.
// Requests to the service go one after the other, at least `minIntervalMs` apart (the
// service allows one a second); a cover download runs beside them. Every search ends with
// `finished` or `failed`; a release fetch with `releaseReady` or `failed`; a cover fetch with
// `coverReady` or `coverMissing`; a listing fetch with `coverListingReady` or
// `coverListingFailed`. The archive's requests (pictures and listings) go one at a time: a
// new one replaces the one under way.
class TMusicBrainzSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int PageSize = 100; // the default page size
    // More results than this are no useful search: the search stops after its first page.
    static constexpr int MaxResults = 2000;
    static constexpr int MaxReleasesPerPage = PageSize;
    static constexpr int DefaultTimeoutMs = 20000;
    // A larger reply is no answer of the service (nor a cover); the read stops.
    static constexpr qint64 MaxReplyBytes = 16 * 1024 * 1024;

    // `baseUrl` "https://musicbrainz.org/ws/2/" by default; tests pass a local server.
    // `minInterval` between two requests (the service allows one per second).
    explicit TMusicBrainzSearch(QNetworkAccessManager &network, QObject *parent = nullptr,
                                QUrl baseUrl = defaultBaseUrl(), int minIntervalMs = 1000);
    // The public service.
    static QUrl defaultBaseUrl() { return QUrl(QStringLiteral("https://musicbrainz.org/ws/2/")); }
    ~TMusicBrainzSearch() override;

    // The service's address (the settings may change it between two lookups).
    void setBaseUrl(const QUrl &url);
    // "https://coverartarchive.org/" by default; tests pass a local server.
    void setCoverArchiveUrl(const QUrl &url);
    static QUrl defaultCoverArchiveUrl() {
        return QUrl(QStringLiteral("https://coverartarchive.org/"));
    }
    // Releases per result page, 1..MaxReleasesPerPage.
    void setPageSize(int releases) { m_pageSize = qBound(1, releases, MaxReleasesPerPage); }
    int pageSize() const { return m_pageSize; }
    // The proxy every request goes through (NetworkProxyFor of the settings); none by default.
    void setProxy(const QNetworkProxy &proxy) { m_proxy = proxy; }
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // Starts a search, replacing one under way; pages through the results (limit = page
    // size, offset) emitting `page` per reply, then `finished`. `maxPages` > 0 loads at most
    // that many pages; without a limit more than 2000 results give `failed` after the first
    // page.
    void search(const QString &words, const TOnlineSearchFields &fields, int maxPages = 0);
    // Fetches one release with its tracks (inc=recordings+artist-credits+release-groups),
    // replacing a fetch under way.
    void fetchRelease(const QString &id);
    // Looks a MusicBrainz disc id up (discid/<id>, inc=recordings+artist-credits+
    // release-groups); ends with `discReleasesReady` (none when the service does not know
    // the disc) or `failed`. Replaces a lookup under way.
    void lookupDisc(const QString &discId);
    // Fetches the cover picture bytes (follows redirects), replacing a download under way;
    // emits coverReady or coverMissing.
    void fetchCover(const QUrl &url);
    // Fetches the archive's listing of the release's pictures (follows redirects);
    // replaces an archive request under way.
    void fetchCoverListing(const QString &releaseId);
    // Aborts and forgets every request. Only a search under way still ends, with `finished`;
    // nothing else is emitted.
    void cancel();
    bool busy() const;

Q_SIGNALS:
    void page(const QList<TOnlineRelease> &releases, int foundSoFar, int total);
    void finished();
    void releaseReady(const TOnlineRelease &release);
    void discReleasesReady(const QList<TOnlineRelease> &releases);
    void coverReady(const QByteArray &picture);
    // `reason` is empty when the picture does not exist (or is empty), else a German
    // message why it could not be fetched.
    void coverMissing(const QString &reason);
    // The release's pictures; none when the archive has none for it.
    void coverListingReady(const QString &releaseId, const QList<TCoverArchiveImage> &images);
    void coverListingFailed(const QString &releaseId, const QString &message);
    // A German message for the user: no connection, a bad HTTP status, an unreadable reply,
    // too many results, no answer in time.
    void failed(const QString &message);

private:
    enum class Kind { None, Search, Release, Disc };
    struct Pending {
        Kind kind;
        QUrl url;
    };

    void queue(Kind kind, const QUrl &url);
    // Forgets the waiting and the running request of this kind without a signal.
    void drop(Kind kind);
    void startNext();
    QNetworkReply *get(const QUrl &url, const QByteArray &accept = "application/json");
    void serviceReplied(QNetworkReply *reply);
    void searchPageRead(const QByteArray &body);
    QNetworkReply *archiveGet(const QUrl &url, const QByteArray &accept);
    void coverReplied(QNetworkReply *reply);
    void listingReplied(QNetworkReply *reply, const QString &releaseId);
    QString failureText(QNetworkReply *reply, const QString &service, bool timedOut,
                        bool tooLarge) const;
    QUrl searchUrl(int offset) const;
    void dropCover();

    QNetworkAccessManager &m_network;
    QUrl m_baseUrl;
    QUrl m_archiveUrl = defaultCoverArchiveUrl();
    int m_pageSize = PageSize;
    int m_minIntervalMs;
    int m_timeoutMs = DefaultTimeoutMs;
    QNetworkProxy m_proxy{QNetworkProxy::NoProxy};

    // Requests to the service: one runs, the others wait their turn.
    QList<Pending> m_pending;
    Kind m_runningKind = Kind::None;
    QPointer<QNetworkReply> m_reply;
    QTimer m_gate;    // holds the next request back until the interval has passed
    QTimer m_timeout; // the whole request, connection included
    bool m_timedOut = false;
    bool m_tooLarge = false;
    QElapsedTimer m_lastStart;

    // The search under way; a new search or a cancel changes the generation, so a page's
    // receiver that starts another search stops the old one's paging.
    QString m_query;
    int m_offset = 0;
    int m_maxPages = 0;
    int m_pagesRead = 0;
    int m_found = 0;
    int m_generation = 0;
    QString m_discId; // of the disc lookup under way

    QPointer<QNetworkReply> m_coverReply;
    QTimer m_coverTimeout;
    bool m_coverTimedOut = false;
    bool m_coverTooLarge = false;
};
