#include "core/fileoperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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

namespace {

// The freedesktop trash lives below the data location; moveToTrash fails when the
// folder chain is missing on a fresh account.
void prepareTrash() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        QDir().mkpath(data);
}

// Copies or moves one file into `dest`; the new path, or empty when it failed.
QString transfer(const QString &path, const QString &dest, bool move) {
    const QFileInfo source(path);
    if (!source.isFile())
        return QString();
    if (move && source.absolutePath() == dest)
        return source.absoluteFilePath(); // already there
    const QString target = QDir(dest).filePath(CollisionFreeName(dest, source.fileName()));
    // A rename also copies across file systems.
    const bool ok = move ? QFile::rename(path, target) : QFile::copy(path, target);
    return ok ? target : QString();
}

} // namespace

int FileOperationResult::arrived() const {
    int n = 0;
    for (const QString &target : targets)
        n += target.isEmpty() ? 0 : 1;
    return n;
}

FileOperationResult RunFileOperation(const FileOperationRequest &request,
                                     const std::atomic_bool *cancel,
                                     const std::function<void(int done)> &fileDone) {
    FileOperationResult result;
    if (request.kind == FileOperationKind::Trash)
        prepareTrash();
    const QString dest = QDir(request.folder).absolutePath();
    for (const QString &path : request.paths) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            result.targets << QString();
            continue;
        }
        if (request.kind == FileOperationKind::Trash)
            result.targets << (QFile::moveToTrash(path) ? path : QString());
        else
            result.targets << transfer(path, dest, request.kind == FileOperationKind::Move);
        if (fileDone)
            fileDone(int(result.targets.size()));
    }
    return result;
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

int RenameNoReplace(const QString &from, const QString &to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link fails on an existing target just the
    // same; where links are not possible either, the last resort checks first.
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) == 0)
            return 0;
        const int error = errno;
        ::unlink(target.constData());
        return error;
    }
    if (errno == EEXIST)
        return EEXIST;
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

bool IsReadOnlyFile(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && !(info.permissions() & QFileDevice::WriteOwner);
}

bool ClearReadOnly(const QString &path) {
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}
