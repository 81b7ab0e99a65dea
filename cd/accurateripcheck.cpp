#include "cd/accurateripcheck.h"

#include "core/networkclient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

TAccurateRipCheck::TAccurateRipCheck(QNetworkAccessManager &network,
                                     const TSettingsRecord &settings)
    : m_network(network), m_settings(settings) {}

bool TAccurateRipCheck::check(const QList<CdTocEntry> &toc, qint32 leadoutLba,
                              const QList<TRipChecksum> &checksums,
                              QList<TAccurateRipVerdict> &verdicts) {
    verdicts.clear();
    m_error.clear();
    const TAccurateRipDiscIds ids = AccurateRipDiscIds(toc, leadoutLba);
    if (!ids.unusable.isEmpty()) {
        m_error = ids.unusable;
        return false;
    }
    const QUrl base =
        ServiceUrlOr(m_settings.accurateRip.server, QUrl(TSettingsRecord::AccurateRip{}.server));
    const QUrl url = base.resolved(QUrl(AccurateRipPath(ids)));
    m_network.setProxy(NetworkProxyFor(m_settings.proxy));
    QNetworkRequest request(url);
    request.setTransferTimeout(0); // the timer below covers the whole request
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      ClientUserAgent(QStringLiteral("Zelvanore"), ProgramVersion()));
    QNetworkReply *reply = m_network.get(request);
    bool timedOut = false;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > MaxReplyBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    timer.stop();
    reply->deleteLater();

    const QString host = url.host();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 404) {
        for (qsizetype i = 0; i < checksums.size(); ++i)
            verdicts << TAccurateRipVerdict{};
        return true;
    }
    if (timedOut) {
        m_error = QStringLiteral("Die AccurateRip-Datenbank (%1) hat nicht innerhalb von %2 "
                                 "Sekunden geantwortet.")
                      .arg(host)
                      .arg(m_timeoutMs / 1000);
    } else if (tooLarge) {
        m_error =
            QStringLiteral("Die Antwort der AccurateRip-Datenbank (%1) ist zu groß.").arg(host);
    } else if (status != 0 && status != 200) {
        m_error = QStringLiteral("Die AccurateRip-Datenbank (%1) konnte nicht erreicht werden: "
                                 "HTTP-Status %2.")
                      .arg(host)
                      .arg(status);
    } else if (reply->error() != QNetworkReply::NoError) {
        m_error = QStringLiteral("Die AccurateRip-Datenbank (%1) konnte nicht erreicht werden: "
                                 "keine Verbindung.")
                      .arg(host);
    }
    if (!m_error.isEmpty())
        return false;
    QList<TAccurateRipBlock> blocks;
    if (!ParseAccurateRipReply(reply->read(MaxReplyBytes), blocks)) {
        m_error = QStringLiteral("Die Antwort der AccurateRip-Datenbank ist beschädigt; die Tracks "
                                 "wurden nicht geprüft.");
        return false;
    }
    for (const TRipChecksum &sum : checksums)
        verdicts << AccurateRipVerdictFor(blocks, ids, sum.tocIndex, sum.v1, sum.v2);
    return true;
}

QStringList TAccurateRipCheck::reportLines(const QList<CdTocEntry> &toc,
                                           const QList<TRipChecksum> &checksums,
                                           const QList<TAccurateRipVerdict> &verdicts) {
    QStringList lines;
    for (qsizetype i = 0; i < checksums.size() && i < verdicts.size(); ++i) {
        const int index = checksums.at(i).tocIndex;
        const int number = index >= 0 && index < toc.size() ? toc.at(index).number : index + 1;
        lines << QStringLiteral("Track %1: %2")
                     .arg(number, 2, 10, QLatin1Char('0'))
                     .arg(verdicts.at(i).text());
    }
    return lines;
}
