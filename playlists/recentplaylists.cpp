/*
 * Maintains a path list by removing equal entries before prepending; adding with a limit of zero
 * or less empties it.
 */
#include "playlists/recentplaylists.h"

namespace RecentPlaylists {

void add(QStringList &list, const QString &path, int max) {
    if (path.isEmpty())
        return;
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > qMax(0, max))
        list.removeLast();
}

bool remove(QStringList &list, const QString &path) {
    return list.removeAll(path) > 0;
}

} // namespace RecentPlaylists
