#include "outside/mprisservice.h"

#include "outside/logging.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUrl>
#include <QtNumeric>

#include <limits>

namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

QString playbackStatusName(MprisPlaybackStatus status) {
    switch (status) {
    case MprisPlaybackStatus::Playing:
        return QStringLiteral("Playing");
    case MprisPlaybackStatus::Paused:
        return QStringLiteral("Paused");
    case MprisPlaybackStatus::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QString loopStatusName(MprisLoopStatus status) {
    switch (status) {
    case MprisLoopStatus::Track:
        return QStringLiteral("Track");
    case MprisLoopStatus::Playlist:
        return QStringLiteral("Playlist");
    case MprisLoopStatus::None:
        break;
    }
    return QStringLiteral("None");
}

// An empty map when there is no song, as MPRIS allows.
QVariantMap metadataOf(const MprisTrack &track) {
    QVariantMap metadata;
    if (track.id < 0)
        return metadata;
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(MprisService::trackObjectPath(track.id))));
    if (track.lengthUs > 0)
        metadata.insert(QStringLiteral("mpris:length"), qlonglong(track.lengthUs));
    if (!track.title.isEmpty())
        metadata.insert(QStringLiteral("xesam:title"), track.title);
    if (!track.artists.isEmpty())
        metadata.insert(QStringLiteral("xesam:artist"), track.artists);
    if (!track.album.isEmpty())
        metadata.insert(QStringLiteral("xesam:album"), track.album);
    if (!track.filePath.isEmpty())
        metadata.insert(QStringLiteral("xesam:url"),
                        QUrl::fromLocalFile(track.filePath).toString(QUrl::FullyEncoded));
    if (!track.coverPath.isEmpty())
        metadata.insert(QStringLiteral("mpris:artUrl"),
                        QUrl::fromLocalFile(track.coverPath).toString(QUrl::FullyEncoded));
    return metadata;
}

} // namespace

// org.mpris.MediaPlayer2: who the player is and what it opens.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ yes)
    Q_PROPERTY(bool CanRaise READ yes)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    MprisRootAdaptor(MprisService *service, MprisPlayerBackend &backend)
        : QDBusAbstractAdaptor(service), m_backend(backend) {}

    bool yes() const { return true; }
    bool no() const { return false; }
    QString identity() const { return QStringLiteral("Zelvanore"); }
    QString desktopEntry() const { return QStringLiteral("zelvanore"); }
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const {
        return {QStringLiteral("audio/wav"),      QStringLiteral("audio/x-wav"),
                QStringLiteral("audio/aiff"),     QStringLiteral("audio/x-aiff"),
                QStringLiteral("audio/mpeg"),     QStringLiteral("audio/ogg"),
                QStringLiteral("audio/x-ms-wma"), QStringLiteral("audio/aac"),
                QStringLiteral("audio/mp4")};
    }

public Q_SLOTS:
    void Raise() { m_backend.raise(); }
    void Quit() { m_backend.quit(); }

private:
    MprisPlayerBackend &m_backend;
};

// org.mpris.MediaPlayer2.Player: the transport. Properties are read from the backend on
// every Get, so Position is never stale.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    // One speed and no volume of its own: the desktop's mixer sets the volume.
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(double Volume READ one)
    Q_PROPERTY(bool CanGoNext READ yes)
    Q_PROPERTY(bool CanGoPrevious READ yes)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ yes)
    Q_PROPERTY(bool CanControl READ yes)

public:
    explicit MprisPlayerAdaptor(MprisService *service)
        : QDBusAbstractAdaptor(service), m_service(*service), m_backend(service->m_backend) {}

    QString playbackStatus() const { return playbackStatusName(m_backend.playbackStatus()); }
    QString loopStatus() const { return loopStatusName(m_backend.loopStatus()); }
    void setLoopStatus(const QString &name) {
        for (MprisLoopStatus status :
             {MprisLoopStatus::None, MprisLoopStatus::Track, MprisLoopStatus::Playlist}) {
            if (name == loopStatusName(status)) {
                m_backend.setLoopStatus(status);
                m_service.update();
                return;
            }
        }
    }
    bool shuffle() const { return m_backend.shuffle(); }
    void setShuffle(bool on) {
        m_backend.setShuffle(on);
        m_service.update();
    }
    QVariantMap metadata() const { return metadataOf(m_backend.currentTrack()); }
    qlonglong position() const { return qMax<qint64>(0, m_backend.positionUs()); }
    double one() const { return 1.0; }
    bool yes() const { return true; }

public Q_SLOTS:
    void Play() { command(&MprisPlayerBackend::play); }
    void Pause() { command(&MprisPlayerBackend::pause); }
    void PlayPause() { command(&MprisPlayerBackend::playPause); }
    void Stop() { command(&MprisPlayerBackend::stop); }
    void Next() { command(&MprisPlayerBackend::next); }
    void Previous() { command(&MprisPlayerBackend::previous); }

    // Before the start lands on 0; past the end goes on to the next song.
    void Seek(qlonglong offset) {
        const MprisTrack track = m_backend.currentTrack();
        if (track.id < 0)
            return;
        const qint64 now = position();
        qint64 target = 0;
        if (qAddOverflow<qint64>(now, offset, &target))
            target = offset < 0 ? 0 : std::numeric_limits<qint64>::max();
        if (track.lengthUs > 0 && target > track.lengthUs) {
            Next();
            return;
        }
        jumpTo(qMax<qint64>(0, target));
    }

    // Ignored for a song that is no longer the current one and for a position outside it.
    void SetPosition(const QDBusObjectPath &trackId, qlonglong positionUs) {
        const MprisTrack track = m_backend.currentTrack();
        if (track.id < 0 || trackId.path() != MprisService::trackObjectPath(track.id))
            return;
        if (positionUs < 0 || (track.lengthUs > 0 && positionUs > track.lengthUs))
            return;
        jumpTo(positionUs);
    }

    void OpenUri(const QString &uri, const QDBusMessage &message) {
        const QUrl url(uri);
        if (!url.isLocalFile()) {
            fail(message, QStringLiteral("Nur file:-Adressen werden geöffnet: %1").arg(uri));
            return;
        }
        if (!m_backend.openFile(url.toLocalFile())) {
            fail(message,
                 QStringLiteral("Die Datei lässt sich nicht abspielen: %1").arg(url.toLocalFile()));
            return;
        }
        m_service.update();
    }

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    void command(void (MprisPlayerBackend::*action)()) {
        (m_backend.*action)();
        m_service.update();
    }
    void jumpTo(qint64 positionUs) {
        m_backend.setPositionUs(positionUs);
        m_service.update();
        Q_EMIT Seeked(position());
    }
    void fail(const QDBusMessage &message, const QString &text) {
        message.setDelayedReply(true);
        m_service.m_connection.send(message.createErrorReply(QDBusError::NotSupported, text));
    }

    MprisService &m_service;
    MprisPlayerBackend &m_backend;
};

MprisService::MprisService(MprisPlayerBackend &backend, QObject *parent)
    : QObject(parent), m_backend(backend), m_playerAdaptor(new MprisPlayerAdaptor(this)),
      m_connection(QString()) {
    // Owned by this object, like every adaptor.
    new MprisRootAdaptor(this, backend);
}

MprisService::~MprisService() {
    if (!m_registered)
        return;
    m_connection.unregisterService(serviceName());
    m_connection.unregisterObject(objectPath());
}

QString MprisService::serviceName() {
    return QStringLiteral("org.mpris.MediaPlayer2.zelvanore");
}

QString MprisService::objectPath() {
    return QStringLiteral("/org/mpris/MediaPlayer2");
}

QString MprisService::trackObjectPath(qint64 id) {
    return QStringLiteral("/org/zelvanore/track/%1").arg(id);
}

bool MprisService::start(const QDBusConnection &connection) {
    if (m_registered)
        return true;
    if (!connection.isConnected()) {
        qCInfo(lcMpris) << "no session bus, media keys stay off:"
                        << connection.lastError().message();
        return false;
    }
    m_connection = connection;
    if (!m_connection.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors)) {
        qCInfo(lcMpris) << "object" << objectPath() << "is taken on the bus, media keys stay off";
        return false;
    }
    if (!m_connection.registerService(serviceName())) {
        qCInfo(lcMpris) << "the bus name" << serviceName()
                        << "is held by another program, media keys stay off";
        m_connection.unregisterObject(objectPath());
        return false;
    }
    m_registered = true;
    m_announced = currentState();
    qCDebug(lcMpris) << "published" << serviceName();
    return true;
}

MprisService::State MprisService::currentState() const {
    return {m_backend.playbackStatus(), m_backend.loopStatus(), m_backend.shuffle(),
            m_backend.currentTrack()};
}

void MprisService::update() {
    if (!m_registered)
        return;
    const State now = currentState();
    QVariantMap changed;
    if (now.status != m_announced.status)
        changed.insert(QStringLiteral("PlaybackStatus"), playbackStatusName(now.status));
    if (now.loop != m_announced.loop)
        changed.insert(QStringLiteral("LoopStatus"), loopStatusName(now.loop));
    if (now.shuffle != m_announced.shuffle)
        changed.insert(QStringLiteral("Shuffle"), now.shuffle);
    if (!(now.track == m_announced.track))
        changed.insert(QStringLiteral("Metadata"), metadataOf(now.track));
    m_announced = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << changed << QStringList();
    m_connection.send(signal);
}

void MprisService::seeked(qint64 positionUs) {
    if (m_registered)
        Q_EMIT m_playerAdaptor->Seeked(qMax<qint64>(0, positionUs));
}

#include "mprisservice.moc"
