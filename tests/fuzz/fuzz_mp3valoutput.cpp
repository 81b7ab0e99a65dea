// The reader of mp3val's output. The input is cut into pieces as a pipe would deliver
// them; each piece's first byte says its length.
#include "encoding/mp3val.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TMp3ValOutputReader reader;
    size_t at = 0;
    while (at < size) {
        const size_t length = qMin<size_t>(data[at++], size - at);
        const QStringList lines = reader.Read(fuzzBytes(data + at, length), at + length >= size);
        at += length;
        for (const QString &line : lines)
            if (IsMp3ValFaultLine(line) && !reader.Fault())
                __builtin_trap();
    }
    if (reader.Fault() && reader.Status() != TMp3ValStatus::Fehler)
        __builtin_trap();
    return 0;
}
