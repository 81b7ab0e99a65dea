#include "metadata/mpeginfo.h"
#include "metadata/soundinfo.h"
#include "outside/readonlyfile.h"

#include <QByteArray>

#include <cmath>

namespace {

constexpr quint32 kAacRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                   16000, 12000, 11025, 8000,  7350,  0,     0,     0};
constexpr qint64 kChunk = 64 * 1024;

// Reads big-endian bit fields; running past the end sets `failed` instead of reading on.
class BitReader {
public:
    explicit BitReader(const QByteArray &data) : m_data(data) {}
    quint32 get(int bits) {
        quint32 v = 0;
        for (int i = 0; i < bits; ++i) {
            if (m_pos >= qint64(m_data.size()) * 8) {
                failed = true;
                return 0;
            }
            const uchar byte = uchar(m_data[m_pos / 8]);
            v = (v << 1) | ((byte >> (7 - m_pos % 8)) & 1);
            ++m_pos;
        }
        return v;
    }
    bool failed = false;

private:
    const QByteArray &m_data;
    qint64 m_pos = 0;
};

struct AacHeader {
    quint32 samplerate = 0;
    int channels = 0;
    qint64 bitrate = 0; // bit/s
    bool vbr = false;
};

bool readAdif(const QByteArray &head, AacHeader &h) {
    BitReader r(head);
    r.get(32); // "ADIF"
    if (r.get(1))
        r.get(72); // copyright id
    r.get(2);      // original/copy, home
    const bool variable = r.get(1) != 0;
    h.bitrate = r.get(23);
    h.vbr = variable;
    r.get(4); // number of program config elements - 1; the first one describes the stream
    if (!variable)
        r.get(20); // buffer fullness
    r.get(4 + 2);  // element instance tag, object type
    const quint32 rateIndex = r.get(4);
    const int front = int(r.get(4));
    const int side = int(r.get(4));
    const int back = int(r.get(4));
    const int lfe = int(r.get(2));
    r.get(3 + 4); // associated data, coupling channels
    if (r.get(1))
        r.get(4); // mono mixdown
    if (r.get(1))
        r.get(4); // stereo mixdown
    if (r.get(1))
        r.get(3); // matrix mixdown
    int channels = lfe;
    for (int i = 0; i < front + side + back; ++i) {
        channels += r.get(1) ? 2 : 1;
        r.get(4);
    }
    if (r.failed)
        return false;
    h.samplerate = kAacRates[rateIndex];
    h.channels = channels;
    return h.samplerate > 0 && h.bitrate > 0;
}

bool isAdtsHeader(const uchar *b) {
    return b[0] == 0xFF && (b[1] & 0xF6) == 0xF0;
}

// Walks the ADTS frames by their lengths, in chunks, up to the first byte that is not a
// frame header or a frame that runs past the end of the file.
bool readAdts(QIODevice &file, qint64 start, qint64 fileSize, AacHeader &h) {
    QByteArray buf;
    qint64 bufStart = start;
    qint64 pos = start;
    qint64 frames = 0;
    qint64 bytes = 0;
    int rateIndex = -1;
    while (pos + 7 <= fileSize) {
        if (pos + 7 > bufStart + buf.size()) {
            if (!file.seek(pos))
                break;
            buf = file.read(kChunk);
            bufStart = pos;
            if (buf.size() < 7)
                break;
        }
        const auto *b = reinterpret_cast<const uchar *>(buf.constData()) + (pos - bufStart);
        if (!isAdtsHeader(b))
            break;
        const int index = (b[2] >> 2) & 0xF;
        const int length = ((b[3] & 3) << 11) | (b[4] << 3) | (b[5] >> 5);
        if (length < 7 || pos + length > fileSize)
            break;
        if (frames == 0) {
            rateIndex = index;
            h.channels = ((b[2] & 1) << 2) | (b[3] >> 6);
            h.vbr = (((b[5] & 0x1F) << 6) | (b[6] >> 2)) == 0x7FF;
        } else if (index != rateIndex) {
            break; // not the same stream any more
        }
        ++frames;
        bytes += length;
        pos += length;
    }
    if (frames == 0 || rateIndex < 0)
        return false;
    h.samplerate = kAacRates[rateIndex];
    if (h.samplerate == 0)
        return false;
    h.bitrate =
        qint64(std::round(double(h.samplerate) * double(bytes) * 8 / 1024 / double(frames)));
    return h.bitrate > 0;
}

} // namespace

void ReadAacInfo(ReadOnlyFile &file, TMP4Record &record) {
    record = TMP4Record();
    record.Status = InfoOpenStatus(file);
    if (record.Status != InfoMeasured)
        return;
    const qint64 fileSize = file.size();
    const qint64 tagSize = Id3v2TagSizeAt(file, 0); // the audio starts behind it
    QByteArray head;
    if (file.seek(tagSize))
        head = file.read(512);
    AacHeader h;
    bool ok = false;
    if (head.size() >= 4 && head.startsWith("ADIF"))
        ok = readAdif(head, h);
    else if (head.size() >= 7 && isAdtsHeader(reinterpret_cast<const uchar *>(head.constData())))
        ok = readAdts(file, tagSize, fileSize, h);
    if (!ok) {
        record.Status = InfoNoValidHeader;
        return;
    }
    record.FileSize = quint32(fileSize);
    record.Samplerate = h.samplerate;
    record.ChannelMode = h.channels == 1   ? QStringLiteral("Mono")
                         : h.channels == 2 ? QStringLiteral("Stereo")
                                           : QStringLiteral("4 Kanal");
    record.Bitrate = quint16(qMin<qint64>(h.bitrate / 1000, 65535));
    record.Duration = double(fileSize - tagSize) * 8 / double(h.bitrate);
    record.VBR = h.vbr;
    record.Status = fileSize <= 0 ? InfoZeroSize : InfoMeasured;
}
