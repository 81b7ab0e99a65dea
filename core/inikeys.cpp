#include "core/inikeys.h"

#include <algorithm>
#include <cmath>

void IniKeyReader::operator()(const QString &key, bool &field) const {
    field = m_ini.readBool(m_section, key, field);
}

void IniKeyReader::operator()(const QString &key, int &field) const {
    field = m_ini.readInteger(m_section, key, field);
}

void IniKeyReader::operator()(const QString &key, QString &field) const {
    field = m_ini.readString(m_section, key, field);
}

void IniKeyReader::operator()(const QString &key, double &field) const {
    QString text = m_ini.readString(m_section, key).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && std::isfinite(value))
        field = value;
}

int IniKeyReader::count(const IniListKeys &keys) const {
    if (keys.countKey.isEmpty())
        return keys.limit;
    // A count in the file is not trusted beyond the limit.
    return std::clamp(m_ini.readInteger(m_section, keys.countKey, 0), 0, keys.limit);
}

void IniKeyReader::list(const IniListKeys &keys, QStringList &list) const {
    if (keys.endsAtGap && !m_ini.contains(m_section, keys.entryKey(0)))
        return;
    const int n = count(keys);
    list.clear();
    for (int i = 0; i < n; ++i) {
        const QString value = m_ini.readString(m_section, keys.entryKey(i));
        if (!value.isEmpty())
            list << value;
        else if (keys.endsAtGap)
            break;
    }
}

void IniKeyReader::list(const IniListKeys &keys, QList<bool> &list) const {
    const int n = count(keys);
    list.clear();
    for (int i = 0; i < n; ++i)
        list << m_ini.readBool(m_section, keys.entryKey(i), false);
}

void IniKeyWriter::operator()(const QString &key, bool value) {
    m_ini.writeBool(m_section, key, value);
}

void IniKeyWriter::operator()(const QString &key, int value) {
    m_ini.writeInteger(m_section, key, value);
}

void IniKeyWriter::operator()(const QString &key, const QString &value) {
    m_ini.writeString(m_section, key, value);
}

void IniKeyWriter::operator()(const QString &key, double value) {
    m_ini.writeString(m_section, key,
                      QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')));
}

template <class T> void IniKeyWriter::writeList(const IniListKeys &keys, const QList<T> &list) {
    const int n = std::min(int(list.size()), keys.limit);
    if (!keys.countKey.isEmpty())
        (*this)(keys.countKey, n);
    for (int i = 0; i < n; ++i)
        (*this)(keys.entryKey(i), list[i]);
    if (keys.removesSurplus)
        for (int i = n; i < keys.limit; ++i)
            m_ini.deleteKey(m_section, keys.entryKey(i));
}

void IniKeyWriter::list(const IniListKeys &keys, const QStringList &list) {
    writeList(keys, list);
}

void IniKeyWriter::list(const IniListKeys &keys, const QList<bool> &list) {
    writeList(keys, list);
}

void IniKeyWriter::remove(const QString &key) {
    m_ini.deleteKey(m_section, key);
}
