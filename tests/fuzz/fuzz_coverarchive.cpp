// A listing of the Cover Art Archive: whatever it holds, the reader hands on at most
// MaxCoverArchiveImages pictures, each with an http(s) address for the picture and its
// thumbnail, and a failed read hands on nothing.
#include "fuzzinput.h"
#include "metadata/musicbrainzsearch.h"

#include <cstdlib>

namespace {
bool webAddress(const QUrl &url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QList<TCoverArchiveImage> images{TCoverArchiveImage{}};
    const bool ok = ParseCoverArchiveListing(fuzzBytes(data, size), images);
    if ((!ok && !images.isEmpty()) || images.size() > MaxCoverArchiveImages)
        std::abort();
    for (const TCoverArchiveImage &image : images)
        if (!webAddress(image.image) || !webAddress(image.thumbnail))
            std::abort();
    return 0;
}
