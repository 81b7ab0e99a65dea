// The manager's tools on names and playlist texts from the disk: the whole-word name test,
// the automatic playlists' name rule and the adjusting of a moved entry in a playlist text.
#include "fuzzinput.h"
#include "playlists/autoplaylists.h"
#include "playlists/playlistlocate.h"
#include "playlists/playlistnamesearch.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    // The first line is a name and a term, the rest a playlist.
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    const QString head = cut < 0 ? text : text.left(cut);
    const QString body = cut < 0 ? QString() : text.mid(cut + 1);
    const QString term = head.section(QLatin1Char('|'), 1, 1);
    // A whole-word match is also a match in the plain sense.
    if (PlaylistNameMatches(head, term, true) && !PlaylistNameMatches(head, term, false))
        std::abort();

    int counter = 1;
    const QString name =
        FitAutoPlaylistName(AutoPlaylistName(head, QStringLiteral("MP3")), counter);
    if (name.toUtf8().size() > MaxFileNameBytes)
        std::abort();

    bool changed = false;
    for (const QString &entry : {QStringLiteral("/m/Old/a.mp3"), QStringLiteral("..\\Old\\a.mp3"),
                                 head.section(QLatin1Char('|'), 0, 0)}) {
        const QString adjusted = AdjustPlaylistEntry(body, QStringLiteral("/m/Listen"), entry,
                                                     QStringLiteral("/m/New/a.mp3"), &changed);
        if (!changed && adjusted != body)
            std::abort();
        EntryFileName(entry);
    }
    return 0;
}
