#pragma once

#include <QString>
#include <QStringList>

// The rules of the recent-playlists list (most recent first, at most `max` paths).
namespace RecentPlaylists {
// Puts `path` in front; an entry already there moves to the front instead of standing
// twice. The oldest entries beyond `max` fall off.
void add(QStringList &list, const QString &path, int max);
// Removes every entry equal to `path`; false when there was none.
bool remove(QStringList &list, const QString &path);
} // namespace RecentPlaylists
