#include "core/ordnerverwaltung.h"

QString withTrailingSlash(const QString &path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}
