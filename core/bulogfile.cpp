#include "core/bulogfile.h"

#include <QSaveFile>

void TBULogFile::add(const QString &time, const QString &title, const QString &description) {
    m_entries.append(TLogRecord{time, title, description});
}

void TBULogFile::removeAt(int index) {
    if (index >= 0 && index < m_entries.size())
        m_entries.removeAt(index);
}

QByteArray TBULogFile::toBytes() const {
    QByteArray out;
    for (const TLogRecord &r : m_entries) {
        QString title = r.title;
        title.replace(QLatin1Char('>'), QLatin1String(">>"));
        const QString line =
            QLatin1Char('[') + r.time + QLatin1Char(']') + title + QLatin1Char('>') + r.description;
        out += line.toLatin1();
        out += "\r\n";
    }
    return out;
}

bool TBULogFile::saveToStream(QIODevice &device) const {
    const QByteArray bytes = toBytes();
    return device.write(bytes) == bytes.size();
}

bool TBULogFile::saveToFile(const QString &path, QString *error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !saveToStream(file) || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString LogFileNameFor(const QString &logFolder, const QString &baseName, const QDateTime &when) {
    QString folder = logFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + baseName + QLatin1Char('_') +
           when.toString(QStringLiteral("dd.MM.yyyy_HH.mm.ss")) + QStringLiteral(".log");
}
