#pragma once

#include <QStringList>

// "zelvanore-cli freedb BEFEHL ...": FreeDB lookups without a window. Exit status as for the
// other commands: 0 done, 1 nothing found or no disc, 2 a usage error.
int RunFreeDB(const QStringList &arguments);
