#pragma once

#include "core/inifile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <type_traits>

// An INI file's keys described once. A record's description is a function template
// `visit(Io &io, Record &r)` that names every key beside its field, in file order:
//
//     io.section("Window");
//     io("Width", r.width);
//     io("Show", r.show, 1); // with a default of its own
//
// Run with an IniKeyReader it loads the record, run with an IniKeyWriter it saves it,
// so a key cannot be read under one name and written under another. Without an explicit
// default a missing or unparseable key leaves the field as it is, so the record's own
// initial values are the defaults.

// Numbered keys holding a list: prefix + number, after an optional count key.
struct IniListKeys {
    QString prefix = {};
    int limit = 0;         // entries beyond it are neither read nor written
    QString countKey = {}; // empty: there is no count, the entries run up to `limit`
    int firstNumber = 1;
    // Reading: the entries end at the first missing or empty one, and a list whose first
    // entry is missing keeps what it held. Otherwise empty text entries are passed over.
    bool endsAtGap = false;
    // Writing: numbered keys beyond the list, up to `limit`, are removed.
    bool removesSurplus = false;

    QString entryKey(int index) const { return prefix + QString::number(firstNumber + index); }
};

class IniKeyReader {
public:
    static constexpr bool reads = true;

    explicit IniKeyReader(const IniFile &ini) : m_ini(ini) {}

    void section(const QString &name) { m_section = name; }

    void operator()(const QString &key, bool &field) const;
    void operator()(const QString &key, int &field) const;
    void operator()(const QString &key, QString &field) const;
    // Written the program's way ("89,5"), read in either notation.
    void operator()(const QString &key, double &field) const;
    template <class T>
    void operator()(const QString &key, T &field,
                    const std::type_identity_t<T> &defaultValue) const {
        field = defaultValue;
        (*this)(key, field);
    }

    void list(const IniListKeys &keys, QStringList &list) const;
    void list(const IniListKeys &keys, QList<bool> &list) const;

    // A rule the dialog applies as the keys before it are read; writing skips it.
    template <class Rule> void whenReading(Rule &&rule) const { rule(); }
    // Writing removes the key; reading leaves the field alone.
    void remove(const QString &) const {}

private:
    int count(const IniListKeys &keys) const;

    const IniFile &m_ini;
    QString m_section;
};

class IniKeyWriter {
public:
    static constexpr bool reads = false;

    explicit IniKeyWriter(IniFile &ini) : m_ini(ini) {}

    void section(const QString &name) { m_section = name; }

    void operator()(const QString &key, bool value);
    void operator()(const QString &key, int value);
    void operator()(const QString &key, const QString &value);
    void operator()(const QString &key, double value);
    template <class T>
    void operator()(const QString &key, const T &value, const std::type_identity_t<T> &) {
        (*this)(key, value);
    }

    void list(const IniListKeys &keys, const QStringList &list);
    void list(const IniListKeys &keys, const QList<bool> &list);

    template <class Rule> void whenReading(Rule &&) const {}
    void remove(const QString &key);

private:
    template <class T> void writeList(const IniListKeys &keys, const QList<T> &list);

    IniFile &m_ini;
    QString m_section;
};
