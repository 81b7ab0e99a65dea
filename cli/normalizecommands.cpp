#include "cli/normalizecommands.h"

#include "cli/cliargs.h"
#include "cli/cliprompter.h"
#include "cli/clisettings.h"
#include "cli/commands.h"
#include "core/folderscan.h"
#include "core/ordnerverwaltung.h"
#include "encoding/normjob.h"
#include "encoding/profile.h"
#include "outside/consoletool.h"
#include "outside/unixsignalwatcher.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <csignal>

namespace {

const QString backupSwitch = QStringLiteral("--backup");
const QString recursiveSwitch = QStringLiteral("-r");
const QString profileOption = QStringLiteral("--profile");

// Runs one normalising run to its end; false when a file failed or the run was stopped.
bool runFiles(const QStringList &files, const TNormRunSettings &settings, CliPrompter &prompter) {
    TNormJob job(files, settings, prompter);
    QEventLoop loop;
    QObject::connect(&job, &TNormJob::normFinished, &loop, &QEventLoop::quit);
    QObject::connect(&job, &TNormJob::logAdded, &job, [](const QStringList &lines) {
        for (const QString &line : lines)
            printNote(line);
    });
    // Ctrl+C or a session's end stops the run where it can stop; the file being written
    // stays as it was.
    UnixSignalWatcher signalWatcher({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &job,
                     [&job] { job.cancel(); });
    if (!job.start())
        return false;
    loop.exec();

    bool ok = !job.result().cancelled;
    QStringList normalized;
    for (const JobItemResult &item : job.itemResults()) {
        const QString &file = files.at(item.index);
        if (item.outcome == JobItemOutcome::Failed) {
            printError(QStringLiteral("\"%1\" wurde nicht normalisiert.").arg(file));
            ok = false;
        } else if (item.outcome == JobItemOutcome::Ok) {
            normalized << file;
        }
    }
    if (!job.result().logFile.isEmpty())
        printNote(QStringLiteral("Protokoll: ") + job.result().logFile);
    for (const QString &file : std::as_const(normalized))
        printRecord({file});
    return ok;
}

} // namespace

int RunNormalize(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {backupSwitch, recursiveSwitch}, {profileOption}, args,
                           error))
        return usageError(error);
    if (args.paths.isEmpty())
        return usageError(QStringLiteral("normalize braucht mindestens einen Pfad."));

    CliPrompter prompter;
    CliSession cli(prompter);
    ProgramSession &session = cli.session();
    if (!LoadCliProfile(args.value(profileOption), session, prompter))
        return ExitFailed;

    bool failed = false;
    const QStringList found = ExpandFolders(args.paths, SoundKindScanNames({WavFile, Mp3File}),
                                            args.has(recursiveSwitch), failed);
    QStringList wavFiles;
    QStringList mp3Files;
    for (const QString &path : found) {
        const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const QString suffix = QFileInfo(full).suffix().toLower();
        if (suffix == QLatin1String("wav")) {
            wavFiles << full;
        } else if (suffix == QLatin1String("mp3")) {
            mp3Files << full;
        } else {
            printError(QStringLiteral("\"%1\" ist keine WAV- oder MP3-Datei.\rDatei wird "
                                      "übersprungen.")
                           .arg(full));
            failed = true;
        }
    }

    TNormRunSettings settings;
    settings.norm = session.profil().norm;
    settings.norm.NormCheckBoxUerbschr = args.has(backupSwitch);
    settings.protokoll = session.settings().options.protokoll;
    settings.logFolder = session.folders().logFolder;
    if (!wavFiles.isEmpty() && !runFiles(wavFiles, settings, prompter))
        failed = true;
    if (!mp3Files.isEmpty()) {
        settings.mp3 = true;
        settings.mp3GainPath = locateMp3Gain(session.folders().pluginFolder);
        if (settings.mp3GainPath.isEmpty()) {
            printError(QStringLiteral("\"mp3gain\" wurde nicht gefunden.\rMP3-Dateien können "
                                      "nicht normalisiert werden."));
            failed = true;
        } else if (!runFiles(mp3Files, settings, prompter)) {
            failed = true;
        }
    }
    return failed ? ExitFailed : ExitOk;
}
