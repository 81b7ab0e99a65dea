#include "outside/readonlyfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ReadOnlyFile::ReadOnlyFile(const QString &path) : m_path(path) {}

ReadOnlyFile::~ReadOnlyFile() {
    close();
}

bool ReadOnlyFile::open(OpenMode mode) {
    if (isOpen() || !(mode & ReadOnly) || (mode & (WriteOnly | Append | Truncate)))
        return false;
    const QByteArray name = QFile::encodeName(m_path);
    do
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        // These say the path names no file; anything else (no permission) leaves it to
        // the directory entry whether the file is there.
        const int error = errno;
        m_known = error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG;
        m_exists = m_regular = false;
        m_size = 0;
        return false;
    }
    struct stat st;
    m_known = true;
    m_exists = ::fstat(m_fd, &st) == 0;
    m_regular = m_exists && S_ISREG(st.st_mode);
    m_size = m_exists ? qint64(st.st_size) : 0;
    if (!m_regular) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // Unbuffered: each read of a reader becomes one pread of exactly its length.
    return QIODevice::open(ReadOnly | Unbuffered);
}

void ReadOnlyFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    QIODevice::close();
}

void ReadOnlyFile::statPath() const {
    if (m_known)
        return;
    struct stat st;
    m_known = true;
    m_exists = ::stat(QFile::encodeName(m_path).constData(), &st) == 0;
    m_regular = m_exists && S_ISREG(st.st_mode);
    m_size = m_exists ? qint64(st.st_size) : 0;
}

qint64 ReadOnlyFile::size() const {
    statPath();
    return m_size;
}

bool ReadOnlyFile::exists() const {
    statPath();
    return m_exists;
}

bool ReadOnlyFile::isRegularFile() const {
    statPath();
    return m_regular;
}

qint64 ReadOnlyFile::readData(char *data, qint64 maxSize) {
    const qint64 at = pos();
    const qint64 wanted = qMin(maxSize, m_size - at);
    if (m_fd < 0 || wanted <= 0)
        return 0;
    ssize_t got;
    do
        got = ::pread(m_fd, data, size_t(wanted), off_t(at));
    while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : qint64(got);
}

qint64 ReadOnlyFile::writeData(const char *, qint64) {
    return -1;
}
