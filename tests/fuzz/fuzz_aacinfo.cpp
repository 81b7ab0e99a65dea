// The AAC (ADTS) info reader.
#include "fuzzinput.h"
#include "metadata/soundinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TMP4Record record;
    ReadAacInfo(fuzzFile(data, size, "aac"), record);
    return 0;
}
