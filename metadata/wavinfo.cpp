#include "core/basserrortext.h"
#include "core/prompter.h"
#include "metadata/soundinfo.h"
#include "outside/audiodecoder.h"

#include <QFileInfo>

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

} // namespace

void ReadWavInfo(const QString &path, TWAVRecord &record, Prompter &prompter) {
    record = TWAVRecord();
    const QFileInfo file(path);
    if (!file.exists()) {
        record.Status = InfoFileMissing;
        return;
    }
    const EngineInfo e = probeWithEngine(path, prompter);
    record.Resolution = e.eightBit ? 8 : 16;
    record.Samplerate = e.samplerate;
    record.Channels = e.channels;
    record.ChannelMode = e.channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
    record.Duration = e.seconds;
    record.FileSize = quint32(file.size());
    record.Status = file.size() == 0 ? InfoZeroSize : InfoMeasured;
}

void ReadMp4Info(const QString &path, TMP4Record &record, Prompter &prompter) {
    record = TMP4Record();
    const QFileInfo file(path);
    if (!file.exists()) {
        record.Status = InfoFileMissing;
        return;
    }
    const EngineInfo e = probeWithEngine(path, prompter);
    record.Bitrate = e.eightBit ? 8 : 16;
    record.Samplerate = e.samplerate;
    record.ChannelMode = e.channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
    record.Duration = e.seconds;
    record.VBR = false;
    record.FileSize = quint32(file.size());
    record.Status = file.size() == 0 ? InfoZeroSize : InfoMeasured;
}

void ReadCompressedInfo(SoundKind kind, const QString &path, TCompressedRecord &record,
                        Prompter &prompter) {
    if (kind == OggFile)
        ReadOggInfo(path, record);
    else if (kind == WmaFile)
        ReadWmaInfo(path, record);
    else if (kind == AacFile)
        ReadAacInfo(path, record);
    else
        ReadMp4Info(path, record, prompter);
}
