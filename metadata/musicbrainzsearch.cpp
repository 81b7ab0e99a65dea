/*
 * Asks a MusicBrainz web service for releases and the Cover Art Archive for pictures, and turns
 * the JSON replies into release records and entry lines. Searches, single releases and disc
 * lookups share one queue: startNext sends one request at a time and keeps a minimum interval
 * between starts, and serviceReplied parses the reply, emits the result and starts the next. Cover
 * requests bypass that queue with a reply pointer, timeout and flags of their own, so one can run
 * beside a service request. A new request drops the earlier one of its kind; fetchCover and
 * fetchCoverListing share a single slot.
 */
#include "metadata/musicbrainzsearch.h"

#include "core/htmltext.h"
#include "core/networkclient.h"
#include "core/programaddresses.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The service's texts are outside input: no single one may be longer than this.
constexpr qsizetype MaxTextLength = 1000;
// A release with more tracks or media than this is no real release; the rest is left out.
constexpr int MaxTitles = 999;
constexpr int MaxMedia = 100;
// Caps the genres that topGenre looks at as well as the names of an artist credit.
constexpr int MaxCredits = 50;

// A text as one line: control characters (line breaks above all) become blanks, so a value
// can never start a line of its own in the entry lines.
QString oneLine(const QString &text) {
    // Cutting first bounds the loop below. Each replacement swaps one character for one, so the
    // result keeps that length.
    QString line = text.left(MaxTextLength);
    for (QChar &c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return line;
}

// A missing key or a value that is no string gives an empty text, so callers test isEmpty and not
// the JSON type. Blanks at the ends stay, because creditText needs them in a join phrase such as "
// feat. ".
QString text(const QJsonObject &object, const QString &key) {
    return oneLine(object.value(key).toString());
}

// The clamp comes before the cast, since converting a double outside the range of int is
// undefined. -5 gives 0, 1e12 gives 2147483647, and a value that is no number reads as 0.
int count(const QJsonValue &value) {
    return int(qBound(0.0, value.toDouble(), double(std::numeric_limits<int>::max())));
}

// Accepts lower-case hex digits only, so callers lower the id first.
bool isMbid(const QString &id) {
    // Anchored as a whole: "$" alone would also pass an id followed by a line break.
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    return uuid.match(id).hasMatch();
}

// "2×CD" for two of a kind in a row, "CD + DVD" for different ones.
QString formatsText(const QStringList &formats) {
    QStringList groups;
    // j runs to the end of a group of equal neighbours and i then jumps there. CD, CD, DVD gives
    // "2×CD + DVD", while CD, DVD, CD stays "CD + DVD + CD", because only neighbours are merged
    // and the order of the media is kept.
    for (qsizetype i = 0; i < formats.size();) {
        qsizetype j = i;
        while (j < formats.size() && formats.at(j) == formats.at(i))
            ++j;
        groups << (j - i > 1 ? QStringLiteral("%1×%2").arg(j - i).arg(formats.at(i))
                             : formats.at(i));
        i = j;
    }
    return groups.join(QStringLiteral(" + "));
}

// An artist credit joined as MusicBrainz shows it ("A feat. B").
QString creditText(const QJsonValue &value) {
    QString joined;
    const QJsonArray credits = value.toArray();
    for (qsizetype i = 0; i < credits.size() && i < MaxCredits; ++i) {
        const QJsonObject credit = credits.at(i).toObject();
        // The name in the credit itself wins; the one in the nested artist object only fills a
        // gap.
        QString name = text(credit, QStringLiteral("name"));
        if (name.isEmpty())
            name = text(credit.value(QStringLiteral("artist")).toObject(), QStringLiteral("name"));
        joined += name + text(credit, QStringLiteral("joinphrase"));
    }
    // Trimmed only after joining, because the blanks inside the join phrases separate the names.
    // Each piece is capped already, but up to 50 pairs of them can add up, hence the second cut.
    return joined.trimmed().left(MaxTextLength);
}

// The name of the genre with the most votes; empty when there is none.
QString topGenre(const QJsonValue &value) {
    QString best;
    // Starts below zero so that a genre with a count of 0, or with none at all, can still win. As
    // the comparison below is strict, the first of several equals stays.
    double votes = -1;
    const QJsonArray genres = value.toArray();
    for (qsizetype i = 0; i < genres.size() && i < MaxCredits; ++i) {
        const QJsonObject genre = genres.at(i).toObject();
        const QString name = text(genre, QStringLiteral("name")).trimmed();
        const double count = genre.value(QStringLiteral("count")).toDouble();
        if (!name.isEmpty() && count > votes) {
            best = name;
            votes = count;
        }
    }
    return best;
}

// Whether a medium holds the disc of that id.
bool holdsDisc(const QJsonObject &medium, const QString &discId) {
    const QJsonArray discs = medium.value(QStringLiteral("discs")).toArray();
    // The ids are compared exactly, case included. A medium without a "discs" list gives false.
    return std::any_of(discs.cbegin(), discs.cend(), [&discId](const QJsonValue &disc) {
        return disc.toObject().value(QStringLiteral("id")).toString() == discId;
    });
}

// The track's title and artist (the recording's when the track has none).
void readTrack(const QJsonObject &track, TOnlineRelease &release) {
    const QJsonObject recording = track.value(QStringLiteral("recording")).toObject();
    QString title = text(track, QStringLiteral("title")).trimmed();
    if (title.isEmpty())
        title = text(recording, QStringLiteral("title")).trimmed();
    QString artist = creditText(track.value(QStringLiteral("artist-credit")));
    if (artist.isEmpty())
        artist = creditText(recording.value(QStringLiteral("artist-credit")));
    // Both lists grow by one entry per track, even for an empty title, so that one index fits
    // both. The fallback below needs release.artist, which readRelease sets before it reads any
    // track.
    release.titles << title;
    release.trackArtists << (artist.isEmpty() ? release.artist : artist);
}

// One release object of either reply; false when it has no well-formed id.
bool readRelease(const QJsonObject &object, bool withTitles, TOnlineRelease &release) {
    // Starts from a fresh record because readTrack appends to the lists, and a reused record would
    // keep its old titles. When the id is refused, nothing but the id has been filled in.
    release = TOnlineRelease{};
    release.id = object.value(QStringLiteral("id")).toString().toLower();
    if (!isMbid(release.id))
        return false;

    release.artist = creditText(object.value(QStringLiteral("artist-credit")));
    release.album = text(object, QStringLiteral("title")).trimmed();
    // The date may be a year alone or go down to the day; the year leads in either form, so
    // "1997-05-21" and "1997" both give "1997".
    release.year = text(object, QStringLiteral("date")).trimmed().left(4);
    release.category = text(object.value(QStringLiteral("release-group")).toObject(),
                            QStringLiteral("primary-type"))
                           .trimmed()
                           .toLower();
    if (release.category.isEmpty())
        release.category = QStringLiteral("musicbrainz");
    // The release's own genres come first; those of its release group are used only when none of
    // them has a name.
    release.genre = topGenre(object.value(QStringLiteral("genres")));
    if (release.genre.isEmpty())
        release.genre = topGenre(object.value(QStringLiteral("release-group"))
                                     .toObject()
                                     .value(QStringLiteral("genres")));
    release.coverUrl =
        QStringLiteral("https://coverartarchive.org/release/%1/front-250").arg(release.id);

    QStringList formats;
    // Wider than int, because up to 100 media may each add as much as 2147483647.
    qint64 trackCount = 0;
    const QJsonArray media = object.value(QStringLiteral("media")).toArray();
    for (qsizetype i = 0; i < media.size() && i < MaxMedia; ++i) {
        const QJsonObject medium = media.at(i).toObject();
        const QString format = text(medium, QStringLiteral("format")).trimmed();
        if (!format.isEmpty())
            formats << format;
        const QJsonArray tracks = medium.value(QStringLiteral("tracks")).toArray();
        // The stated number is preferred, even a 0, since a reply can give it without listing the
        // tracks. The listed ones are counted only when the key is absent.
        trackCount += medium.contains(QStringLiteral("track-count"))
                          ? count(medium.value(QStringLiteral("track-count")))
                          : tracks.size();
        // Formats and track count are gathered in either case; only the titles are optional.
        if (!withTitles)
            continue;
        for (qsizetype t = 0; t < tracks.size() && release.titles.size() < MaxTitles; ++t)
            readTrack(tracks.at(t).toObject(), release);
    }
    // Without a media list the count given for the release itself stands in.
    if (media.isEmpty())
        trackCount = count(object.value(QStringLiteral("track-count")));

    QStringList parts{text(object, QStringLiteral("country")).trimmed(), formatsText(formats)};
    // Empty parts would leave stray blanks in the joined text. Country "DE", two CDs and 24 tracks
    // give "DE 2×CD, 24 Titel"; with the tracks alone it is "24 Titel", without the comma.
    parts.removeAll(QString());
    release.detail = parts.join(QLatin1Char(' '));
    if (trackCount > 0)
        release.detail += (release.detail.isEmpty() ? QString() : QStringLiteral(", ")) +
                          QStringLiteral("%1 Titel").arg(qMin<qint64>(trackCount, 99999));
    return true;
}

// A top-level array counts as unreadable just like a syntax error. On false, object is left as it
// was.
bool jsonObject(const QByteArray &json, QJsonObject &object) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    object = document.object();
    return true;
}

// An http(s) address of the archive's listing; an empty one when the value is none.
QUrl webAddress(const QJsonValue &value) {
    constexpr qsizetype MaxAddressLength = 2000;
    if (!value.isString() || value.toString().size() > MaxAddressLength)
        return QUrl();
    // Strict mode refuses an address with characters that do not belong there, where the default
    // mode would try to repair it.
    const QUrl url(value.toString(), QUrl::StrictMode);
    // QUrl keeps the scheme in lower case, so an address written with "HTTPS" passes too.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QUrl();
    return url;
}

QString unreadableReplyText() {
    return QStringLiteral("Die Antwort des MusicBrainz-Dienstes konnte nicht gelesen werden.");
}

// Lucene reads these characters as syntax.
const QString LuceneSpecials = QStringLiteral("+-&|!(){}[]^\"~*?:\\/");

// Splits at blanks and escapes each word on its own: AC/DC (live) becomes AC\/DC \(live\). Input
// of nothing but blanks gives an empty string, which MusicBrainzQuery takes as nothing to search
// for.
QString escapedWords(const QString &words) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList escaped;
    for (const QString &word : words.split(blanks, Qt::SkipEmptyParts)) {
        // Upper-case operator words would join the terms instead of being searched for.
        if (word == QLatin1String("AND") || word == QLatin1String("OR") ||
            word == QLatin1String("NOT")) {
            escaped << word.toLower();
            continue;
        }
        QString out;
        for (const QChar c : word) {
            if (LuceneSpecials.contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
        escaped << out;
    }
    return escaped.join(QLatin1Char(' '));
}

} // namespace

// An empty result means that there is nothing to ask: the words are blank or no field is chosen.
// search tests for this and reports it without sending a request.
QString MusicBrainzQuery(const QString &words, const TOnlineSearchFields &fields) {
    const QString escaped = escapedWords(words);
    if (escaped.isEmpty())
        return QString();
    // All four fields together are no restriction, so the words go out without a prefix.
    if (fields.title && fields.artist && fields.track && fields.rest)
        return escaped;
    // The parentheses bind a prefix to all the words; without them it would cover only the first.
    // "abba gold" with title and artist gives "release:(abba gold) OR artist:(abba gold)".
    const QString group = QLatin1Char('(') + escaped + QLatin1Char(')');
    QStringList parts;
    if (fields.title)
        parts << QStringLiteral("release:") + group;
    if (fields.artist)
        parts << QStringLiteral("artist:") + group;
    // The release search has no field of track titles; "Track" and "Rest" search the words
    // as they stand.
    if (fields.track || fields.rest)
        parts << group;
    return parts.join(QStringLiteral(" OR "));
}

bool ParseMusicBrainzReleaseList(const QByteArray &json, QList<TOnlineRelease> &releases,
                                 int &total) {
    // Both results are reset before parsing, so a failure leaves no values of an earlier page
    // behind.
    releases.clear();
    total = 0;
    QJsonObject object;
    if (!jsonObject(json, object) || !object.value(QStringLiteral("releases")).isArray())
        return false;
    const QJsonArray list = object.value(QStringLiteral("releases")).toArray();
    // The cap counts accepted releases, not list entries, so one that is skipped for a malformed
    // id takes no place.
    for (qsizetype i = 0;
         i < list.size() && releases.size() < TMusicBrainzSearch::MaxReleasesPerPage; ++i) {
        TOnlineRelease release;
        if (readRelease(list.at(i).toObject(), false, release))
            releases << release;
    }
    // Keeps the total from falling below what this page delivered when the reply's count is
    // missing or too small.
    total = qMax(count(object.value(QStringLiteral("count"))), int(releases.size()));
    return true;
}

bool ParseMusicBrainzDiscReleases(const QByteArray &json, const QString &discId,
                                  QList<TOnlineRelease> &releases) {
    releases.clear();
    QJsonObject object;
    if (!jsonObject(json, object))
        return false;
    // Unlike in ParseMusicBrainzReleaseList, a reply without a "releases" list counts as readable
    // and gives an empty result.
    const QJsonArray list = object.value(QStringLiteral("releases")).toArray();
    for (qsizetype i = 0;
         i < list.size() && releases.size() < TMusicBrainzSearch::MaxReleasesPerPage; ++i) {
        const QJsonObject releaseObject = list.at(i).toObject();
        TOnlineRelease release;
        // Titles are not requested here, because readRelease would collect those of all media; the
        // ones of the matching medium are added below. The track count in release.detail still
        // covers the whole release.
        if (!readRelease(releaseObject, false, release))
            continue;
        // The disc is one medium of the release: its tracks are the disc's.
        const QJsonArray media = releaseObject.value(QStringLiteral("media")).toArray();
        QJsonObject medium;
        for (const QJsonValue &m : media)
            if (holdsDisc(m.toObject(), discId)) {
                medium = m.toObject();
                break;
            }
        // When no medium names the disc, a sole medium is taken as the one meant. With several the
        // choice would be a guess, so the release is kept with empty title lists.
        if (medium.isEmpty() && media.size() == 1)
            medium = media.first().toObject();
        const QJsonArray tracks = medium.value(QStringLiteral("tracks")).toArray();
        for (qsizetype t = 0; t < tracks.size() && release.titles.size() < MaxTitles; ++t)
            readTrack(tracks.at(t).toObject(), release);
        releases << release;
    }
    return true;
}

bool ParseMusicBrainzRelease(const QByteArray &json, TOnlineRelease &release) {
    QJsonObject object;
    if (!jsonObject(json, object) || !readRelease(object, true, release)) {
        // Wipes what readRelease may have filled in before it failed, such as the malformed id.
        release = TOnlineRelease{};
        return false;
    }
    return true;
}

// The values pass through oneLine again because the record may come from elsewhere than the
// parsers above; a line break in a title would otherwise begin a line of its own.
QStringList OnlineReleaseEntryLines(const TOnlineRelease &release) {
    QStringList lines{QStringLiteral("DISCID=") + oneLine(release.id),
                      QStringLiteral("DTITLE=") + oneLine(release.artist) + QStringLiteral(" / ") +
                          oneLine(release.album),
                      QStringLiteral("DYEAR=") + oneLine(release.year), QStringLiteral("DGENRE=")};
    // Title numbers follow the list and start at 0, so the first track is written as TTITLE0.
    for (qsizetype i = 0; i < release.titles.size(); ++i)
        lines << QStringLiteral("TTITLE%1=").arg(i) + oneLine(release.titles.at(i));
    return lines;
}

bool ParseCoverArchiveListing(const QByteArray &json, QList<TCoverArchiveImage> &images) {
    // A listing names a few dozen pictures at most; a larger reply is something else.
    constexpr qsizetype MaxListingBytes = 1024 * 1024;
    images.clear();
    QJsonObject object;
    // The size is tested first, so an oversized reply is refused without being parsed.
    if (json.size() > MaxListingBytes || !jsonObject(json, object) ||
        !object.value(QStringLiteral("images")).isArray())
        return false;
    const QJsonArray list = object.value(QStringLiteral("images")).toArray();
    for (qsizetype i = 0; i < list.size() && images.size() < MaxCoverArchiveImages; ++i) {
        const QJsonObject entry = list.at(i).toObject();
        TCoverArchiveImage image;
        image.image = webAddress(entry.value(QStringLiteral("image")));
        // An entry without a usable picture address is skipped and takes no place under the cap.
        if (image.image.isEmpty())
            continue;
        const QJsonObject thumbnails = entry.value(QStringLiteral("thumbnails")).toObject();
        // Tries "250", then "small", then the full picture, so each returned entry has a thumbnail
        // address.
        image.thumbnail = webAddress(thumbnails.value(QStringLiteral("250")));
        if (image.thumbnail.isEmpty())
            image.thumbnail = webAddress(thumbnails.value(QStringLiteral("small")));
        if (image.thumbnail.isEmpty())
            image.thumbnail = image.image;
        image.front = entry.value(QStringLiteral("front")).toBool();
        images << image;
    }
    return true;
}

TMusicBrainzSearch::TMusicBrainzSearch(QNetworkAccessManager &network, QObject *parent,
                                       QUrl baseUrl, int minIntervalMs)
    : QObject(parent), m_network(network), m_minIntervalMs(qMax(0, minIntervalMs)) {
    // Goes through the setter so that the address gets its closing slash here too.
    setBaseUrl(baseUrl);
    m_gate.setSingleShot(true);
    // A coarse timer may fire early; the interval is a promise to the service.
    m_gate.setTimerType(Qt::PreciseTimer);
    // When the gate opens, startNext checks the queue and the interval afresh.
    connect(&m_gate, &QTimer::timeout, this, &TMusicBrainzSearch::startNext);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        // Set before the abort, because aborting makes the reply emit finished, and the handler
        // reads this flag to tell a timeout from a lost connection.
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
    m_coverTimeout.setSingleShot(true);
    connect(&m_coverTimeout, &QTimer::timeout, this, [this] {
        m_coverTimedOut = true;
        if (m_coverReply)
            m_coverReply->abort();
    });
}

// The network manager is passed in from outside and can outlive this object, so replies still
// running are disconnected, aborted and handed to deleteLater here.
TMusicBrainzSearch::~TMusicBrainzSearch() {
    drop(Kind::Search);
    drop(Kind::Release);
    drop(Kind::Disc);
    dropCover();
}

void TMusicBrainzSearch::setBaseUrl(const QUrl &url) {
    m_baseUrl = url;
    // "ws/2" without its slash would resolve "release/" next to it instead of below it.
    if (!m_baseUrl.path().endsWith(QLatin1Char('/')))
        m_baseUrl.setPath(m_baseUrl.path() + QLatin1Char('/'));
}

void TMusicBrainzSearch::setCoverArchiveUrl(const QUrl &url) {
    m_archiveUrl = url;
    if (!m_archiveUrl.path().endsWith(QLatin1Char('/')))
        m_archiveUrl.setPath(m_archiveUrl.path() + QLatin1Char('/'));
}

void TMusicBrainzSearch::search(const QString &words, const TOnlineSearchFields &fields,
                                int maxPages) {
    drop(Kind::Search);
    // Tells a searchPageRead further up the call stack, which may be emitting page right now, that
    // its search is over.
    ++m_generation;
    m_query = MusicBrainzQuery(words, fields);
    m_offset = 0;
    m_found = 0;
    // 0 stands for no page limit, in which case searchPageRead applies MaxResults instead;
    // negative values are treated the same.
    m_maxPages = qMax(0, maxPages);
    m_pagesRead = 0;
    if (m_query.isEmpty()) {
        Q_EMIT failed(QStringLiteral("Bitte einen Suchbegriff eingeben und mindestens ein "
                                     "Suchfeld auswählen."));
        return;
    }
    queue(Kind::Search, searchUrl(0));
}

// The id is percent-encoded, not checked with isMbid, so that a "/" or "?" in it stays part of the
// id and does not change the address.
void TMusicBrainzSearch::fetchRelease(const QString &id) {
    drop(Kind::Release);
    QUrl url = m_baseUrl.resolved(
        QUrl(QStringLiteral("release/") + QString::fromLatin1(QUrl::toPercentEncoding(id))));
    url.setQuery(QStringLiteral("inc=recordings+artist-credits+release-groups&fmt=json"));
    queue(Kind::Release, url);
}

void TMusicBrainzSearch::lookupDisc(const QString &discId) {
    drop(Kind::Disc);
    // Kept for serviceReplied, which needs it to find the disc's medium. The drop above has
    // removed any older lookup, so it belongs to the one queued below.
    m_discId = discId;
    QUrl url = m_baseUrl.resolved(
        QUrl(QStringLiteral("discid/") + QString::fromLatin1(QUrl::toPercentEncoding(discId))));
    url.setQuery(QStringLiteral("inc=recordings+artist-credits+release-groups&fmt=json"));
    queue(Kind::Disc, url);
}

void TMusicBrainzSearch::fetchCover(const QUrl &url) {
    dropCover();
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        // Emitted before this function returns. The empty text stands for "no picture";
        // coverReplied passes a message only when the request failed.
        Q_EMIT coverMissing(QString());
        return;
    }
    QNetworkReply *reply = archiveGet(url, "image/*");
    connect(reply, &QNetworkReply::finished, this, [this, reply] { coverReplied(reply); });
}

void TMusicBrainzSearch::fetchCoverListing(const QString &releaseId) {
    dropCover();
    // The lower-case form serves the check and the address; the signals carry the id as it was
    // passed in, so that the receiver can match the answer to its request.
    const QString id = releaseId.toLower();
    if (!isMbid(id)) {
        Q_EMIT coverListingReady(releaseId, {});
        return;
    }
    QNetworkReply *reply = archiveGet(m_archiveUrl.resolved(QUrl(QStringLiteral("release/") + id)),
                                      "application/json");
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, releaseId] { listingReplied(reply, releaseId); });
}

QNetworkReply *TMusicBrainzSearch::archiveGet(const QUrl &url, const QByteArray &accept) {
    // Both flags belong to the single cover slot. Callers run dropCover first; otherwise an
    // earlier reply would go on while its pointer is overwritten here.
    m_coverTimedOut = false;
    m_coverTooLarge = false;
    QNetworkReply *reply = get(url, accept);
    m_coverReply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        // Checked while data arrives, so an oversized body is cut off during the download and not
        // after it.
        if (received > MaxReplyBytes) {
            m_coverTooLarge = true;
            reply->abort();
        }
    });
    m_coverTimeout.start(m_timeoutMs);
    return reply;
}

void TMusicBrainzSearch::cancel() {
    // Noted before the drops below erase it. A search that is running or waiting ends with
    // finished; release, disc and cover requests end without a signal.
    const bool searching = m_runningKind == Kind::Search ||
                           std::any_of(m_pending.cbegin(), m_pending.cend(),
                                       [](const Pending &p) { return p.kind == Kind::Search; });
    ++m_generation;
    drop(Kind::Search);
    drop(Kind::Release);
    drop(Kind::Disc);
    dropCover();
    if (searching)
        Q_EMIT finished();
}

bool TMusicBrainzSearch::busy() const {
    // Waiting requests count as well, so this stays true while the gate holds back the next page
    // of a search.
    return m_reply || !m_pending.isEmpty() || m_coverReply;
}

void TMusicBrainzSearch::queue(Kind kind, const QUrl &url) {
    m_pending << Pending{kind, url};
    startNext();
}

// Removes the waiting requests of this kind and ends the running one if it is of this kind; the
// others are left alone.
void TMusicBrainzSearch::drop(Kind kind) {
    m_pending.removeIf([kind](const Pending &p) { return p.kind == kind; });
    if (m_runningKind == kind) {
        m_runningKind = Kind::None;
        m_timeout.stop();
        if (QNetworkReply *reply = m_reply) {
            // The pointer is cleared and the signals are cut before the abort, whose finished
            // signal would otherwise make serviceReplied handle a dropped reply as the current
            // one.
            m_reply = nullptr;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
    // While other kinds still wait the gate keeps running, because its timeout is what starts
    // them.
    if (m_pending.isEmpty())
        m_gate.stop();
}

void TMusicBrainzSearch::dropCover() {
    // The timer goes first; left running, it could later abort a newer cover request.
    m_coverTimeout.stop();
    if (QNetworkReply *reply = m_coverReply) {
        m_coverReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void TMusicBrainzSearch::startNext() {
    // Can be called at any point: while a request runs it does nothing, and serviceReplied calls
    // it again once that one has ended.
    if (m_reply || m_pending.isEmpty())
        return;
    // m_lastStart is invalid before the first request, which therefore goes out at once. Later,
    // with an interval of 1000 ms of which 300 have passed, the gate is set to 700.
    if (m_lastStart.isValid() && m_lastStart.elapsed() < m_minIntervalMs) {
        m_gate.start(int(m_minIntervalMs - m_lastStart.elapsed()));
        return;
    }
    const Pending next = m_pending.takeFirst();
    // The interval counts from start to start, so the time the service takes to answer is part of
    // it.
    m_lastStart.start();
    m_runningKind = next.kind;
    m_timedOut = false;
    m_tooLarge = false;
    QNetworkReply *reply = get(next.url);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (received > MaxReplyBytes) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { serviceReplied(reply); });
    m_timeout.start(m_timeoutMs);
}

QNetworkReply *TMusicBrainzSearch::get(const QUrl &url, const QByteArray &accept) {
    // Set before each request, because the manager comes from outside and may still carry another
    // proxy.
    m_network.setProxy(m_proxy);
    QNetworkRequest request(url);
    request.setTransferTimeout(0); // our own timer covers the whole request
    // MusicBrainz asks clients to identify themselves with a name, a version and a contact; the
    // homepage serves as the contact.
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      ClientUserAgent(QStringLiteral("Zelvanore"), ProgramVersion()) +
                          QStringLiteral(" ( ") + ZelvanoreHomepageUrl() + QStringLiteral(" )"));
    request.setRawHeader("Accept", accept);
    return m_network.get(request);
}

QString TMusicBrainzSearch::failureText(QNetworkReply *reply, const QString &service, bool timedOut,
                                        bool tooLarge) const {
    const QString host = reply->url().host();
    // The two flags come before the status and error tests, since an aborted reply also carries an
    // error and would be reported as a missing connection. An empty result means success.
    if (timedOut)
        return QStringLiteral("Der Server \"%1\" hat nicht innerhalb von %2 Sekunden geantwortet.")
            .arg(host)
            .arg(m_timeoutMs / 1000);
    if (tooLarge)
        return QStringLiteral("Die Antwort von %1 (%2) ist zu groß.").arg(service, host);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 means that no HTTP answer arrived, which the error test below covers. Any
    // answer other than 200 is a failure, so callers sort out a 404 with a meaning of its own
    // beforehand.
    if (status != 0 && status != 200)
        return QStringLiteral("%1 (%2) konnte nicht erreicht werden: HTTP-Status %3.")
            .arg(service, host)
            .arg(status);
    if (reply->error() != QNetworkReply::NoError)
        return QStringLiteral("Es konnte keine Internetverbindung hergestellt werden!");
    return QString();
}

void TMusicBrainzSearch::serviceReplied(QNetworkReply *reply) {
    // The kind is saved and the running state cleared before any signal goes out. A receiver can
    // then queue a request from its slot without aborting this finished reply; if that request
    // starts at once, the startNext at the end just returns.
    const Kind kind = m_runningKind;
    m_runningKind = Kind::None;
    m_reply = nullptr;
    m_timeout.stop();
    reply->deleteLater();
    // The service answers 404 for a disc id it does not know.
    if (kind == Kind::Disc && !m_timedOut &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 404) {
        Q_EMIT discReleasesReady({});
        startNext();
        return;
    }
    const QString failure =
        failureText(reply, QStringLiteral("MusicBrainz"), m_timedOut, m_tooLarge);
    const QByteArray body = failure.isEmpty() ? reply->read(MaxReplyBytes) : QByteArray();
    if (!failure.isEmpty()) {
        Q_EMIT failed(failure);
    } else if (kind == Kind::Search) {
        searchPageRead(body);
    } else if (kind == Kind::Release) {
        TOnlineRelease release;
        if (ParseMusicBrainzRelease(body, release))
            Q_EMIT releaseReady(release);
        else
            Q_EMIT failed(unreadableReplyText());
    } else if (kind == Kind::Disc) {
        QList<TOnlineRelease> releases;
        if (ParseMusicBrainzDiscReleases(body, m_discId, releases))
            Q_EMIT discReleasesReady(releases);
        else
            Q_EMIT failed(unreadableReplyText());
    }
    // Sends the next search page, if searchPageRead has queued one, or whatever else is waiting.
    startNext();
}

void TMusicBrainzSearch::searchPageRead(const QByteArray &body) {
    QList<TOnlineRelease> releases;
    int total = 0;
    if (!ParseMusicBrainzReleaseList(body, releases, total)) {
        Q_EMIT failed(unreadableReplyText());
        return;
    }
    m_found += int(releases.size());
    ++m_pagesRead;
    // Copied before the signal, as the receiver may call search or cancel from its slot. The query
    // and the counters would then no longer belong to this page.
    const int generation = m_generation;
    Q_EMIT page(releases, m_found, total);
    if (generation != m_generation)
        return; // the receiver started another search or cancelled this one
    // Applies only without a page limit. The first page has been delivered by then, so the
    // receiver keeps those releases along with the message.
    if (m_maxPages == 0 && total > MaxResults) {
        Q_EMIT failed(QStringLiteral("Es wurden %1 Ergebnisse gefunden!\rZu viel Suchergebnisse! "
                                     "Versuchen Sie es mit einen genaueren Suchbegriff.")
                          .arg(total));
        return;
    }
    // Moves on by the size asked for, not by the number accepted, because skipped releases still
    // take a place in the service's numbering. With pages of 100 and 250 hits the offsets are 0,
    // 100 and 200; at 300 the search ends.
    m_offset += m_pageSize;
    // A page without releases ends the search too: the service has no more to give.
    if (releases.isEmpty() || m_offset >= total || (m_maxPages > 0 && m_pagesRead >= m_maxPages)) {
        Q_EMIT finished();
        return;
    }
    // Only queued here, since serviceReplied calls startNext right after. Requests that are
    // already waiting go out before this page.
    m_pending << Pending{Kind::Search, searchUrl(m_offset)};
}

void TMusicBrainzSearch::coverReplied(QNetworkReply *reply) {
    // Freed before any signal, so that a receiver can ask for another cover from its slot without
    // aborting this reply.
    m_coverReply = nullptr;
    m_coverTimeout.stop();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before failureText, which would turn the 404 into an error message.
    if (status == 404) {
        Q_EMIT coverMissing(QString());
        return;
    }
    const QString failure =
        failureText(reply, QStringLiteral("Cover Art Archive"), m_coverTimedOut, m_coverTooLarge);
    if (!failure.isEmpty()) {
        Q_EMIT coverMissing(failure);
        return;
    }
    const QByteArray picture = reply->read(MaxReplyBytes);
    // An empty body counts as a missing picture, not as a failure.
    if (picture.isEmpty())
        Q_EMIT coverMissing(QString());
    else
        Q_EMIT coverReady(picture);
}

void TMusicBrainzSearch::listingReplied(QNetworkReply *reply, const QString &releaseId) {
    m_coverReply = nullptr;
    m_coverTimeout.stop();
    reply->deleteLater();
    // The archive answers 404 for a release without pictures.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 404) {
        Q_EMIT coverListingReady(releaseId, {});
        return;
    }
    const QString failure =
        failureText(reply, QStringLiteral("Cover Art Archive"), m_coverTimedOut, m_coverTooLarge);
    if (!failure.isEmpty()) {
        Q_EMIT coverListingFailed(releaseId, failure);
        return;
    }
    QList<TCoverArchiveImage> images;
    // A readable listing without usable pictures arrives as an empty list through
    // coverListingReady, the same as a 404; coverListingFailed is kept for replies that failed or
    // could not be parsed.
    if (ParseCoverArchiveListing(reply->read(MaxReplyBytes), images))
        Q_EMIT coverListingReady(releaseId, images);
    else
        Q_EMIT coverListingFailed(
            releaseId,
            QStringLiteral("Die Antwort des Cover Art Archive konnte nicht gelesen werden."));
}

QUrl TMusicBrainzSearch::searchUrl(int offset) const {
    // Uses m_query, which search sets before the first call. The limit is the same m_pageSize by
    // which searchPageRead moves the offset; if the two differed, hits would be skipped or
    // repeated.
    QUrl url = m_baseUrl.resolved(QUrl(QStringLiteral("release/")));
    // Percent-encoded in full: a "+" or "&" of the query must reach the service as itself.
    url.setQuery(QStringLiteral("query=") + QString::fromLatin1(QUrl::toPercentEncoding(m_query)) +
                     QStringLiteral("&fmt=json&limit=%1&offset=%2").arg(m_pageSize).arg(offset),
                 QUrl::StrictMode);
    return url;
}
