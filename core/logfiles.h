#pragma once

#include <QString>

// Removes every "*.log" file (any letter case) directly in `folder`, nothing else.
// Returns how many were removed.
int DeleteLogFiles(const QString &folder);

// The status line after DeleteLogFiles.
QString deletedLogFilesText(int count);
