#include "support/httptestserver.h"

#include <QTcpSocket>
#include <QTimer>

QByteArray HttpTestServer::Request::header(const QByteArray &name) const {
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

QString HttpTestServer::Request::queryValue(const QString &key) const {
    const qsizetype mark = target.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return QString();
    for (const QString &pair : target.mid(mark + 1).split(QLatin1Char('&'))) {
        if (!pair.startsWith(key + QLatin1Char('=')))
            continue;
        QString value = pair.mid(key.size() + 1);
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(value.toLatin1());
    }
    return QString();
}

HttpTestServer::HttpTestServer() {
    m_clock.start();
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (socket->property("served").toBool())
                    return;
                const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
                socket->setProperty("head", head);
                if (!head.contains("\r\n\r\n"))
                    return;
                socket->setProperty("served", true);
                serve(socket, head.left(head.indexOf("\r\n\r\n") + 4));
            });
        }
    });
}

QUrl HttpTestServer::url(const QString &path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void HttpTestServer::serve(QTcpSocket *socket, const QByteArray &head) {
    Request request;
    request.head = head;
    request.receivedMs = m_clock.elapsed();
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    request.method = requestLine.value(0);
    request.target = QString::fromLatin1(requestLine.value(1));
    const QUrl target(request.target);
    request.path = target.path(QUrl::FullyDecoded);
    requests << request;

    const Reply reply = m_handler ? m_handler(request) : Reply{"not found", 404, {}, 0};
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) +
                        (reply.status == 200 ? " OK" : " Status") + "\r\n";
    for (const auto &header : reply.headers)
        answer += header.first + ": " + header.second + "\r\n";
    answer += "Content-Length: " + QByteArray::number(reply.body.size()) +
              "\r\nConnection: close\r\n\r\n" + reply.body;
    QTimer::singleShot(reply.delayMs, socket, [socket, answer] {
        socket->write(answer);
        socket->disconnectFromHost();
    });
}

quint16 ClosedLocalPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}
