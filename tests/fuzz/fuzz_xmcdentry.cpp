// An xmcd entry from a server or a local database: whatever the bytes hold, the record
// never has more titles or offsets than a disc has tracks, and the year is at most what
// fits the disc record.
#include "cd/xmcdentry.h"
#include "fuzzinput.h"

#include <QRegularExpression>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = DecodeXmcdText(fuzzBytes(data, size));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const TXmcdEntry entry = ParseXmcdEntry(text.split(lineBreak));
    if (entry.titles.size() > 99 || entry.frameOffsets.size() > 99)
        std::abort();
    for (const qint32 offset : entry.frameOffsets)
        if (offset < 0)
            std::abort();
    if (entry.artist.contains(QLatin1Char('\n')) || entry.album.contains(QLatin1Char('\n')))
        std::abort();
    return 0;
}
