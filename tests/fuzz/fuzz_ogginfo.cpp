// The Ogg Vorbis info reader.
#include "fuzzinput.h"
#include "metadata/soundinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TOGGRecord record;
    ReadOggInfo(fuzzFile(data, size, "ogg"), record);
    return 0;
}
