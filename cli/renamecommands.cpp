#include "cli/renamecommands.h"

#include "cli/cliargs.h"
#include "cli/cliprompter.h"
#include "cli/clisettings.h"
#include "cli/commands.h"
#include "core/folderscan.h"
#include "core/ordnerverwaltung.h"
#include "filelist/filelist.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/renamepattern.h"
#include "playlists/renamerun.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString patternOption = QStringLiteral("--pattern");
const QString startOption = QStringLiteral("--counter-start");
const QString stepOption = QStringLiteral("--counter-step");
const QString widthOption = QStringLiteral("--counter-width");
const QString xOption = QStringLiteral("--x-offset");
const QString yOption = QStringLiteral("--y-offset");
const QString dryRunSwitch = QStringLiteral("--dry-run");
const QString allSwitch = QStringLiteral("--replace-all");
const QString restartSwitch = QStringLiteral("--restart-counter");
const QString recursiveSwitch = QStringLiteral("-r");

// An option's number within its range; false with `error` when it is given but no number
// in the range.
template <typename Number>
bool numberOption(const CliArguments &args, const QString &name, qint64 low, qint64 high,
                  Number &value, QString &error) {
    if (!args.values.contains(name))
        return true;
    bool ok = false;
    const qint64 n = args.value(name).toLongLong(&ok);
    if (!ok || n < low || n > high) {
        error = QStringLiteral("%1 braucht eine Zahl von %2 bis %3.").arg(name).arg(low).arg(high);
        return false;
    }
    value = Number(n);
    return true;
}
} // namespace

int RunRename(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {dryRunSwitch, allSwitch, restartSwitch, recursiveSwitch},
                           {patternOption, startOption, stepOption, widthOption, xOption, yOption},
                           args, error))
        return usageError(error);
    const QString pattern = args.value(patternOption);
    if (!RenamePatternValid(pattern))
        return usageError(QStringLiteral(
            "rename braucht ein Muster (--pattern) mit %T, %C, %D, %X, %Y oder %R und ohne "
            "\\ / : * ? < > |."));
    if (args.paths.isEmpty())
        return usageError(QStringLiteral("rename braucht mindestens einen Pfad."));
    TRenameOptions options;
    if (!numberOption(args, startOption, 0, 999999, options.counterStart, error) ||
        !numberOption(args, stepOption, 1, 999999, options.counterStep, error) ||
        !numberOption(args, widthOption, 1, 15, options.counterWidth, error) ||
        !numberOption(args, xOption, -10, 10, options.offsetX, error) ||
        !numberOption(args, yOption, -10, 10, options.offsetY, error))
        return usageError(error);
    options.replaceAll = args.has(allSwitch);
    options.restartOnFolderChange = args.has(restartSwitch);

    CliPrompter prompter;
    CliSession cli(prompter);
    ProgramSession &session = cli.session();
    bool failed = false;
    const QStringList files =
        ExpandFolders(args.paths, SoundKindScanNames({SoundKinds.begin(), SoundKinds.end()}),
                      args.has(recursiveSwitch), failed);

    // The rows as the tool's list holds them, with the values the main list would show.
    QList<TFileListStr> rows;
    QList<TRenameValues> values;
    TID3v1 v1;
    TID3v2 v2;
    for (const QString &path : files) {
        const QFileInfo info(path);
        if (!info.isFile()) {
            printError(QStringLiteral("Datei \"%1\" nicht gefunden!").arg(path));
            failed = true;
            continue;
        }
        const QString full = QDir::cleanPath(info.absoluteFilePath());
        TRenameValues v;
        QString tagError;
        if (!ReadRenameValues(full, v, v1, v2, &tagError))
            printError(tagError);
        TFileListRow measured;
        FileListMeasure(full, prompter, measured);
        v.bitrateText = FileListCellText(measured, ColBitrate);
        v.samplerateText = FileListCellText(measured, ColSamplerate);
        v.modeText = FileListCellText(measured, ColMode);
        v.lengthText = FileListCellText(measured, ColLength);
        rows.append(
            {v.oldName, {}, QFileInfo(full).absolutePath() + QLatin1Char('/'), int(rows.size())});
        values.append(v);
    }
    BuildRenamePreview(rows, pattern, options,
                       [&](int i) -> const TRenameValues & { return values.at(i); });

    TRenameRun::Settings settings;
    settings.dryRun = args.has(dryRunSwitch);
    settings.writeLog = session.settings().options.protokoll;
    settings.logFolder = session.folders().logFolder;
    TRenameRun run(settings, prompter);
    const TRenameRun::Result result = run.run(rows);
    for (const TRenameRun::Outcome &o : result.outcomes)
        printRecord({o.oldPath, o.error.isEmpty() ? o.newPath : QString()});
    if (!result.logFile.isEmpty())
        printNote(QStringLiteral("Protokoll: ") + result.logFile);
    return failed || result.failed > 0 ? ExitFailed : ExitOk;
}
