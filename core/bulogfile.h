#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>

struct TLogRecord {
    QString time;
    QString title;
    QString description;
};

// An entry log: time-stamped entries saved one per line as "[time]title>description",
// with ">" in the title doubled so the line can be split again.
class TBULogFile {
public:
    void add(const QString &time, const QString &title, const QString &description);
    void removeAt(int index);
    void clear() { m_entries.clear(); }
    int count() const { return int(m_entries.size()); }
    const TLogRecord &at(int index) const { return m_entries.at(index); }

    // The saved form: CR LF line ends, single-byte (Latin-1) characters.
    QByteArray toBytes() const;
    bool saveToStream(QIODevice &device) const;
    // Creates or replaces the file atomically.
    bool saveToFile(const QString &path, QString *error = nullptr) const;

private:
    QList<TLogRecord> m_entries;
};

// The file a job's log is saved as: logFolder + baseName + "_dd.MM.yyyy_HH.mm.ss.log".
QString LogFileNameFor(const QString &logFolder, const QString &baseName, const QDateTime &when);
