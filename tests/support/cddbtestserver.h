#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>

// A CDDB server over HTTP on 127.0.0.1 for tests: canned replies per command, every request
// recorded. Also serves as an HTTP proxy (it records the absolute URL it is asked for).
class CddbTestServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        QByteArray body;
        int httpStatus = 200;
        int delayMs = 0; // the answer waits this long (a slow server)
    };
    struct Request {
        QString target;  // the request line's target as sent (path or absolute URL)
        QString command; // the "cmd" parameter decoded ("cddb query 7a0a4a0a ...")
        QString hello;   // the "hello" parameter decoded
        QString proto;
        QByteArray head; // the whole request head
    };

    CddbTestServer();
    // "http://127.0.0.1:PORT/~cddb"
    QString baseUrl() const;
    quint16 port() const { return m_server.serverPort(); }

    // The reply to every command that begins with `commandStart` (the longest start wins);
    // a command without one gets "500 Unrecognized command.".
    void setReply(const QString &commandStart, const Reply &reply) {
        m_replies.insert(commandStart, reply);
    }
    void setReply(const QString &commandStart, const QByteArray &body) {
        setReply(commandStart, Reply{body, 200, 0});
    }

    QList<Request> requests;

private:
    void serve(class QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, Reply> m_replies;
};

// The body of a "cddb read" answer: "210 category discid ..." + the entry lines + ".".
QByteArray CddbEntryReply(const QString &category, const QString &discId, const QByteArray &entry);
