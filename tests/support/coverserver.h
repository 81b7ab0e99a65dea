#pragma once

#include "support/httptestserver.h"
#include "support/imagefixtures.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

// A MusicBrainz service and a Cover Art Archive on one local server, for the cover search
// and its window.
namespace CoverServerFixtures {

inline QString mbid(int n) {
    return QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0'));
}

inline HttpTestServer::Reply reply(const QByteArray &body, const QByteArray &type,
                                   int status = 200) {
    return HttpTestServer::Reply{body, status, {{"Content-Type", type}}, 0};
}

// A MusicBrainz service and a Cover Art Archive on one local server. Release n (counted
// from 1) of the search is "Band n - Platte n"; what the archive knows of it is up to the
// test: by default a front picture whose thumbnail and full picture the server gives.
struct CoverServer {
    enum class Release { Picture, NotInArchive, HtmlThumbnail, BackOnly, ArchiveBroken };
    HttpTestServer server;
    int total = 3;
    QList<Release> kinds{Release::Picture, Release::NotInArchive, Release::HtmlThumbnail};
    QByteArray thumbnail = EncodedPicture("JPEG", QSize(25, 25));
    QByteArray large = EncodedPicture("JPEG", QSize(50, 50));
    QByteArray searchBody; // replaces the search page when set
    int searchStatus = 200;

    Release kindOf(int n) const { return kinds.value(n - 1, Release::Picture); }

    CoverServer() {
        server.setHandler([this](const HttpTestServer::Request &r) { return answer(r); });
    }

    QUrl service() const { return server.url(QStringLiteral("/ws/2/")); }
    QUrl archive() const { return server.url(QStringLiteral("/caa/")); }

    QByteArray searchPage(int offset, int limit) const {
        QByteArray json = "{\"count\":" + QByteArray::number(total) + ",\"releases\":[";
        for (int n = offset + 1; n <= qMin(total, offset + limit); ++n)
            json += (n > offset + 1 ? "," : "") +
                    QStringLiteral("{\"id\":\"%1\",\"title\":\"Platte %2\","
                                   "\"artist-credit\":[{\"name\":\"Band %2\"}]}")
                        .arg(mbid(n))
                        .arg(n)
                        .toUtf8();
        return json + "]}";
    }

    QByteArray listing(int n) const {
        const QString base = server.url(QStringLiteral("/img/%1").arg(n)).toString();
        return QStringLiteral("{\"images\":[{\"front\":%1,\"types\":[\"%2\"],\"image\":\"%3.jpg\","
                              "\"thumbnails\":{\"250\":\"%3-250.jpg\",\"500\":\"%3-500.jpg\","
                              "\"small\":\"%3-250.jpg\",\"large\":\"%3-500.jpg\"}}],"
                              "\"release\":\"https://musicbrainz.org/release/%4\"}")
            .arg(kindOf(n) == Release::BackOnly ? "false" : "true",
                 kindOf(n) == Release::BackOnly ? "Back" : "Front", base, mbid(n))
            .toUtf8();
    }

    HttpTestServer::Reply answer(const HttpTestServer::Request &r) const {
        if (r.path == QLatin1String("/ws/2/release/")) {
            if (!searchBody.isEmpty() || searchStatus != 200)
                return reply(searchBody, "text/html", searchStatus);
            return reply(searchPage(r.queryValue(QStringLiteral("offset")).toInt(),
                                    r.queryValue(QStringLiteral("limit")).toInt()),
                         "application/json");
        }
        for (int n = 1; n <= total; ++n) {
            if (r.path == QLatin1String("/caa/release/") + mbid(n)) {
                switch (kindOf(n)) {
                case Release::NotInArchive:
                    return reply("<html>Not Found</html>", "text/html", 404);
                case Release::ArchiveBroken:
                    return reply("<html>Fehler</html>", "text/html", 502);
                default:
                    return reply(listing(n), "application/json");
                }
            }
            if (r.path == QStringLiteral("/img/%1-250.jpg").arg(n))
                return kindOf(n) == Release::HtmlThumbnail
                           ? reply("<!DOCTYPE html><html><body>Wartung</body></html>", "text/html")
                           : reply(thumbnail, "image/jpeg");
            if (r.path == QStringLiteral("/img/%1.jpg").arg(n))
                return large.isEmpty() ? reply("<html>404</html>", "text/html", 404)
                                       : reply(large, "image/jpeg");
        }
        return reply("<html>404</html>", "text/html", 404);
    }

    int requestsTo(const QString &prefix) const {
        int count = 0;
        for (const HttpTestServer::Request &r : server.requests)
            count += r.path.startsWith(prefix) ? 1 : 0;
        return count;
    }
};

} // namespace CoverServerFixtures
