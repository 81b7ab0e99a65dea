#include "core/logfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

int DeleteLogFiles(const QString &folder) {
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    for (const QFileInfo &file :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!file.fileName().endsWith(QStringLiteral(".log"), Qt::CaseInsensitive))
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

QString deletedLogFilesText(int count) {
    return count == 1 ? QStringLiteral("1 Logdatei wurde gelöscht.")
                      : QStringLiteral("%1 Logdateien wurden gelöscht.").arg(count);
}
