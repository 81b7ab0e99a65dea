#include "metadata/mpeginfo.h"
#include "metadata/soundinfo.h"
#include "outside/readonlyfile.h"

#include <QByteArray>

#include <cmath>

namespace {

// An Ogg page is at most 27 + 255 + 255 * 255 bytes, so the last complete page lies in a
// tail of this size.
constexpr qint64 kTailSize = 65307 + 27;
constexpr qsizetype kPageHeader = 27;

quint32 le32(const uchar *p) {
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint64 le64(const uchar *p) {
    return quint64(le32(p)) | (quint64(le32(p + 4)) << 32);
}

struct VorbisId {
    quint32 serial = 0;
    int channels = 0;
    quint32 samplerate = 0;
    qint32 nominalBitrate = 0;
};

// The first page must carry the Vorbis identification packet.
bool readIdentification(QIODevice &file, qint64 at, VorbisId &id) {
    if (!file.seek(at))
        return false;
    const QByteArray head = file.read(kPageHeader + 255);
    if (head.size() < kPageHeader)
        return false;
    const auto *b = reinterpret_cast<const uchar *>(head.constData());
    if (memcmp(b, "OggS", 4) != 0 || b[4] != 0)
        return false;
    const int segments = b[26];
    if (head.size() < kPageHeader + segments || segments == 0)
        return false;
    const qint64 packetStart = at + kPageHeader + segments;
    if (!file.seek(packetStart))
        return false;
    const QByteArray packet = file.read(30); // the identification header is 30 bytes
    if (packet.size() < 30 || b[kPageHeader] < 30)
        return false;
    const auto *v = reinterpret_cast<const uchar *>(packet.constData());
    if (v[0] != 1 || memcmp(v + 1, "vorbis", 6) != 0 || le32(v + 7) != 0)
        return false;
    id.serial = le32(b + 14);
    id.channels = v[11];
    id.samplerate = le32(v + 12);
    id.nominalBitrate = qint32(le32(v + 20));
    return true;
}

// The granule position of the last complete page of the stream, 0 when none is found.
quint64 lastGranule(QIODevice &file, qint64 fileSize, qint64 streamStart, quint32 serial) {
    const qint64 from = qMax(streamStart, fileSize - kTailSize);
    if (!file.seek(from))
        return 0;
    const QByteArray tail = file.read(fileSize - from);
    const auto *t = reinterpret_cast<const uchar *>(tail.constData());
    const qsizetype n = tail.size();
    for (qsizetype i = n - kPageHeader; i >= 0; --i) {
        if (t[i] != 'O' || memcmp(t + i, "OggS", 4) != 0 || t[i + 4] != 0)
            continue;
        const int segments = t[i + 26];
        if (i + kPageHeader + segments > n)
            continue;
        qsizetype body = 0;
        for (int s = 0; s < segments; ++s)
            body += t[i + kPageHeader + s];
        if (i + kPageHeader + segments + body > n)
            continue; // cut off: not a whole page
        const quint64 granule = le64(t + i + 6);
        if (le32(t + i + 14) != serial || granule == ~quint64(0))
            continue;
        return granule;
    }
    return 0;
}

} // namespace

void ReadOggInfo(ReadOnlyFile &file, TOGGRecord &record) {
    record = TOGGRecord();
    record.Status = InfoOpenStatus(file);
    if (record.Status != InfoMeasured)
        return;
    const qint64 fileSize = file.size();
    const qint64 tagSize = Id3v2TagSizeAt(file, 0); // the audio starts behind it
    VorbisId id;
    if (!readIdentification(file, tagSize, id)) {
        record.Status = InfoNoValidHeader;
        return;
    }
    const double audioBytes = double(fileSize - tagSize);
    const quint64 samples = lastGranule(file, fileSize, tagSize, id.serial);
    double duration = 0;
    if (samples > 0 && id.samplerate > 0)
        duration = double(samples) / id.samplerate;
    else if (id.nominalBitrate > 0 && id.channels > 0)
        duration = audioBytes / id.nominalBitrate / id.channels / 125 * 2;
    const double bitrate = duration > 0 ? std::round(audioBytes / duration / 125) : 0;

    record.FileSize = quint32(fileSize);
    record.Samplerate = id.samplerate;
    record.Duration = duration;
    record.Bitrate = bitrate > 0 && bitrate < 65536 ? quint16(bitrate) : 0;
    if (id.channels == 1)
        record.ChannelMode = QStringLiteral("Mono");
    else if (id.channels == 2)
        record.ChannelMode = QStringLiteral("Stereo");
    else if (id.channels > 2)
        record.ChannelMode = QStringLiteral("Multichannel");
    else
        record.ChannelMode = QStringLiteral("Unknown");
    const bool valid = (id.channels == 1 || id.channels == 2 || id.channels == 6) &&
                       id.samplerate > 0 && duration > 0.1 && record.Bitrate != 0;
    if (!valid)
        record.Status = InfoNoValidHeader;
    else
        record.Status = fileSize <= 0 ? InfoZeroSize : InfoMeasured;
}
