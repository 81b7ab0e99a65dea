#include "outside/audiowavheader.h"

#include <QtEndian>

namespace {
void put32(QByteArray &out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void put16(QByteArray &out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
} // namespace

QByteArray audioWavHeader(const AudioChannelInfo &info, qint64 dataBytes) {
    const quint16 channels = info.chans == 1 ? 1 : 2;
    const quint16 bits = info.eightBit ? 8 : 16;
    const quint16 blockAlign = channels * bits / 8;
    const quint32 rate = quint32(qMax(0, info.freq));
    const bool unknown = dataBytes < 0 || dataBytes > qint64(0xFFFFFFFFu - 36);
    QByteArray out;
    out.reserve(44);
    out.append("RIFF", 4);
    put32(out, unknown ? 0xFFFFFFFFu : quint32(dataBytes + 36));
    out.append("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * blockAlign);
    put16(out, blockAlign);
    put16(out, bits);
    out.append("data", 4);
    put32(out, unknown ? 0xFFFFFFFFu : quint32(dataBytes));
    return out;
}
