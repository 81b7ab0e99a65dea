#include "cd/musicbrainzlookup.h"

#include "cd/freedbcache.h"
#include "cd/freedblookup.h"
#include "cd/ripnaming.h"
#include "core/prompter.h"
#include "core/statusline.h"
#include "metadata/coverfiles.h"

#include <QEventLoop>

#include <algorithm>

namespace {

bool isDataTrack(const QString &title) {
    return title.trimmed().compare(QLatin1String("[data track]"), Qt::CaseInsensitive) == 0;
}

} // namespace

TMusicBrainzLookup::TMusicBrainzLookup(TCDROMInfo &info, TCdNaming &naming,
                                       const TSettingsRecord &settings, const TFreeDBCache &cache,
                                       Prompter &prompter, TMusicBrainzSearch &client)
    : m_info(info), m_naming(naming), m_settings(settings), m_cache(cache), m_prompter(prompter),
      m_client(client) {}

void TMusicBrainzLookup::status(const QString &text) {
    if (m_status)
        m_status->ShowStatus(text);
}

void TMusicBrainzLookup::report(const QString &text, bool always) {
    if (always || m_reportNotFound)
        m_prompter.showError(text);
    else
        status(text);
}

QString TMusicBrainzLookup::choiceLine(const TOnlineRelease &release) {
    QStringList details{release.year, release.detail};
    details.removeAll(QString());
    return release.artist + QStringLiteral(" / ") + release.album +
           (details.isEmpty()
                ? QString()
                : QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

QStringList TMusicBrainzLookup::audioTitles(const TOnlineRelease &release, const TCDROMInfo &info,
                                            int tocTracks) {
    QStringList all;
    for (qsizetype i = 0; i < release.titles.size(); ++i) {
        const QString artist = release.trackArtists.value(i);
        const QString &title = release.titles.at(i);
        all << (artist.isEmpty() || artist == release.artist
                    ? title
                    : artist + QStringLiteral(" / ") + title);
    }
    QStringList titles;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (!isDataTrack(release.titles.at(i)))
            titles << all.at(i);
    if (titles.size() == info.TrackCount && info.TrackCount > 0)
        return titles;
    // A medium that lists every track of the table of contents: the audio ones by place.
    if (all.size() == tocTracks && tocTracks > info.TrackCount) {
        QStringList audio;
        for (int n = 1; n <= info.TrackCount; ++n)
            audio << all.value(info.TocIndex.value(n, -1));
        if (audio.size() == info.TrackCount && !audio.contains(QString()))
            return audio;
    }
    return {};
}

TMusicBrainzLookup::Outcome TMusicBrainzLookup::lookUp(const QString &musicBrainzDiscId,
                                                       int tocTracks) {
    m_releases.clear();
    m_chosen = {};
    m_fileNames.clear();
    if (musicBrainzDiscId.isEmpty() || m_info.TrackCount < 1) {
        report(QStringLiteral("Die CD hat keine Audio-Tracks, die MusicBrainz kennen könnte."),
               true);
        return Outcome::Failed;
    }
    status(QStringLiteral("MusicBrainz wird nach der CD \"%1\" gefragt.").arg(musicBrainzDiscId));

    QList<TOnlineRelease> found;
    QString failure;
    bool answered = false;
    QEventLoop loop;
    const auto ready = QObject::connect(&m_client, &TMusicBrainzSearch::discReleasesReady, &loop,
                                        [&](const QList<TOnlineRelease> &releases) {
                                            found = releases;
                                            answered = true;
                                            loop.quit();
                                        });
    const auto failed =
        QObject::connect(&m_client, &TMusicBrainzSearch::failed, &loop, [&](const QString &text) {
            failure = text;
            answered = true;
            loop.quit();
        });
    m_client.lookupDisc(musicBrainzDiscId);
    if (!answered)
        loop.exec();
    QObject::disconnect(ready);
    QObject::disconnect(failed);

    if (!failure.isEmpty()) {
        report(failure, true);
        return Outcome::Failed;
    }
    if (found.isEmpty()) {
        report(QStringLiteral("Die CD ist bei MusicBrainz nicht eingetragen."), false);
        return Outcome::NotFound;
    }
    QList<QStringList> titleLists;
    for (const TOnlineRelease &release : found) {
        const QStringList titles = audioTitles(release, m_info, tocTracks);
        if (titles.isEmpty())
            continue;
        m_releases << release;
        titleLists << titles;
    }
    if (m_releases.isEmpty()) {
        report(QStringLiteral("MusicBrainz kennt die CD, aber keine Veröffentlichung hat %1 Titel "
                              "wie die CD.\rMusicBrainz Zuordnung wird abgebrochen!")
                   .arg(m_info.TrackCount),
               false);
        return Outcome::NotFound;
    }
    int pick = 0;
    if (m_releases.size() > 1) {
        pick = m_chooser ? m_chooser(m_releases) : 0;
        if (pick < 0 || pick >= m_releases.size())
            return Outcome::Cancelled;
    }
    m_chosen = m_releases.at(pick);
    return apply(titleLists.at(pick));
}

TMusicBrainzLookup::Outcome TMusicBrainzLookup::apply(const QStringList &titles) {
    // A release without a date gets the year FreeDB entries without one get.
    const QString year = m_chosen.year.isEmpty() ? QStringLiteral("0000") : m_chosen.year;
    m_naming.Set_CDROMInfoEditRipTo(m_chosen.artist, m_chosen.album, m_chosen.genre, year);
    m_fileNames = NameDiscTracks(m_info, m_naming, titles, m_settings.freeDB.createSongName);
    status(QStringLiteral("Songnamen zugeordnet."));
    if (m_settings.freeDB.saveFreeDBCall) {
        QString error;
        if (!m_cache.WriteToFreeDB_INI(m_info.DiscId, m_info.Artist, m_info.Album, m_info.Genre,
                                       m_info.Year, titles, &error))
            m_prompter.showError(error);
    }
    if (m_fetchCover)
        m_info.Cover = frontCover();
    return Outcome::Applied;
}

QByteArray TMusicBrainzLookup::frontCover() {
    status(QStringLiteral("Cover wird geladen..."));
    QEventLoop loop;
    QList<TCoverArchiveImage> images;
    QByteArray picture;
    QString failure;
    bool answered = false;
    const auto done = [&] {
        answered = true;
        loop.quit();
    };
    QList<QMetaObject::Connection> connections{
        QObject::connect(&m_client, &TMusicBrainzSearch::coverListingReady, &loop,
                         [&](const QString &, const QList<TCoverArchiveImage> &found) {
                             images = found;
                             done();
                         }),
        QObject::connect(&m_client, &TMusicBrainzSearch::coverListingFailed, &loop,
                         [&](const QString &, const QString &message) {
                             failure = message;
                             done();
                         }),
        QObject::connect(&m_client, &TMusicBrainzSearch::coverReady, &loop,
                         [&](const QByteArray &bytes) {
                             picture = bytes;
                             done();
                         }),
        QObject::connect(&m_client, &TMusicBrainzSearch::coverMissing, &loop,
                         [&](const QString &reason) {
                             failure = reason;
                             done();
                         })};
    const auto wait = [&] {
        if (!answered)
            loop.exec();
        answered = false;
    };
    m_client.fetchCoverListing(m_chosen.id);
    wait();
    const auto front = std::find_if(images.cbegin(), images.cend(),
                                    [](const TCoverArchiveImage &image) { return image.front; });
    if (failure.isEmpty() && front != images.cend()) {
        m_client.fetchCover(front->image);
        wait();
    }
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);

    QByteArray jpeg;
    QString unreadable;
    if (!picture.isEmpty())
        jpeg = CoverJpegBytes(picture, &unreadable);
    if (!failure.isEmpty())
        m_prompter.showInfo(QStringLiteral("Das Cover konnte nicht geladen werden.\r") + failure);
    else if (!unreadable.isEmpty())
        m_prompter.showInfo(QStringLiteral("Das Cover des Cover Art Archive ist kein lesbares "
                                           "Bild und wird nicht verwendet.\r") +
                            unreadable);
    status(jpeg.isEmpty() ? QStringLiteral("Kein Cover gefunden.")
                          : QStringLiteral("Cover geladen."));
    return jpeg;
}
