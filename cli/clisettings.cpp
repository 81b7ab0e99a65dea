#include "cli/clisettings.h"

#include "core/settingsfile.h"
#include "core/startupfolders.h"
#include "outside/secretstore.h"
#include "outside/specialfolders.h"
#include "outside/uservaluestore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {
// A keyring that holds nothing and takes nothing.
class NoSecretStore final : public SecretStore {
public:
    ReadResult read(const QString &) override { return {Status::NotFound, {}}; }
    Status write(const QString &, const QString &) override { return Status::NoBackend; }
    Status remove(const QString &) override { return Status::NotFound; }
};
} // namespace

CliSettings LoadCliSettings(Prompter &prompter) {
    CliSettings cli;
    cli.folders.programFolder = withTrailingSlash(QCoreApplication::applicationDirPath());
    const UserValueStore userValues;
    const StartupFolders startup(SpecialFolders::fromSystem(), prompter);
    const QString dataFolder = startup.dataFolder(userValues.userDataDir());

    // Loading may write the file (a reset asked for, an old proxy password moved to the
    // keyring, the damaged mark). Those belong to the window's run: the command line loads
    // a copy, so the user's file stays as it is.
    QTemporaryDir copyDir;
    const QString copyFolder = withTrailingSlash(copyDir.path());
    QFile::copy(dataFolder + SettingsFile::fileName(), copyFolder + SettingsFile::fileName());
    NoSecretStore secrets;
    SettingsFile file(copyFolder, prompter, secrets);
    const EarlySettings early = file.readEarly();
    startup.resolve(cli.folders, userValues.userDataDir(), early.toMyMusic, early.toPlugins);
    startup.createFolders(cli.folders);
    cli.settings = file.load(cli.folders, SettingsEnvironment());
    // Defaults inside the data folder point into the copy's folder; they belong beside the file.
    for (QString *folder : {&cli.folders.playlistFolder, &cli.folders.lastPlaylistFolder})
        if (folder->startsWith(copyFolder))
            folder->replace(0, copyFolder.size(), dataFolder);
    cli.lame = TLameInstallation::find(cli.folders.pluginFolder);
    return cli;
}
