#include "outside/audiooutput.h"

#include "outside/audioplaystream.h"
#include "outside/sdlapi.h"

#include <algorithm>

QString sdlVersion() {
    const SdlApi *api = sdlApi();
    if (!api)
        return {};
    SDL_version v{};
    api->GetVersion(&v);
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.patch);
}

SdlAudioSession::SdlAudioSession() {
    const SdlApi *api = sdlApi(&m_error);
    if (!api)
        return;
    api->SetMainReady(); // we never let SDL own main()
    m_ok = api->InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!m_ok)
        m_error = QString::fromUtf8(api->GetError());
}

SdlAudioSession::~SdlAudioSession() {
    if (m_ok)
        sdl().QuitSubSystem(SDL_INIT_AUDIO);
}

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() {
    free();
}

QStringList AudioOutput::deviceNames() {
    std::unique_ptr<SdlAudioSession> probe;
    if (!m_session)
        probe = std::make_unique<SdlAudioSession>();
    QStringList names;
    if (m_session || probe->ok()) {
        const int count = sdl().GetNumAudioDevices(0);
        for (int i = 0; i < count; ++i)
            names << QString::fromUtf8(sdl().GetAudioDeviceName(i, 0));
    }
    return names;
}

bool AudioOutput::hasOutputDevice() {
    std::unique_ptr<SdlAudioSession> probe;
    if (!m_session)
        probe = std::make_unique<SdlAudioSession>();
    if (!m_session && !probe->ok())
        return false;
    if (sdl().GetNumAudioDevices(0) > 0)
        return true;
    // Drivers that cannot list devices (the disk writer) may still have a default output.
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    const SDL_AudioDeviceID id = sdl().OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id != 0)
        sdl().CloseAudioDevice(id);
    return id != 0;
}

bool AudioOutput::init(int device) {
    if (m_initialised)
        return m_error.set(AudioError::Already);
    if (device < -1)
        return m_error.set(AudioError::Device);
    m_deviceName.clear();
    if (device != 0) {
        auto session = std::make_unique<SdlAudioSession>();
        if (!session->ok())
            return m_error.set(AudioError::Driver);
        const int count = sdl().GetNumAudioDevices(0);
        if (device >= 1) {
            if (device <= count)
                m_deviceName = QString::fromUtf8(sdl().GetAudioDeviceName(device - 1, 0));
            else if (!(device == 1 && count <= 0)) // a driver without a list: 1 is its default
                return m_error.set(AudioError::Device);
        }
        // Opening the device once proves it plays, as the library's init does.
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16LSB;
        want.channels = 2;
        want.samples = 1024;
        const QByteArray name = m_deviceName.toUtf8();
        const SDL_AudioDeviceID id = sdl().OpenAudioDevice(
            m_deviceName.isEmpty() ? nullptr : name.constData(), 0, &want, nullptr, 0);
        if (id == 0)
            return m_error.set(AudioError::Device);
        sdl().CloseAudioDevice(id);
        m_session = std::move(session);
    }
    m_device = device;
    m_initialised = true;
    return m_error.set(AudioError::Ok);
}

bool AudioOutput::start() {
    if (!m_initialised)
        return m_error.set(AudioError::Init);
    m_started = true;
    for (AudioPlayStream *s : m_streams)
        s->outputStarted();
    return m_error.set(AudioError::Ok);
}

bool AudioOutput::stop() {
    if (!m_initialised)
        return m_error.set(AudioError::Init);
    m_started = false;
    for (AudioPlayStream *s : m_streams)
        s->outputStopped();
    return m_error.set(AudioError::Ok);
}

bool AudioOutput::free() {
    if (!m_initialised)
        return m_error.set(AudioError::Init);
    // Freeing the output frees every stream on it; their objects stay but report Handle.
    const auto streams = m_streams;
    for (AudioPlayStream *s : streams)
        s->outputFreed();
    m_streams.clear();
    m_session.reset();
    m_initialised = m_started = false;
    m_device = 0;
    m_deviceName.clear();
    return m_error.set(AudioError::Ok);
}

void AudioOutput::attach(AudioPlayStream *stream) {
    m_streams.push_back(stream);
}

void AudioOutput::detach(AudioPlayStream *stream) {
    m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
}
