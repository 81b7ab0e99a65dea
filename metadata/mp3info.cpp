#include "metadata/mpeginfo.h"
#include "metadata/soundinfo.h"
#include "outside/readonlyfile.h"

void ReadMp3Info(ReadOnlyFile &file, MPEGRecord &record) {
    record = MPEGRecord();
    record.Status = InfoOpenStatus(file);
    if (record.Status != InfoMeasured)
        return;
    TMpegInfo info;
    if (!file.seek(0) || info.ReadFromStream(file) != 0 || !info.Valid) {
        record.Status = InfoNoValidHeader;
        return;
    }
    record.FileSize = quint32(info.FileSize);
    record.Bitrate = info.Bitrate;
    record.Samplerate = quint16(info.Samplerate);
    record.Duration = info.Duration;
    record.ChannelMode = ChannelModeTexts[info.ChannelMode & 3];
    record.VBR = info.Vbr;
    record.FirstHeaderPosition = info.FirstHeaderPosition;
    record.Status = info.FileSize <= 0 ? InfoZeroSize : InfoMeasured;
}
