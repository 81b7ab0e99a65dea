#include "core/filewriteerror.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

QString FileWriteErrorText(int error, const QString &path) {
    const QString folder = QFileInfo(path).absolutePath();
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz frei.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Schreibberechtigung im Ordner \"%1\".").arg(folder);
    case EFBIG:
        return QStringLiteral("Die Datei wird zu groß für den Datenträger.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case ENOENT:
        return QStringLiteral("Die Datei \"%1\" ist nicht mehr vorhanden.").arg(path);
    case 0:
        return QStringLiteral("Unbekannter Schreibfehler.");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}
