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

quint16 le16(const uchar *p) {
    return quint16(p[0] | (p[1] << 8));
}

quint32 le32(const uchar *p) {
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// The header region a plain WAV's "fmt " and "data" chunks lie in.
constexpr qint64 kWavHead = 4096;

// The engine's values for a plain PCM WAV, told from its header without waking the
// engine: format tag 1 with 8, 16, 24 or 32 bits, one or two channels, up to 192 kHz, a
// "fmt " chunk of 16 or 18 bytes and even chunk sizes before a "data" chunk with a size,
// all in the first 4 KB. The engine counts the frames the data chunk holds, cut to what
// the file holds, and delivers 8-bit samples as 8-bit and all others as 16-bit. Anything
// else (AIFF, extensible or compressed formats, odd layouts) is left to the engine.
std::optional<EngineInfo> readPlainWav(ReadOnlyFile &file) {
    if (!file.isOpen() || !file.seek(0))
        return std::nullopt;
    const QByteArray head = file.read(kWavHead);
    const auto *b = reinterpret_cast<const uchar *>(head.constData());
    const qsizetype n = head.size();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return std::nullopt;
    quint16 channels = 0;
    quint16 bits = 0;
    quint32 rate = 0;
    bool haveFormat = false;
    for (qsizetype at = 12; at + 8 <= n;) {
        const uchar *chunk = b + at;
        const quint32 size = le32(chunk + 4);
        const qsizetype body = at + 8;
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || size == 0 || size == 0xFFFFFFFF)
                return std::nullopt;
            const qint64 align = qint64(channels) * (bits / 8);
            const qint64 held = qMin<qint64>(size, qMax<qint64>(0, file.size() - body));
            EngineInfo e;
            e.samplerate = rate;
            e.channels = channels;
            e.eightBit = bits == 8;
            // The engine's own arithmetic: bytes delivered over bytes per second.
            AudioChannelInfo delivered;
            delivered.freq = int(rate);
            delivered.chans = channels;
            delivered.eightBit = e.eightBit;
            const qint64 bytes = held / align * delivered.blockAlign();
            e.seconds = double(bytes) / (qint64(delivered.freq) * delivered.blockAlign());
            return e;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (haveFormat || (size != 16 && size != 18) || body + 16 > n || le16(b + body) != 1)
                return std::nullopt;
            channels = le16(b + body + 2);
            rate = le32(b + body + 4);
            const quint16 blockAlign = le16(b + body + 12);
            bits = le16(b + body + 14);
            const bool plain = (channels == 1 || channels == 2) &&
                               (bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
                               blockAlign == channels * bits / 8 && rate >= 1 && rate <= 192000;
            if (!plain)
                return std::nullopt;
            haveFormat = true;
        }
        if (size & 1) // writers disagree whether an odd chunk is padded
            return std::nullopt;
        at = body + qsizetype(size);
    }
    return std::nullopt;
}

} // namespace

void ReadWavInfo(ReadOnlyFile &file, TWAVRecord &record, Prompter &prompter) {
    record = TWAVRecord();
    if (!file.exists()) {
        record.Status = InfoFileMissing;
        return;
    }
    const std::optional<EngineInfo> plain = readPlainWav(file);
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
