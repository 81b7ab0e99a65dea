#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>

// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, start 0xFFFFFFFF, final
// inversion), as zip and PNG use it.
class Crc32 {
public:
    void update(const char *data, qint64 length);
    quint32 value() const { return ~m_state; }

    // The checksum written as eight upper-case hexadecimal digits ("352441C2").
    static QString hexText(quint32 value);

private:
    quint32 m_state = 0xFFFFFFFFu;
};

// The CRC-32 of a whole file, read in large blocks. False when the file cannot be opened
// or read to its end, or when `cancel` became true on the way.
bool FileCrc32(const QString &path, quint32 &crc, const std::atomic_bool *cancel = nullptr);
