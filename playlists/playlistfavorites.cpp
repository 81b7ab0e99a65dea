/*
 * Keeps the favourites directly in the string list passed to the constructor, so changes show
 * there at once.
 */
#include "playlists/playlistfavorites.h"

#include <QFileInfo>

bool TPlaylistFavorites::FavoritesAdd(const QString &path) {
    if (path.trimmed().isEmpty())
        return false;
    // Removing first keeps a path from being listed twice.
    m_entries.removeAll(path);
    m_entries.prepend(path);
    while (m_entries.size() > maxCount)
        m_entries.removeLast();
    return true;
}

bool TPlaylistFavorites::remove(const QString &path) {
    return m_entries.removeAll(path) > 0;
}

// Flags match entries by position; entries beyond the end of `ticked` stay.
void TPlaylistFavorites::removeTicked(const QList<bool> &ticked) {
    QStringList kept;
    for (int i = 0; i < m_entries.size(); ++i)
        if (i >= ticked.size() || !ticked.at(i))
            kept << m_entries.at(i);
    m_entries = kept;
}

QString TPlaylistFavorites::menuText(int index, const QString &path) {
    QString name = QFileInfo(path).fileName();
    name.replace(QLatin1Char('&'), QLatin1String("&&"));
    if (index < 9)
        return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
    // Index 9 gets "A", 34 gets "Z"; later ones have no accelerator.
    if (index < 9 + 26)
        return QStringLiteral("&%1 %2").arg(QChar(u'A' + (index - 9)), name);
    return name;
}
