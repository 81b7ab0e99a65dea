#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

// A session bus of the test's own: dbus-daemon started as a child, ended with the object.
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus() { stop(); }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    static bool available() {
        return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
    }

    // Starts the daemon and reads the address it prints; empty on failure.
    QString start() {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted())
            return {};
        while (!m_daemon.canReadLine())
            if (!m_daemon.waitForReadyRead(10000))
                return {};
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (!m_address.startsWith(QLatin1String("unix:")))
            m_address.clear();
        return m_address;
    }
    QString address() const { return m_address; }

    // True when the daemon ended (or never ran).
    bool stop() {
        if (m_daemon.state() == QProcess::NotRunning)
            return true;
        m_daemon.terminate();
        return m_daemon.waitForFinished(10000);
    }

private:
    QProcess m_daemon;
    QString m_address;
};
