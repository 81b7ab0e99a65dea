#pragma once

#include "encoding/recordingrules.h"
#include "outside/audiorecorder.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <optional>

// What a recording is written as: MP3 through lame on its standard input, or a WAV file
// written by the program itself.
enum class RecordingFormat { Mp3 = 1, Wav = 2 };

struct TRecordingSettings {
    RecordingFormat format = RecordingFormat::Mp3;
    QString lamePath;     // the lame program
    QString lameSwitches; // the switch text of the current encoder settings
    int wavChannels = 2;  // WAV: 2 = stereo, 1 = mono (both channels mixed)
    int device = 0;       // capture device number, 0 = default
    int gain = 100;       // input volume 0 … 100
    bool newTrack = false;
    int pauseSeconds = 2;
    int threshold = 10; // slider position; silence is at or below × 250
    bool autoStop = false;
    int stopSeconds = 0;
    bool driveCheck = false;
    int mbStop = 100;
};

// Where the written data goes: one file of the series.
class TRecordingSink {
public:
    virtual ~TRecordingSink() = default;
    // Creates the file; false with a German reason in `error`.
    virtual bool open(const QString &path, QString &error) = 0;
    // False when the data could not be written (the reason in `error`).
    virtual bool write(const QByteArray &pcm, QString &error) = 0;
    // Completes the file; false when it is not complete (the reason in `error`).
    virtual bool finish(QString &error) = 0;
};

// One recording series: capture from a device into one file, or into numbered files when
// new tracks start at pauses. Driven by tick() from the window's timer; the recorded data
// is cut into blocks of 150 ms, each block's levels feed the pause watch, and the time is
// the time of the recorded data, so a driver that delivers faster than real time records
// the same files.
class TRecordingSession {
public:
    static constexpr int BlockMs = 150;

    enum class Event {
        None,
        NewTrack,      // the next numbered file was started
        AutoStopped,   // the stop time was reached
        DriveShort,    // the target drive ran short of space
        DeviceLost,    // the capture device went away; what was recorded is kept
        EncoderFailed, // the encoder died or the file could not be written
    };

    // Opens capture device `device` (0 = default) for 44 100 Hz, 16-bit stereo; null with
    // an AudioError code in `error` on failure.
    using CaptureOpener = std::function<std::unique_ptr<AudioCapture>(int device, int *error)>;

    explicit TRecordingSession(const TRecordingSettings &settings);
    ~TRecordingSession();
    TRecordingSession(const TRecordingSession &) = delete;
    TRecordingSession &operator=(const TRecordingSession &) = delete;

    // Opens the capture device and the first file (the pattern with 1 when new tracks are
    // on). False with errorText() when either fails; nothing is left running then.
    bool start(const QString &fileName);
    // Takes what was captured and writes it; the event the window reacts to. After any
    // of the stop events the recording has ended (errorText() says why for the last two).
    Event tick();
    // Ends the recording: what was captured is written and the file completed (lame
    // finishes). False with errorText() when the file is not complete.
    bool stop();

    // Where the data comes from; an AudioRecorder unless replaced before start().
    void setCaptureOpener(CaptureOpener opener) { m_openCapture = std::move(opener); }

    bool isRecording() const { return m_recorder != nullptr; }
    const TRecordingSettings &settings() const { return m_settings; }
    // Input volume while recording.
    void setGain(int percent);
    QString fileName() const { return m_fileName; }
    QString pattern() const { return m_pattern; }
    int counter() const { return m_counter; }
    // The completed files of the series, in order.
    QStringList files() const { return m_files; }
    // Recorded time of the current file in milliseconds.
    qint64 recordedMs() const;
    // Peak levels (0 … 32768) of the last block.
    AudioPeakLevels levels() const { return m_levels; }
    QString errorText() const { return m_error; }

    // The messages of the failures (also used by the window).
    static QString encoderFailedText(const QString &fileName, const QString &reason);
    static QString deviceLostText(const QString &fileName);

private:
    std::unique_ptr<TRecordingSink> makeSink() const;
    bool openFile();
    bool closeFile(); // finishes the current file; adds it to files() when complete
    Event process(const QByteArray &pcm, bool all);
    Event fail(Event event, const QString &text);
    void end();

    TRecordingSettings m_settings;
    CaptureOpener m_openCapture;
    std::unique_ptr<AudioCapture> m_recorder;
    std::unique_ptr<TRecordingSink> m_sink;
    std::optional<TRecordPauseWatch> m_pauseWatch;
    QByteArray m_pending; // captured, less than one block
    QString m_fileName;
    QString m_pattern;
    QStringList m_files;
    QString m_error;
    int m_counter = 1;
    qint64 m_fileBytes = 0;   // written into the current file
    qint64 m_seriesBytes = 0; // written since start
    AudioPeakLevels m_levels;
};
