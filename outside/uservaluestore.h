#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <optional>

// The per-user value store (organisation and application "Zelvanore"): a data folder
// chosen by the user, the file list's column widths, folder favourites.
class UserValueStore {
public:
    UserValueStore();

    // "UserDefZelvanoreDataDir": the data folder the user chose, empty when none.
    QString userDataDir() const;
    void setUserDataDir(const QString &folder);

    // "ColSize/Col0".."Col6": a column width, or nothing when it was never stored.
    std::optional<int> columnWidth(int column) const;
    void setColumnWidth(int column, int width);

    QVariant value(const QString &name, const QVariant &defaultValue = {}) const;
    void setValue(const QString &name, const QVariant &value);
    void remove(const QString &name);
    void sync();

private:
    mutable QSettings m_settings;
};
