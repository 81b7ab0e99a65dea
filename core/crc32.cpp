#include "core/crc32.h"

#include <QFile>

#include <array>
#include <memory>

namespace {
using Tables = std::array<std::array<quint32, 256>, 8>;

// Eight tables, built once on first use: table k advances a byte by k further bytes of
// zeros, so eight bytes are folded in one step ("slicing by 8").
const Tables &crcTables() {
    static const Tables tables = [] {
        Tables t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (quint32 n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k)
                t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
        return t;
    }();
    return tables;
}
} // namespace

void Crc32::update(const char *data, qint64 length) {
    const Tables &t = crcTables();
    const auto *p = reinterpret_cast<const quint8 *>(data);
    quint32 c = m_state;
    for (; length >= 8; length -= 8, p += 8) {
        const quint32 low =
            c ^ (quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        c = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^
            t[4][low >> 24] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; length > 0; --length, ++p)
        c = t[0][(c ^ *p) & 0xFFu] ^ (c >> 8);
    m_state = c;
}

QString Crc32::hexText(quint32 value) {
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

bool FileCrc32(const QString &path, quint32 &crc, const std::atomic_bool *cancel) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Large blocks: the checksum is the same for any block size, the system calls fewer.
    constexpr qint64 blockSize = 256 * 1024;
    const std::unique_ptr<char[]> block(new char[blockSize]); // no zero-fill: read over
    Crc32 sum;
    for (;;) {
        if (cancel && cancel->load())
            return false;
        const qint64 got = file.read(block.get(), blockSize);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        sum.update(block.get(), got);
    }
    crc = sum.value();
    return true;
}
