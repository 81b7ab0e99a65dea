#include "metadata/mpeginfo.h"

#include <QByteArray>
#include <QIODevice>

#include <cmath>
#include <cstring>
#include <limits>

const std::array<QString, 4> ChannelModeTexts = {
    QStringLiteral("Stereo"), QStringLiteral("Joint stereo"),
    QStringLiteral("Dual channel (Stereo)"), QStringLiteral("Single channel (Mono)")};

namespace {

// The search reads through a sliding window so that a file full of false sync words costs
// one pass over its bytes, not a seek and a read per candidate.
constexpr qint64 kWindowSize = 64 * 1024;
// Room a candidate needs behind it: two frames of the largest kind (under 3 KB each) and
// the next header.
constexpr qint64 kLookAhead = 8 * 1024;
// The first frame of almost every file lies at the start of the search: the first window
// is small, so that reading a short file's info does not copy all of it.
constexpr qint64 kFirstWindowSize = 2 * kLookAhead;

// [version 1..3][layer 1..3][index]; MPEG-2.5 shares the MPEG-2 rows.
constexpr qint32 kBitrates[3][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};

constexpr qint32 kSamplerates[3][4] = {
    {44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}};

qint32 readBE32(const uchar *p) {
    return qint32((quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) |
                  quint32(p[3]));
}

int samplesPerFrame(int version, int layer) {
    if (layer == 1)
        return 384;
    if (layer == 2 || version == 1)
        return 1152;
    return 576;
}

bool readAt(QIODevice &stream, qint64 pos, qint64 len, QByteArray &out) {
    if (!stream.seek(pos))
        return false;
    out = stream.read(len);
    return out.size() == len;
}

} // namespace

qint64 Id3v2TagSizeAt(QIODevice &stream, qint64 at) {
    QByteArray h;
    if (!readAt(stream, at, 10, h))
        return 0;
    const auto *b = reinterpret_cast<const uchar *>(h.constData());
    if (b[0] != 'I' || b[1] != 'D' || b[2] != '3' || b[3] == 0xFF || b[4] == 0xFF)
        return 0;
    if ((b[6] | b[7] | b[8] | b[9]) & 0x80)
        return 0; // not a syncsafe size: no tag
    qint64 size =
        10 + ((qint64(b[6]) << 21) | (qint64(b[7]) << 14) | (qint64(b[8]) << 7) | qint64(b[9]));
    if (b[5] & 0x10)
        size += 10; // footer
    // A size past the end is a broken header, not a tag to jump over.
    if (at + size > stream.size())
        return 0;
    return size;
}

qint32 TMpegInfo::GetFrameLength(int version, int layer, bool padding, qint32 samplerate,
                                 qint32 bitrate) {
    if (samplerate == 0)
        return -2;
    const qint32 pad = padding ? 1 : 0;
    if (layer == 1)
        return 4 * (12000 * bitrate / samplerate + pad);
    if (layer == 2 || version == 1)
        return 144000 * bitrate / samplerate + pad;
    return 72000 * bitrate / samplerate + pad;
}

TMpegHeader TMpegInfo::ParseFrameHeader(const uchar *bytes, qsizetype size, qsizetype position) {
    TMpegHeader h;
    if (position < 0 || position + 4 > size)
        return h;
    const uchar *b = bytes + position;
    if (b[0] != 0xFF || b[1] < 0xE0)
        return h;
    switch ((b[1] >> 3) & 3) {
    case 0:
        h.Version = 3;
        break;
    case 1:
        h.Version = 0;
        break;
    case 2:
        h.Version = 2;
        break;
    default:
        h.Version = 1;
    }
    h.Layer = quint8(4 - ((b[1] >> 1) & 3));
    h.Protection = (b[1] & 1) == 0;
    if (h.Version == 0 || h.Layer == 4)
        return h;
    const int bitrateIndex = b[2] >> 4;
    if (bitrateIndex == 15)
        return h;
    h.Bitrate = kBitrates[h.Version - 1][h.Layer - 1][bitrateIndex];
    h.Samplerate = kSamplerates[h.Version - 1][(b[2] >> 2) & 3];
    h.Padding = (b[2] & 2) != 0;
    h.ChannelMode = b[3] >> 6;
    h.ModeExtension = (b[3] >> 4) & 3;
    h.Copyright = (b[3] & 8) != 0;
    h.Original = (b[3] & 4) != 0;
    h.Emphasis = b[3] & 3;
    if (h.Version == 1 && h.Layer == 2) {
        const bool mono = h.ChannelMode == 3;
        switch (h.Bitrate) {
        case 32:
        case 48:
        case 56:
        case 80:
            if (!mono)
                return h;
            break;
        case 224:
        case 256:
        case 320:
        case 384:
            if (mono)
                return h;
            break;
        default:
            break;
        }
    }
    const qint32 len = GetFrameLength(h.Version, h.Layer, h.Padding, h.Samplerate, h.Bitrate);
    if (len < 1)
        return h;
    h.FrameLength = quint16(len);
    h.Valid = true;
    return h;
}

namespace {
// Where a Xing or Info tag sits: behind the header and the side information.
qsizetype vbrTagOffset(const TMpegHeader &header, qsizetype frameStart) {
    const bool mono = header.ChannelMode == 3;
    return frameStart + (header.Version == 1 ? (mono ? 21 : 36) : (mono ? 13 : 21));
}

bool isInfoFrame(const TMpegHeader &header, const uchar *bytes, qsizetype size,
                 qsizetype frameStart) {
    const qsizetype tag = vbrTagOffset(header, frameStart);
    return tag + 4 <= size && std::memcmp(bytes + tag, "Info", 4) == 0;
}
} // namespace

TVbrInfo TMpegInfo::FindXingHeader(const TMpegHeader &header, const uchar *bytes, qsizetype size,
                                   qsizetype frameStart) {
    TVbrInfo info;
    const qsizetype tag = vbrTagOffset(header, frameStart);
    if (tag + 11 >= size)
        return info;
    const uchar *t = bytes + tag;
    if (t[0] != 'X' || t[1] != 'i' || t[2] != 'n' || t[3] != 'g')
        return info;
    if (t[7] & 1)
        info.FrameCount = readBE32(t + 8);
    info.FirstFrameLength = header.FrameLength;
    info.Found = true;
    return info;
}

TVbrInfo TMpegInfo::FindVbriHeader(const TMpegHeader &header, const uchar *bytes, qsizetype size,
                                   qsizetype frameStart) {
    TVbrInfo info;
    if (frameStart + 53 >= size)
        return info;
    const uchar *t = bytes + frameStart + 36;
    if (t[0] != 'V' || t[1] != 'B' || t[2] != 'R' || t[3] != 'I')
        return info;
    info.FrameCount = readBE32(bytes + frameStart + 50);
    info.FirstFrameLength = header.FrameLength;
    info.Found = true;
    return info;
}

int TMpegInfo::ReadFromStream(QIODevice &stream) {
    Valid = false;
    FirstHeaderPosition = -1;
    FileSize = stream.size();
    qint64 start = stream.pos();
    // Cover pictures in a leading ID3v2 tag can hold byte runs that pass the chain check,
    // so the search begins behind the tag.
    start += Id3v2TagSizeAt(stream, start);

    QByteArray window;
    qint64 winStart = start;
    auto loadWindow = [&](qint64 pos, qint64 size) {
        winStart = pos;
        window.clear();
        if (stream.seek(pos))
            window = stream.read(size);
    };
    loadWindow(start, kFirstWindowSize);

    QByteArray frameBuf;
    QByteArray syncBuf;
    for (qint64 p = start; p + 3 < FileSize; ++p) {
        qint64 off = p - winStart;
        const bool windowReachesEnd = winStart + window.size() >= FileSize;
        if (off > 0 &&
            (off >= window.size() - 4 || (!windowReachesEnd && off + kLookAhead > window.size()))) {
            loadWindow(p, kWindowSize);
            off = 0;
        }
        const auto *win = reinterpret_cast<const uchar *>(window.constData());
        const TMpegHeader h1 = ParseFrameHeader(win, window.size(), off);
        if (!h1.Valid)
            continue;
        const qint64 l1 = h1.FrameLength;
        if (p + l1 + 3 >= FileSize)
            continue;

        // The first frame and the following header, from the window or read on their own.
        const uchar *fb = win;
        qsizetype fbSize = window.size();
        qsizetype fs = off;
        if (off + l1 + 4 > window.size()) {
            if (!readAt(stream, p, l1 + 4, frameBuf))
                continue;
            fb = reinterpret_cast<const uchar *>(frameBuf.constData());
            fbSize = frameBuf.size();
            fs = 0;
        }

        TVbrInfo vbr = FindXingHeader(h1, fb, fbSize, fs);
        bool chained = false;
        if (!vbr.Found) {
            vbr = FindVbriHeader(h1, fb, fbSize, fs);
            chained = vbr.Found; // a VBRI frame needs no further check
        }
        TMpegHeader h2;
        if (!chained) {
            h2 = ParseFrameHeader(fb, fbSize, fs + l1);
            if (!h2.Valid)
                continue;
            const qint64 third = p + l1 + h2.FrameLength;
            if (third + 3 >= FileSize)
                continue;
            const uchar *s = nullptr;
            const qint64 syncOff = third - winStart;
            if (syncOff >= 0 && syncOff + 2 <= window.size()) {
                s = win + syncOff;
            } else {
                if (!readAt(stream, third, 4, syncBuf))
                    continue;
                s = reinterpret_cast<const uchar *>(syncBuf.constData());
            }
            if (s[0] != 0xFF || s[1] < 0xE0)
                continue;
        }

        // Frame count, average bitrate and duration; a failing division rejects the
        // candidate.
        qint64 payload = 0;
        qint64 frameCount = 0;
        qint64 bitrate = 0;
        if (vbr.Found) {
            payload = FileSize - p - vbr.FirstFrameLength;
            frameCount = vbr.FrameCount;
            if (frameCount <= 0)
                continue;
            const double frameBytes =
                double(frameCount) * samplesPerFrame(h1.Version, h1.Layer) / 8.0;
            const double avg = (h1.Samplerate / 1000.0) * double(payload) / frameBytes;
            if (!std::isfinite(avg) || avg >= 65536.0)
                continue; // does not fit the bitrate field
            bitrate = qint64(std::trunc(avg));
        } else {
            // A CBR stream may open with an "Info" frame written at a smaller bitrate than
            // the audio (ffmpeg does so); the stream's own bitrate is in the next frame.
            const TMpegHeader &rate = isInfoFrame(h1, fb, fbSize, fs) ? h2 : h1;
            payload = FileSize - p;
            frameCount = qint64(std::trunc(double(payload) / double(rate.FrameLength)));
            bitrate = rate.Bitrate;
        }
        if (bitrate <= 0 || frameCount > std::numeric_limits<qint32>::max())
            continue;
        const qint64 duration = payload * 8 / (bitrate * 1000);

        Version = h1.Version;
        Layer = h1.Layer;
        Protection = h1.Protection;
        Samplerate = h1.Samplerate;
        ChannelMode = h1.ChannelMode;
        ModeExtension = h1.ModeExtension;
        Copyright = h1.Copyright;
        Original = h1.Original;
        Emphasis = h1.Emphasis;
        FrameCount = qint32(frameCount);
        Bitrate = quint16(bitrate);
        Vbr = vbr.Found;
        Duration = qint32(qMin<qint64>(duration, std::numeric_limits<qint32>::max()));
        Valid = true;
        FirstHeaderPosition = p;
        return 0;
    }
    return 13;
}
