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

QUrl ServiceUrlOr(const QString &address, const QUrl &fallback) {
    QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return fallback;
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}
