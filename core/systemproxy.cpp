#include "core/systemproxy.h"

#include "outside/consoletool.h"

#include <QStandardPaths>
#include <QUrl>

SystemProxy ParseProxyValue(const QString &text) {
    SystemProxy proxy;
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return proxy;
    if (!trimmed.contains(QStringLiteral("://")))
        trimmed.prepend(QStringLiteral("http://"));
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return proxy;
    proxy.server = url.host();
    const int port = url.port(-1);
    proxy.port = port > 0 ? port : 80;
    proxy.value = proxy.server + QLatin1Char(':') + QString::number(proxy.port);
    proxy.found = true;
    return proxy;
}

SystemProxy ProxyFromEnvironment(const QProcessEnvironment &environment) {
    for (const char *name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
        const QString value = environment.value(QLatin1String(name));
        if (!value.trimmed().isEmpty())
            return ParseProxyValue(value);
    }
    return {};
}

GSettingsRunner SystemGSettings() {
    return [](const QStringList &arguments) -> QString {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
        if (program.isEmpty())
            return QString();
        const ChildRun run = RunChild(program, arguments, 5000);
        return run.ok ? QString::fromUtf8(run.output).trimmed() : QString();
    };
}

namespace {
// gsettings prints strings in single quotes.
QString unquoted(QString text) {
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2);
    return text;
}
} // namespace

SystemProxy ProxyFromGSettings(const GSettingsRunner &gsettings) {
    if (!gsettings)
        return {};
    const QString mode = unquoted(gsettings(
        {QStringLiteral("get"), QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode")}));
    if (mode != QStringLiteral("manual"))
        return {};
    for (const char *schema : {"org.gnome.system.proxy.https", "org.gnome.system.proxy.http"}) {
        const QString host = unquoted(
            gsettings({QStringLiteral("get"), QLatin1String(schema), QStringLiteral("host")}));
        if (host.isEmpty())
            continue;
        bool ok = false;
        const int port = unquoted(gsettings({QStringLiteral("get"), QLatin1String(schema),
                                             QStringLiteral("port")}))
                             .toInt(&ok);
        return ParseProxyValue(ok && port > 0 ? host + QLatin1Char(':') + QString::number(port)
                                              : host);
    }
    return {};
}

SystemProxy FindSystemProxy(const QProcessEnvironment &environment,
                            const GSettingsRunner &gsettings) {
    const SystemProxy fromEnvironment = ProxyFromEnvironment(environment);
    return fromEnvironment.found ? fromEnvironment : ProxyFromGSettings(gsettings);
}

QString SystemProxyStatus(const SystemProxy &proxy) {
    if (!proxy.found)
        return QStringLiteral("Im System ist kein Proxy eingestellt.");
    return QStringLiteral("Proxy Informationen ermittelt: ") + proxy.value;
}
