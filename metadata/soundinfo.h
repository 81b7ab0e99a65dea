#pragma once

#include "metadata/soundfile.h"

#include <QFile>
#include <QString>

class Prompter;

// The info readers of the file list, one per kind (1 WAV/AIFF, 2 MP3, 3 Ogg, 4 WMA,
// 5 AAC, 6 and 7 MP4/M4A). Each fills its record and sets its status; none throws. They
// read headers only (the Ogg reader also its last page); no audio is decoded.
void ReadMp3Info(const QString &path, MPEGRecord &record);
void ReadOggInfo(const QString &path, TOGGRecord &record);
void ReadWmaInfo(const QString &path, TWMARecord &record);
void ReadAacInfo(const QString &path, TMP4Record &record);

// WAV/AIFF and MP4/M4A go through the audio engine; its error text is shown through
// `prompter` and reading goes on with empty values.
void ReadWavInfo(const QString &path, TWAVRecord &record, Prompter &prompter);
void ReadMp4Info(const QString &path, TMP4Record &record, Prompter &prompter);
// The reader of one of the compressed kinds (Ogg, WMA, AAC, MP4, M4A) by `kind`.
void ReadCompressedInfo(SoundKind kind, const QString &path, TCompressedRecord &record,
                        Prompter &prompter);

// The common start of the readers of raw streams (Ogg, AAC): the file open for reading,
// its size and where the audio starts behind a leading ID3v2 tag.
struct InfoSource {
    QFile file;
    qint64 fileSize = 0;
    qint64 audioStart = 0; // size of the leading ID3v2 tag, 0 without one
};
// False with `status` set when the file is missing (InfoFileMissing) or cannot be opened
// (InfoNoValidHeader).
bool OpenInfoSource(const QString &path, InfoSource &source, quint8 &status);
