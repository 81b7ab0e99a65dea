// The playlist readers: the text of a list, the own format's entries with its index line
// and the import scanner for M3U, PLS and CSV lines, and both together over a file.
#include "fuzzinput.h"
#include "playlists/playlistformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString file = fuzzFile(data, size, "zvt");
    const PlaylistText text = ReadPlaylistText(file);
    ReadPlaylistEntries(file);
    int index = 0;
    OwnPlaylistEntries(text.lines, true, &index);
    for (const QString &line : text.lines)
        ResolvePlaylistEntry(line, QStringLiteral("/musik/listen"));
    ScanPlaylistLines(text.lines, QStringLiteral("/musik/listen"), false);
    ScanPlaylistLines(text.lines, QStringLiteral("/musik/listen"), true);
    return 0;
}
