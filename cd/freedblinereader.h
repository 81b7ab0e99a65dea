#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

class QIODevice;

// The part of `text` from `position` on, at most `length` bytes, clipped to what is there
// (what QByteArray::mid does for a view).
inline QByteArrayView clippedMid(QByteArrayView text, qsizetype position, qsizetype length = -1) {
    if (position >= text.size())
        return {};
    const qsizetype left = text.size() - position;
    return text.sliced(position, length < 0 || length > left ? left : length);
}

// Reads the lines of a local FreeDB file (a data file of many entries can be gigabytes) in
// chunks, never the whole file. A line is handed out without its "\n" or "\r\n"; a line
// longer than MaxLineLength is cut there and the rest of it passed over, so no line, however
// long, makes the reader hold more than one chunk and one line.
class TFreeDBLineReader {
public:
    static constexpr qsizetype MaxLineLength = 4096;

    explicit TFreeDBLineReader(QIODevice &device) : m_device(device) {}

    // The next line, valid until the next call; false at the end or after a read error.
    bool next(QByteArrayView &line);
    // Where the line last handed out begins in the file.
    qint64 linePosition() const { return m_linePosition; }
    // Goes on from `position` (a line start handed out before).
    bool seek(qint64 position);
    // The device failed while reading (not merely the end of the file).
    bool failed() const { return m_failed; }

private:
    bool fill();

    QIODevice &m_device;
    QByteArray m_buffer;
    QByteArray m_longLine;       // the front of a cut line
    qsizetype m_index = 0;       // the first byte not handed out yet
    qint64 m_bufferPosition = 0; // where m_buffer[0] is in the file
    qint64 m_linePosition = 0;
    bool m_end = false;
    bool m_failed = false;
};
