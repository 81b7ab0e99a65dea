// A CDDB server's reply body: whatever it holds, the reply either has a three-digit code or
// says why not, a list reply holds only lines before its ".", and the matches and sites
// made from the lines stay well-formed.
#include "cd/cddbconnect.h"
#include "fuzzinput.h"

#include <QUrl>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const TCddbReply reply = ParseCddbReply(fuzzBytes(data, size));
    if (reply.ok() == (reply.code == 0) || reply.code < 0 || reply.code > 999)
        std::abort();
    for (const QString &line : reply.lines) {
        if (line.trimmed() == QLatin1String("."))
            std::abort();
        const TCddbMatch match = ParseCddbMatch(line);
        if (match.category.contains(QLatin1Char(' ')) || match.discId.contains(QLatin1Char(' ')))
            std::abort();
    }
    for (const QString &server : ParseCddbSites(reply.lines))
        if (!QUrl(server).isValid() || !server.startsWith(QLatin1String("http://")))
            std::abort();
    return 0;
}
