#include "core/basserrortext.h"
#include "core/prompter.h"
#include "metadata/soundinfo.h"
#include "outside/audiodecoder.h"
#include "outside/readonlyfile.h"

#include <QByteArray>

#include <cstring>
#include <optional>

namespace {

struct EngineInfo {
    quint32 samplerate = 0;
    quint16 channels = 0;
    bool eightBit = false;
    double seconds = 0;
};

// Opens the file in the engine for its format and length only; nothing is decoded.
EngineInfo probeWithEngine(const QString &path, Prompter &prompter) {
    EngineInfo e;
    int error = AudioError::Ok;
    auto stream = AudioDecoder::open(path, &error);
    if (!stream) {
        prompter.showError(BassErrorText(error));
        return e;
    }
    const AudioChannelInfo info = stream->info();
    e.samplerate = quint32(qMax(0, info.freq));
    e.channels = quint16(qMax(0, info.chans));
    e.eightBit = info.eightBit;
    const double seconds = stream->lengthSeconds();
    e.seconds = seconds > 0 ? seconds : 0;
    return e;
}

// The header region of a file as the own readers see it: its first bytes and its size.
struct Head {
    const uchar *bytes = nullptr;
    qsizetype size = 0;
    qint64 fileSize = 0;
    bool is(qsizetype at, const char *id) const {
        return at + 4 <= size && std::memcmp(bytes + at, id, 4) == 0;
    }
};

quint16 le16(const uchar *p) {
    return quint16(p[0] | (p[1] << 8));
}

quint32 le32(const uchar *p) {
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint16 be16(const uchar *p) {
    return quint16((p[0] << 8) | p[1]);
}

quint32 be32(const uchar *p) {
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint64 be64(const uchar *p) {
    return (quint64(be32(p)) << 32) | be32(p + 4);
}

// The PCM the own readers take: one or two channels of 8, 16, 24 or 32 bits, up to 192 kHz.
bool plainPcm(quint16 channels, quint16 bits, quint32 rate) {
    return (channels == 1 || channels == 2) &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32) && rate >= 1 && rate <= 192000;
}

// What the engine says of `frames` sample frames of PCM: it delivers 8-bit samples as
// 8-bit and all others as 16-bit, and its length is the bytes delivered over the bytes per
// second, in its own arithmetic.
EngineInfo deliveredPcm(quint32 rate, quint16 channels, quint16 bits, qint64 frames) {
    EngineInfo e;
    e.samplerate = rate;
    e.channels = channels;
    e.eightBit = bits == 8;
    AudioChannelInfo delivered;
    delivered.freq = int(rate);
    delivered.chans = channels;
    delivered.eightBit = e.eightBit;
    const qint64 bytes = frames * delivered.blockAlign();
    e.seconds = double(bytes) / (qint64(delivered.freq) * delivered.blockAlign());
    return e;
}

// The header region plain WAV and AIFF headers lie in.
constexpr qint64 kHeadSize = 4096;

// The engine's values for a plain PCM WAV, told from its header without waking the
// engine: format tag 1 with 8, 16, 24 or 32 bits, one or two channels, up to 192 kHz, a
// "fmt " chunk of 16 or 18 bytes and even chunk sizes before a "data" chunk with a size,
// all in the first 4 KB. The engine counts the frames the data chunk holds, cut to what
// the file holds. Anything else (extensible or compressed formats, odd layouts) is left to
// the engine.
std::optional<EngineInfo> readPlainWav(const Head &h) {
    if (!h.is(0, "RIFF") || !h.is(8, "WAVE"))
        return std::nullopt;
    const uchar *b = h.bytes;
    quint16 channels = 0;
    quint16 bits = 0;
    quint32 rate = 0;
    bool haveFormat = false;
    for (qsizetype at = 12; at + 8 <= h.size;) {
        const quint32 size = le32(b + at + 4);
        const qsizetype body = at + 8;
        if (h.is(at, "data")) {
            if (!haveFormat || size == 0 || size == 0xFFFFFFFF)
                return std::nullopt;
            const qint64 align = qint64(channels) * (bits / 8);
            const qint64 held = qMin<qint64>(size, qMax<qint64>(0, h.fileSize - body));
            return deliveredPcm(rate, channels, bits, held / align);
        }
        if (h.is(at, "fmt ")) {
            if (haveFormat || (size != 16 && size != 18) || body + 16 > h.size ||
                le16(b + body) != 1)
                return std::nullopt;
            channels = le16(b + body + 2);
            rate = le32(b + body + 4);
            const quint16 blockAlign = le16(b + body + 12);
            bits = le16(b + body + 14);
            if (!plainPcm(channels, bits, rate) || blockAlign != channels * bits / 8)
                return std::nullopt;
            haveFormat = true;
        }
        if (size & 1) // writers disagree whether an odd chunk is padded
            return std::nullopt;
        at = body + qsizetype(size);
    }
    return std::nullopt;
}

// The sample rate in COMM's 80-bit extended float when it is a whole number, which FFmpeg
// takes as it is; 0 for a fraction (FFmpeg rounds it), a negative or an unnormalised value.
quint32 wholeExtendedRate(const uchar *p) {
    const int exponent = int(be16(p)) - 16383;
    const quint64 mantissa = be64(p + 2);
    if (exponent < 0 || exponent > 31 || !(mantissa >> 63))
        return 0;
    const int fraction = 63 - exponent; // mantissa bits below the binary point
    if (mantissa & ((quint64(1) << fraction) - 1))
        return 0;
    return quint32(mantissa >> fraction);
}

struct AiffFormat {
    quint16 channels = 0;
    quint16 bits = 0;
    quint32 rate = 0;
    quint32 frames = 0;
    qint64 align() const { return qint64(channels) * (bits / 8); }
};

// The format in the body of an 18-byte COMM chunk, when it is PCM the own readers take.
// FFmpeg reads a frame count from 2^31 on as negative, an error.
std::optional<AiffFormat> aiffFormat(const uchar *p) {
    AiffFormat f;
    f.channels = be16(p);
    f.frames = be32(p + 2);
    f.bits = be16(p + 6);
    f.rate = wholeExtendedRate(p + 8);
    if (!plainPcm(f.channels, f.bits, f.rate) || f.frames > 0x7FFFFFFF)
        return std::nullopt;
    return f;
}

// FFmpeg's aiff demuxer stops walking at a chunk larger than this.
constexpr quint32 kLargestAiffChunk = 0x7FFFFFFF - 9;

// Chunks the demuxer reads for more than their text: a version chunk (which changes how
// COMM is read, and whose rest it does not skip), an ID3 tag (whose own length may reach
// past the chunk), codec data, a channel layout, a compressed sound chunk, and a zero tag
// (where it may stop walking).
bool engineReadsChunk(const Head &h, qsizetype at) {
    for (const char *id : {"FVER", "ID3 ", "wave", "CHAN", "APCM", "\0\0\0\0"})
        if (h.is(at, id))
            return true;
    return false;
}

// Where the samples of the SSND chunk with `body` begin, after its offset and block size;
// -1 when they begin past the chunk or past the file, where the demuxer ends up depending
// on how far it seeked, and when the chunk holds no whole frame of `align` bytes from
// there: the engine, finding nothing to decode when it opens the file, takes its length
// as zero.
qint64 aiffSoundStart(const Head &h, qint64 body, quint32 size, qint64 align) {
    if (size < 8 || body + 8 > h.size)
        return -1;
    const qint64 start = body + 8 + be32(h.bytes + body);
    if (start > body + size || start > h.fileSize ||
        qMin<qint64>(body + size, h.fileSize) - start < align)
        return -1;
    return start;
}

struct AiffLayout {
    AiffFormat format;
    qint64 soundStart = -1;
};

// The format and the start of the samples as FFmpeg's aiff demuxer finds them: it walks
// the chunks the FORM size covers, skips the pad byte after an odd chunk, and at the end
// of the file takes what it found. Only layouts whose walk is certain are taken: COMM
// before one SSND, every other chunk one it skips, whole in the file, all headers in the
// first 4 KB.
std::optional<AiffLayout> walkAiff(const Head &h) {
    // The demuxer reads a FORM size from 2^31 on as the largest.
    qint64 left = qMin<qint64>(be32(h.bytes + 4), 0x7FFFFFFF) - 4;
    std::optional<AiffFormat> format;
    qint64 soundStart = -1;
    for (qint64 at = 12; left > 0;) {
        // At the very end the demuxer reads a zero tag and takes the sound it found; past
        // the end (a chunk cut short) what it reads depends on how far it seeked.
        if (at == h.fileSize)
            break;
        if (at + 8 > h.size)
            return std::nullopt;
        const quint32 size = be32(h.bytes + at + 4);
        const qint64 body = at + 8;
        const bool sound = h.is(at, "SSND");
        if (size > kLargestAiffChunk || (!sound && body + size > h.fileSize))
            return std::nullopt;
        if (h.is(at, "COMM")) {
            if (format || size != 18 || body + 18 > h.size)
                return std::nullopt;
            format = aiffFormat(h.bytes + body);
            if (!format)
                return std::nullopt;
        } else if (sound) {
            if (!format || soundStart >= 0)
                return std::nullopt;
            soundStart = aiffSoundStart(h, body, size, format->align());
            if (soundStart < 0)
                return std::nullopt;
        } else if (engineReadsChunk(h, at)) {
            return std::nullopt;
        }
        left -= qint64(size) + 8 + (size & 1);
        at = body + size + (size & 1);
    }
    if (soundStart < 0)
        return std::nullopt;
    return AiffLayout{*format, soundStart};
}

// The engine's values for a plain AIFF, told from its header without waking the engine:
// FORM type "AIFF" with an 18-byte COMM chunk of PCM the own readers take (a whole sample
// rate, fewer than 2^31 frames) and a layout walkAiff is certain of. The engine counts the
// frames from the start of the samples to the end of the file, cut to COMM's frame count
// when that is not zero. Anything else (AIFF-C, SSND before COMM, odd layouts) is left to
// the engine.
std::optional<EngineInfo> readPlainAiff(const Head &h) {
    if (!h.is(0, "FORM") || !h.is(8, "AIFF"))
        return std::nullopt;
    const std::optional<AiffLayout> layout = walkAiff(h);
    if (!layout)
        return std::nullopt;
    const AiffFormat &f = layout->format;
    qint64 frames = (h.fileSize - layout->soundStart) / f.align();
    if (f.frames > 0)
        frames = qMin<qint64>(frames, f.frames);
    return deliveredPcm(f.rate, f.channels, f.bits, frames);
}

// The engine's values for the plain WAV and AIFF headers the own readers take, from one
// read of the header region; std::nullopt leaves the file to the engine.
std::optional<EngineInfo> readPlainPcm(ReadOnlyFile &file) {
    if (!file.isOpen() || !file.seek(0))
        return std::nullopt;
    const QByteArray head = file.read(kHeadSize);
    const Head h{reinterpret_cast<const uchar *>(head.constData()), head.size(), file.size()};
    if (auto wav = readPlainWav(h))
        return wav;
    return readPlainAiff(h);
}

} // namespace

void ReadWavInfo(ReadOnlyFile &file, TWAVRecord &record, Prompter &prompter) {
    record = TWAVRecord();
    if (!file.exists()) {
        record.Status = InfoFileMissing;
        return;
    }
    const std::optional<EngineInfo> plain = readPlainPcm(file);
    const EngineInfo e = plain ? *plain : probeWithEngine(file.fileName(), prompter);
    record.Resolution = e.eightBit ? 8 : 16;
    record.Samplerate = e.samplerate;
    record.Channels = e.channels;
    record.ChannelMode = e.channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
    record.Duration = e.seconds;
    record.FileSize = quint32(file.size());
    record.Status = file.size() == 0 ? InfoZeroSize : InfoMeasured;
}

void ReadMp4Info(ReadOnlyFile &file, TMP4Record &record, Prompter &prompter) {
    record = TMP4Record();
    if (!file.exists()) {
        record.Status = InfoFileMissing;
        return;
    }
    const EngineInfo e = probeWithEngine(file.fileName(), prompter);
    record.Bitrate = e.eightBit ? 8 : 16;
    record.Samplerate = e.samplerate;
    record.ChannelMode = e.channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
    record.Duration = e.seconds;
    record.VBR = false;
    record.FileSize = quint32(file.size());
    record.Status = file.size() == 0 ? InfoZeroSize : InfoMeasured;
}
