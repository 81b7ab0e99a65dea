#pragma once

#include <QString>

// Why writing `path` failed, in words a user can act on, from the system's error number:
// no room left, no permission in the folder, a read-only medium, the file gone; any other
// error in the system's own words.
QString FileWriteErrorText(int error, const QString &path);
