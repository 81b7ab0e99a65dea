#include "cli/cdcommands.h"

#include "cd/cddrives.h"
#include "cd/cdrominfo.h"
#include "cd/cdtracklist.h"
#include "cd/freedbcache.h"
#include "cd/ripnaming.h"
#include "cli/cliargs.h"
#include "cli/cliprompter.h"
#include "cli/clisettings.h"
#include "cli/commands.h"

#include <QFileInfo>

namespace {
const QString deviceOption = QStringLiteral("--device");
const QString imageOption = QStringLiteral("--image");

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

int runTracks(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {}, {deviceOption, imageOption}, args, error))
        return usageError(error);
    if (!args.paths.isEmpty())
        return usageError(QStringLiteral("cd tracks erwartet keine Pfade, nur --device oder "
                                         "--image."));
    if (args.values.contains(deviceOption) && args.values.contains(imageOption))
        return usageError(QStringLiteral("--device und --image schließen sich aus."));

    CliPrompter prompter;
    CliSession cli(prompter);
    ProgramSession &session = cli.session();

    // Without a choice: the drive the settings select, as the window would.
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
    const std::unique_ptr<CdDisc> disc = CdDisc::open(source, &code, &message);
    if (!disc) {
        printError(message.isEmpty()
                       ? QStringLiteral("\"%1\" kann nicht geöffnet werden.").arg(source)
                       : message);
        return ExitFailed;
    }

    TCDROMInfo info;
    ReadDriveInfo(info, driveIndex, disc->driveInfo());
    TCdNaming naming(info, session.settings(), session.folders());
    const TFreeDBCache cache(TFreeDBCache::pathIn(session.folders().dataFolder));
    TCdTrackList list(info, naming, session.settings(), cache, prompter);
    list.setAskBeforeCdText(false);
    TCdTrackListResult result;
    if (!list.CDReLoad(*disc, result) || info.TrackCount < 1)
        return ExitFailed;

    printRecord({QStringLiteral("DiscId"), QStringLiteral("Interpret"), QStringLiteral("Album"),
                 QStringLiteral("Genre"), QStringLiteral("Jahr")});
    printRecord({info.DiscId, info.Artist, info.Album, info.Genre, info.Year});
    printRecord({QStringLiteral("Nr"), QStringLiteral("Titel"), QStringLiteral("Länge"),
                 QStringLiteral("Datei")});
    for (int n = 1; n <= info.TrackCount; ++n)
        printRecord({info.TrackNumbers.at(n), info.Titles.at(n), info.LengthTexts.at(n),
                     result.rows.at(n - 1).fileName});
    return ExitOk;
}
} // namespace

int RunCd(const QStringList &arguments) {
    if (arguments.isEmpty())
        return usageError(QStringLiteral("cd braucht einen Befehl: drives oder tracks."));
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("drives"))
        return runDrives(rest);
    if (command == QLatin1String("tracks"))
        return runTracks(rest);
    return usageError(QStringLiteral("Unbekannter cd-Befehl %1.").arg(command));
}
