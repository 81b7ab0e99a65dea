#include "core/crc32.h"

#include <QFile>

#include <array>
#include <vector>

namespace {
// The byte table, built once on first use.
const std::array<quint32, 256> &crcTable() {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}
} // namespace

void Crc32::update(const char *data, qint64 length) {
    const std::array<quint32, 256> &table = crcTable();
    quint32 c = m_state;
    for (qint64 i = 0; i < length; ++i)
        c = table[(c ^ static_cast<quint8>(data[i])) & 0xFFu] ^ (c >> 8);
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
    std::vector<char> block(1 << 20);
    Crc32 sum;
    for (;;) {
        if (cancel && cancel->load())
            return false;
        const qint64 got = file.read(block.data(), qint64(block.size()));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        sum.update(block.data(), got);
    }
    crc = sum.value();
    return true;
}
