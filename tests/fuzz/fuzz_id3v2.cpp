// The ID3v2 reader, then the read-modify-write path on a memory file: a tag that was read
// gets a new title and is written back, and the result must read again.
#include "fuzzinput.h"
#include "metadata/id3v2tag.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QByteArray bytes = fuzzBytes(data, size);
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    TID3v2Tag tag;
    if (tag.ReadFromStream(input) != 0 || !tag.Exists)
        return 0;
    tag.SetText(TID3v2FrameKind::Title, QStringLiteral("Neuer Titel"));
    QByteArray file = bytes;
    QBuffer output(&file);
    output.open(QIODevice::ReadWrite);
    if (tag.WriteToStream(output) != 0)
        return 0;
    output.seek(0);
    TID3v2Tag again;
    again.ReadFromStream(output);
    return 0;
}
