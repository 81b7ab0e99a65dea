// The normaliser on any file: the header reader with every size it finds, then both passes
// into a new file. Whatever the input, nothing may read or write outside its buffers, and
// the file keeps its length.
#include "encoding/wavnormalizer.h"
#include "fuzzinput.h"

#include <QBuffer>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QByteArray bytes = fuzzBytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TWavNormHeader header;
    if (ReadWavNormHeader(buffer, header) == WavNormHeaderStatus::Ok &&
        (header.dataOffset + header.dataSize > qint64(size) || header.dataSize < 0))
        __builtin_trap();

    const QString path = fuzzFile(data, size, "wav");
    TWavNormalizer normalizer(98, {});
    normalizer.normalize(path);
    if (QFileInfo(path).size() != qint64(size))
        __builtin_trap();
    return 0;
}
