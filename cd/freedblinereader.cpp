#include "cd/freedblinereader.h"

#include <QIODevice>

#include <cstring>

namespace {
constexpr qint64 ChunkSize = 256 * 1024;
}

bool TFreeDBLineReader::fill() {
    if (m_end)
        return false;
    // Keep only what is not handed out yet, then append a chunk.
    m_buffer.remove(0, m_index);
    m_bufferPosition += m_index;
    m_index = 0;
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + ChunkSize);
    const qint64 got = m_device.read(m_buffer.data() + kept, ChunkSize);
    if (got < 0)
        m_failed = true;
    m_buffer.resize(kept + qMax<qint64>(got, 0));
    if (got <= 0)
        m_end = true;
    return got > 0;
}

bool TFreeDBLineReader::next(QByteArrayView &line) {
    if (m_failed)
        return false;
    for (;;) {
        const char *start = m_buffer.constData() + m_index;
        const qsizetype left = m_buffer.size() - m_index;
        const auto *newline = static_cast<const char *>(std::memchr(start, '\n', size_t(left)));
        qsizetype length = -1;
        qsizetype consumed = 0;
        if (newline) {
            length = newline - start;
            consumed = length + 1;
        } else if (left > MaxLineLength || (m_end && left > 0)) {
            // A line without end within reach: hand out its front, pass over the rest.
            length = left;
            consumed = left;
        }
        if (length < 0) {
            if (!fill() && m_buffer.size() == m_index)
                return false;
            continue;
        }
        m_linePosition = m_bufferPosition + m_index;
        const bool cut = !newline && left > MaxLineLength;
        if (length > MaxLineLength)
            length = MaxLineLength;
        else if (length > 0 && start[length - 1] == '\r')
            --length;
        line = QByteArrayView(start, length);
        m_index += consumed;
        if (cut) {
            // The rest of the long line is read and dropped up to its end.
            m_longLine = QByteArray(start, length);
            line = m_longLine;
            for (;;) {
                m_index = m_buffer.size();
                if (!fill())
                    break;
                const auto *end = static_cast<const char *>(
                    std::memchr(m_buffer.constData(), '\n', size_t(m_buffer.size())));
                if (end) {
                    m_index = end - m_buffer.constData() + 1;
                    break;
                }
            }
            return !m_failed;
        }
        return true;
    }
}

bool TFreeDBLineReader::seek(qint64 position) {
    if (position >= m_bufferPosition && position <= m_bufferPosition + m_buffer.size()) {
        m_index = qsizetype(position - m_bufferPosition);
        return true;
    }
    if (!m_device.seek(position))
        return false;
    m_buffer.clear();
    m_index = 0;
    m_bufferPosition = position;
    m_end = false;
    return true;
}
