#include "outside/audioplaystream.h"

#include "outside/audiodecoder.h"
#include "outside/audiooutput.h"
#include "outside/sdlapi.h"

#include <cstring>

namespace {

// RAII lock of an SDL device: the callback does not run while it is held.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID id) : id_(id) {
        if (id_)
            sdl().LockAudioDevice(id_);
    }
    ~DeviceLock() {
        if (id_)
            sdl().UnlockAudioDevice(id_);
    }

private:
    SDL_AudioDeviceID id_;
};

} // namespace

std::unique_ptr<AudioPlayStream> AudioPlayStream::open(AudioOutput &output, const QString &path,
                                                       int *error) {
    // The output is checked first: without a device the file is not even opened.
    if (!output.isInitialised() || output.device() == 0)
        return open(output, std::unique_ptr<AudioPcmSource>(), error);
    int code = AudioError::Ok;
    std::unique_ptr<AudioPcmSource> decoder = AudioDecoder::open(path, &code);
    if (!decoder) {
        if (error)
            *error = code;
        return {};
    }
    return open(output, std::move(decoder), error);
}

std::unique_ptr<AudioPlayStream>
AudioPlayStream::open(AudioOutput &output, std::unique_ptr<AudioPcmSource> source, int *error) {
    auto fail = [error](int code) {
        if (error)
            *error = code;
        return std::unique_ptr<AudioPlayStream>();
    };
    if (!output.isInitialised())
        return fail(AudioError::Init);
    if (output.device() == 0) // decode-only output: nothing can be heard
        return fail(AudioError::Device);
    if (!source)
        return fail(AudioError::Handle);
    const AudioChannelInfo info = source->info();

    std::unique_ptr<AudioPlayStream> self(new AudioPlayStream);
    self->m_output = &output;
    self->m_source = std::move(source);
    self->m_info = info;
    SDL_AudioSpec want{};
    want.freq = info.freq;
    want.format = info.eightBit ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = Uint8(info.chans);
    want.samples = 4096;
    want.callback = &AudioPlayStream::callback;
    want.userdata = self.get();
    SDL_AudioSpec have{};
    const QByteArray name = output.sdlDeviceName().toUtf8();
    // No allowed changes: SDL converts to the hardware itself, we always deliver our format.
    self->m_device =
        sdl().OpenAudioDevice(name.isEmpty() ? nullptr : name.constData(), 0, &want, &have, 0);
    if (self->m_device == 0)
        return fail(AudioError::Format);
    self->m_silence = have.silence;
    output.attach(self.get());
    if (error)
        *error = AudioError::Ok;
    return self;
}

AudioPlayStream::~AudioPlayStream() {
    closeDevice();
    if (m_output)
        m_output->detach(this);
}

void AudioPlayStream::callback(void *self, unsigned char *buffer, int length) {
    static_cast<AudioPlayStream *>(self)->fill(buffer, length);
}

void AudioPlayStream::fill(unsigned char *buffer, int length) {
    int got = 0;
    if (m_state.load() == int(AudioActivity::Playing) && !m_ended.load()) {
        while (got < length) {
            const qint64 n = m_source->read(reinterpret_cast<char *>(buffer) + got, length - got);
            if (n <= 0 && m_next) {
                // The queued source goes on in the same buffer: no gap between the two.
                m_finished = std::move(m_source);
                m_source = std::move(m_next);
                ++m_handOvers;
                continue;
            }
            if (n <= 0) {
                m_ended = true;
                m_state = int(AudioActivity::Stopped);
                break;
            }
            got += int(n);
        }
    }
    if (got < length)
        std::memset(buffer + got, m_silence, size_t(length - got));
}

void AudioPlayStream::applyPause() {
    if (!m_device)
        return;
    const bool running =
        m_state.load() == int(AudioActivity::Playing) && m_output && m_output->isStarted();
    sdl().PauseAudioDevice(m_device, running ? 0 : 1);
}

bool AudioPlayStream::play(bool restart) {
    if (!m_device)
        return m_error.set(AudioError::Handle);
    if (!m_output->isStarted())
        return m_error.set(AudioError::Start);
    {
        DeviceLock lock(m_device);
        if (restart || m_ended.load()) {
            if (!m_source->setPosition(0))
                return m_error.set(m_source->errorGetCode());
            m_ended = false;
        }
        m_state = int(AudioActivity::Playing);
    }
    applyPause();
    return m_error.set(AudioError::Ok);
}

bool AudioPlayStream::pause() {
    if (!m_device)
        return m_error.set(AudioError::Handle);
    if (m_state.load() != int(AudioActivity::Playing))
        return m_error.set(AudioError::NotPlaying);
    m_state = int(AudioActivity::Paused);
    applyPause();
    return m_error.set(AudioError::Ok);
}

bool AudioPlayStream::stop() {
    if (!m_device)
        return m_error.set(AudioError::Handle);
    m_state = int(AudioActivity::Stopped);
    applyPause();
    return m_error.set(AudioError::Ok);
}

int AudioPlayStream::isActive() const {
    return m_state.load();
}

AudioActivity AudioPlayStream::activity() const {
    return AudioActivity(m_state.load());
}

bool AudioPlayStream::deviceLost() const {
    // An open device is paused or playing; SDL reports it stopped once it was disconnected.
    return m_device != 0 && sdl().GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED;
}

AudioChannelInfo AudioPlayStream::info() const {
    return m_info;
}

qint64 AudioPlayStream::lengthBytes() {
    DeviceLock lock(m_device);
    return m_source->lengthBytes();
}

qint64 AudioPlayStream::position() {
    DeviceLock lock(m_device);
    m_finished.reset();
    return m_source->position();
}

bool AudioPlayStream::setPosition(qint64 bytes) {
    if (!m_device)
        return m_error.set(AudioError::Handle);
    DeviceLock lock(m_device);
    if (bytes < 0 || bytes > m_source->lengthBytes())
        return m_error.set(AudioError::Position);
    if (!m_source->setPosition(bytes))
        return m_error.set(m_source->errorGetCode());
    m_ended = false;
    return m_error.set(AudioError::Ok);
}

double AudioPlayStream::bytesToSeconds(qint64 bytes) const {
    const int perSecond = info().bytesPerSecond();
    return perSecond > 0 ? double(bytes) / perSecond : 0.0;
}

qint64 AudioPlayStream::secondsToBytes(double seconds) const {
    const AudioChannelInfo format = info();
    return qint64(seconds * format.freq) * format.blockAlign();
}

bool AudioPlayStream::queueNext(std::unique_ptr<AudioPcmSource> &next) {
    if (!m_device || !next)
        return m_error.set(AudioError::Handle);
    const AudioChannelInfo now = info();
    const AudioChannelInfo then = next->info();
    if (now.freq != then.freq || now.chans != then.chans || now.eightBit != then.eightBit)
        return m_error.set(AudioError::Format);
    DeviceLock lock(m_device);
    m_finished.reset();
    m_next = std::move(next);
    return m_error.set(AudioError::Ok);
}

void AudioPlayStream::outputStarted() {
    applyPause();
}

void AudioPlayStream::outputStopped() {
    applyPause();
}

void AudioPlayStream::outputFreed() {
    closeDevice();
    m_state = int(AudioActivity::Stopped);
    m_output = nullptr;
}

void AudioPlayStream::closeDevice() {
    if (m_device) {
        sdl().CloseAudioDevice(m_device);
        m_device = 0;
    }
}
