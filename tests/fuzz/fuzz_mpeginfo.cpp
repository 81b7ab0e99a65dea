// The MPEG frame search over arbitrary bytes.
#include "fuzzinput.h"
#include "metadata/mpeginfo.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QByteArray bytes = fuzzBytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TMpegInfo info;
    info.ReadFromStream(buffer);
    return 0;
}
