#include "cli/freedblocal.h"

#include "cd/cdrominfo.h"
#include "cd/cdtracklist.h"
#include "cd/discid.h"
#include "cd/freedbindex.h"
#include "cd/freedblookup.h"
#include "cd/localfreedb.h"
#include "cd/ripnaming.h"
#include "cd/xmcdentry.h"
#include "cli/cdcommands.h"
#include "cli/cliargs.h"
#include "cli/cliprompter.h"
#include "cli/clisettings.h"
#include "cli/commands.h"
#include "core/backgroundjob.h"
#include "core/statusline.h"
#include "outside/cddisc.h"
#include "session/programsession.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

namespace {
const QString localOption = QStringLiteral("--local");
const QString pickOption = QStringLiteral("--pick");
const QString deviceOption = QStringLiteral("--device");
const QString imageOption = QStringLiteral("--image");
const QString intensiveSwitch = QStringLiteral("--intensive");

// Status texts of the search go to standard error, so standard output stays the records.
class StderrStatus final : public StatusLine {
public:
    void ShowStatus(const QString &text) override {
        std::fputs(text.toUtf8().append('\n').constData(), stderr);
    }
};
} // namespace

int RunFreeDBIndex(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {}, {}, args, error))
        return usageError(error);
    if (args.paths.size() != 1)
        return usageError(QStringLiteral("freedb index erwartet genau einen Ordner."));
    const QString folder = QFileInfo(args.paths.first()).absoluteFilePath();
    CliPrompter prompter;
    if (!CanCreateFreeDBIndex(folder, prompter))
        return ExitFailed;
    const std::unique_ptr<WorkerJob> job = CreateFreeDBIndexJob(folder, DetectFreeDBLayout(folder));
    QEventLoop loop;
    bool cancelled = false;
    QObject::connect(job.get(), &BackgroundJob::finished, &loop, [&](bool c) {
        cancelled = c;
        loop.quit();
    });
    if (!job->start())
        return ExitFailed;
    loop.exec();
    TSettingsRecord::FreeDB settings;
    StderrStatus status;
    if (!FinishFreeDBIndexJob(*job, cancelled, settings, prompter, &status))
        return ExitFailed;
    for (const QString &category : FreeDBCategories())
        printRecord({QDir(folder).filePath(category + QStringLiteral(".ndx"))});
    return ExitOk;
}

int RunFreeDBLocalQuery(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {intensiveSwitch},
                           {deviceOption, imageOption, localOption, pickOption}, args, error))
        return usageError(error);
    if (!args.values.contains(localOption))
        return usageError(QStringLiteral("freedb query braucht --local ORDNER."));
    if (const QString wrong = CliSourceError(args, QStringLiteral("freedb query"));
        !wrong.isEmpty())
        return usageError(wrong);
    int pick = 1;
    if (const QString wrong = CliPickError(args, pick); !wrong.isEmpty())
        return usageError(wrong);

    CliPrompter prompter;
    CliSession cli(prompter);
    ProgramSession &session = cli.session();
    std::unique_ptr<CdDisc> disc;
    TCDROMInfo info;
    TCdTrackListResult tracks;
    if (const int code = ReadCliDisc(args, session, prompter, disc, info, tracks); code != ExitOk)
        return code;

    TLocalFreeDBRequest request;
    request.folder = QFileInfo(args.value(localOption)).absoluteFilePath();
    request.settings = session.settings().freeDB;
    // The layout is the folder's; the intensive search runs when asked for, without a
    // question and whatever the settings say about the index.
    const bool windows = DetectFreeDBLayout(request.folder) == FreeDBLayout::Windows;
    request.settings.useWinFreeDB = windows;
    request.settings.useUnixFreeDB = !windows;
    request.settings.freeDBIndexCreate = args.has(intensiveSwitch);
    prompter.setAnswer(args.has(intensiveSwitch));
    request.discId = info.DiscId;
    request.queryText = CddbQueryText(disc->toc(), disc->leadoutLba());
    request.trackCount = info.TrackCount;
    StderrStatus status;
    const QList<TLocalFreeDBMatch> matches = GetLocalFreeDBInfo(request, prompter, &status);
    if (matches.isEmpty())
        return ExitFailed;
    if (pick > matches.size())
        return usageError(
            QStringLiteral("--pick %1: nur %2 Einträge gefunden.").arg(pick).arg(matches.size()));

    printRecord({QStringLiteral("Nr"), QStringLiteral("Kategorie"), QStringLiteral("DiscId"),
                 QStringLiteral("Titel")});
    for (int i = 0; i < matches.size(); ++i) {
        const TXmcdEntry entry = ParseXmcdEntry(matches.at(i).lines);
        printRecord({QString::number(i + 1), matches.at(i).category, entry.discIds.value(0),
                     matches.at(i).title});
    }
    const TXmcdEntry chosen = ParseXmcdEntry(matches.at(pick - 1).lines);
    TCdNaming naming(info, session.settings(), session.folders());
    const QStringList files =
        ApplyLocalFreeDBEntry(chosen, info, naming, session.settings().freeDB.createSongName);
    PrintCliDisc(info, files);
    return ExitOk;
}
