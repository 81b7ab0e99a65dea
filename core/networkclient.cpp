#include "core/networkclient.h"

QNetworkProxy NetworkProxyFor(const TSettingsRecord::Proxy &proxy) {
    if (!proxy.proxyEnabled || proxy.proxyServer.trimmed().isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, proxy.proxyServer.trimmed(),
                         quint16(qBound(1, proxy.proxyPort, 65535)), proxy.proxyUsername,
                         proxy.password);
}

QString ClientUserAgent(const QString &client, const QString &version) {
    return client + QLatin1Char('/') + version;
}

QString ProgramVersion() {
    return QStringLiteral(ZV_VERSION);
}
