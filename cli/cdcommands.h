#pragma once

#include <QStringList>

// "zelvanore-cli cd BEFEHL ...": the CD drives and the disc's track list, without a window.
// Exit status as for the other commands: 0 done, 1 no drive or no disc, 2 a usage error.
int RunCd(const QStringList &arguments);
