#pragma once

#include "outside/audioerror.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class AudioPlayStream;

// The version of the SDL the sound module runs with, e.g. "2.26.5"; empty without the module.
QString sdlVersion();

// Keeps SDL's audio subsystem initialised for as long as it lives. SDL's own init is
// process-wide and counted by SDL, so each owner holds one of these instead of a global.
class SdlAudioSession {
public:
    SdlAudioSession();
    ~SdlAudioSession();
    SdlAudioSession(const SdlAudioSession &) = delete;
    SdlAudioSession &operator=(const SdlAudioSession &) = delete;
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    bool m_ok = false;
    QString m_error;
};

// What BassReInit needs of the output: the library's Init/Start/Stop/Free cycle.
// Abstract so the logic's tests can also play a device that refuses to start.
class AudioOutputControl {
public:
    virtual ~AudioOutputControl() = default;
    // device: 0 = no sound (decode only), -1 = default device, n >= 1 = n-th device.
    virtual bool init(int device) = 0;
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual bool free() = 0;
    virtual int errorGetCode() const = 0;
};

// The sound output through SDL2: which device plays, and whether output runs.
// Play streams open their own SDL device on the chosen one and register here, so that
// stop and free reach every playing stream.
class AudioOutput final : public AudioOutputControl {
public:
    AudioOutput();
    ~AudioOutput() override;

    // The names of the output devices; device number n is entry n - 1.
    QStringList deviceNames();
    // True when sound can be played at all (the library's "a wave-out device exists").
    bool hasOutputDevice();

    bool init(int device) override;
    bool start() override;
    bool stop() override;
    bool free() override;
    int errorGetCode() const override { return m_error.code(); }

    bool isInitialised() const { return m_initialised; }
    bool isStarted() const { return m_started; }
    // The device chosen by init: 0 = decode only.
    int device() const { return m_device; }
    // The SDL name to open; empty for the default device.
    QString sdlDeviceName() const { return m_deviceName; }

private:
    friend class AudioPlayStream;

    // The version of the SDL the sound module runs with, e.g. "2.26.5"; empty without the module.
    QString sdlVersion();
    void attach(AudioPlayStream *stream);
    void detach(AudioPlayStream *stream);

    std::unique_ptr<SdlAudioSession> m_session;
    AudioErrorState m_error;
    bool m_initialised = false;
    bool m_started = false;
    int m_device = 0;
    QString m_deviceName;
    std::vector<AudioPlayStream *> m_streams;
};
