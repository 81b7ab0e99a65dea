#include "outside/uservaluestore.h"

UserValueStore::UserValueStore()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zelvanore"),
                 QStringLiteral("Zelvanore")) {}

QString UserValueStore::userDataDir() const {
    return m_settings.value(QStringLiteral("UserDefZelvanoreDataDir")).toString();
}

void UserValueStore::setUserDataDir(const QString &folder) {
    m_settings.setValue(QStringLiteral("UserDefZelvanoreDataDir"), folder);
}

std::optional<int> UserValueStore::columnWidth(int column) const {
    const QVariant v = m_settings.value(QStringLiteral("ColSize/Col%1").arg(column));
    bool ok = false;
    const int width = v.toInt(&ok);
    if (!v.isValid() || !ok)
        return std::nullopt;
    return width;
}

void UserValueStore::setColumnWidth(int column, int width) {
    m_settings.setValue(QStringLiteral("ColSize/Col%1").arg(column), width);
}

QVariant UserValueStore::value(const QString &name, const QVariant &defaultValue) const {
    return m_settings.value(name, defaultValue);
}

void UserValueStore::setValue(const QString &name, const QVariant &value) {
    m_settings.setValue(name, value);
}

void UserValueStore::remove(const QString &name) {
    m_settings.remove(name);
}

void UserValueStore::sync() {
    m_settings.sync();
}
