#include "outside/audiopcmsource.h"

QByteArray AudioPcmSource::read(qint64 maxBytes) {
    QByteArray out(qMax<qint64>(0, maxBytes), Qt::Uninitialized);
    const qint64 n = read(out.data(), maxBytes);
    out.resize(qMax<qint64>(0, n));
    return out;
}
