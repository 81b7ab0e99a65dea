// Carrying renames into the bytes of a playlist of any kind (own format, M3U, PLS, CSV).
#include "fuzzinput.h"
#include "playlists/renamerun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QByteArray bytes = fuzzBytes(data, size);
    const QList<TRenamedPath> renames{
        {QStringLiteral("/m/Alt.mp3"), QStringLiteral("/m/Neu.mp3")},
        {QStringLiteral("/m/pl/a b.mp3"), QStringLiteral("/m/pl/ä_1.mp3")},
        {QStringLiteral("/x.mp3"), QStringLiteral("/y.mp3")}};
    RenameInPlaylistBytes(bytes, QStringLiteral("/m/pl"), renames);
    return 0;
}
