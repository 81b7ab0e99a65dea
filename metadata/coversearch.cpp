#include "metadata/coversearch.h"

#include "metadata/coverfiles.h"

#include <QFile>
#include <QImage>

TCoverSearch::TCoverSearch(TMusicBrainzSearch &client, QObject *parent)
    : QObject(parent), m_client(client) {
    connect(&m_client, &TMusicBrainzSearch::page, this,
            [this](const QList<TOnlineRelease> &releases, int, int total) {
                if (m_state == State::Searching)
                    pageRead(releases, total);
            });
    connect(&m_client, &TMusicBrainzSearch::finished, this, [this] {
        if (m_state == State::Searching)
            searchEnded();
    });
    connect(&m_client, &TMusicBrainzSearch::failed, this, [this](const QString &message) {
        if (m_state != State::Searching)
            return;
        Q_EMIT failed(message);
        searchEnded();
    });
    connect(&m_client, &TMusicBrainzSearch::coverListingReady, this, &TCoverSearch::listingRead);
    connect(&m_client, &TMusicBrainzSearch::coverListingFailed, this,
            [this](const QString &releaseId, const QString &message) {
                if (m_state == State::Searching && m_waiting && releaseId == m_current.id)
                    pictureMissing(message);
            });
    connect(&m_client, &TMusicBrainzSearch::coverReady, this, [this](const QByteArray &bytes) {
        if (m_state == State::Saving)
            saveLarge(bytes, QString());
        else if (m_state == State::Searching && m_waiting)
            pictureRead(bytes);
    });
    connect(&m_client, &TMusicBrainzSearch::coverMissing, this, [this](const QString &reason) {
        if (m_state == State::Saving)
            saveLarge(QByteArray(), reason);
        else if (m_state == State::Searching && m_waiting)
            pictureMissing(reason);
    });
}

void TCoverSearch::start(const QString &words, int maxPages, bool firstHitOnly) {
    m_state = State::Idle;
    m_client.cancel();
    m_searchDone = false;
    m_firstHitOnly = firstHitOnly;
    m_pictureFailureShown = false;
    m_maxPages = firstHitOnly ? 1 : qMax(0, maxPages);
    m_hits = m_done = m_maximum = 0;
    m_queue.clear();
    m_current = TOnlineRelease{};
    m_waiting = false;
    m_state = State::Searching;
    if (words.trimmed().isEmpty()) {
        Q_EMIT failed(QStringLiteral("Bitte einen Suchbegriff eingeben."));
        finish();
        return;
    }
    Q_EMIT status(QStringLiteral("Page Count..."));
    Q_EMIT progress(0, 0);
    m_client.setPageSize(PageSize);
    TOnlineSearchFields fields;
    fields.title = fields.artist = true;
    m_client.search(words, fields, m_maxPages);
}

void TCoverSearch::cancel() {
    if (m_state == State::Searching) {
        finish();
    } else if (m_state == State::Saving) {
        m_state = State::Idle;
        m_client.cancel();
        Q_EMIT saved(false);
    }
}

void TCoverSearch::pageRead(const QList<TOnlineRelease> &releases, int total) {
    if (m_maximum == 0) {
        Q_EMIT status(QStringLiteral("Lade Bilder..."));
        m_maximum = m_maxPages > 0 ? qMin(total, m_maxPages * PageSize) : total;
    }
    m_queue += releases;
    Q_EMIT progress(m_done, qMax(m_maximum, m_done));
    if (!m_waiting)
        next();
}

void TCoverSearch::searchEnded() {
    m_searchDone = true;
    if (!m_waiting && m_queue.isEmpty())
        finish();
}

void TCoverSearch::next() {
    if (m_state != State::Searching || m_waiting)
        return;
    if (m_firstHitOnly && m_hits > 0) {
        finish();
        return;
    }
    if (m_queue.isEmpty()) {
        if (m_searchDone)
            finish();
        return;
    }
    m_current = m_queue.takeFirst();
    m_waiting = true;
    m_client.fetchCoverListing(m_current.id);
}

void TCoverSearch::listingRead(const QString &releaseId, const QList<TCoverArchiveImage> &images) {
    if (m_state != State::Searching || !m_waiting || releaseId != m_current.id)
        return;
    // Only a front picture is an album cover; a release with a back or booklet alone is none.
    for (const TCoverArchiveImage &image : images) {
        if (image.front) {
            m_currentImage = image;
            m_client.fetchCover(image.thumbnail);
            return;
        }
    }
    pictureMissing(QString());
}

void TCoverSearch::pictureRead(const QByteArray &bytes) {
    m_waiting = false;
    // A thumbnail that is no picture (an error page) is no hit.
    if (bytes.size() <= MaxCoverBytes && !QImage::fromData(bytes).isNull()) {
        ++m_hits;
        TCoverHit found;
        found.releaseId = m_current.id;
        QStringList parts{m_current.artist, m_current.album};
        parts.removeAll(QString());
        found.caption = parts.join(QStringLiteral(" - "));
        found.thumbnailUrl = m_currentImage.thumbnail;
        found.imageUrl = m_currentImage.image;
        found.thumbnail = bytes;
        Q_EMIT hit(found);
        Q_EMIT status(QStringLiteral("Lade %1 Cover...").arg(m_hits));
    }
    ++m_done;
    Q_EMIT progress(m_done, qMax(m_maximum, m_done));
    next();
}

void TCoverSearch::pictureMissing(const QString &reason) {
    m_waiting = false;
    ++m_done;
    Q_EMIT progress(m_done, qMax(m_maximum, m_done));
    if (!reason.isEmpty())
        pictureFailed(reason);
    else
        next();
}

void TCoverSearch::pictureFailed(const QString &message) {
    if (!m_pictureFailureShown) {
        m_pictureFailureShown = true;
        Q_EMIT failed(message);
    }
    next();
}

void TCoverSearch::finish() {
    if (m_state != State::Searching)
        return;
    m_state = State::Idle;
    m_queue.clear();
    m_waiting = false;
    m_client.cancel(); // its `finished` is no longer ours
    Q_EMIT progress(m_maximum, m_maximum);
    Q_EMIT status(m_hits > 0 ? QStringLiteral("Anzahl gefundener Cover %1.").arg(m_hits)
                             : QStringLiteral("Kein Treffer gefunden!"));
    Q_EMIT finished(m_hits);
}

void TCoverSearch::save(const TCoverHit &hit, const QString &folder) {
    cancel();
    QString error;
    if (!SaveFolderCoverFile(hit.thumbnail, SmallFolderCoverPath(folder), &error)) {
        Q_EMIT failed(error);
        Q_EMIT saved(false);
        return;
    }
    m_saveFolder = folder;
    m_state = State::Saving;
    Q_EMIT status(QStringLiteral("Big Cover download..."));
    m_client.fetchCover(hit.imageUrl);
}

void TCoverSearch::saveLarge(const QByteArray &bytes, const QString &reason) {
    m_state = State::Idle;
    const QString large = FolderCoverPath(m_saveFolder);
    QString error = reason;
    const bool complete = !bytes.isEmpty() && SaveFolderCoverFile(bytes, large, &error);
    if (!complete) {
        QFile::remove(large);
        Q_EMIT failed(QStringLiteral("Das große Cover konnte nicht geladen werden.") +
                      (error.isEmpty() ? QString() : QStringLiteral("\r") + error));
    }
    Q_EMIT status(QStringLiteral("Cover gespeichert."));
    Q_EMIT saved(complete);
}
