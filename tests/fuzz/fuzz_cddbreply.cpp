// A CDDB server's reply body: whatever it holds, a usable reply has its status line and a
// three-digit code, a failed one says why and hands on no lines, a list reply holds only
// lines before its ".", and the matches and sites made from the lines stay well-formed.
#include "cd/cddbconnect.h"
#include "fuzzinput.h"

#include <QUrl>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const TCddbReply reply = ParseCddbReply(fuzzBytes(data, size));
    if (reply.code < 0 || reply.code > 999 || (reply.ok() && reply.statusLine.isEmpty()) ||
        (!reply.ok() && !reply.lines.isEmpty()))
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
