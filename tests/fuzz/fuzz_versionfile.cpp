// The version file from the program's site, and the comparison of what it names with the
// program's own version.
#include "core/versioncheck.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const TVersionFile file = ParseVersionFile(fuzzBytes(data, size));
    IsNewerVersion(QStringLiteral("4.0.0.12"), file.version);
    IsNewerVersion(file.version, file.version);
    VersionFeedUrls(file.url + file.fileName);
    return 0;
}
