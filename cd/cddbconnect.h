#pragma once

#include "cd/xmcdentry.h"
#include "core/settingsrecord.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;

// A CDDB server's reply as read from the body of one HTTP answer. The server is outside
// input: a body that does not begin with a three-digit code, an HTML page, an empty body or
// a list cut off before its terminating "." is refused with a German reason.
struct TCddbReply {
    int code = 0;       // the three-digit reply code; 0 when there is none
    QString statusLine; // the first line, code included
    QStringList lines;  // for a code "x1x": the lines after the status line, without "."
    QString error;      // why the reply cannot be used; empty when it can
    bool ok() const { return error.isEmpty(); }
};

// Reads a reply body (UTF-8, or Latin-1 when it is not valid UTF-8).
TCddbReply ParseCddbReply(const QByteArray &body);

// One line of a "cddb query" answer: "category discid artist / title".
struct TCddbMatch {
    QString category;
    QString discId;
    QString title;
    QString line; // the line as the server sent it
};
// The match of a line; empty category and id when the line has fewer than two words.
TCddbMatch ParseCddbMatch(const QString &line);

// The server base URLs of a "sites" answer: each line "host http port /path/cddb.cgi ..."
// becomes "http://host[:port]/path" (without "/cddb.cgi"); other protocols and lines that do
// not name a usable host are dropped.
QStringList ParseCddbSites(const QStringList &lines);

// German explanation of a reply code of the CDDB protocol; empty for an unknown one.
QString CddbCodeText(int code);

// The client of a CDDB server over HTTP: one GET per command, the hello with the user's
// e-mail address, protocol level 6 (UTF-8). A request waits in a local event loop, so the
// window keeps drawing; requestStarted/requestFinished let a window show the wait and
// cancel() stops the request.
class TCDDBConnect : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 20000;
    // A reply larger than this is no CDDB answer; the read stops.
    static constexpr qint64 MaxReplyBytes = 4 * 1024 * 1024;

    explicit TCDDBConnect(QObject *parent = nullptr);
    ~TCDDBConnect() override;

    QString UserName = QStringLiteral("Unknown");
    QString HostName = QStringLiteral("Unknown");
    QString ClientName = QStringLiteral("Unknown");
    QString ClientVersion = QStringLiteral("1.0");
    QString Server = SettingsDefaults::freeDBServers().value(0);
    QNetworkProxy Proxy{QNetworkProxy::NoProxy};

    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // Server + "/cddb.cgi?cmd=" + command + "&hello=" + user + "+" + host + "+" + client +
    // "+" + version + "&proto=6". Blanks become "+"; every other character that would change
    // the URL's meaning ("+", "&", "#", ...) is percent-encoded.
    QString BuildRequestUrl(const QString &command) const;

    // Sends one command and reads its reply; a transport failure, a timeout, a cancel or
    // an unusable body gives a reply with `error` set.
    TCddbReply SendCommand(const QString &command);
    TCddbReply QuerySites() { return SendCommand(QStringLiteral("sites")); }
    // "cddb query" with the disc's query text ("discid n offsets... seconds").
    TCddbReply QueryDisc(const QString &queryText);
    // "cddb read" of one match; on success `entry` holds the parsed entry.
    TCddbReply ReadEntry(const TCddbMatch &match, TXmcdEntry &entry);

public Q_SLOTS:
    // Stops the running request; it ends with "Abgebrochen.".
    void cancel();

Q_SIGNALS:
    void requestStarted(const QString &url);
    void requestFinished();

private:
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    int m_timeoutMs = DefaultTimeoutMs;
    bool m_cancelled = false;
};
