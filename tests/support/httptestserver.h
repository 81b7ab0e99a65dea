#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>

// An HTTP server on 127.0.0.1 for tests of web-service clients: a handler chooses the reply
// to each request, every request is recorded. As it takes any request target, it also serves
// as an HTTP proxy (the target is then the absolute URL asked for).
class HttpTestServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        QByteArray body;
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers; // besides length and "Connection: close"
        int delayMs = 0;                              // the answer waits this long
    };
    struct Request {
        QByteArray method;
        QString target; // as sent: path and query, or an absolute URL
        QString path;   // the target's path, percent-decoded
        QByteArray head;
        qint64 receivedMs = 0; // since the server was made
        // A header's value; empty when it was not sent.
        QByteArray header(const QByteArray &name) const;
        // A query parameter read as a web server reads a form: "+" is a blank, then
        // percent-decoding.
        QString queryValue(const QString &key) const;
    };
    using Handler = std::function<Reply(const Request &)>;

    HttpTestServer();
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:PORT" + path.
    QUrl url(const QString &path) const;
    // Without a handler every request gets a 404.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    QList<Request> requests;

private:
    void serve(class QTcpSocket *socket, const QByteArray &head);

    QTcpServer m_server;
    QElapsedTimer m_clock;
    Handler m_handler;
};

// A port on 127.0.0.1 that nobody listens on.
quint16 ClosedLocalPort();
