#pragma once

#include "outside/audioerror.h"
#include "outside/audiopcmsource.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

// One sound file decoded to PCM: the "decode stream" of the audio library. FFmpeg does the
// work in its own module (outside/ffmpeg, opened on the first open()), so a program that
// never decodes never maps FFmpeg's libraries.
// Sources with more than two channels are mixed down to stereo, because every consumer
// (the WAV writer of the conversions, lame, the player) takes mono or stereo only.
// Not thread-safe: the player locks its device around every call from outside its callback.
class AudioDecoder : public AudioPcmSource {
public:
    // Opens `path`; on failure returns null and puts the error code into `error`. Without
    // the FFmpeg module the code is AudioError::Init, whose text names the audio library.
    static std::unique_ptr<AudioDecoder> open(const QString &path, int *error);
    ~AudioDecoder() override = default;
    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    virtual QString path() const = 0;
    AudioChannelInfo info() const override = 0;
    // The frequency attribute (the sample rate as a float, like the library's attribute 1).
    float sampleRate() const { return float(info().freq); }

    // Length of the PCM the stream delivers, in bytes. Exact: where the container only
    // estimates it, the first call counts the frames of the whole file (no decoding).
    qint64 lengthBytes() override = 0;
    double lengthSeconds() { return bytesToSeconds(lengthBytes()); }
    double bytesToSeconds(qint64 bytes) const {
        const qint64 perSecond = qint64(info().freq) * info().blockAlign();
        return perSecond > 0 ? double(bytes) / perSecond : 0.0;
    }
    qint64 secondsToBytes(double seconds) const {
        return qint64(seconds * info().freq) * info().blockAlign();
    }

    // Bytes delivered so far, or the place a seek moved to.
    qint64 position() const override = 0;
    // Moves to `bytes` (rounded down to a whole sample frame). False with Position when
    // beyond the end; the stream becomes active again.
    bool setPosition(qint64 bytes) override = 0;

    // Reads up to `maxBytes` of the next PCM bytes; 0 at the end, -1 after a failure
    // (see errorGetCode; the stream has then ended). Always whole sample frames.
    qint64 read(char *buffer, qint64 maxBytes) override = 0;
    using AudioPcmSource::read;

    // False once the end was reached (the library's "IsActive == 0").
    virtual bool isActive() const = 0;
    // True once data of the file was lost: a packet did not decode, the file could not be
    // read to its end, or it ended before the length its container declares. A player
    // goes on over such gaps; a conversion must not pass the result off as complete.
    virtual bool damaged() const = 0;

    // The file's tags as "NAME=value" UTF-8 strings with Vorbis comment names
    // (ARTIST, TITLE, ALBUM, DATE, TRACKNUMBER, GENRE, COMMENT, ...): for Ogg Vorbis the
    // stream's comments, for the other kinds the container's tags under the same names.
    virtual QList<QByteArray> tags() const = 0;

    int errorGetCode() const override = 0;

protected:
    AudioDecoder() = default;
};
