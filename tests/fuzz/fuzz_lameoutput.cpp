// The readers of lame's output while encoding and decoding. The input is cut into pieces
// as a pipe would deliver them; each piece's first byte says its length and stream.
#include "encoding/lameoutput.h"
#include "encoding/prozessvar.h"
#include "fuzzinput.h"

#include <QDateTime>

namespace {
template <typename Reader> void feed(const uint8_t *data, size_t size) {
    TProzessVar state;
    state.jobStart = QDateTime::fromSecsSinceEpoch(1700000000);
    state.fileStart = state.jobStart;
    QStringList log;
    Reader reader(state, log);
    QDateTime now = state.jobStart;
    size_t at = 0;
    while (at < size) {
        const uint8_t control = data[at++];
        const size_t length = qMin<size_t>(control & 0x7F, size - at);
        now = now.addMSecs(700);
        reader.Read(fuzzBytes(data + at, length), at + length >= size, control & 0x80, now);
        at += length;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    feed<TEncodeOutputReader>(data, size);
    feed<TDecodeOutputReader>(data, size);
    return 0;
}
