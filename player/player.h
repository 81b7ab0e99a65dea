#pragma once

#include "core/settingsrecord.h"
#include "player/songchange.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class AudioOutput;
class AudioPcmSource;
class AudioPlayStream;
class PlayerList;
class Prompter;
class TID3v1;
class TID3v2;
struct TProgramFlags;

// What a media-key service shows of the song that plays.
struct PlayerTrack {
    QString path;
    QString title, artist, album;
};

// The player of the main window, without the window: play mode, song change (random,
// repeat, shutdown after the last song), preview of one song, the 500 ms position timer,
// seeking, gapless hand-over to the next song, and what the tool bar and the tray show.
// The window wires its actions to the *Execute methods and follows the signals.
class TPlayer : public QObject {
    Q_OBJECT
public:
    enum class Status { Stopped, Playing, Paused };
    // Opens row `row` of a CD list as PCM; null with the error code when it cannot.
    using SourceOpener = std::function<std::unique_ptr<AudioPcmSource>(int row, int *error)>;

    struct Context {
        PlayerList &list;
        AudioOutput &output;
        TProgramFlags &flags;
        TSettingsRecord::Options &options;
        Prompter &prompter;
        TID3v1 *id3v1 = nullptr; // the shared tag objects; without them no MP3 tags are read
        TID3v2 *id3v2 = nullptr;
    };

    // The slider steps the tool bar's position slider has (its range is 0 .. span).
    static constexpr int SliderSpan = 1000;
    // Playing time left when the next song is opened and queued for a gapless start.
    static constexpr double QueueAheadSeconds = 3.0;

    explicit TPlayer(const Context &context, QObject *parent = nullptr);
    ~TPlayer() override;

    void setCdSourceOpener(SourceOpener opener) { m_cdOpener = std::move(opener); }
    void setRandom(RandomBelow random) { m_random = std::move(random); }
    // Started with command-line files: the end of the list follows QuitAfterRunoverShell.
    void setStartedWithArguments(bool on) { m_withArguments = on; }
    // The window title while nothing plays (the playlist's name).
    void setIdleTitle(std::function<QString()> title) { m_idleTitle = std::move(title); }
    void setPlaylistPathSource(std::function<QString()> source) {
        m_playlistPath = std::move(source);
    }

    // --- the window's actions ---
    void setPlayMode(bool on); // PlayModeOnOff
    bool playMode() const { return m_playMode; }
    void PlayerPlayExecute();
    void PlayerStopExecute();
    void PlayerPauseExecute();
    void PlayerNextExecute();
    void PlayerBeforExecute();
    void PlayOneSongExecute();
    // A double click on `row`: in play mode the song changes to it, else it is previewed
    // (or the preview stops).
    void rowActivated(int row);
    // Moves to `target` from `previous` by the song-change rules and plays or stops.
    void songChange(int target, int previous);
    // The 500 ms tick: slider, time label, gapless queueing, advancing after the end.
    void PlayerTimerTimer();
    bool timerActive() const { return m_timer.isActive(); }

    // --- the position slider ---
    void sliderPressed() { m_dragging = true; }
    void sliderReleased(int left);
    bool dragging() const { return m_dragging; }
    int sliderLeft() const;

    // --- what the window shows ---
    struct Buttons {
        bool play = false, stop = false, pause = false, previous = false, next = false;
        bool pauseChecked = false;
    };
    Buttons buttons() const;
    QString timeLabel() const { return m_timeLabel; }
    // "Zelvanore - " + the file name while a song plays, else the idle title.
    QString windowTitle() const;
    // The track panel's hint: the file name, or "no Play".
    QString positionHint() const;
    // The tray icon's info text for the selected row; empty when the option is off or no
    // row is selected.
    QString trayInfoText() const;
    // A song of the play mode (not a preview) has a stream.
    bool isPlaying() const { return m_stream && !m_preview; }

    // --- what a media-key service needs ---
    void play();
    void pause();
    void playPause();
    void stop() { PlayerStopExecute(); }
    void next() { PlayerNextExecute(); }
    void previous() { PlayerBeforExecute(); }
    // Moves by `offsetUs` microseconds; beyond the end the next song starts.
    void seekBy(qint64 offsetUs);
    void setPositionUs(qint64 positionUs);
    Status status() const;
    qint64 positionUs() const;
    qint64 lengthUs() const;
    PlayerTrack currentTrack() const { return m_track; }

Q_SIGNALS:
    // Status, buttons, title, current song or play mode changed.
    void stateChanged();
    // The timer moved the position, or a seek did.
    void positionChanged();
    // The end of the list closes the program (shutdown after the last song, or the
    // command-line start's choice).
    void closeRequested();
    // A song began playing (also when the next one took over without a gap); `row` is
    // its row, selected by now, for the window to bring into view.
    void songShown(int row);

private:
    void playSelected(bool play); // the Play(play) step of the song change
    // Next (+1) or previous (-1) from the selected row; no rows: stop.
    void changeBy(int step);
    void afterEndOfList();
    bool ensureOutput();
    std::unique_ptr<AudioPcmSource> openSource(int row, int *error) const;
    void releaseStream();
    // Reads the stream's position into the slider and the time label.
    void readPosition();
    void songStarted(int row, const QString &path);
    void queueNextSong();
    void takeHandOver();
    PlayOrder order() const;
    PlayerTrack readTrack(int row, const QString &path) const;

    PlayerList &m_list;
    AudioOutput &m_output;
    TProgramFlags &m_flags;
    TSettingsRecord::Options &m_options;
    Prompter &m_prompter;
    TID3v1 *m_id3v1;
    TID3v2 *m_id3v2;
    SourceOpener m_cdOpener;
    RandomBelow m_random;
    std::function<QString()> m_idleTitle;
    std::function<QString()> m_playlistPath;

    std::unique_ptr<AudioPlayStream> m_stream;
    bool m_preview = false;
    bool m_playMode = false;
    bool m_withArguments = false;
    bool m_dragging = false;
    PlayedRows m_played;
    QTimer m_timer;
    qint64 m_sliderLength = 1;
    qint64 m_position = 0;
    QString m_timeLabel = QStringLiteral("00:00:00");
    QString m_fileName; // of the playing song
    PlayerTrack m_track;

    // The song queued for a gapless start; the played flags as they were before it was
    // chosen, so that a queue that never plays leaves no trace.
    struct Queued {
        int row = -1;
        QString path;
        PlayedRows playedBefore;
    };
    std::unique_ptr<Queued> m_queued;
    int m_handOversSeen = 0;
    bool m_queueTried = false; // for the playing song: no second try after a failure
};
