// A reply of the MusicBrainz service: whatever it holds, the readers hand on only releases
// with a well-formed id and one-line texts, never more than a page of them, a failed read
// hands on nothing, and the entry lines made from a release stay one line per value. A
// disc-id reply gives one artist per title.
#include "fuzzinput.h"
#include "metadata/musicbrainzsearch.h"

#include <cstdlib>

namespace {
void checkRelease(const TOnlineRelease &release) {
    if (release.id.size() != 36 || release.category.isEmpty() ||
        !release.coverUrl.startsWith(QLatin1String("https://coverartarchive.org/release/")))
        std::abort();
    const QStringList lines = OnlineReleaseEntryLines(release);
    if (lines.size() != 4 + release.titles.size())
        std::abort();
    for (const QString &line : lines)
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray json = fuzzBytes(data, size);
    QList<TOnlineRelease> releases;
    int total = -1;
    const bool listOk = ParseMusicBrainzReleaseList(json, releases, total);
    if (total < 0 || (!listOk && (total != 0 || !releases.isEmpty())) ||
        releases.size() > TMusicBrainzSearch::MaxReleasesPerPage || total < releases.size())
        std::abort();
    for (const TOnlineRelease &release : releases) {
        if (!release.titles.isEmpty())
            std::abort();
        checkRelease(release);
    }
    const bool discOk = ParseMusicBrainzDiscReleases(
        json, QStringLiteral("lwHl8fGzJyLXQR33ug60E8jhf4k-"), releases);
    if ((!discOk && !releases.isEmpty()) ||
        releases.size() > TMusicBrainzSearch::MaxReleasesPerPage)
        std::abort();
    for (const TOnlineRelease &release : releases) {
        if (release.trackArtists.size() != release.titles.size())
            std::abort();
        for (const QString &artist : release.trackArtists)
            if (artist.contains(QLatin1Char('\n')) || artist.contains(QLatin1Char('\r')))
                std::abort();
        checkRelease(release);
    }
    TOnlineRelease release;
    if (ParseMusicBrainzRelease(json, release))
        checkRelease(release);
    else if (!release.id.isEmpty() || !release.titles.isEmpty())
        std::abort();
    return 0;
}
