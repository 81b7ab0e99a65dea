#include "support/cddbtestserver.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {
QString queryValue(const QString &query, const QString &key) {
    for (const QString &pair : query.split(QLatin1Char('&'))) {
        if (!pair.startsWith(key + QLatin1Char('=')))
            continue;
        QString value = pair.mid(key.size() + 1);
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(value.toLatin1());
    }
    return QString();
}
} // namespace

CddbTestServer::CddbTestServer() {
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto *head = new QByteArray;
            connect(socket, &QTcpSocket::disconnected, socket, [socket, head] {
                delete head;
                socket->deleteLater();
            });
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
                *head += socket->readAll();
                if (!head->contains("\r\n\r\n") || socket->property("served").toBool())
                    return;
                socket->setProperty("served", true);
                socket->setProperty("head", *head);
                serve(socket);
            });
        }
    });
}

QString CddbTestServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/~cddb").arg(port());
}

void CddbTestServer::serve(QTcpSocket *socket) {
    Request request;
    request.head = socket->property("head").toByteArray();
    const QList<QByteArray> requestLine =
        request.head.left(request.head.indexOf("\r\n")).split(' ');
    request.target = QString::fromLatin1(requestLine.value(1));
    const QString query = request.target.mid(request.target.indexOf(QLatin1Char('?')) + 1);
    request.command = queryValue(query, QStringLiteral("cmd"));
    request.hello = queryValue(query, QStringLiteral("hello"));
    request.proto = queryValue(query, QStringLiteral("proto"));
    requests << request;

    Reply reply{"500 Unrecognized command.\r\n", 200, 0};
    qsizetype best = -1;
    for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it)
        if (request.command.startsWith(it.key()) && it.key().size() > best) {
            best = it.key().size();
            reply = it.value();
        }
    const QByteArray answer =
        "HTTP/1.1 " + QByteArray::number(reply.httpStatus) +
        (reply.httpStatus == 200 ? " OK" : " Error") +
        "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
        "\r\nConnection: close\r\n\r\n" + reply.body;
    QTimer::singleShot(reply.delayMs, socket, [socket, answer] {
        socket->write(answer);
        socket->disconnectFromHost();
    });
}

QByteArray CddbEntryReply(const QString &category, const QString &discId, const QByteArray &entry) {
    return "210 " + category.toUtf8() + ' ' + discId.toUtf8() +
           " CD database entry follows (until terminating `.')\r\n" + entry + ".\r\n";
}
