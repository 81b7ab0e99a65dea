// Reads the two ASF header objects that the file list needs: file properties (duration)
// and the audio stream's properties (format). Every object size is checked against its
// parent before it is used.
#include "core/soundinfo.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr uchar kHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                   0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr uchar kFilePropertiesGuid[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                           0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr uchar kStreamPropertiesGuid[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                             0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr uchar kAudioMediaGuid[16] = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                                       0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};

constexpr qint64 kObjectHeader = 24;         // GUID + 64-bit size
constexpr qint64 kFileProperties = 104;      // fixed size of the file properties object
constexpr qint64 kStreamFormatEnd = 78 + 16; // stream properties up to the WAVEFORMATEX fields
constexpr int kMaxObjects = 4096;

quint64 le(const uchar *p, int bytes) {
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

struct AsfAudio {
    bool haveFile = false;
    bool haveAudio = false;
    quint64 playDuration = 0; // 100 ns units
    quint64 preroll = 0;      // ms
    int channels = 0;
    quint32 samplerate = 0;
    quint32 bytesPerSecond = 0;
};

bool readObjects(QFile &file, qint64 fileSize, AsfAudio &a) {
    if (!file.seek(0))
        return false;
    const QByteArray top = file.read(30);
    if (top.size() < 30)
        return false;
    const auto *t = reinterpret_cast<const uchar *>(top.constData());
    if (memcmp(t, kHeaderGuid, 16) != 0)
        return false;
    const quint64 headerSize = le(t + 16, 8);
    if (headerSize < 30 || headerSize > quint64(fileSize))
        return false;
    const qint64 end = qint64(headerSize);
    const quint32 count = quint32(le(t + 24, 4));

    qint64 pos = 30;
    for (quint32 i = 0; i < count && i < kMaxObjects && pos + kObjectHeader <= end; ++i) {
        if (!file.seek(pos))
            return false;
        const QByteArray oh = file.read(kObjectHeader);
        if (oh.size() < kObjectHeader)
            return false;
        const auto *o = reinterpret_cast<const uchar *>(oh.constData());
        const quint64 size = le(o + 16, 8);
        if (size < quint64(kObjectHeader) || size > quint64(end - pos))
            return false;
        if (memcmp(o, kFilePropertiesGuid, 16) == 0 && size >= quint64(kFileProperties)) {
            const QByteArray body = file.read(kFileProperties - kObjectHeader);
            if (body.size() < kFileProperties - kObjectHeader)
                return false;
            const auto *b = reinterpret_cast<const uchar *>(body.constData()) - kObjectHeader;
            a.playDuration = le(b + 64, 8);
            a.preroll = le(b + 80, 8);
            a.haveFile = true;
        } else if (memcmp(o, kStreamPropertiesGuid, 16) == 0 && !a.haveAudio &&
                   size >= quint64(kStreamFormatEnd)) {
            const QByteArray body = file.read(kStreamFormatEnd - kObjectHeader);
            if (body.size() < kStreamFormatEnd - kObjectHeader)
                return false;
            const auto *b = reinterpret_cast<const uchar *>(body.constData()) - kObjectHeader;
            const quint32 formatLength = quint32(le(b + 64, 4));
            if (memcmp(b + 24, kAudioMediaGuid, 16) == 0 && formatLength >= 16) {
                a.channels = int(le(b + 80, 2));
                a.samplerate = quint32(le(b + 82, 4));
                a.bytesPerSecond = quint32(le(b + 86, 4));
                a.haveAudio = true;
            }
        }
        pos += qint64(size);
    }
    return a.haveFile && a.haveAudio;
}

} // namespace

void ReadWmaInfo(const QString &path, TWMARecord &record) {
    record = TWMARecord();
    if (!QFileInfo::exists(path)) {
        record.Status = InfoFileMissing;
        return;
    }
    QFile file(path);
    AsfAudio a;
    if (!file.open(QIODevice::ReadOnly) || !readObjects(file, file.size(), a) ||
        a.samplerate == 0) {
        record.Status = InfoNoValidHeader;
        return;
    }
    const qint64 fileSize = file.size();
    record.FileSize = quint32(fileSize);
    record.Samplerate = a.samplerate;
    record.ChannelMode = a.channels == 1   ? QStringLiteral("Mono")
                         : a.channels == 2 ? QStringLiteral("Stereo")
                                           : QStringLiteral("Unknown");
    record.Bitrate = quint16(qMin<quint64>(quint64(a.bytesPerSecond) * 8 / 1000, 65535));
    // The play duration includes the preroll.
    const double duration = double(a.playDuration) / 1e7 - double(a.preroll) / 1000.0;
    record.Duration = duration > 0 ? duration : 0;
    record.Status = fileSize <= 0 ? InfoZeroSize : InfoMeasured;
}
