#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

class QIODevice;

// One decoded four-byte MPEG audio frame header.
struct TMpegHeader {
    quint8 Version = 0; // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5, 0 reserved
    quint8 Layer = 4;   // 1..3, 4 reserved
    bool Protection = false;
    qint32 Bitrate = 0;    // kbit/s, 0 for "free"
    qint32 Samplerate = 0; // Hz, 0 for the reserved index
    quint8 ChannelMode = 0;
    quint8 ModeExtension = 0;
    bool Copyright = false;
    bool Original = false;
    quint8 Emphasis = 0;
    bool Padding = false;
    quint16 FrameLength = 65535; // header included; 65535 when invalid
    bool Valid = false;
};

// Result of probing a frame for a Xing or VBRI header.
struct TVbrInfo {
    qint32 FrameCount = 0;
    qint32 FirstFrameLength = 0;
    bool Found = false;
};

// Texts of the file list's Mode column, indexed by ChannelMode.
extern const std::array<QString, 4> ChannelModeTexts;

// Size of an ID3v2 tag that starts `at` the given offset of the stream (header, body and
// footer), or 0 when there is none there. The stream position is changed.
qint64 Id3v2TagSizeAt(QIODevice &stream, qint64 at);

// Measures an MPEG audio stream from its first plausible frame chain and its Xing/VBRI
// header, without decoding audio or walking the whole stream.
class TMpegInfo {
public:
    TMpegInfo() = default;

    // Searches from the stream's current position (behind a leading ID3v2 tag) and fills
    // the fields. Returns 0 when a frame was accepted, 13 when none was.
    int ReadFromStream(QIODevice &stream);

    static TMpegHeader ParseFrameHeader(const uchar *bytes, qsizetype size, qsizetype position);
    static qint32 GetFrameLength(int version, int layer, bool padding, qint32 samplerate,
                                 qint32 bitrate);
    // `bytes`/`size` is the buffer that holds the frame; `frameStart` its offset there.
    static TVbrInfo FindXingHeader(const TMpegHeader &header, const uchar *bytes, qsizetype size,
                                   qsizetype frameStart);
    static TVbrInfo FindVbriHeader(const TMpegHeader &header, const uchar *bytes, qsizetype size,
                                   qsizetype frameStart);

    qint64 FileSize = 0;
    qint32 Version = 0;
    qint32 Layer = 0;
    bool Protection = false;
    quint16 Bitrate = 0;
    qint32 Samplerate = 0;
    quint8 ChannelMode = 0;
    quint8 ModeExtension = 0;
    bool Copyright = false;
    bool Original = false;
    quint8 Emphasis = 0;
    qint32 FrameCount = 0;
    qint32 Duration = 0;
    bool Vbr = false;
    bool Valid = false;
    qint64 FirstHeaderPosition = -1;
};
