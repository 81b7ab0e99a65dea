#pragma once

#include "core/settingsrecord.h"

#include <QString>

class Prompter;
class StatusLine;
class TCDDBConnect;

// Replaces the server list of the settings by the "sites" answer of the chosen server (the
// list's first entry becomes the chosen one). Messages through the prompter; false when the
// list stayed as it was.
bool RefreshFreeDBServers(TCDDBConnect &connect, TSettingsRecord &settings, Prompter &prompter,
                          StatusLine *status);

// The HTTP proxy the desktop names for `server`: Qt's system proxy look-up, else the
// proxy variables of the environment or the desktop's settings (FindSystemProxy). False
// when none is set.
bool SystemHttpProxy(const QString &server, QString &host, int &port);

// The web page that searches for a disc by its artist and album (the MusicBrainz release
// search; without texts its start page).
QString FreeDBWebSearchUrl(const QString &artist, const QString &album);
