#include "core/boundedread.h"

#include <QIODevice>

QByteArray readAtMost(QIODevice &device, qint64 limit) {
    constexpr qint64 chunk = 64 * 1024;
    QByteArray bytes;
    while (bytes.size() <= limit) {
        const qint64 want = qMin(chunk, limit + 1 - bytes.size());
        const qsizetype at = bytes.size();
        bytes.resize(at + qsizetype(want));
        const qint64 got = device.read(bytes.data() + at, want);
        bytes.resize(at + qsizetype(qMax<qint64>(0, got)));
        if (got <= 0)
            break;
    }
    return bytes;
}
