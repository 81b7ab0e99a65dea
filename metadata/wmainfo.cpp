// The file list's view of a WMA file: duration and format from the ASF header, read by the
// same walker as the tags.
#include "metadata/soundinfo.h"

#include "metadata/asfheader.h"
#include "outside/readonlyfile.h"

void ReadWmaInfo(ReadOnlyFile &file, TWMARecord &record) {
    record = TWMARecord();
    TAsfHeader header;
    const TAsfHeader::Status status = header.read(file);
    if (status == TAsfHeader::Status::NotFound) {
        record.Status = InfoFileMissing;
        return;
    }
    // A broken tag object does not hide the format; an impossible object size does.
    const bool readable = status == TAsfHeader::Status::Ok || status == TAsfHeader::Status::Damaged;
    if (!readable || !header.fileProperties || !header.audioStream ||
        header.audioStream->samplerate == 0) {
        record.Status = InfoNoValidHeader;
        return;
    }
    const TAsfFileProperties &properties = *header.fileProperties;
    const TAsfAudioStream &audio = *header.audioStream;
    const qint64 fileSize = file.size();
    record.FileSize = quint32(fileSize);
    record.Samplerate = audio.samplerate;
    record.ChannelMode = audio.channels == 1   ? QStringLiteral("Mono")
                         : audio.channels == 2 ? QStringLiteral("Stereo")
                                               : QStringLiteral("Unknown");
    record.Bitrate = quint16(qMin<quint64>(quint64(audio.bytesPerSecond) * 8 / 1000, 65535));
    record.VBR = header.isVbr();
    // The play duration includes the preroll.
    const double duration =
        double(properties.playDuration) / 1e7 - double(properties.preroll) / 1000.0;
    record.Duration = duration > 0 ? duration : 0;
    record.Status = fileSize <= 0 ? InfoZeroSize : InfoMeasured;
}
