// The ID3v1 reader with its Lyrics3 part, on a file of arbitrary bytes.
#include "fuzzinput.h"
#include "metadata/id3v1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TID3v1 tag;
    tag.ReadFromFile(fuzzFile(data, size, "mp3"));
    return 0;
}
