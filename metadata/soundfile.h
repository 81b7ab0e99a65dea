#pragma once

#include "core/soundkind.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

// Kind of a sound file, decided by its extension alone.
SoundKind SoundFileKind(const QString &path);
// The short name for a path: "AIF" for ".aif"/".aiff", else the name of its kind; empty
// when it is no sound file.
QString SoundFileKindName(const QString &path);

// Status codes shared by every info reader.
enum SoundInfoStatus : quint8 {
    InfoMeasured = 0,
    InfoNoValidHeader = 1,
    InfoFileMissing = 2,
    InfoZeroSize = 3,
    InfoOtherError = 4,
};

// The message for a status with the path in place of %s ("Unbekannter..." for 4 and above).
QString SoundInfoStatusText(quint8 status, const QString &path);

struct TWAVRecord {
    quint32 FileSize = 0;
    quint8 Status = InfoMeasured;
    quint16 Channels = 0;
    QString ChannelMode;
    double Duration = 0;
    quint32 Samplerate = 0;
    quint16 Resolution = 16;
};

struct MPEGRecord {
    quint32 FileSize = 0;
    quint16 Bitrate = 0;
    quint16 Samplerate = 0;
    double Duration = 0;
    QString ChannelMode;
    bool VBR = false;
    quint8 Status = InfoMeasured;
    qint64 FirstHeaderPosition = -1; // where the measured frame starts
};

// Ogg Vorbis, WMA, AAC, MP4 and M4A share one record shape. The sampling rate is 32-bit
// here: these streams may run at 88.2 or 96 kHz, which a 16-bit field would wrap.
// For MP4 and M4A `Bitrate` holds the sample resolution (8 or 16).
struct TCompressedRecord {
    quint32 FileSize = 0;
    quint16 Bitrate = 0;
    double Duration = 0;
    quint32 Samplerate = 0;
    QString ChannelMode;
    bool VBR = false;
    quint8 Status = InfoMeasured;
};
using TOGGRecord = TCompressedRecord;
using TWMARecord = TCompressedRecord;
using TMP4Record = TCompressedRecord;

// Size of the file in bytes, or in whole kilobytes (bytes / 1000) when `inBytes` is false;
// 0 for a missing file.
qint64 FileSizeOf(const QString &path, bool inBytes);

// The file's creation date (local time), falling back to the last modification where the
// file system keeps no birth time; a null date when the file does not exist.
QDate FileDateOf(const QString &path);
