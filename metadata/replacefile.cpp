#include "metadata/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes temporary files of killed writers from `folder`, once per folder and run: the
// folder is listed only on the first write into it.
void removeStaleTempFiles(const QString &folder) {
    static QMutex mutex;
    static QSet<QString> cleaned;
    {
        QMutexLocker lock(&mutex);
        if (cleaned.contains(folder))
            return;
        cleaned.insert(folder);
    }
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({TReplaceFile::tempNamePattern()}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A writer holds its lock until the rename; a file nobody locks is left over.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

// The permission bits a file made by open() would get: the temporary file is made
// owner-only, which must not stay on a new file. The mask is read from /proc because
// umask() can only be read by changing it, which races with other threads.
mode_t newFileMode() {
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line; !(line = status.readLine()).isEmpty();) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
                break;
            }
        }
    }
    return 0666 & ~mask;
}

} // namespace

TReplaceFile::TReplaceFile(const QString &path) {
    const QFileInfo info(path);
    m_target = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

TReplaceFile::~TReplaceFile() = default; // QTemporaryFile removes an uncommitted file

bool TReplaceFile::open() {
    const QFileInfo info(m_target);
    removeStaleTempFiles(info.absolutePath());
    // Hidden and unique, so a file list showing the folder meanwhile does not pick it up.
    m_temp.setFileTemplate(info.absolutePath() + QLatin1String("/.") + info.fileName() +
                           QLatin1String(".zvtmp.XXXXXX"));
    m_ok = m_temp.open();
    if (!m_ok) {
        m_error = errno;
        return false;
    }
    // Marks the file as being written for the clean-up above, until the process ends.
    ::flock(m_temp.handle(), LOCK_EX | LOCK_NB);
    struct stat st {};
    if (::stat(QFile::encodeName(m_target).constData(), &st) != 0) {
        if (::fchmod(m_temp.handle(), newFileMode()) != 0) {
            m_error = errno;
            m_ok = false;
        }
    } else {
        // Owner first: a change of owner clears set-id bits that the mode then restores.
        // Refused unless root; the file then belongs to its writer, as with any editor.
        [[maybe_unused]] const int ignored = ::fchown(m_temp.handle(), st.st_uid, st.st_gid);
        // The descriptor stays writable whatever mode the file gets now.
        if (::fchmod(m_temp.handle(), st.st_mode & 07777) != 0) {
            m_error = errno;
            m_ok = false;
        }
    }
    return m_ok;
}

bool TReplaceFile::write(const QByteArray &bytes) {
    if (m_ok && m_temp.write(bytes) != bytes.size()) {
        m_error = errno;
        m_ok = false;
    }
    // A big file is handed to the disk while it is being written, so the sync of commit()
    // has little left to wait for.
    constexpr qint64 WritebackBytes = 4 * 1024 * 1024;
    const qint64 end = m_temp.pos();
    if (m_ok && end - m_writebackFrom >= WritebackBytes && m_temp.flush()) {
        ::sync_file_range(m_temp.handle(), m_writebackFrom, end - m_writebackFrom,
                          SYNC_FILE_RANGE_WRITE);
        m_writebackFrom = end;
    }
    return m_ok;
}

bool TReplaceFile::writeAt(qint64 offset, const QByteArray &bytes) {
    if (!m_ok)
        return false;
    const qint64 end = m_temp.size();
    if (offset < 0 || offset + bytes.size() > end) {
        m_error = EINVAL;
        m_ok = false;
    } else if (!m_temp.seek(offset) || m_temp.write(bytes) != bytes.size() || !m_temp.seek(end)) {
        m_error = errno;
        m_ok = false;
    }
    return m_ok;
}

bool TReplaceFile::commit() {
    if (!m_ok || !m_temp.flush() || ::fsync(m_temp.handle()) != 0) {
        if (m_ok)
            m_error = errno;
        m_ok = false;
        m_temp.remove();
        return false;
    }
    m_temp.close();
    if (::rename(QFile::encodeName(m_temp.fileName()).constData(),
                 QFile::encodeName(m_target).constData()) != 0) {
        m_error = errno;
        m_ok = false;
        m_temp.remove();
        return false;
    }
    m_temp.setAutoRemove(false);
    // The rename itself lasts only once the folder is on disk.
    const int dir =
        ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    m_ok = false;
    return true;
}
