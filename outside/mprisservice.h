#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The desktop's media keys, panel widgets and playerctl control a player through MPRIS 2
// on the session bus. MprisService is the bus side; the player answers through
// MprisPlayerBackend, so this layer knows nothing of the player itself.

enum class MprisPlaybackStatus { Stopped, Paused, Playing };
// None: stop at the end of the list; Track: repeat the song; Playlist: start the list again.
enum class MprisLoopStatus { None, Track, Playlist };

// What the bus shows of the current song. `id` < 0 means there is none.
struct MprisTrack {
    // Tells songs apart for SetPosition; it must change when the song changes.
    qint64 id = -1;
    qint64 lengthUs = 0; // 0: not known
    QString title;
    QStringList artists;
    QString album;
    QString filePath;
    QString coverPath; // empty: no cover file known

    bool operator==(const MprisTrack &) const = default;
};

class MprisPlayerBackend {
public:
    virtual ~MprisPlayerBackend() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playPause() = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    // Within the current song; the service has checked 0 <= positionUs <= length.
    virtual void setPositionUs(qint64 positionUs) = 0;
    // A local file; false when it cannot be played (the caller gets a bus error).
    virtual bool openFile(const QString &path) = 0;
    virtual void raise() = 0;
    virtual void quit() = 0;
    virtual void setLoopStatus(MprisLoopStatus status) = 0;
    virtual void setShuffle(bool on) = 0;

    virtual MprisPlaybackStatus playbackStatus() const = 0;
    virtual qint64 positionUs() const = 0;
    virtual MprisTrack currentTrack() const = 0;
    virtual MprisLoopStatus loopStatus() const = 0;
    virtual bool shuffle() const = 0;
};

class MprisPlayerAdaptor;

// Publishes org.mpris.MediaPlayer2.zelvanore with the object /org/mpris/MediaPlayer2.
// Everything that arrives over the bus is outside input: stale track ids, positions out of
// range and unknown values are ignored, as MPRIS asks.
class MprisService : public QObject {
    Q_OBJECT

public:
    explicit MprisService(MprisPlayerBackend &backend, QObject *parent = nullptr);
    ~MprisService() override;

    static QString serviceName();
    static QString objectPath();
    // The bus object path that names a song, /org/zelvanore/track/<id>.
    static QString trackObjectPath(qint64 id);

    // Publishes the service on `connection`. False, with a line on zelvanore.mpris, when
    // there is no bus or another program holds the name; the player works on without it.
    bool start(const QDBusConnection &connection = QDBusConnection::sessionBus());
    bool isRegistered() const { return m_registered; }

    // Call when the player's state changed (status, song, repeat, random): announces the
    // properties that differ from the last announcement in one PropertiesChanged signal.
    void update();
    // Call when the position jumped other than by playing on (the position slider); jumps
    // asked for over the bus are announced by the service itself.
    void seeked(qint64 positionUs);

private:
    friend class MprisPlayerAdaptor;

    struct State {
        MprisPlaybackStatus status = MprisPlaybackStatus::Stopped;
        MprisLoopStatus loop = MprisLoopStatus::None;
        bool shuffle = false;
        MprisTrack track;
    };
    State currentState() const;

    MprisPlayerBackend &m_backend;
    MprisPlayerAdaptor *m_playerAdaptor;
    QDBusConnection m_connection;
    bool m_registered = false;
    State m_announced;
};
