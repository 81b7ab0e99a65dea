#include "metadata/soundinfo.h"

#include "outside/readonlyfile.h"

quint8 InfoOpenStatus(const ReadOnlyFile &file) {
    if (file.isOpen())
        return InfoMeasured;
    return file.exists() ? InfoNoValidHeader : InfoFileMissing;
}

namespace {
// A path reader: the file reader over the file opened here.
template <typename Read> void readOpened(const QString &path, Read read) {
    ReadOnlyFile file(path);
    file.open(QIODevice::ReadOnly);
    read(file);
}
} // namespace

void ReadMp3Info(const QString &path, MPEGRecord &record) {
    readOpened(path, [&](ReadOnlyFile &file) { ReadMp3Info(file, record); });
}

void ReadOggInfo(const QString &path, TOGGRecord &record) {
    readOpened(path, [&](ReadOnlyFile &file) { ReadOggInfo(file, record); });
}

void ReadWmaInfo(const QString &path, TWMARecord &record) {
    readOpened(path, [&](ReadOnlyFile &file) { ReadWmaInfo(file, record); });
}

void ReadAacInfo(const QString &path, TMP4Record &record) {
    readOpened(path, [&](ReadOnlyFile &file) { ReadAacInfo(file, record); });
}

void ReadWavInfo(const QString &path, TWAVRecord &record, Prompter &prompter) {
    readOpened(path, [&](ReadOnlyFile &file) { ReadWavInfo(file, record, prompter); });
}

void ReadMp4Info(const QString &path, TMP4Record &record, Prompter &prompter) {
    readOpened(path, [&](ReadOnlyFile &file) { ReadMp4Info(file, record, prompter); });
}

void ReadCompressedInfo(SoundKind kind, const QString &path, TCompressedRecord &record,
                        Prompter &prompter) {
    readOpened(path, [&](ReadOnlyFile &file) { ReadCompressedInfo(kind, file, record, prompter); });
}

void ReadCompressedInfo(SoundKind kind, ReadOnlyFile &file, TCompressedRecord &record,
                        Prompter &prompter) {
    if (kind == OggFile)
        ReadOggInfo(file, record);
    else if (kind == WmaFile)
        ReadWmaInfo(file, record);
    else if (kind == AacFile)
        ReadAacInfo(file, record);
    else
        ReadMp4Info(file, record, prompter);
}
