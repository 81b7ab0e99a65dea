#include "cli/cdcommands.h"

#include "cd/accurateripcheck.h"
#include "cd/cddrives.h"
#include "cd/cdrominfo.h"
#include "cd/cdtracklist.h"
#include "cd/freedbcache.h"
#include "cd/ripjob.h"
#include "cd/ripnaming.h"
#include "cli/cliargs.h"
#include "cli/cliprompter.h"
#include "cli/clisettings.h"
#include "cli/commands.h"
#include "cli/musicbrainzcli.h"

#include "encoding/lameinstallation.h"
#include "outside/unixsignalwatcher.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSet>

#include <csignal>

namespace {
const QString deviceOption = QStringLiteral("--device");
const QString imageOption = QStringLiteral("--image");
const QString tracksOption = QStringLiteral("--tracks");
const QString outOption = QStringLiteral("--out");
const QString profileOption = QStringLiteral("--profile");
const QString mp3Switch = QStringLiteral("--mp3");
const QString oneFileSwitch = QStringLiteral("--one-file");
const QString overwriteSwitch = QStringLiteral("--overwrite");
const QString musicBrainzSwitch = QStringLiteral("--musicbrainz");

QString noDriveText() {
    return QStringLiteral("Kein CD-ROM Laufwerk gefunden.");
}

int runDrives(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {}, {}, args, error))
        return usageError(error);
    if (!args.paths.isEmpty())
        return usageError(QStringLiteral("cd drives erwartet keine Pfade."));
    TCdDrives drives;
    drives.findDrives();
    if (drives.count() == 0) {
        printError(noDriveText());
        return ExitFailed;
    }
    printRecord(
        {QStringLiteral("Gerät"), QStringLiteral("Beschreibung"), QStringLiteral("Audio-CD")});
    for (int i = 0; i < drives.count(); ++i) {
        const CdDriveInfo &info = drives.entry(i).info;
        printRecord({drives.entry(i).source, CdDriveDescription(info),
                     info.readsAudio ? QStringLiteral("Ja") : QStringLiteral("Nein")});
    }
    return ExitOk;
}

// Checks the choice of source; an empty text when it is fine.

int runTracks(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {musicBrainzSwitch}, {deviceOption, imageOption}, args,
                           error))
        return usageError(error);
    if (const QString wrong = CliSourceError(args, QStringLiteral("cd tracks")); !wrong.isEmpty())
        return usageError(wrong);

    CliPrompter prompter;
    CliSession cli(prompter);
    std::unique_ptr<CdDisc> disc;
    TCDROMInfo info;
    TCdTrackListResult result;
    if (const int code = ReadCliDisc(args, cli.session(), prompter, disc, info, result);
        code != ExitOk)
        return code;
    // The names of the first release MusicBrainz lists for the disc.
    if (args.has(musicBrainzSwitch))
        return RunCliMusicBrainz(*disc, info, cli.session(), prompter, QString(), 1, false);

    QStringList fileNames;
    for (const TFileListRow &row : result.rows)
        fileNames << row.fileName;
    PrintCliDisc(info, fileNames);
    return ExitOk;
}

// "1,3-5" as the set of track numbers it names; false when it names none or one beyond
// the disc.
bool parseTrackChoice(const QString &text, int trackCount, QSet<int> &tracks) {
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        bool ok1 = false, ok2 = false;
        const int from = ends.value(0).trimmed().toInt(&ok1);
        const int to = ends.size() == 2 ? ends.value(1).trimmed().toInt(&ok2) : from;
        if (!ok1 || (ends.size() == 2 && !ok2) || ends.size() > 2 || from < 1 || to < from ||
            to > trackCount)
            return false;
        for (int n = from; n <= to; ++n)
            tracks.insert(n);
    }
    return !tracks.isEmpty();
}

// The AccurateRip verdict per track on standard error; the files stay on standard output.
void reportAccurateRip(const CdDisc &disc, const TSettingsRecord &settings,
                       const QList<TRipChecksum> &checksums) {
    QNetworkAccessManager network;
    TAccurateRipCheck check(network, settings);
    QList<TAccurateRipVerdict> verdicts;
    if (!check.check(disc.toc(), disc.leadoutLba(), checksums, verdicts)) {
        printError(QStringLiteral("AccurateRip: ") + check.error());
        return;
    }
    for (const QString &line : TAccurateRipCheck::reportLines(disc.toc(), checksums, verdicts))
        printNote(QStringLiteral("AccurateRip ") + line);
}

int runRip(const QStringList &arguments) {
    CliArguments args;
    QString error;
    QStringList rest = arguments;
    int jobs = 0; // 0: the setting's number
    if (!takeJobsOption(rest, jobs, error))
        return usageError(error);
    if (!ParseCliArguments(rest, {mp3Switch, oneFileSwitch, overwriteSwitch},
                           {deviceOption, imageOption, tracksOption, outOption, profileOption},
                           args, error))
        return usageError(error);
    if (const QString wrong = CliSourceError(args, QStringLiteral("cd rip")); !wrong.isEmpty())
        return usageError(wrong);
    if (args.has(mp3Switch) && args.has(oneFileSwitch))
        return usageError(QStringLiteral("--mp3 und --one-file schließen sich aus."));

    CliPrompter prompter;
    CliSession cli(prompter);
    ProgramSession &session = cli.session();
    if (!LoadCliProfile(args.value(profileOption), session, prompter))
        return ExitFailed;
    if (args.has(mp3Switch) && !session.lame().installed()) {
        printError(lameMissingText());
        return ExitFailed;
    }
    TSettingsRecord::Options &o = session.settings().options;
    if (jobs > 0)
        o.encoderCount = jobs;
    if (args.values.contains(outOption)) {
        session.folders().ripFolder =
            withTrailingSlash(QFileInfo(args.value(outOption)).absoluteFilePath());
        o.ripOrdnerSyncToEncode = false;
    }
    std::unique_ptr<CdDisc> disc;
    TCDROMInfo info;
    TCdTrackListResult listed;
    if (const int code = ReadCliDisc(args, session, prompter, disc, info, listed); code != ExitOk)
        return code;

    QSet<int> chosen;
    if (args.values.contains(tracksOption)) {
        if (!parseTrackChoice(args.value(tracksOption), info.TrackCount, chosen))
            return usageError(QStringLiteral("--tracks \"%1\" nennt keine Tracks dieser CD (1-%2).")
                                  .arg(args.value(tracksOption))
                                  .arg(info.TrackCount));
    }
    QList<TRipRow> rows;
    for (int n = 1; n <= info.TrackCount; ++n) {
        const TFileListRow &cell = listed.rows.at(n - 1);
        rows << TRipRow{cell.fileName, cell.bytes / 1000,
                        args.has(oneFileSwitch) || chosen.isEmpty() || chosen.contains(n),
                        info.TocIndex.value(n, -1)};
    }
    const TProfil &profil = session.profil();
    TRipSettings s = RipSettingsFor(o, profil, session.lame(), session.folders(), info);
    // A script gets its files and nothing else: no list, no encode job afterwards.
    s.kind = RipOnly;
    s.direct = args.has(mp3Switch);
    s.oneFile = args.has(oneFileSwitch);
    s.noGap = s.oneFile || o.ripCDNoGap;
    s.checksums = session.settings().accurateRip.verify;
    s.readOffset = session.settings().accurateRip.readOffset;

    // An existing file is overwritten with --overwrite, otherwise the rip stops there.
    if (args.has(overwriteSwitch))
        prompter.setDialogAnswer(messageDlgPLResult(2, true));
    TRipJob job(*disc, rows, s, RipDiscTags(info), prompter);
    job.setTaskList(&session.tasks(), QStringLiteral("CD rippen"));
    QString lastPosition;
    QObject::connect(&job, &TRipJob::displayChanged, &job, [&](const TRipDisplay &d) {
        if (d.positionText == lastPosition || d.positionText.isEmpty())
            return;
        lastPosition = d.positionText;
        printNote(QStringLiteral("Rip %1 %2").arg(d.positionText, d.fileText));
    });
    QEventLoop loop;
    QObject::connect(&job, &TRipJob::ripFinished, &loop, &QEventLoop::quit);
    // Ctrl+C or a session's end stops the rip; the file being written goes.
    UnixSignalWatcher signalWatcher({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &job,
                     [&] { job.cancel(); });
    if (!job.start())
        return ExitFailed;
    loop.exec();

    const TRipResult &done = job.result();
    int result = done.cancelled ? ExitFailed : ExitOk;
    for (const JobItemResult &item : job.itemResults())
        if (item.outcome == JobItemOutcome::Failed)
            result = ExitFailed;
    for (const QString &path : done.rippedFiles)
        if (QFileInfo::exists(path))
            printRecord({path});
    if (!done.cancelled && !done.checksums.isEmpty())
        reportAccurateRip(*disc, session.settings(), done.checksums);
    else if (!done.cancelled && s.checksums && !RipReadsWholeTracks(s))
        printNote(QStringLiteral("AccurateRip: nicht geprüft, die Tracks wurden nicht ganz "
                                 "gerippt (Schnitt, ausgelassene Pausen oder eine Datei)."));
    return result;
}
} // namespace

void PrintCliDisc(const TCDROMInfo &info, const QStringList &fileNames) {
    printRecord({QStringLiteral("DiscId"), QStringLiteral("Interpret"), QStringLiteral("Album"),
                 QStringLiteral("Genre"), QStringLiteral("Jahr")});
    printRecord({info.DiscId, info.Artist, info.Album, info.Genre, info.Year});
    printRecord({QStringLiteral("Nr"), QStringLiteral("Titel"), QStringLiteral("Länge"),
                 QStringLiteral("Datei")});
    for (int n = 1; n <= info.TrackCount; ++n)
        printRecord({info.TrackNumbers.at(n), info.Titles.at(n), info.LengthTexts.at(n),
                     fileNames.value(n - 1)});
}

// The disc the options name (--device, --image; else the drive the settings select),
// read as the window reads it, with CD-Text taken without asking. ExitOk, or the exit code
// with the message printed.
int ReadCliDisc(const CliArguments &args, ProgramSession &session, Prompter &prompter,
                std::unique_ptr<CdDisc> &disc, TCDROMInfo &info, TCdTrackListResult &result) {
    QString source = args.values.contains(imageOption)
                         ? QFileInfo(args.value(imageOption)).absoluteFilePath()
                         : args.value(deviceOption);
    int driveIndex = 0;
    if (source.isEmpty()) {
        TCdDrives drives;
        drives.findDrives();
        if (drives.count() == 0) {
            printError(noDriveText());
            return ExitFailed;
        }
        const int chosen = session.settings().options.cdromNum;
        driveIndex = chosen >= 0 && chosen < drives.count() ? chosen : 0;
        source = drives.entry(driveIndex).source;
    }
    int code = 0;
    QString message;
    disc = CdDisc::open(source, &code, &message);
    if (!disc) {
        printError(message.isEmpty()
                       ? QStringLiteral("\"%1\" kann nicht geöffnet werden.").arg(source)
                       : message);
        return ExitFailed;
    }
    ReadDriveInfo(info, driveIndex, disc->driveInfo());
    TCdNaming naming(info, session.settings(), session.folders());
    const TFreeDBCache cache(TFreeDBCache::pathIn(session.folders().dataFolder));
    TCdTrackList list(info, naming, session.settings(), cache, prompter);
    list.setAskBeforeCdText(false);
    if (!list.CDReLoad(*disc, result) || info.TrackCount < 1)
        return ExitFailed;
    return ExitOk;
}

QString CliSourceError(const CliArguments &args, const QString &command) {
    if (!args.paths.isEmpty())
        return QStringLiteral("%1 erwartet keine Pfade, nur Optionen.").arg(command);
    if (args.values.contains(deviceOption) && args.values.contains(imageOption))
        return QStringLiteral("--device und --image schließen sich aus.");
    return QString();
}

QString CliPickError(const CliArguments &args, int &pick) {
    pick = 1;
    const QString option = QStringLiteral("--pick");
    if (!args.values.contains(option))
        return QString();
    bool ok = false;
    pick = args.value(option).toInt(&ok);
    return ok && pick >= 1 ? QString() : QStringLiteral("--pick erwartet eine Nummer ab 1.");
}

int RunCd(const QStringList &arguments) {
    if (arguments.isEmpty())
        return usageError(QStringLiteral("cd braucht einen Befehl: drives, tracks oder rip."));
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("drives"))
        return runDrives(rest);
    if (command == QLatin1String("tracks"))
        return runTracks(rest);
    if (command == QLatin1String("rip"))
        return runRip(rest);
    return usageError(QStringLiteral("Unbekannter cd-Befehl %1.").arg(command));
}
