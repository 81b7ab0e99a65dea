#pragma once

#include "metadata/coverview.h"
#include "outside/mprisservice.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>

class TPlayer;
struct TSettingsRecord;

// The player as the desktop's media keys, panel widgets and playerctl see it: answers the
// MPRIS service from TPlayer and the random/repeat settings, and announces the player's
// changes on the bus.
class TPlayerMpris : public QObject, public MprisPlayerBackend {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> raise;           // bring the main window to the front
        std::function<void()> quit;            // end the program the normal way
        std::function<void()> settingsChanged; // random or repeat changed over the bus
    };

    // `coverFolder`: where a song's own cover picture is written for the bus to point at.
    TPlayerMpris(TPlayer &player, TSettingsRecord &settings, Hooks hooks,
                 const QString &coverFolder, QObject *parent = nullptr);
    ~TPlayerMpris() override;

    // Publishes the service; false (and the player works on) without a session bus.
    bool start(const QDBusConnection &connection = QDBusConnection::sessionBus());
    MprisService &service() { return *m_service; }

    // --- MprisPlayerBackend ---
    void play() override;
    void pause() override;
    void playPause() override;
    void stop() override;
    void next() override;
    void previous() override;
    void setPositionUs(qint64 positionUs) override;
    bool openFile(const QString &path) override;
    void raise() override;
    void quit() override;
    void setLoopStatus(MprisLoopStatus status) override;
    void setShuffle(bool on) override;
    MprisPlaybackStatus playbackStatus() const override;
    qint64 positionUs() const override;
    MprisTrack currentTrack() const override { return m_track; }
    MprisLoopStatus loopStatus() const override;
    bool shuffle() const override;

private:
    void followState();
    void followPosition();
    QString coverFileFor(const QString &path);

    TPlayer &m_player;
    TSettingsRecord &m_settings;
    Hooks m_hooks;
    QString m_coverFolder;
    TCoverView m_covers;
    MprisTrack m_track;
    qint64 m_nextTrackId = 1;
    // Where the position should be by now when nothing jumped, to tell slider seeks
    // from playing on.
    qint64 m_lastPositionUs = 0;
    QElapsedTimer m_sinceLastPosition;
    std::unique_ptr<MprisService> m_service;
};
