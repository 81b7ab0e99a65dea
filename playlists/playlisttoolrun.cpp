/*
 * Saves tool logs and copies or moves files by way of temporary files, with QSaveFile,
 * TReplaceFile or QTemporaryFile doing the writing. Both moves try a rename first and copy only
 * when the system reports EXDEV, which means that source and target lie on different file systems.
 * The source is removed last, once the copy stands at the target, so a failure before that leaves
 * it in place. Each failure comes back as false, with the reason in an optional string.
 */
#include "playlists/playlisttoolrun.h"

#include "core/bulogfile.h"
#include "core/fileoperations.h"
#include "metadata/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

QStringList RescanKindNames() {
    return {QStringLiteral("WAV"), QStringLiteral("AIF"), QStringLiteral("MP3"),
            QStringLiteral("OGG"), QStringLiteral("WMA"), QStringLiteral("AAC"),
            QStringLiteral("MP4"), QStringLiteral("M4A")};
}

QString SavePlaylistToolLog(const QStringList &lines, const QString &logFolder,
                            const QString &baseName, const QDateTime &when) {
    const QString name = LogFileNameFor(logFolder, baseName, when);
    QDir().mkpath(QFileInfo(name).absolutePath());
    QSaveFile file(name);
    // QSaveFile writes to a temporary file, so an older log of this name survives until commit().
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (const QString &line : lines)
        file.write((line + QLatin1Char('\n')).toUtf8());
    // commit() also fails when an earlier write failed, so the loop needs no check of its own.
    return file.commit() ? name : QString();
}

namespace {

// Returns false in every case, so a caller can set the text and leave in one statement; a null
// `error` drops the text.
bool fail(QString *error, const QString &text) {
    if (error)
        *error = text;
    return false;
}

// Streams `from` into an open file in blocks, so a large song never sits in memory whole.
bool copyInto(QFile &source, QIODevice &target) {
    char block[65536];
    for (;;) {
        const qint64 n = source.read(block, sizeof block);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // A short write, as on a full disk, counts as a failure.
        if (target.write(block, n) != n)
            return false;
    }
}

} // namespace

bool CopyFileReplacing(const QString &from, const QString &to, QString *error) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, source.errorString());
    TReplaceFile target(to);
    if (!target.open())
        return fail(error, qt_error_string(errno));
    char block[65536];
    for (;;) {
        const qint64 n = source.read(block, sizeof block);
        if (n < 0)
            return fail(error, source.errorString());
        if (n == 0)
            break;
        // fromRawData() wraps the block without copying it, which holds only until the next read
        // refills the block.
        if (!target.write(QByteArray::fromRawData(block, int(n))))
            return fail(error, qt_error_string(errno));
    }
    if (!target.commit())
        return fail(error, qt_error_string(errno));
    return true;
}

bool MoveFileReplacing(const QString &from, const QString &to, QString *error) {
    // rename() replaces the target in one step on the same file system.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno != EXDEV)
        return fail(error, qt_error_string(errno));
    if (!CopyFileReplacing(from, to, error))
        return false;
    // The copy is already in place here, so a failed removal returns false with the file present
    // at both paths.
    if (!QFile::remove(from))
        return fail(error, QFile(from).errorString());
    return true;
}

bool MoveFileNoReplace(const QString &from, const QString &to, QString *error) {
    const int result = RenameNoReplace(from, to);
    if (result == 0)
        return true;
    // The error number is the return value here, not errno.
    if (result != EXDEV)
        return fail(error, qt_error_string(result));
    // Another file system: the copy goes in under a temporary name first; only a complete
    // copy is renamed to the target, and that rename refuses a file that appeared there.
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, source.errorString());
    // The temporary file lies in the target's folder so that the second rename stays on one file
    // system.
    QTemporaryFile temp(QFileInfo(to).absolutePath() + QStringLiteral("/.zvmove.XXXXXX"));
    // flush() hands buffered bytes to the system before the file gets its final name.
    if (!temp.open() || !copyInto(source, temp) || !temp.flush())
        return fail(error, temp.errorString());
    const int renamed = RenameNoReplace(temp.fileName(), to);
    if (renamed != 0)
        return fail(error, qt_error_string(renamed));
    // Every earlier return lets the destructor delete the temporary file; from here on the data
    // belongs to the target.
    temp.setAutoRemove(false);
    if (!QFile::remove(from))
        return fail(error, QFile(from).errorString());
    return true;
}

bool PathLiesBelow(const QString &path, const QString &folder) {
    const auto below = [](const QString &p, const QString &f) {
        if (p.isEmpty() || f.isEmpty())
            return false;
        // The closing slash keeps "/a/bc" from counting as below "/a/b".
        const QString base = f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
        return p == f || p == base.chopped(1) || p.startsWith(base);
    };
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString cleanFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (below(cleanPath, cleanFolder))
        return true;
    // canonicalFilePath() is empty for a path that does not exist; `below` then says false.
    const QString realPath = QFileInfo(path).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    return below(realPath, realFolder);
}
