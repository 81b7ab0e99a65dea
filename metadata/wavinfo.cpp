#include "core/basserrortext.h"
#include "core/prompter.h"
#include "metadata/soundinfo.h"
#include "outside/audiodecoder.h"
#include "outside/readonlyfile.h"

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

void ReadWavInfo(ReadOnlyFile &file, TWAVRecord &record, Prompter &prompter) {
    record = TWAVRecord();
    if (!file.exists()) {
        record.Status = InfoFileMissing;
        return;
    }
    const EngineInfo e = probeWithEngine(file.fileName(), prompter);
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
