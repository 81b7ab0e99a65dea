#include "cli/freedbcommands.h"

#include "cd/cddbconnect.h"
#include "cd/discid.h"
#include "cd/freedbcache.h"
#include "cd/freedblookup.h"
#include "cd/ripnaming.h"
#include "cli/cdcommands.h"
#include "cli/cliargs.h"
#include "cli/cliprompter.h"
#include "cli/clisettings.h"
#include "cli/commands.h"
#include "cli/freedblocal.h"
#include "cli/musicbrainzcli.h"
#include "outside/cddisc.h"

namespace {
const QString deviceOption = QStringLiteral("--device");
const QString imageOption = QStringLiteral("--image");
const QString serverOption = QStringLiteral("--server");
const QString emailOption = QStringLiteral("--email");
const QString pickOption = QStringLiteral("--pick");
const QString musicBrainzSwitch = QStringLiteral("--musicbrainz");

// "freedb query": the matches of the online server, then the chosen entry as the disc's
// texts and track names; the cache is written as the window writes it.
int runQuery(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {musicBrainzSwitch},
                           {deviceOption, imageOption, serverOption, emailOption, pickOption}, args,
                           error))
        return usageError(error);
    if (const QString wrong = CliSourceError(args, QStringLiteral("freedb query"));
        !wrong.isEmpty())
        return usageError(wrong);
    int pick = 1;
    if (const QString wrong = CliPickError(args, pick); !wrong.isEmpty())
        return usageError(wrong);

    CliPrompter prompter;
    CliSession cli(prompter);
    ProgramSession &session = cli.session();
    TSettingsRecord &settings = session.settings();
    if (args.values.contains(emailOption))
        settings.freeDB.emailAddress = args.value(emailOption);
    std::unique_ptr<CdDisc> disc;
    TCDROMInfo info;
    TCdTrackListResult listed;
    if (const int code = ReadCliDisc(args, session, prompter, disc, info, listed); code != ExitOk)
        return code;
    // MusicBrainz instead of the CDDB server; --server names its address then.
    if (args.has(musicBrainzSwitch))
        return RunCliMusicBrainz(*disc, info, session, prompter, args.value(serverOption), pick,
                                 true);

    TCdNaming naming(info, settings, session.folders());
    const TFreeDBCache cache(TFreeDBCache::pathIn(session.folders().dataFolder));
    TCDDBConnect connect;
    TFreeDBLookup lookup(info, naming, settings, cache, prompter, connect);
    if (args.values.contains(serverOption))
        lookup.setServer(args.value(serverOption));
    lookup.setMatchChooser([pick](const QList<TCddbMatch> &matches) {
        if (pick <= matches.size())
            return pick - 1;
        printError(QStringLiteral("--pick %1: der Server nennt nur %2 Einträge.")
                       .arg(pick)
                       .arg(matches.size()));
        return -1;
    });
    const TFreeDBLookup::Outcome outcome =
        lookup.FreeDBExecute(CddbQueryText(disc->toc(), disc->leadoutLba()));
    if (!lookup.matches().isEmpty()) {
        printRecord({QStringLiteral("Nr"), QStringLiteral("Kategorie"), QStringLiteral("DiscId"),
                     QStringLiteral("Titel")});
        for (qsizetype i = 0; i < lookup.matches().size(); ++i) {
            const TCddbMatch &m = lookup.matches().at(i);
            printRecord({QString::number(i + 1), m.category, m.discId, m.title});
        }
    }
    if (outcome != TFreeDBLookup::Outcome::Applied)
        return ExitFailed;
    PrintCliDisc(info, lookup.fileNames());
    return ExitOk;
}
} // namespace

int RunFreeDB(const QStringList &arguments) {
    if (arguments.isEmpty())
        return usageError(QStringLiteral("freedb braucht einen Befehl: query oder index."));
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("index"))
        return RunFreeDBIndex(rest);
    // With --local the local database answers instead of the server.
    if (command == QLatin1String("query"))
        return rest.contains(QStringLiteral("--local")) ? RunFreeDBLocalQuery(rest)
                                                        : runQuery(rest);
    return usageError(QStringLiteral("Unbekannter freedb-Befehl %1.").arg(command));
}
