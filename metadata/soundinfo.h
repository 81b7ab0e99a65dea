#pragma once

#include "metadata/soundfile.h"

#include <QString>

class Prompter;
class ReadOnlyFile;

// The info readers of the file list, one per kind (1 WAV/AIFF, 2 MP3, 3 Ogg, 4 WMA,
// 5 AAC, 6 and 7 MP4/M4A). Each fills its record and sets its status; none throws. They
// read headers only (the Ogg reader also its last page); no audio is decoded.
void ReadMp3Info(const QString &path, MPEGRecord &record);
void ReadOggInfo(const QString &path, TOGGRecord &record);
void ReadWmaInfo(const QString &path, TWMARecord &record);
void ReadAacInfo(const QString &path, TMP4Record &record);

// Plain PCM WAV and AIFF headers are read here, with the engine's own arithmetic; other
// WAV/AIFF files and MP4/M4A go through the audio engine, whose error text is shown
// through `prompter`, and reading goes on with empty values.
void ReadWavInfo(const QString &path, TWAVRecord &record, Prompter &prompter);
void ReadMp4Info(const QString &path, TMP4Record &record, Prompter &prompter);
// The reader of one of the compressed kinds (Ogg, WMA, AAC, MP4, M4A) by `kind`.
void ReadCompressedInfo(SoundKind kind, const QString &path, TCompressedRecord &record,
                        Prompter &prompter);

// The same readers over a file the caller has already tried to open, so that measuring a
// file opens it once: a file that is not open gives InfoFileMissing when it does not exist
// and InfoNoValidHeader otherwise, except for the engine readers, which go by its name and
// need only its size.
void ReadMp3Info(ReadOnlyFile &file, MPEGRecord &record);
void ReadOggInfo(ReadOnlyFile &file, TOGGRecord &record);
void ReadWmaInfo(ReadOnlyFile &file, TWMARecord &record);
void ReadAacInfo(ReadOnlyFile &file, TMP4Record &record);
void ReadWavInfo(ReadOnlyFile &file, TWAVRecord &record, Prompter &prompter);
void ReadMp4Info(ReadOnlyFile &file, TMP4Record &record, Prompter &prompter);
void ReadCompressedInfo(SoundKind kind, ReadOnlyFile &file, TCompressedRecord &record,
                        Prompter &prompter);

// InfoMeasured for an open file, else the status of a reader that cannot read it.
quint8 InfoOpenStatus(const ReadOnlyFile &file);
