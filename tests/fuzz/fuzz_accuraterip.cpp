// A reply of the AccurateRip database: whatever it holds, a read reply accounts for every
// byte with whole blocks of one to 255 tracks, a refused one hands on no block, and a
// verdict made from it is one of the three texts.
#include "cd/accuraterip.h"
#include "fuzzinput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    QList<TAccurateRipBlock> blocks;
    const bool ok = ParseAccurateRipReply(bytes, blocks);
    if (!ok && !blocks.isEmpty())
        std::abort();
    qsizetype used = 0;
    for (const TAccurateRipBlock &block : blocks) {
        if (block.tracks.isEmpty() || block.tracks.size() > 255)
            std::abort();
        used += 13 + 9 * block.tracks.size();
    }
    if (ok && used != bytes.size())
        std::abort();
    if (ok) {
        TAccurateRipDiscIds ids;
        ids.audioTracks = int(blocks.first().tracks.size());
        ids.id1 = blocks.first().id1;
        ids.id2 = blocks.first().id2;
        ids.cddb = blocks.first().cddb;
        const TAccurateRipVerdict verdict =
            AccurateRipVerdictFor(blocks, ids, 0, blocks.first().tracks.first().crc, 0);
        if (verdict.match != TAccurateRipVerdict::Match::Accurate &&
            blocks.first().tracks.first().confidence > 0)
            std::abort();
        if (verdict.text().isEmpty())
            std::abort();
    }
    return 0;
}
