#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The favourite playlists: an ordered list of at most 100 paths, the newest first, kept in
// the settings record (`PlayList Favorites`). An entry added again moves to the front.
class TPlaylistFavorites {
public:
    static constexpr int maxCount = 100;

    explicit TPlaylistFavorites(QStringList &entries) : m_entries(entries) {}

    const QStringList &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // Adds `path` at the front; false for an empty path.
    bool FavoritesAdd(const QString &path);
    // Drops `path` (a favourite that could not be loaded); false when it was not listed.
    bool remove(const QString &path);
    // Drops the entries whose flag is set; the others keep their order.
    void removeTicked(const QList<bool> &ticked);

    // The menu text of entry `index`: its file name with an accelerator ("&1 " .. "&9 ",
    // then "&A " .. "&Z "); a "&" in the name stays text.
    static QString menuText(int index, const QString &path);

private:
    QStringList &m_entries;
};
