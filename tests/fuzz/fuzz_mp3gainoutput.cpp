// The reader of mp3gain's output. The input is cut into pieces as a pipe would deliver
// them; each piece's first byte says its length (low 7 bits) and channel (high bit).
#include "encoding/mp3gain.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    for (bool constantMode : {false, true}) {
        TMp3GainOutputReader reader(constantMode);
        size_t at = 0;
        while (at < size) {
            const uint8_t control = data[at++];
            const size_t length = qMin<size_t>(control & 0x7F, size - at);
            reader.Read(fuzzBytes(data + at, length), at + length >= size, control & 0x80);
            at += length;
            reader.TakeLog();
            if (reader.Percent() > 100 || reader.Errors() < reader.NoChangeLines())
                __builtin_trap();
        }
    }
    return 0;
}
