#include "cli/musicbrainzcli.h"

#include "cd/discid.h"
#include "cd/freedbcache.h"
#include "cd/musicbrainzlookup.h"
#include "cd/ripnaming.h"
#include "cli/cdcommands.h"
#include "cli/cliargs.h"
#include "cli/cliprompter.h"
#include "cli/commands.h"
#include "core/networkclient.h"
#include "metadata/coverfiles.h"
#include "outside/cddisc.h"
#include "session/programsession.h"

#include <QDir>
#include <QNetworkAccessManager>

int RunCliMusicBrainz(const CdDisc &disc, TCDROMInfo &info, ProgramSession &session,
                      Prompter &prompter, const QString &server, int pick, bool listReleases) {
    TSettingsRecord &settings = session.settings();
    TCdNaming naming(info, settings, session.folders());
    const TFreeDBCache cache(TFreeDBCache::pathIn(session.folders().dataFolder));
    QNetworkAccessManager network;
    TMusicBrainzSearch client(network);
    client.setBaseUrl(ServiceUrlOr(server.isEmpty() ? settings.musicBrainzServer : server,
                                   TMusicBrainzSearch::defaultBaseUrl()));
    client.setCoverArchiveUrl(
        ServiceUrlOr(settings.coverArtArchiveServer, TMusicBrainzSearch::defaultCoverArchiveUrl()));
    client.setProxy(NetworkProxyFor(settings.proxy));
    TMusicBrainzLookup lookup(info, naming, settings, cache, prompter, client);
    lookup.setReleaseChooser([pick](const QList<TOnlineRelease> &releases) {
        if (pick <= releases.size())
            return pick - 1;
        printError(QStringLiteral("--pick %1: MusicBrainz nennt nur %2 passende Einträge.")
                       .arg(pick)
                       .arg(releases.size()));
        return -1;
    });
    const TMusicBrainzLookup::Outcome outcome =
        lookup.lookUp(MusicBrainzDiscId(disc.toc(), disc.leadoutLba()), int(disc.toc().size()));
    if (listReleases && !lookup.releases().isEmpty()) {
        printRecord({QStringLiteral("Nr"), QStringLiteral("Kategorie"), QStringLiteral("DiscId"),
                     QStringLiteral("Titel")});
        for (qsizetype i = 0; i < lookup.releases().size(); ++i) {
            const TOnlineRelease &r = lookup.releases().at(i);
            printRecord({QString::number(i + 1), r.category, r.id,
                         r.artist + QStringLiteral(" / ") + r.album});
        }
    }
    if (outcome != TMusicBrainzLookup::Outcome::Applied)
        return ExitFailed;
    PrintCliDisc(info, lookup.fileNames());
    // The cover waits in the rip folder as its folder picture.
    if (!info.Cover.isEmpty()) {
        QDir().mkpath(info.RipFolder);
        const QStringList failures = WriteCoverToFolder(info.Cover, info.RipFolder).failures;
        for (const QString &failure : failures)
            printError(failure);
        if (failures.isEmpty())
            printNote(QStringLiteral("Cover gespeichert: ") + FolderCoverPath(info.RipFolder));
    }
    return ExitOk;
}
