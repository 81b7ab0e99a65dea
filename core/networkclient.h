#pragma once

#include "core/settingsrecord.h"

#include <QNetworkProxy>
#include <QString>
#include <QUrl>

// What every online client of the program shares: the proxy of the settings and how the
// program names itself to a service.

// The proxy of the settings: the configured HTTP proxy when it is on, else none at all (an
// environment variable never sends a request elsewhere behind the user's back).
QNetworkProxy NetworkProxyFor(const TSettingsRecord::Proxy &proxy);

// How the program names itself to an online service: client + "/" + version.
QString ClientUserAgent(const QString &client, const QString &version);
// The version the program tells online services: the project's version.
QString ProgramVersion();

// A service address from the settings: `address` when it is an http(s) address with a host,
// else `fallback`. A folder address gets its closing "/" so relative requests stay below it.
QUrl ServiceUrlOr(const QString &address, const QUrl &fallback);
