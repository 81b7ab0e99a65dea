#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// The proxy the desktop is set to use, as the options window takes it over.
struct SystemProxy {
    bool found = false;
    QString value;  // what was found, without any user name or password: "host:port"
    QString server; // host name
    int port = 80;
    bool operator==(const SystemProxy &) const = default;
};

// A proxy value as the environment holds it: "http://user:pass@host:8080/", "host:3128"
// or "host". Not found when no host can be read.
SystemProxy ParseProxyValue(const QString &text);

// `https_proxy`, `HTTPS_PROXY`, `http_proxy`, `HTTP_PROXY`, the first one set.
SystemProxy ProxyFromEnvironment(const QProcessEnvironment &environment);

// Runs "gsettings" with the arguments and returns its output, empty when it is missing or
// fails.
using GSettingsRunner = std::function<QString(const QStringList &arguments)>;
GSettingsRunner SystemGSettings();

// GNOME's proxy settings, when its mode is "manual": the HTTPS host, else the HTTP one.
SystemProxy ProxyFromGSettings(const GSettingsRunner &gsettings);

// The environment first, then the desktop's settings.
SystemProxy FindSystemProxy(const QProcessEnvironment &environment,
                            const GSettingsRunner &gsettings);

// The status line after the search: "Im System ist kein Proxy eingestellt." or
// "Proxy Informationen ermittelt: " + the value.
QString SystemProxyStatus(const SystemProxy &proxy);
