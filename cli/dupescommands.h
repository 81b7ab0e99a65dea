#pragma once

#include <QStringList>

// "zelvanore-cli dupes --by name|size|tags|crc ...": the duplicate finder over the files
// given and the sound files below the folders given. One line per file of a group:
// group number, path and the reasons, the head first with no reason. Exit status 0 with
// or without duplicates, 1 when a path was missing, 2 for a usage error.
int RunDupes(const QStringList &arguments);
