#include "core/fileoperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString CollisionFreeName(const QString &folder, const QString &fileName) {
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(fileName)) &&
        !QFileInfo(dir.filePath(fileName)).isSymLink())
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString ext = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext);
        const QString full = dir.filePath(candidate);
        if (!QFileInfo::exists(full) && !QFileInfo(full).isSymLink())
            return candidate;
    }
}

QString NameKeepingExtension(const QString &oldName, const QString &newName) {
    const qsizetype oldDot = oldName.lastIndexOf(QLatin1Char('.'));
    const QString ext = oldDot >= 0 ? oldName.mid(oldDot) : QString();
    const qsizetype newDot = newName.lastIndexOf(QLatin1Char('.'));
    const QString base = newDot > 0 ? newName.left(newDot) : newName;
    return base + ext;
}

bool IsPlainFileName(const QString &name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QStringList MoveFilesToTrash(const QStringList &paths) {
    // The freedesktop trash lives below the data location; moveToTrash fails when the
    // folder chain is missing on a fresh account.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        QDir().mkpath(data);
    QStringList gone;
    for (const QString &path : paths)
        if (QFile::moveToTrash(path))
            gone << path;
    return gone;
}

namespace {

bool transfer(const QStringList &paths, const QString &folder, QStringList &targets, bool move) {
    targets.clear();
    bool allOk = true;
    const QString dest = QDir(folder).absolutePath();
    for (const QString &path : paths) {
        const QFileInfo source(path);
        if (!source.isFile()) {
            targets << QString();
            allOk = false;
            continue;
        }
        if (move && source.absolutePath() == dest) {
            targets << source.absoluteFilePath(); // already there
            continue;
        }
        const QString target = QDir(dest).filePath(CollisionFreeName(dest, source.fileName()));
        bool ok = false;
        if (move) {
            ok = QFile::rename(path, target); // also copies across file systems
        } else {
            ok = QFile::copy(path, target);
        }
        targets << (ok ? target : QString());
        allOk = allOk && ok;
    }
    return allOk;
}

} // namespace

bool CopyFilesTo(const QStringList &paths, const QString &folder, QStringList &targets) {
    return transfer(paths, folder, targets, false);
}

bool MoveFilesTo(const QStringList &paths, const QString &folder, QStringList &targets) {
    return transfer(paths, folder, targets, true);
}

bool RenameFile(const QString &path, const QString &newName) {
    if (!IsPlainFileName(newName))
        return false;
    const QFileInfo info(path);
    const QString target = info.dir().filePath(newName);
    if (target == info.absoluteFilePath())
        return true;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return false;
    return QFile::rename(path, target);
}
