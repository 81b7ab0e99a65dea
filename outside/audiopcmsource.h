#pragma once

#include <QByteArray>
#include <QtGlobal>

// What kind of stream a decoder delivers. The numbers are the audio library's stream
// types, because callers compare against them (an OGG conversion requires OggVorbis).
enum class AudioStreamType : quint32 {
    Unknown = 0,
    OggVorbis = 0x10002,
    Mp1 = 0x10003,
    Mp2 = 0x10004,
    Mp3 = 0x10005,
    Aiff = 0x10006,
    CdAudio = 0x10200,
    Wma = 0x10300,
    Aac = 0x10b00,
    Mp4 = 0x10b01,
    WavPcm = 0x50001,
};

// The stream's format as the caller receives it. Samples are 16-bit signed little-endian
// interleaved, or 8-bit unsigned when `eightBit` is set (8-bit sources stay 8-bit).
struct AudioChannelInfo {
    int freq = 0;
    int chans = 0;
    bool eightBit = false;
    AudioStreamType ctype = AudioStreamType::Unknown;

    int bytesPerSample() const { return eightBit ? 1 : 2; }
    int blockAlign() const { return chans * bytesPerSample(); }
    int bytesPerSecond() const { return freq * blockAlign(); }
};

// A stream of PCM read block by block: a decoded sound file or a track of a CD.
class AudioPcmSource {
public:
    virtual ~AudioPcmSource() = default;
    virtual AudioChannelInfo info() const = 0;
    // Length of the PCM the stream delivers, in bytes.
    virtual qint64 lengthBytes() = 0;
    // Reads up to `maxBytes` of the next PCM bytes; 0 at the end, -1 after a failure
    // (see errorGetCode). Always whole sample frames.
    virtual qint64 read(char *buffer, qint64 maxBytes) = 0;
    virtual int errorGetCode() const = 0;
    // Bytes delivered so far, or the place a seek moved to; -1 for a stream that does not
    // count (a pipe of PCM).
    virtual qint64 position() const { return -1; }
    // Moves to `bytes` (rounded down to a whole sample frame); false beyond the end and
    // for streams that cannot seek.
    virtual bool setPosition(qint64 bytes) {
        Q_UNUSED(bytes)
        return false;
    }

    QByteArray read(qint64 maxBytes);
};
