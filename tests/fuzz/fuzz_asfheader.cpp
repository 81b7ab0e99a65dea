// The ASF header walker behind the WMA tag and info readers.
#include "fuzzinput.h"
#include "metadata/asfheader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TAsfHeader header;
    header.read(fuzzFile(data, size, "wma"));
    return 0;
}
