#include "cd/freedblookup.h"

#include "cd/freedbcache.h"
#include "cd/ripnaming.h"
#include "cd/xmcdentry.h"
#include "core/networkclient.h"
#include "core/prompter.h"
#include "core/statusline.h"

#include <QHostAddress>
#include <QNetworkInformation>
#include <QRandomGenerator>
#include <QUrl>

namespace {

bool isDataTitle(const QString &title) {
    const QString upper = title.trimmed().toUpper();
    return upper == QLatin1String("DATA") || upper.startsWith(QLatin1String("DATA TRACK"));
}

bool onThisComputer(const QString &server) {
    const QString host = QUrl(server).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool FreeDBServerReachable(const QString &server) {
    if (onThisComputer(server))
        return true;
    // Without a backend that knows, the request itself finds out.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    const QNetworkInformation *info = QNetworkInformation::instance();
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

QString FreeDBServerFor(const TSettingsRecord::FreeDB &freeDB,
                        const std::function<int(int bound)> &random) {
    const QStringList &servers = freeDB.servers;
    if (servers.isEmpty())
        return SettingsDefaults::freeDBServers().value(0).toLower();
    int index = freeDB.server;
    if (freeDB.randomFreeDBServer)
        index = random(int(servers.size()));
    return servers.value(qBound(0, index, int(servers.size()) - 1)).trimmed().toLower();
}

bool FreeDBEmailUsable(const QString &address) {
    const QString a = address.trimmed();
    return !a.isEmpty() && a.compare(SettingsDefaults::freeDBEmail(), Qt::CaseInsensitive) != 0 &&
           a.contains(QLatin1Char('@'));
}

TFreeDBLookup::TFreeDBLookup(TCDROMInfo &info, TCdNaming &naming, const TSettingsRecord &settings,
                             const TFreeDBCache &cache, Prompter &prompter, TCDDBConnect &connect)
    : m_info(info), m_naming(naming), m_settings(settings), m_cache(cache), m_prompter(prompter),
      m_connect(connect) {}

void TFreeDBLookup::status(const QString &text) {
    if (m_status)
        m_status->ShowStatus(text);
}

void TFreeDBLookup::showReplyError(const TCddbReply &reply) {
    if (!reply.ok()) {
        m_prompter.showError(reply.error);
        return;
    }
    const QString meaning = CddbCodeText(reply.code);
    m_prompter.showError(QStringLiteral("Antwort vom Server: ") + reply.statusLine +
                         (meaning.isEmpty() ? QString() : QStringLiteral("\r") + meaning));
}

TFreeDBLookup::Outcome TFreeDBLookup::FreeDBExecute(const QString &queryText) {
    const Outcome outcome = run(queryText);
    // No dial-up connection is ever made, so there is nothing to hang up.
    status(QStringLiteral("Internetverbindung trennen..."));
    status(QStringLiteral("Internetverbindung wurde getrennt."));
    return outcome;
}

TFreeDBLookup::Outcome TFreeDBLookup::run(const QString &queryText) {
    m_matches.clear();
    m_chosen = {};
    m_tocTracks = queryText.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty).toInt();
    m_fileNames.clear();
    const TSettingsRecord::FreeDB &freeDB = m_settings.freeDB;
    // gnudb answers only a registered address; a placeholder would only be refused.
    if (!FreeDBEmailUsable(freeDB.emailAddress)) {
        m_prompter.showError(
            QStringLiteral("Für die FreeDB-Abfrage wird Ihre E-Mail-Adresse benötigt, mit der Sie "
                           "beim FreeDB-Server (gnudb.org) registriert sind.\rBitte tragen Sie "
                           "sie unter Optionen > FreeDB im Feld \"E-Mail-Adresse\" ein."));
        return Outcome::Failed;
    }
    const QString server =
        m_server.isEmpty()
            ? FreeDBServerFor(
                  freeDB, [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); })
            : m_server;
    status(QStringLiteral("Verbindung zum Internet wird hergestellt."));
    if (!FreeDBServerReachable(server)) {
        m_prompter.showError(QStringLiteral("Internetverbindung konnte nicht aufgebaut werden!"));
        return Outcome::Failed;
    }
    status(QStringLiteral("FreeDB Parameter werden eingestellt."));
    m_connect.Proxy = NetworkProxyFor(m_settings.proxy);
    m_connect.UserName = freeDB.emailAddress.trimmed();
    m_connect.HostName = QStringLiteral("Zelvanore");
    m_connect.ClientName = QStringLiteral("Zelvanore");
    m_connect.Server = server;

    status(QStringLiteral("Es werden die Audio-CD Daten eingelesen und mit dem Server \"%1\" "
                          "verbunden.")
               .arg(server));
    const TCddbReply query = m_connect.QueryDisc(queryText);
    if (!query.ok() || (query.code != 200 && query.code != 210 && query.code != 211)) {
        showReplyError(query);
        return query.error == QLatin1String("Abgebrochen.") ? Outcome::Cancelled : Outcome::Failed;
    }
    status(QStringLiteral("Verbindung zu FreeDB hergestellt. Songnamen werden gelesen."));
    if (query.code == 200) {
        m_matches << ParseCddbMatch(query.statusLine.mid(3));
    } else {
        for (const QString &line : query.lines) {
            const TCddbMatch match = ParseCddbMatch(line);
            if (!match.category.isEmpty())
                m_matches << match;
        }
    }
    if (m_matches.isEmpty() || m_matches.first().category.isEmpty()) {
        m_prompter.showError(QStringLiteral("Antwort vom Server: ") + query.statusLine +
                             QStringLiteral("\rDie Antwort nennt keinen Eintrag."));
        return Outcome::Failed;
    }
    int pick = 0;
    if (query.code != 200) {
        pick = m_chooser ? m_chooser(m_matches) : 0;
        if (pick < 0 || pick >= m_matches.size())
            return Outcome::Cancelled;
    }
    m_chosen = m_matches.at(pick);

    TXmcdEntry entry;
    const TCddbReply read = m_connect.ReadEntry(m_chosen, entry);
    if (!read.ok() || read.code != 210) {
        showReplyError(read);
        return Outcome::Failed;
    }
    return apply(entry);
}

TFreeDBLookup::Outcome TFreeDBLookup::apply(const TXmcdEntry &entry) {
    QStringList titles;
    for (const QString &title : entry.titles)
        if (!isDataTitle(title))
            titles << title;
    // An entry names every track of the table of contents; a data track it calls something
    // else than "Data Track" is left out by its place.
    if (titles.size() != m_info.TrackCount && m_tocTracks > m_info.TrackCount &&
        entry.titles.size() == m_tocTracks) {
        QStringList audio;
        for (int n = 1; n <= m_info.TrackCount; ++n)
            audio << entry.titles.value(m_info.TocIndex.value(n, -1));
        if (audio.size() == m_info.TrackCount && !audio.contains(QString()))
            titles = audio;
    }
    status(QStringLiteral("Songnamen zugeordnet."));
    const QString year = entry.year.isEmpty() ? QStringLiteral("0000") : entry.year;
    const QString genre = m_chosen.category;
    m_naming.Set_CDROMInfoEditRipTo(entry.artist, entry.album, genre, year);
    if (titles.size() != m_info.TrackCount || titles.isEmpty()) {
        m_prompter.showError(QStringLiteral(
            "Die Anzahl der FreeDB-Titel unterscheidet sich von der CDROM-Titelanzahl.\rBeim "
            "CD-ROM wechsel [CD-Reload] ausführen.\rFreeDB Zuordnung wird abgebrochen!"));
        return Outcome::Failed;
    }
    m_fileNames = NameDiscTracks(m_info, m_naming, titles, m_settings.freeDB.createSongName);
    if (m_settings.freeDB.saveFreeDBCall) {
        QString error;
        if (!m_cache.WriteToFreeDB_INI(m_info.DiscId, m_info.Artist, m_info.Album, m_info.Genre,
                                       m_info.Year, titles, &error))
            m_prompter.showError(error);
    }
    return Outcome::Applied;
}

QStringList ApplyLocalFreeDBEntry(const TXmcdEntry &entry, TCDROMInfo &info, TCdNaming &naming,
                                  const QString &songTemplate) {
    naming.Set_CDROMInfoEditRipTo(entry.artist, entry.album, entry.genre, entry.year);
    const int named = qMin(int(entry.titles.size()), info.TrackCount);
    QStringList titles;
    for (int n = 1; n <= info.TrackCount; ++n)
        titles << (n <= named ? entry.titles.at(n - 1) : info.Titles.value(n));
    return NameDiscTracks(info, naming, titles, songTemplate);
}

QStringList NameDiscTracks(TCDROMInfo &info, TCdNaming &naming, const QStringList &titles,
                           const QString &songTemplate) {
    info.Cover.clear();
    QStringList files;
    for (int n = 1; n <= info.TrackCount; ++n)
        files << naming.ReplaceRipSongString(n, info.Artist, info.Album, titles.value(n - 1),
                                             info.Year, info.Genre, songTemplate) +
                     QStringLiteral(".wav");
    return files;
}
