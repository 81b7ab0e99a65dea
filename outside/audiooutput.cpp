#include "outside/audiooutput.h"

#include "outside/audioplaystream.h"

#include <SDL.h>

#include <algorithm>

SdlAudioSession::SdlAudioSession() {
    SDL_SetMainReady(); // we never let SDL own main()
    ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!ok_)
        error_ = QString::fromUtf8(SDL_GetError());
}

SdlAudioSession::~SdlAudioSession() {
    if (ok_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() {
    free();
}

QStringList AudioOutput::deviceNames() {
    std::unique_ptr<SdlAudioSession> probe;
    if (!session_)
        probe = std::make_unique<SdlAudioSession>();
    QStringList names;
    if (session_ || probe->ok()) {
        const int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count; ++i)
            names << QString::fromUtf8(SDL_GetAudioDeviceName(i, 0));
    }
    return names;
}

bool AudioOutput::hasOutputDevice() {
    std::unique_ptr<SdlAudioSession> probe;
    if (!session_)
        probe = std::make_unique<SdlAudioSession>();
    if (!session_ && !probe->ok())
        return false;
    if (SDL_GetNumAudioDevices(0) > 0)
        return true;
    // Drivers that cannot list devices (the disk writer) may still have a default output.
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id != 0)
        SDL_CloseAudioDevice(id);
    return id != 0;
}

bool AudioOutput::init(int device) {
    if (initialised_)
        return error_.set(AudioError::Already);
    if (device < -1)
        return error_.set(AudioError::Device);
    deviceName_.clear();
    if (device != 0) {
        auto session = std::make_unique<SdlAudioSession>();
        if (!session->ok())
            return error_.set(AudioError::Driver);
        const int count = SDL_GetNumAudioDevices(0);
        if (device >= 1) {
            if (device <= count)
                deviceName_ = QString::fromUtf8(SDL_GetAudioDeviceName(device - 1, 0));
            else if (!(device == 1 && count <= 0)) // a driver without a list: 1 is its default
                return error_.set(AudioError::Device);
        }
        // Opening the device once proves it plays, as the library's init does.
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16LSB;
        want.channels = 2;
        want.samples = 1024;
        const QByteArray name = deviceName_.toUtf8();
        const SDL_AudioDeviceID id =
            SDL_OpenAudioDevice(deviceName_.isEmpty() ? nullptr : name.constData(), 0, &want,
                                nullptr, 0);
        if (id == 0)
            return error_.set(AudioError::Device);
        SDL_CloseAudioDevice(id);
        session_ = std::move(session);
    }
    device_ = device;
    initialised_ = true;
    return error_.set(AudioError::Ok);
}

bool AudioOutput::start() {
    if (!initialised_)
        return error_.set(AudioError::Init);
    started_ = true;
    for (AudioPlayStream *s : streams_)
        s->outputStarted();
    return error_.set(AudioError::Ok);
}

bool AudioOutput::stop() {
    if (!initialised_)
        return error_.set(AudioError::Init);
    started_ = false;
    for (AudioPlayStream *s : streams_)
        s->outputStopped();
    return error_.set(AudioError::Ok);
}

bool AudioOutput::free() {
    if (!initialised_)
        return error_.set(AudioError::Init);
    // Freeing the output frees every stream on it; their objects stay but report Handle.
    const auto streams = streams_;
    for (AudioPlayStream *s : streams)
        s->outputFreed();
    streams_.clear();
    session_.reset();
    initialised_ = started_ = false;
    device_ = 0;
    deviceName_.clear();
    return error_.set(AudioError::Ok);
}

void AudioOutput::attach(AudioPlayStream *stream) {
    streams_.push_back(stream);
}

void AudioOutput::detach(AudioPlayStream *stream) {
    streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}
