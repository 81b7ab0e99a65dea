#pragma once

#include <QString>
#include <QStringList>

class UserValueStore;

// The folder dialog's favourite folders, kept across runs in the per-user value store
// under "OrdnerFavoriten". The newest entry comes first; the list holds at most 100.
class TFolderFavorites {
public:
    static constexpr int MaxCount = 100;
    static QString storeName() { return QStringLiteral("OrdnerFavoriten"); }

    const QStringList &entries() const { return m_entries; }
    // Adds a folder text (trimmed) at the front; an entry already there moves to the
    // front. The oldest entries fall off beyond MaxCount. False for an empty text.
    bool add(const QString &folderText);
    bool remove(const QString &folderText);
    void removeAt(const QList<int> &rows);

    void load(const UserValueStore &store);
    void save(UserValueStore &store) const;

private:
    QStringList m_entries;
};
