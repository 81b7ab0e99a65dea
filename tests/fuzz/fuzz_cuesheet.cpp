// CUE sheets: the parser, and an image laid out from the sheet over a small BIN of the
// same name, with a little of every audio track read.
#include "fuzzinput.h"
#include "outside/cddisc.h"
#include "outside/cuesheet.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    parseCueSheet(fuzzBytes(data, size));
    static const QString bin = [] {
        const QString path = fuzzFolder() + QStringLiteral("/input.bin");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(40 * CdSectorBytes + 100, '\x11'));
        return path;
    }();
    const QString cue = fuzzFile(data, size, "cue");
    auto disc = CdDisc::open(cue, nullptr);
    if (!disc)
        return 0;
    for (int i = 0; i < disc->toc().size(); ++i) {
        if (auto reader = disc->openTrack(i, {}, nullptr))
            reader->read(3 * CdSectorBytes + 8);
    }
    return 0;
}
