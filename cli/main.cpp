#include "cli/cdcommands.h"
#include "cli/commands.h"
#include "cli/convertcommands.h"
#include "cli/dupescommands.h"
#include "cli/exportcommands.h"
#include "cli/freedbcommands.h"
#include "cli/normalizecommands.h"
#include "cli/renamecommands.h"
#include "core/numberformat.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // The same per-user values as the window program: its chosen data folder counts here.
    QCoreApplication::setApplicationName(QStringLiteral("Zelvanore"));
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvanore"));
    NumberFormat::installProcessDefault();

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (arguments.isEmpty())
        return usageError(QStringLiteral("Kein Befehl angegeben."));
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        std::fputs(CliHelpText().toUtf8().append('\n').constData(), stdout);
        return ExitOk;
    }
    if (command == QLatin1String("info"))
        return RunInfo(arguments);
    if (command == QLatin1String("tags"))
        return RunTags(arguments);
    if (command == QLatin1String("encode") || command == QLatin1String("decode"))
        return RunEncode(arguments, command == QLatin1String("decode"));
    if (command == QLatin1String("normalize"))
        return RunNormalize(arguments);
    if (command == QLatin1String("convert"))
        return RunConvert(arguments);
    if (command == QLatin1String("rename"))
        return RunRename(arguments);
    if (command == QLatin1String("export"))
        return RunExport(arguments);
    if (command == QLatin1String("playlist"))
        return RunPlaylist(arguments);
    if (command == QLatin1String("cd"))
        return RunCd(arguments);
    if (command == QLatin1String("freedb"))
        return RunFreeDB(arguments);
    if (command == QLatin1String("dupes"))
        return RunDupes(arguments);
    return usageError(QStringLiteral("Unbekannter Befehl %1.").arg(command));
}
