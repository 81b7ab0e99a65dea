#include "core/versioncheck.h"

#include "core/inifile.h"
#include "core/networkclient.h"
#include "core/programaddresses.h"
#include "core/prompter.h"
#include "core/statusline.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

namespace {

const QString section = QStringLiteral("Zelvanore");

// Takes one component off the front of `text` as the check has always done: up to the next
// "." (which goes with it), or the first three characters when there is no "." left.
QString takeComponent(QString &text) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString part;
    if (dot >= 0) {
        part = text.left(dot);
        text.remove(0, dot + 1);
    } else {
        part = text.left(3);
        text.remove(0, 3);
    }
    return part;
}

bool isHttpUrl(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

TVersionFile ParseVersionFile(const QByteArray &bytes) {
    TVersionFile file;
    if (bytes.size() > MaxVersionFileBytes)
        return file;
    const IniFile ini = IniFile::parse(bytes);
    file.version = ini.readString(section, QStringLiteral("Version"), file.version).trimmed();
    file.url = ini.readString(section, QStringLiteral("Url")).trimmed();
    file.fileName = ini.readString(section, QStringLiteral("FileName")).trimmed();
    return file;
}

bool IsNewerVersion(const QString &own, const QString &available) {
    QString o = own;
    QString n = available;
    for (int round = 0; round < 4; ++round) {
        bool ownOk = false;
        bool newOk = false;
        const int ownPart = takeComponent(o).toInt(&ownOk);
        const int newPart = takeComponent(n).toInt(&newOk);
        if (!ownOk || !newOk)
            return false;
        if (newPart > ownPart)
            return true;
        if (newPart < ownPart)
            return false;
    }
    return false;
}

QString OwnVersionText() {
    QStringList parts = ProgramVersion().split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

QList<QUrl> VersionFeedUrls(const QString &setting) {
    QList<QUrl> urls;
    for (const QString &part : setting.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QUrl url(part.trimmed(), QUrl::StrictMode);
        if (isHttpUrl(url))
            urls << url;
    }
    if (urls.isEmpty())
        urls << QUrl(ZelvanoreVersionFeedUrl());
    return urls;
}

QString VersionDownloadErrorText(QNetworkReply::NetworkError error, int httpStatus) {
    if (httpStatus == 404 || error == QNetworkReply::ContentNotFoundError)
        return QStringLiteral("Die Versionsdatei wurde nicht gefunden!");
    if (httpStatus >= 500 || error == QNetworkReply::InternalServerError ||
        error == QNetworkReply::ServiceUnavailableError ||
        error == QNetworkReply::UnknownServerError)
        return QStringLiteral("Internal Server Error. \rInternetserver kann nicht erreicht "
                              "werden!\rVersuchen Sie es später nocheinmal!");
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // our own time limit
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("Fehler beim herstellen der Internetverbindung!");
    default:
        break;
    }
    const int code = httpStatus != 0 ? httpStatus : int(error);
    return QStringLiteral("Ein unbekannter Fehler ist aufgetreten!\rFehlerCode: ") +
           QString::number(code);
}

TVersionCheck::TVersionCheck(Context context, QObject *parent)
    : QObject(parent), m_context(std::move(context)) {
    m_network = new QNetworkAccessManager(this);
    m_network->setProxy(NetworkProxyFor(m_context.proxy));
}

TVersionCheck::~TVersionCheck() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool TVersionCheck::GetNewVersion(bool interactive) {
    if (m_reply)
        return false;
    m_interactive = interactive;
    if (m_context.setBusy)
        m_context.setBusy(true);
    if (m_interactive && m_context.status)
        m_context.status->ShowStatus(QStringLiteral("Verbindung zu \"") + m_context.homepage +
                                     QStringLiteral("\" wird hergestellt."));
    fetch(0);
    return true;
}

void TVersionCheck::fetch(int index) {
    m_index = index;
    m_tooLarge = false;
    const QUrl url =
        index < m_context.feedUrls.size() ? m_context.feedUrls.at(index) : QUrl(QString());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      ClientUserAgent(QStringLiteral("Zelvanore"), ProgramVersion()));
    request.setTransferTimeout(m_context.timeoutMs);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    // A version file is a few lines; a long body is something else and is not read to its end.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received) {
        if (received > MaxVersionFileBytes && !m_tooLarge) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &TVersionCheck::replyFinished);
}

void TVersionCheck::replyFinished() {
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    if (m_tooLarge) {
        // Read as no version file at all: the same as an HTML page in its place.
        evaluate(QByteArray(MaxVersionFileBytes + 1, ' '));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300))) {
        evaluate(reply->read(MaxVersionFileBytes + 1));
        return;
    }
    if (m_index + 1 < m_context.feedUrls.size()) {
        fetch(m_index + 1);
        return;
    }
    INetDisconnect();
    if (m_interactive) {
        // The status line no longer says a connection is being made.
        if (m_context.status)
            m_context.status->ShowStatus(QString());
        m_context.prompter.showError(VersionDownloadErrorText(error, status));
    }
    finish();
}

void TVersionCheck::evaluate(const QByteArray &body) {
    if (m_context.status)
        m_context.status->ShowStatus(QStringLiteral("Verbunden. Prüfe auf neue Version..."));
    const TVersionFile file = ParseVersionFile(body);
    if (file.url.isEmpty() && m_interactive) {
        if (m_context.setBusy)
            m_context.setBusy(false);
        m_context.prompter.showError(
            QStringLiteral("Fehler beim Download der Versionsdatei!\rBitte sehen Sie auf der "
                           "Zelvanore Homepage \"") +
            m_context.homepage + QStringLiteral("\" nach einer neuen Version."));
        m_interactive = false;
    }
    const bool newer = IsNewerVersion(m_context.ownVersion, file.version);
    if (m_context.setBusy)
        m_context.setBusy(false);
    if (newer) {
        offer(file);
        INetDisconnect();
    } else {
        INetDisconnect();
        if (m_interactive) {
            const QString text =
                QStringLiteral("Keine neue Version gefunden!\rAktuelle Version: ") +
                m_context.ownVersion;
            if (m_context.status)
                m_context.status->ShowStatus(text);
            m_context.prompter.showInfo(text);
        }
    }
    finish();
}

void TVersionCheck::offer(const TVersionFile &file) {
    const QString question =
        QStringLiteral("Eine neue Version ist verfügbar!\rJetzt den Download starten?\r\r"
                       "Ihre Version: %1\rNeue Version: %2")
            .arg(m_context.ownVersion, file.version);
    if (!m_context.prompter.askYesNo(question))
        return;
    // The download page opens in the browser; nothing fetched here is ever run.
    const QString address = file.url + file.fileName;
    const QUrl url(address, QUrl::StrictMode);
    if (!isHttpUrl(url)) {
        m_context.prompter.showError(
            QStringLiteral("Die Download-Adresse \"%1\" ist keine http- oder https-Adresse "
                           "und wird nicht geöffnet!")
                .arg(address));
        return;
    }
    if (m_context.status)
        m_context.status->ShowStatus(
            QStringLiteral("Neue Version %1 wird im Browser geöffnet.").arg(file.version));
    if (!m_context.openUrl || !m_context.openUrl(url))
        m_context.prompter.showError(
            QStringLiteral("Die Download-Adresse \"%1\" kann nicht im Browser geöffnet werden!")
                .arg(address));
}

void TVersionCheck::INetDisconnect() {
    // Connections are the desktop's; with or without `ConnectHold` only the cursor returns.
    if (m_context.setBusy)
        m_context.setBusy(false);
}

void TVersionCheck::finish() {
    Q_EMIT finished();
}
