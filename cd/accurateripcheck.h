#pragma once

#include "cd/accuraterip.h"
#include "cd/ripjob.h"
#include "core/settingsrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

// The check of a rip against the AccurateRip database: the disc's entry fetched (one GET,
// the proxy of the settings, at most `timeoutMs`), then a verdict per ripped track. Waits in
// a local event loop, as the other online clients do.
class TAccurateRipCheck {
public:
    static constexpr int DefaultTimeoutMs = 20000;
    // A larger reply is no entry of one disc.
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;

    TAccurateRipCheck(QNetworkAccessManager &network, const TSettingsRecord &settings);
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // One verdict per checksum, in their order; false with a German reason in error() when
    // the disc cannot be checked (a data track in front, no answer, a damaged reply). A disc
    // the database does not know gives "nicht in der Datenbank" for every track.
    bool check(const QList<CdTocEntry> &toc, qint32 leadoutLba,
               const QList<TRipChecksum> &checksums, QList<TAccurateRipVerdict> &verdicts);
    const QString &error() const { return m_error; }

    // "Track 03: genau (Vertrauen 5)" per checksum, the track numbered as on the disc.
    static QStringList reportLines(const QList<CdTocEntry> &toc,
                                   const QList<TRipChecksum> &checksums,
                                   const QList<TAccurateRipVerdict> &verdicts);

private:
    QNetworkAccessManager &m_network;
    const TSettingsRecord &m_settings;
    int m_timeoutMs = DefaultTimeoutMs;
    QString m_error;
};
