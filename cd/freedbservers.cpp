#include "cd/freedbservers.h"

#include "cd/cddbconnect.h"
#include "cd/freedblookup.h"
#include "core/networkclient.h"
#include "core/prompter.h"
#include "core/statusline.h"
#include "core/systemproxy.h"

#include <QNetworkProxyFactory>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

bool RefreshFreeDBServers(TCDDBConnect &connect, TSettingsRecord &settings, Prompter &prompter,
                          StatusLine *status) {
    TSettingsRecord::FreeDB &freeDB = settings.freeDB;
    if (!FreeDBEmailUsable(freeDB.emailAddress)) {
        prompter.showError(QStringLiteral("Bitte zuerst die beim FreeDB-Server registrierte "
                                          "E-Mail-Adresse eintragen."));
        return false;
    }
    TSettingsRecord::FreeDB chosen = freeDB;
    chosen.randomFreeDBServer = false;
    const QString server = FreeDBServerFor(chosen, [](int) { return 0; });
    if (!FreeDBServerReachable(server)) {
        prompter.showError(QStringLiteral("Keine Internetverbindung hergestellt!"));
        return false;
    }
    connect.Proxy = NetworkProxyFor(settings.proxy);
    connect.UserName = freeDB.emailAddress.trimmed();
    connect.HostName = QStringLiteral("Zelvanore");
    connect.ClientName = QStringLiteral("Zelvanore");
    connect.Server = server;
    if (status)
        status->ShowStatus(
            QStringLiteral("FreeDB-Serverliste wird von \"%1\" geholt.").arg(server));
    const TCddbReply reply = connect.QuerySites();
    const QStringList servers =
        reply.ok() && reply.code == 210 ? ParseCddbSites(reply.lines) : QStringList();
    if (servers.isEmpty()) {
        prompter.showError(reply.ok() ? QStringLiteral("Antwort vom Server: ") + reply.statusLine
                                      : reply.error);
        return false;
    }
    freeDB.servers = servers.mid(0, TSettingsRecord::maxFreeDBServers);
    freeDB.server = 0;
    if (status)
        status->ShowStatus(QStringLiteral("FreeDB-Serverliste aktualisiert."));
    return true;
}

bool SystemHttpProxy(const QString &server, QString &host, int &port) {
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(server)));
    for (const QNetworkProxy &proxy : proxies) {
        if (proxy.type() == QNetworkProxy::HttpProxy && !proxy.hostName().isEmpty()) {
            host = proxy.hostName();
            port = proxy.port() > 0 ? proxy.port() : 80;
            return true;
        }
    }
    const SystemProxy proxy =
        FindSystemProxy(QProcessEnvironment::systemEnvironment(), SystemGSettings());
    if (!proxy.found)
        return false;
    host = proxy.server;
    port = proxy.port;
    return true;
}

QString FreeDBWebSearchUrl(const QString &artist, const QString &album) {
    const QString terms = QStringList{artist.trimmed(), album.trimmed()}
                              .filter(QRegularExpression(QStringLiteral("\\S")))
                              .join(QLatin1Char(' '));
    if (terms.isEmpty())
        return QStringLiteral("https://musicbrainz.org/");
    QUrl url(QStringLiteral("https://musicbrainz.org/search"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("query"), terms);
    query.addQueryItem(QStringLiteral("type"), QStringLiteral("release"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}
