// The WAV/AIFF path: the info reader, then the decoder's length and its first blocks. The
// first byte picks the extension the file gets.
#include "fuzzinput.h"
#include "metadata/soundinfo.h"
#include "outside/audiodecoder.h"
#include "support/recordingprompter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const QString path = fuzzFile(data + 1, size - 1, data[0] & 1 ? "aiff" : "wav");
    RecordingPrompter prompter;
    TWAVRecord record;
    ReadWavInfo(path, record, prompter);
    int error = 0;
    if (auto decoder = AudioDecoder::open(path, &error)) {
        decoder->lengthBytes();
        for (int i = 0; i < 4 && !decoder->read(65536).isEmpty(); ++i) {
        }
        decoder->bytesToSeconds(decoder->position());
    }
    return 0;
}
