#include "outside/audioplaystream.h"

#include "outside/audiooutput.h"

#include <SDL.h>

#include <cstring>

namespace {

// RAII lock of an SDL device: the callback does not run while it is held.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID id) : id_(id) {
        if (id_)
            SDL_LockAudioDevice(id_);
    }
    ~DeviceLock() {
        if (id_)
            SDL_UnlockAudioDevice(id_);
    }

private:
    SDL_AudioDeviceID id_;
};

} // namespace

std::unique_ptr<AudioPlayStream> AudioPlayStream::open(AudioOutput &output, const QString &path,
                                                       int *error) {
    auto fail = [error](int code) {
        if (error)
            *error = code;
        return std::unique_ptr<AudioPlayStream>();
    };
    if (!output.isInitialised())
        return fail(AudioError::Init);
    if (output.device() == 0) // decode-only output: nothing can be heard
        return fail(AudioError::Device);
    int code = AudioError::Ok;
    auto decoder = AudioDecoder::open(path, &code);
    if (!decoder)
        return fail(code);
    const AudioChannelInfo info = decoder->info();

    std::unique_ptr<AudioPlayStream> self(new AudioPlayStream);
    self->output_ = &output;
    self->decoder_ = std::move(decoder);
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
    self->device_ = SDL_OpenAudioDevice(name.isEmpty() ? nullptr : name.constData(), 0, &want,
                                        &have, 0);
    if (self->device_ == 0)
        return fail(AudioError::Format);
    self->silence_ = have.silence;
    output.attach(self.get());
    if (error)
        *error = AudioError::Ok;
    return self;
}

AudioPlayStream::~AudioPlayStream() {
    closeDevice();
    if (output_)
        output_->detach(this);
}

void AudioPlayStream::callback(void *self, unsigned char *buffer, int length) {
    static_cast<AudioPlayStream *>(self)->fill(buffer, length);
}

void AudioPlayStream::fill(unsigned char *buffer, int length) {
    int got = 0;
    if (state_.load() == int(AudioActivity::Playing) && !ended_.load()) {
        while (got < length) {
            const qint64 n = decoder_->read(reinterpret_cast<char *>(buffer) + got, length - got);
            if (n <= 0) {
                ended_ = true;
                state_ = int(AudioActivity::Stopped);
                break;
            }
            got += int(n);
        }
    }
    if (got < length)
        std::memset(buffer + got, silence_, size_t(length - got));
}

void AudioPlayStream::applyPause() {
    if (!device_)
        return;
    const bool running = state_.load() == int(AudioActivity::Playing) && output_ &&
                         output_->isStarted();
    SDL_PauseAudioDevice(device_, running ? 0 : 1);
}

bool AudioPlayStream::play(bool restart) {
    if (!device_)
        return error_.set(AudioError::Handle);
    if (!output_->isStarted())
        return error_.set(AudioError::Start);
    {
        DeviceLock lock(device_);
        if (restart || ended_.load()) {
            if (!decoder_->setPosition(0))
                return error_.set(decoder_->errorGetCode());
            ended_ = false;
        }
        state_ = int(AudioActivity::Playing);
    }
    applyPause();
    return error_.set(AudioError::Ok);
}

bool AudioPlayStream::pause() {
    if (!device_)
        return error_.set(AudioError::Handle);
    if (state_.load() != int(AudioActivity::Playing))
        return error_.set(AudioError::NotPlaying);
    state_ = int(AudioActivity::Paused);
    applyPause();
    return error_.set(AudioError::Ok);
}

bool AudioPlayStream::stop() {
    if (!device_)
        return error_.set(AudioError::Handle);
    state_ = int(AudioActivity::Stopped);
    applyPause();
    return error_.set(AudioError::Ok);
}

int AudioPlayStream::isActive() const {
    return state_.load();
}

AudioActivity AudioPlayStream::activity() const {
    return AudioActivity(state_.load());
}

AudioChannelInfo AudioPlayStream::info() const {
    return decoder_->info();
}

qint64 AudioPlayStream::lengthBytes() {
    DeviceLock lock(device_);
    return decoder_->lengthBytes();
}

qint64 AudioPlayStream::position() {
    DeviceLock lock(device_);
    return decoder_->position();
}

bool AudioPlayStream::setPosition(qint64 bytes) {
    if (!device_)
        return error_.set(AudioError::Handle);
    DeviceLock lock(device_);
    if (!decoder_->setPosition(bytes))
        return error_.set(decoder_->errorGetCode());
    ended_ = false;
    return error_.set(AudioError::Ok);
}

double AudioPlayStream::bytesToSeconds(qint64 bytes) const {
    return decoder_->bytesToSeconds(bytes);
}

qint64 AudioPlayStream::secondsToBytes(double seconds) const {
    return decoder_->secondsToBytes(seconds);
}

void AudioPlayStream::outputStarted() {
    applyPause();
}

void AudioPlayStream::outputStopped() {
    applyPause();
}

void AudioPlayStream::outputFreed() {
    closeDevice();
    state_ = int(AudioActivity::Stopped);
    output_ = nullptr;
}

void AudioPlayStream::closeDevice() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}
