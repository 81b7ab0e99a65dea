#include "outside/cddisc.h"

#include <cstring>

qint64 CdTrackReader::read(char *buffer, qint64 maxBytes) {
    if (!buffer || maxBytes < 0) {
        m_error.set(AudioError::IllegalParam);
        return -1;
    }
    if (m_error.code() != AudioError::Ok)
        return -1;
    maxBytes -= maxBytes % 4; // whole stereo sample frames
    const qint64 length = lengthBytes();
    maxBytes = qMin(maxBytes, length - m_position);
    qint64 copied = 0;
    // The rest of a sector a smaller read left behind comes first.
    if (!m_carry.isEmpty() && maxBytes > 0) {
        const qint64 n = qMin<qint64>(maxBytes, m_carry.size());
        std::memcpy(buffer, m_carry.constData(), size_t(n));
        m_carry.remove(0, n);
        copied = n;
    }
    const qint64 wholeSectors = (maxBytes - copied) / CdSectorBytes;
    if (wholeSectors > 0) {
        const qint32 first = qint32((m_position + copied) / CdSectorBytes);
        const qint32 got = readSectors(first, qint32(wholeSectors), buffer + copied);
        copied += qint64(got) * CdSectorBytes;
        if (got < wholeSectors)
            return finishRead(copied);
    }
    const qint64 rest = maxBytes - copied;
    if (rest > 0) {
        QByteArray sector(CdSectorBytes, Qt::Uninitialized);
        const qint32 first = qint32((m_position + copied) / CdSectorBytes);
        if (readSectors(first, 1, sector.data()) < 1)
            return finishRead(copied);
        std::memcpy(buffer + copied, sector.constData(), size_t(rest));
        m_carry = sector.mid(rest);
        copied += rest;
    }
    m_position += copied;
    return copied;
}

bool CdTrackReader::setPosition(qint64 bytes) {
    bytes = qBound<qint64>(0, bytes, lengthBytes());
    m_position = bytes - bytes % CdSectorBytes; // reads continue at a sector's start
    m_carry.clear();
    return true;
}

// After a read error: what was read before it is delivered, the next call gives -1.
qint64 CdTrackReader::finishRead(qint64 copied) {
    m_position += copied;
    return copied > 0 ? copied : -1;
}

void CdTrackReader::failAt(qint32 sector, int code) {
    m_error.set(code);
    m_errorText = QStringLiteral("Lesefehler in Sektor %1 des Tracks").arg(sector);
}
