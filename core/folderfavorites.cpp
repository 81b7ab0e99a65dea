#include "core/folderfavorites.h"

#include "outside/uservaluestore.h"

#include <algorithm>

bool TFolderFavorites::add(const QString &folderText) {
    const QString text = folderText.trimmed();
    if (text.isEmpty())
        return false;
    m_entries.removeAll(text);
    m_entries.prepend(text);
    while (m_entries.size() > MaxCount)
        m_entries.removeLast();
    return true;
}

bool TFolderFavorites::remove(const QString &folderText) {
    return m_entries.removeAll(folderText) > 0;
}

void TFolderFavorites::removeAt(const QList<int> &rows) {
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int row : sorted)
        if (row >= 0 && row < m_entries.size())
            m_entries.removeAt(row);
}

void TFolderFavorites::load(const UserValueStore &store) {
    m_entries.clear();
    // Entries are checked again on load: the store is a file the user can edit.
    for (const QString &entry : store.value(storeName()).toStringList()) {
        const QString text = entry.trimmed();
        if (!text.isEmpty() && !m_entries.contains(text) && m_entries.size() < MaxCount)
            m_entries << text;
    }
}

void TFolderFavorites::save(UserValueStore &store) const {
    if (m_entries.isEmpty())
        store.remove(storeName());
    else
        store.setValue(storeName(), m_entries);
    store.sync();
}
