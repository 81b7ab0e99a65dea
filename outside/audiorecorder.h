#pragma once

#include "outside/audioerror.h"
#include "outside/audiooutput.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// Peak levels of interleaved 16-bit stereo PCM: the largest magnitude per channel,
// 0 … 32768 (a mono block gives the same value on both sides).
struct AudioPeakLevels {
    int left = 0;
    int right = 0;
};
AudioPeakLevels audioPeakLevels(const char *pcm, qsizetype bytes, int channels = 2);

// What a recording takes its data from: a capture device (AudioRecorder), or in tests a
// device that can be made to go away.
class AudioCapture {
public:
    virtual ~AudioCapture() = default;
    // Starts or pauses capturing; while paused nothing is queued.
    virtual void start() = 0;
    virtual void pause() = 0;
    // Everything captured since the last call, in whole sample frames, with the gain applied.
    virtual QByteArray take() = 0;
    // Software input volume 0 … 100 (100 = as captured), applied to every sample taken.
    virtual void setGain(int percent) = 0;
    // True when the device went away (unplugged, the sound server ended).
    virtual bool deviceLost() const = 0;
};

// Recording from a capture device through SDL2: 16-bit signed little-endian PCM at the
// rate and channel count asked for. The device is opened without a callback, so SDL
// queues what it captures on its own thread and take() collects it; no thread of ours.
class AudioRecorder final : public AudioCapture {
public:
    // The names of the capture devices; device number n is entry n - 1.
    static QStringList deviceNames();
    // Opens device number `device` (0 or -1 = the default device) paused. Null on failure
    // with `error` set: Driver when SDL has no sound at all, Device when there is no such
    // capture device or it cannot be opened.
    static std::unique_ptr<AudioRecorder> open(int device, int frequency, int channels, int *error);
    ~AudioRecorder() override;
    AudioRecorder(const AudioRecorder &) = delete;
    AudioRecorder &operator=(const AudioRecorder &) = delete;

    void start() override;
    void pause() override;
    QByteArray take() override;
    // Bytes waiting to be taken.
    qint64 queuedBytes() const;
    // Drops what was captured but not yet taken.
    void clear();

    void setGain(int percent) override;
    int gain() const { return m_gain; }

    // SDL stops a device that went away.
    bool deviceLost() const override;

    int frequency() const { return m_frequency; }
    int channels() const { return m_channels; }
    int bytesPerSecond() const { return m_frequency * m_channels * 2; }

private:
    AudioRecorder() = default;

    std::unique_ptr<SdlAudioSession> m_session;
    unsigned int m_device = 0; // SDL_AudioDeviceID
    int m_frequency = 0;
    int m_channels = 0;
    int m_gain = 100;
};
