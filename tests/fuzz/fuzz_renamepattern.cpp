// The renaming pattern over values from the input: the first byte sets the offsets and
// the %R choice, then the pattern and the values follow, separated by NUL bytes.
#include "fuzzinput.h"
#include "metadata/renamepattern.h"

#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const QList<QByteArray> parts = fuzzBytes(data + 1, size - 1).split('\0');
    const auto part = [&](int i) {
        return i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString();
    };
    TRenameValues v;
    v.oldName = part(1);
    v.title = part(2);
    v.artist = part(3);
    v.album = part(4);
    v.track = part(5);
    v.year = part(6);
    v.genre = part(7);
    v.lengthText = part(8);
    TRenameOptions o;
    o.offsetX = (flags & 0x1F) - 15; // beyond the range too: the expansion clamps
    o.offsetY = ((flags >> 3) & 0x1F) - 15;
    o.replaceAll = flags & 0x80;
    o.counterWidth = flags & 0x1F;
    o.restartOnFolderChange = flags & 0x40;
    const QString pattern = part(0);
    RenamePatternValid(pattern);
    QList<TFileListStr> rows{{v.oldName, {}, QStringLiteral("/a/"), 0},
                             {v.oldName, {}, QStringLiteral("/b/"), 1}};
    BuildRenamePreview(rows, pattern, o, [&](int) -> const TRenameValues & { return v; });
    ExpandRenamePattern(pattern, v, 999999, 2, o);
    return 0;
}
