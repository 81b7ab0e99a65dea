#include "outside/atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool WriteFileAtomically(const QString &path, const QByteArray &bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
