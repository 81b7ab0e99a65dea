#pragma once

#include <QDate>

// Whether the automatic version check is due: mode 0 never, 1 at every start, 2 after
// 7 days, 3 after 30 days, 4 after 90 days since the last check.
bool isUpdateCheckDue(int autoUpdateMode, const QDate &lastCheck, const QDate &today);
