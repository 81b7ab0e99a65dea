#include "metadata/soundinfo.h"
#include "metadata/mpeginfo.h"

#include <QFile>
#include <QFileInfo>

void ReadMp3Info(const QString &path, MPEGRecord &record) {
    record = MPEGRecord();
    if (!QFileInfo::exists(path)) {
        record.Status = InfoFileMissing;
        return;
    }
    QFile file(path);
    TMpegInfo info;
    if (!file.open(QIODevice::ReadOnly) || info.ReadFromStream(file) != 0 || !info.Valid) {
        record.Status = InfoNoValidHeader;
        return;
    }
    record.FileSize = quint32(info.FileSize);
    record.Bitrate = info.Bitrate;
    record.Samplerate = quint16(info.Samplerate);
    record.Duration = info.Duration;
    record.ChannelMode = ChannelModeTexts[info.ChannelMode & 3];
    record.VBR = info.Vbr;
    record.Status = info.FileSize <= 0 ? InfoZeroSize : InfoMeasured;
}
