#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/mount.h>
#include <unistd.h>

// Folders that refuse writes for as long as a test needs them, undone by the destructor so
// a failing check cannot leave a mount or a locked folder behind. Permission bits do not
// stop root, who runs these tests in CI, so the refusal comes from the file system.
namespace FolderGuards {

// A tmpfs of the given options mounted on `folder`. Needs root; ok() tells whether it is
// mounted.
class TmpfsMount {
public:
    TmpfsMount(const QString &folder, const char *options) : m_at(QFile::encodeName(folder)) {
        m_ok = ::geteuid() == 0 && QDir().mkpath(folder) &&
               ::mount("tmpfs", m_at.constData(), "tmpfs", 0, options) == 0;
    }
    ~TmpfsMount() {
        // A lazy unmount when something still holds the mount, so it never outlives us.
        if (m_ok && ::umount(m_at.constData()) != 0)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;
    bool ok() const { return m_ok; }

private:
    QByteArray m_at;
    bool m_ok = false;
};

// `folder` (with its files) turned unwritable: the immutable attribute where the file
// system has it, else a read-only bind mount onto itself. ok() is true only when creating
// a file in it really fails.
class WriteProtectedFolder {
public:
    explicit WriteProtectedFolder(const QString &folder)
        : m_folder(folder), m_at(QFile::encodeName(folder)) {
        if (::geteuid() != 0)
            return;
        if (chattr(QStringLiteral("+i"))) {
            m_immutable = true;
        } else if (::mount(m_at.constData(), m_at.constData(), nullptr, MS_BIND, nullptr) == 0) {
            m_bound = true;
            if (::mount(nullptr, m_at.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                        nullptr) != 0)
                return;
        } else {
            return;
        }
        QFile probe(QDir(folder).filePath(QStringLiteral(".probe")));
        m_ok = !probe.open(QIODevice::WriteOnly);
        if (!m_ok) {
            probe.close();
            probe.remove();
        }
    }
    ~WriteProtectedFolder() {
        if (m_immutable)
            chattr(QStringLiteral("-i"));
        if (m_bound && ::umount(m_at.constData()) != 0)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    WriteProtectedFolder(const WriteProtectedFolder &) = delete;
    WriteProtectedFolder &operator=(const WriteProtectedFolder &) = delete;
    bool ok() const { return m_ok; }

private:
    bool chattr(const QString &change) const {
        QProcess p;
        p.start(QStringLiteral("chattr"), {change, m_folder});
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    QString m_folder;
    QByteArray m_at;
    bool m_immutable = false;
    bool m_bound = false;
    bool m_ok = false;
};

} // namespace FolderGuards
