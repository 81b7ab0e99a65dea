#pragma once

#include "metadata/musicbrainzsearch.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// One cover found: a release's front picture in the Cover Art Archive.
struct TCoverHit {
    QString releaseId;
    QString caption;   // "artist - album"
    QUrl thumbnailUrl; // the address shown with the thumbnail
    QUrl imageUrl;     // the full picture, fetched when the hit is saved
    QByteArray thumbnail;
};

// The cover search of the "Cover Downloader": the words go to the MusicBrainz release
// search (title and artist), page by page; for each release found the archive's listing is
// read and the front picture's thumbnail fetched, one request after the other. A release
// without a front picture, or whose thumbnail is no readable picture, is no hit.
// Everything runs on the event loop: `hit` as each cover arrives, then `finished` with the
// count. Saving a hit writes the thumbnail as "AlbumArtSmall.jpg" and the fetched full
// picture as "Folder.jpg".
class TCoverSearch : public QObject {
    Q_OBJECT
public:
    // Releases per result page: a page of covers loads in a few seconds.
    static constexpr int PageSize = 25;

    explicit TCoverSearch(TMusicBrainzSearch &client, QObject *parent = nullptr);

    // Starts a search, replacing one under way. `maxPages` 0 loads every page; with
    // `firstHitOnly` one page is loaded and the search stops at the first hit.
    void start(const QString &words, int maxPages, bool firstHitOnly);
    // Stops the search; it ends with `finished`.
    void cancel();
    bool running() const { return m_state != State::Idle; }
    int hitCount() const { return m_hits; }

    // Saves the hit into `folder` (which exists and takes files): the thumbnail as
    // "AlbumArtSmall.jpg" at once, then the full picture, once fetched, as "Folder.jpg".
    // Ends with `saved`; a failure is reported with `failed` first. When the full picture
    // cannot be had, only "AlbumArtSmall.jpg" is left (an older "Folder.jpg" is removed, so
    // the two files never show different covers).
    void save(const TCoverHit &hit, const QString &folder);

Q_SIGNALS:
    // "Page Count...", "Lade Bilder...", "Lade %d Cover...", "Kein Treffer gefunden!",
    // "Anzahl gefundener Cover %d.", "Big Cover download...", "Cover gespeichert.".
    void status(const QString &text);
    void progress(int value, int maximum);
    void hit(const TCoverHit &hit);
    // A German message for the user; the search goes on with what it can still load.
    void failed(const QString &message);
    void finished(int hits);
    // `complete`: both files were written.
    void saved(bool complete);

private:
    enum class State { Idle, Searching, Saving };
    void pageRead(const QList<TOnlineRelease> &releases, int total);
    void searchEnded();
    void next();
    void listingRead(const QString &releaseId, const QList<TCoverArchiveImage> &images);
    void pictureRead(const QByteArray &bytes);
    void pictureMissing(const QString &reason);
    void finish();
    // One failure of a picture is shown; the same cause would repeat for every other one.
    void pictureFailed(const QString &message);
    void saveLarge(const QByteArray &bytes, const QString &reason);

    TMusicBrainzSearch &m_client;
    State m_state = State::Idle;
    bool m_searchDone = false;
    bool m_firstHitOnly = false;
    bool m_pictureFailureShown = false;
    int m_maxPages = 0;
    int m_hits = 0;
    int m_done = 0;
    int m_maximum = 0;
    QList<TOnlineRelease> m_queue;
    // The release whose listing or thumbnail is under way.
    TOnlineRelease m_current;
    TCoverArchiveImage m_currentImage;
    bool m_waiting = false;
    QString m_saveFolder;
};
