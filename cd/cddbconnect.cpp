#include "cd/cddbconnect.h"

#include "core/networkclient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

QStringList splitLines(const QString &text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // The break after the last line leaves an empty element.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool startsWithCode(const QString &line) {
    if (line.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (line.at(i) < QLatin1Char('0') || line.at(i) > QLatin1Char('9'))
            return false;
    return line.size() == 3 || line.at(3).isSpace();
}

// A hello field or command word as it may stand in the query string: blanks become "+".
QString urlWord(const QString &text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, " ~@"))
        .replace(QLatin1Char(' '), QLatin1Char('+'));
}

QString transportErrorText(QNetworkReply::NetworkError error, const QString &server,
                           const QString &detail) {
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Der Server \"%1\" ist nicht bekannt.").arg(server);
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Der Server \"%1\" nimmt keine Verbindung an.").arg(server);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("Der Proxy ist nicht erreichbar oder verweigert die Anmeldung (%1).")
            .arg(detail);
    default:
        return QStringLiteral("Verbindung zum Server \"%1\" fehlgeschlagen: %2")
            .arg(server, detail);
    }
}

} // namespace

TCddbReply ParseCddbReply(const QByteArray &body) {
    TCddbReply reply;
    const QStringList lines = splitLines(DecodeXmcdText(body));
    if (lines.isEmpty() || lines.first().trimmed().isEmpty()) {
        reply.error = QStringLiteral("Der Server hat eine leere Antwort gesendet.");
        return reply;
    }
    const QString first = lines.first().trimmed();
    if (!startsWithCode(first)) {
        reply.error = first.startsWith(QLatin1Char('<'))
                          ? QStringLiteral("Der Server hat eine Web-Seite statt einer "
                                           "FreeDB-Antwort gesendet.")
                          : QStringLiteral("Die Antwort des Servers ist keine FreeDB-Antwort: %1")
                                .arg(first.left(80));
        return reply;
    }
    reply.statusLine = first;
    reply.code = first.left(3).toInt();
    // A code whose middle digit is 1 announces lines up to a line of a single ".".
    if ((reply.code / 10) % 10 != 1)
        return reply;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).trimmed() == QLatin1String("."))
            return reply;
        reply.lines << lines.at(i);
    }
    reply.lines.clear();
    reply.error = QStringLiteral("Die Antwort des Servers ist unvollständig (abgebrochen).");
    return reply;
}

TCddbMatch ParseCddbMatch(const QString &line) {
    TCddbMatch match;
    match.line = line.trimmed();
    const QStringList words = match.line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return match;
    match.category = words.at(0);
    match.discId = words.at(1);
    match.title = words.mid(2).join(QLatin1Char(' '));
    return match;
}

QStringList ParseCddbSites(const QStringList &lines) {
    QStringList servers;
    for (const QString &line : lines) {
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.size() < 4 || w.at(1).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
            continue;
        bool portOk = false;
        const int port = w.at(2).toInt(&portOk);
        QString path = w.at(3);
        if (!portOk || port <= 0 || port > 65535 || !path.startsWith(QLatin1Char('/')) ||
            !path.contains(QLatin1String("~cddb")))
            continue;
        if (path.endsWith(QLatin1String("/cddb.cgi")))
            path.chop(9);
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(w.at(0), QUrl::StrictMode);
        if (port != 80)
            url.setPort(port);
        url.setPath(path);
        if (!url.isValid() || url.host().isEmpty())
            continue;
        const QString text = url.toString();
        if (!servers.contains(text))
            servers << text;
    }
    return servers;
}

QString CddbCodeText(int code) {
    switch (code) {
    case 200:
        return QStringLiteral("Eintrag gefunden.");
    case 202:
        return QStringLiteral("Für diese CD gibt es keinen Eintrag.");
    case 210:
        return QStringLiteral("Mehrere Einträge gefunden.");
    case 211:
        return QStringLiteral("Nur ähnliche Einträge gefunden.");
    case 401:
        return QStringLiteral("Der Eintrag wurde nicht gefunden.");
    case 402:
        return QStringLiteral("Fehler des Servers.");
    case 403:
        return QStringLiteral("Der Eintrag in der Datenbank ist beschädigt.");
    case 409:
    case 431:
        return QStringLiteral("Der Server lehnt die Anmeldung ab: Ist die E-Mail-Adresse unter "
                              "Optionen > FreeDB beim Server registriert?");
    case 500:
        return QStringLiteral("Der Server versteht den Befehl nicht.");
    case 501:
        return QStringLiteral("Der Server kennt diese Protokollstufe nicht.");
    case 530:
        return QStringLiteral("Der Server ist überlastet oder gestört.");
    default:
        return QString();
    }
}

TCDDBConnect::TCDDBConnect(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

TCDDBConnect::~TCDDBConnect() {
    cancel();
}

QString TCDDBConnect::BuildRequestUrl(const QString &command) const {
    QString base = Server.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QStringList words;
    for (const QString &word : command.split(QLatin1Char(' ')))
        words << urlWord(word);
    return base + QStringLiteral("/cddb.cgi?cmd=") + words.join(QLatin1Char('+')) +
           QStringLiteral("&hello=") + urlWord(UserName) + QLatin1Char('+') + urlWord(HostName) +
           QLatin1Char('+') + urlWord(ClientName) + QLatin1Char('+') + urlWord(ClientVersion) +
           QStringLiteral("&proto=6");
}

void TCDDBConnect::cancel() {
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

TCddbReply TCDDBConnect::SendCommand(const QString &command) {
    const QString url = BuildRequestUrl(command);
    TCddbReply result;
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() ||
        (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))) {
        result.error =
            QStringLiteral("Die Server-Adresse \"%1\" ist keine gültige HTTP-Adresse.").arg(Server);
        return result;
    }
    m_network->setProxy(Proxy);
    QNetworkRequest request(target);
    request.setTransferTimeout(0); // our own timer covers the whole request
    request.setHeader(QNetworkRequest::UserAgentHeader, ClientUserAgent(ClientName, ClientVersion));
    m_cancelled = false;
    Q_EMIT requestStarted(url);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    bool timedOut = false;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (received > MaxReplyBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    timer.stop();
    const QString host = target.host();
    if (m_cancelled) {
        result.error = QStringLiteral("Abgebrochen.");
    } else if (timedOut) {
        result.error = QStringLiteral("Der Server \"%1\" hat nicht innerhalb von %2 Sekunden "
                                      "geantwortet.")
                           .arg(host)
                           .arg(m_timeoutMs / 1000);
    } else if (tooLarge) {
        result.error = QStringLiteral("Die Antwort des Servers \"%1\" ist zu groß.").arg(host);
    } else if (reply->error() != QNetworkReply::NoError &&
               reply->error() < QNetworkReply::ContentAccessDenied) {
        result.error = transportErrorText(reply->error(), host, reply->errorString());
    } else {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result = ParseCddbReply(reply->read(MaxReplyBytes));
        // An HTTP error page is no CDDB reply, whatever it begins with.
        if (status >= 400 && result.ok())
            result = TCddbReply{};
        if (status >= 400 && result.error.isEmpty())
            result.error =
                QStringLiteral("Der Server \"%1\" meldet HTTP-Fehler %2.").arg(host).arg(status);
    }
    m_reply = nullptr;
    reply->deleteLater();
    Q_EMIT requestFinished();
    return result;
}

TCddbReply TCDDBConnect::QueryDisc(const QString &queryText) {
    return SendCommand(QStringLiteral("cddb query ") + queryText.simplified());
}

TCddbReply TCDDBConnect::ReadEntry(const TCddbMatch &match, TXmcdEntry &entry) {
    // The command ends with a blank ("+"), as servers have always been sent it.
    TCddbReply reply =
        SendCommand(QStringLiteral("cddb read %1 %2 ").arg(match.category, match.discId));
    if (reply.ok() && reply.code == 210)
        entry = ParseXmcdEntry(reply.lines);
    return reply;
}
