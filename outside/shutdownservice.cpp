#include "outside/shutdownservice.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

bool LogindShutdownService::powerOff() {
    QDBusInterface logind(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
    if (!logind.isValid())
        return false;
    // interactive=true lets polkit ask for a password where the session needs one.
    const QDBusMessage reply = logind.call(QStringLiteral("PowerOff"), true);
    return reply.type() == QDBusMessage::ReplyMessage;
}
