#include "fuzzinput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

QString fuzzFolder() {
    static const QString folder = [] {
        const QString path =
            QDir::tempPath() + QStringLiteral("/zv-fuzz-%1").arg(qint64(::getpid()));
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

QString fuzzFile(const uint8_t *data, size_t size, const char *extension) {
    const QString path = fuzzFolder() + QStringLiteral("/input.") + QLatin1String(extension);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}
