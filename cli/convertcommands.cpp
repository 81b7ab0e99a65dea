#include "cli/convertcommands.h"

#include "cli/cliargs.h"
#include "cli/cliprompter.h"
#include "cli/clisettings.h"
#include "cli/commands.h"
#include "core/folderscan.h"
#include "core/ordnerverwaltung.h"
#include "encoding/conversionjob.h"
#include "encoding/lameinstallation.h"
#include "metadata/soundfile.h"
#include "outside/unixsignalwatcher.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <csignal>

namespace {
const QString toOption = QStringLiteral("--to");
const QString profileOption = QStringLiteral("--profile");
const QString outOption = QStringLiteral("--out");
const QString subFoldersSwitch = QStringLiteral("--subfolders");
const QString overwriteSwitch = QStringLiteral("--overwrite");
const QString recursiveSwitch = QStringLiteral("-r");

QString fullPathOf(const QString &path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The conversion of a source by its kind, to WAV (`mp3` off) or MP3; -1 for other files.
int kindOf(const QString &path, bool mp3) {
    for (JobKind kind : {JobOggToWav, JobWmaToWav, JobMp4ToWav, JobAacToWav})
        if (IsJobInput(kind, path))
            return kind + (mp3 ? 1 : 0);
    return -1;
}

// One job over the sources of one kind; true when every one was converted. The outputs
// are added to `outputs`.
bool convertKind(JobKind kind, const QStringList &paths, const CliArguments &args,
                 ProgramSession &session, CliPrompter &prompter, QStringList &outputs) {
    const bool subFolder = args.has(subFoldersSwitch);
    const TSettingsRecord::Options &options = session.settings().options;
    TJobList jobList;
    prompter.setAnswer(args.has(overwriteSwitch));
    const bool listed = Fill_With_Filter_To_WAVMP3List(
        kind, true, paths,
        JobListSettingsFor(kind, session.profil().lame, options.toSaveNoUse, subFolder,
                           session.folders().encodeFolder),
        prompter, jobList);
    prompter.setAnswer(false);
    if (!listed)
        return false;

    TConversionSettings settings = ConversionSettingsFor(kind, session.profil(), session.lame(),
                                                         options, subFolder, session.folders());
    // Sources stay where they are, and there is no list to load the outputs into.
    settings.eraseAfter = settings.eraseList = settings.loadOutputs = false;
    TConversionJob job(jobList.paths, settings, prompter);
    job.setTaskList(&session.tasks(), ConversionTexts(kind).caption);
    QString lastCounter;
    QObject::connect(&job, &TConversionJob::displayChanged, &job, [&](const TConversionDisplay &d) {
        if (d.fileText.isEmpty() || d.counterText == lastCounter)
            return;
        lastCounter = d.counterText;
        printNote(QStringLiteral("%1 %2 %3")
                      .arg(ConversionTexts(kind).caption, d.counterText, d.fileText));
    });
    // Why a file failed, as the log says it.
    QObject::connect(&job, &TConversionJob::logAppended, &job, [](const QStringList &lines) {
        for (const QString &line : lines)
            if (line.startsWith(QStringLiteral("Fehler: ")) ||
                line.startsWith(QStringLiteral("Unvollständige Datei")))
                printNote(line);
    });
    QEventLoop loop;
    QObject::connect(&job, &BackgroundJob::finished, &loop, &QEventLoop::quit);
    // Ctrl+C or a session's end cancels the way the window's button does: the file being
    // converted stays as far as it got, and no later file starts.
    UnixSignalWatcher signalWatcher({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &job, [&] {
        prompter.setAnswer(true);
        job.requestCancel();
    });
    if (!job.start())
        return false;
    loop.exec();

    const TConversionResult &done = job.result();
    if (done.logSaved)
        printNote(QStringLiteral("Protokoll: ") + done.logFile);
    outputs += done.outputs;
    return !done.cancelled && !done.errorFlag && jobList.paths.size() == paths.size();
}
} // namespace

int RunConvert(const QStringList &arguments) {
    CliArguments args;
    QString error;
    QStringList rest = arguments;
    int jobs = 0; // 0: the setting's number
    if (!takeJobsOption(rest, jobs, error))
        return usageError(error);
    if (!ParseCliArguments(rest, {subFoldersSwitch, overwriteSwitch, recursiveSwitch},
                           {toOption, profileOption, outOption}, args, error))
        return usageError(error);
    const QString target = args.value(toOption).toLower();
    if (target != QLatin1String("wav") && target != QLatin1String("mp3"))
        return usageError(QStringLiteral("convert braucht --to wav oder --to mp3."));
    if (args.paths.isEmpty())
        return usageError(QStringLiteral("convert braucht mindestens einen Pfad."));
    const bool mp3 = target == QLatin1String("mp3");

    CliPrompter prompter;
    CliSession cli(prompter);
    ProgramSession &session = cli.session();
    if (mp3 && !session.lame().installed()) {
        printError(lameMissingText());
        return ExitFailed;
    }
    if (!LoadCliProfile(args.value(profileOption), session, prompter))
        return ExitFailed;
    TSettingsRecord::Options &options = session.settings().options;
    if (jobs > 0)
        options.encoderCount = jobs;
    if (args.values.contains(outOption)) {
        session.folders().encodeFolder = withTrailingSlash(fullPathOf(args.value(outOption)));
        options.toSaveNoUse = false;
    }
    if (!options.toSaveNoUse && !QDir().mkpath(session.folders().encodeFolder)) {
        printError(ConversionFolderNotCreatedText());
        return ExitFailed;
    }

    bool failed = false;
    const QStringList inputs =
        ExpandFolders(args.paths, SoundKindScanNames({OggFile, WmaFile, Mp4File, M4aFile, AacFile}),
                      args.has(recursiveSwitch), failed);
    int result = failed ? ExitFailed : ExitOk;
    // One job per kind, in the order of the kinds; each keeps the order of its files.
    QList<QStringList> byKind(JobAacToMp3 + 1);
    for (const QString &input : inputs) {
        const QString full = fullPathOf(input);
        if (!QFileInfo::exists(full)) {
            printError(QStringLiteral("Datei \"%1\" nicht gefunden.").arg(full));
            result = ExitFailed;
            continue;
        }
        const int kind = kindOf(full, mp3);
        if (kind < 0) {
            printError(QStringLiteral("\"%1\" ist keine OGG-, WMA-, MP4-, M4A- oder AAC-Datei.\r"
                                      "Datei wird übersprungen.")
                           .arg(full));
            result = ExitFailed;
            continue;
        }
        byKind[kind] << full;
    }
    QStringList outputs;
    for (int kind = 0; kind < byKind.size(); ++kind)
        if (!byKind.at(kind).isEmpty() &&
            !convertKind(JobKind(kind), byKind.at(kind), args, session, prompter, outputs))
            result = ExitFailed;
    for (const QString &output : outputs)
        printRecord({output});
    return result;
}
