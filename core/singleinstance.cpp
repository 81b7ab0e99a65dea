#include "core/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const QByteArray requestMarker = QByteArrayLiteral("ZELVANORE-OPEN-1");
const QByteArray requestEnd("\0\0", 2);
constexpr int timeoutMs = 2000;
// Far more than any command line carries; a peer that sends more is dropped.
constexpr qint64 requestLimit = 4 * 1024 * 1024;

QString userName() {
    if (const passwd *pw = getpwuid(getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(getuid());
}

// Only the same user may hand paths to this program.
bool peerIsSameUser(const QLocalSocket *socket) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    const int fd = int(socket->socketDescriptor());
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == getuid();
}
} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &name, QObject *parent)
    : QObject(parent), m_name(name) {}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (m_server)
        m_server->close();
}

QString SingleInstanceGuard::defaultName() {
    return nameFor(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString SingleInstanceGuard::nameFor(const QString &executableFileName) {
    const QString base = executableFileName.toUpper() + QLatin1Char('-') + userName();
    // XDG_RUNTIME_DIR, or a user-only folder Qt makes when the session gives none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(base);
    return base;
}

bool SingleInstanceGuard::tryToBecomePrimary() {
    {
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (probe.waitForConnected(timeoutMs))
            return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // Nobody answered, so the socket was left by a program that crashed.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return true; // no guard possible; running twice beats not running at all
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsSameUser(socket)) {
                socket->abort();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { readRequest(socket); });
        }
    });
    return true;
}

QString SingleInstanceGuard::serverPath() const {
    return m_server && m_server->isListening() ? m_server->fullServerName() : QString();
}

void SingleInstanceGuard::readRequest(QLocalSocket *socket) {
    if (socket->bytesAvailable() > requestLimit) {
        socket->abort();
        return;
    }
    // No path is empty, so the first empty element is the end of the request.
    if (!socket->peek(socket->bytesAvailable()).endsWith(requestEnd))
        return; // the rest is still on its way
    QList<QByteArray> parts = socket->readAll().split('\0');
    if (parts.isEmpty() || parts.takeFirst() != requestMarker) {
        socket->disconnectFromServer();
        return;
    }
    QStringList paths;
    for (const QByteArray &part : std::as_const(parts)) {
        const QString path = QString::fromUtf8(part);
        if (QDir::isAbsolutePath(path))
            paths << path;
    }
    Q_EMIT activationRequested(paths);
    // The later start ends once this is through; queued, so a receiver that takes the
    // request queued has handled it first.
    QMetaObject::invokeMethod(socket, &QLocalSocket::disconnectFromServer, Qt::QueuedConnection);
}

bool SingleInstanceGuard::notifyPrimary(const QStringList &paths) {
    // The marker, each path as UTF-8, each followed by NUL (which no path holds), then
    // one more NUL.
    QByteArray request = requestMarker + '\0';
    for (const QString &path : paths) {
        if (path.isEmpty() || path.contains(QChar(0)))
            continue;
        request += QFileInfo(path).absoluteFilePath().toUtf8() + '\0';
    }
    request += '\0';
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.waitForDisconnected(timeoutMs);
    return true;
}
