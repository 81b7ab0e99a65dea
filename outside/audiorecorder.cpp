#include "outside/audiorecorder.h"

#include "outside/sdlapi.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>

AudioPeakLevels audioPeakLevels(const char *pcm, qsizetype bytes, int channels) {
    AudioPeakLevels levels;
    if (channels < 1)
        return levels;
    const qsizetype frame = qsizetype(channels) * 2;
    for (qsizetype at = 0; at + frame <= bytes; at += frame) {
        const int l = std::abs(int(qFromLittleEndian<qint16>(pcm + at)));
        const int r = channels > 1 ? std::abs(int(qFromLittleEndian<qint16>(pcm + at + 2))) : l;
        levels.left = std::max(levels.left, l);
        levels.right = std::max(levels.right, r);
    }
    return levels;
}

QStringList AudioRecorder::deviceNames() {
    SdlAudioSession session;
    QStringList names;
    if (!session.ok())
        return names;
    const int count = sdl().GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(sdl().GetAudioDeviceName(i, 1));
    return names;
}

std::unique_ptr<AudioRecorder> AudioRecorder::open(int device, int frequency, int channels,
                                                   int *error) {
    const auto fail = [error](int code) {
        if (error)
            *error = code;
        return nullptr;
    };
    if (frequency <= 0 || channels < 1 || channels > 2)
        return fail(AudioError::IllegalParam);
    auto session = std::make_unique<SdlAudioSession>();
    if (!session->ok())
        return fail(AudioError::Driver);
    QByteArray name;
    if (device >= 1) {
        if (device > sdl().GetNumAudioDevices(1))
            return fail(AudioError::Device);
        name = QByteArray(sdl().GetAudioDeviceName(device - 1, 1));
    }
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_S16LSB;
    want.channels = Uint8(channels);
    want.samples = 1024;
    // No callback: SDL queues the captured data for SDL_DequeueAudio. The format is fixed,
    // SDL converts from whatever the hardware delivers.
    const SDL_AudioDeviceID id =
        sdl().OpenAudioDevice(name.isEmpty() ? nullptr : name.constData(), 1, &want, nullptr, 0);
    if (id == 0)
        return fail(AudioError::Device);
    std::unique_ptr<AudioRecorder> recorder(new AudioRecorder);
    recorder->m_session = std::move(session);
    recorder->m_device = id;
    recorder->m_frequency = frequency;
    recorder->m_channels = channels;
    if (error)
        *error = AudioError::Ok;
    return recorder;
}

AudioRecorder::~AudioRecorder() {
    if (m_device != 0)
        sdl().CloseAudioDevice(m_device);
}

void AudioRecorder::start() {
    sdl().PauseAudioDevice(m_device, 0);
}

void AudioRecorder::pause() {
    sdl().PauseAudioDevice(m_device, 1);
}

qint64 AudioRecorder::queuedBytes() const {
    return sdl().GetQueuedAudioSize(m_device);
}

void AudioRecorder::clear() {
    sdl().ClearQueuedAudio(m_device);
}

QByteArray AudioRecorder::take() {
    const qint64 frame = qint64(m_channels) * 2;
    const qint64 queued = queuedBytes() / frame * frame;
    if (queued <= 0)
        return {};
    QByteArray pcm(queued, Qt::Uninitialized);
    const Uint32 got = sdl().DequeueAudio(m_device, pcm.data(), Uint32(queued));
    // SDL queues whole frames, so what comes back is whole frames too.
    pcm.truncate(qsizetype(got) / frame * frame);
    if (m_gain < 100) {
        char *p = pcm.data();
        for (qsizetype at = 0; at + 2 <= pcm.size(); at += 2) {
            const int sample = qFromLittleEndian<qint16>(p + at);
            qToLittleEndian<qint16>(qint16(sample * m_gain / 100), p + at);
        }
    }
    return pcm;
}

void AudioRecorder::setGain(int percent) {
    m_gain = std::clamp(percent, 0, 100);
}

bool AudioRecorder::deviceLost() const {
    return sdl().GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED;
}
