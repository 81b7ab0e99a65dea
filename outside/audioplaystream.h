#pragma once

#include "outside/audioerror.h"
#include "outside/audiopcmsource.h"

#include <QString>

#include <atomic>
#include <memory>

class AudioOutput;

// The library's activity states; the numbers are the library's (0 covers stopped and ended).
enum class AudioActivity { Stopped = 0, Playing = 1, Paused = 3 };

// A sound file or CD track playing on the output: a PCM source feeding one SDL device.
// SDL calls the device's callback on its own thread; every call from outside takes the
// device lock, so a source is only ever used by one thread at a time.
class AudioPlayStream {
public:
    // Opens `path` for playing on `output`, which must be initialised on a sound device.
    static std::unique_ptr<AudioPlayStream> open(AudioOutput &output, const QString &path,
                                                 int *error);
    // Plays `source` (a decoder or a CD track) on `output`.
    static std::unique_ptr<AudioPlayStream>
    open(AudioOutput &output, std::unique_ptr<AudioPcmSource> source, int *error);
    ~AudioPlayStream();
    AudioPlayStream(const AudioPlayStream &) = delete;
    AudioPlayStream &operator=(const AudioPlayStream &) = delete;

    // Starts or resumes; with `restart` from the beginning.
    bool play(bool restart);
    bool pause();
    // Stops; a later play(false) goes on from the same place.
    bool stop();
    // 0 = stopped or ended, 1 = playing, 3 = paused.
    int isActive() const;
    AudioActivity activity() const;
    // True once the whole file was played.
    bool hasEnded() const { return m_ended.load(); }
    // True when the device went away under the stream (unplugged, the sound server ended):
    // SDL stops calling for data, so the stream would otherwise wait forever.
    bool deviceLost() const;

    AudioChannelInfo info() const;
    qint64 lengthBytes();
    qint64 position();
    bool setPosition(qint64 bytes);
    double bytesToSeconds(qint64 bytes) const;
    qint64 secondsToBytes(double seconds) const;

    int errorGetCode() const { return m_error.code(); }

    // Gapless hand-over: `next` starts on this device the moment the playing source ends,
    // without the device being closed in between. Only a source of the same format
    // (rate, channels, sample size) can follow; otherwise false and `next` stays with the
    // caller. A source queued earlier is replaced.
    bool queueNext(std::unique_ptr<AudioPcmSource> &next);
    // How often a queued source took over so far; length and position then refer to it.
    int handOvers() const { return m_handOvers.load(); }

private:
    friend class AudioOutput;
    AudioPlayStream() = default;
    static void callback(void *self, unsigned char *buffer, int length);
    void fill(unsigned char *buffer, int length);
    void outputStarted();
    void outputStopped();
    void outputFreed();
    void closeDevice();
    void applyPause();

    AudioOutput *m_output = nullptr;
    std::unique_ptr<AudioPcmSource> m_source;
    std::unique_ptr<AudioPcmSource> m_next;     // starts when m_source ends
    std::unique_ptr<AudioPcmSource> m_finished; // handed over; freed outside the callback
    AudioChannelInfo m_info;   // the device's format: every queued source has it too
    unsigned int m_device = 0; // SDL_AudioDeviceID; 0 once freed
    unsigned char m_silence = 0;
    std::atomic<int> m_state{int(AudioActivity::Stopped)};
    std::atomic<bool> m_ended{false};
    std::atomic<int> m_handOvers{0};
    AudioErrorState m_error;
};
