#include "cli/clisettings.h"

#include "core/settingsfile.h"
#include "core/startupfolders.h"
#include "outside/secretstore.h"
#include "outside/specialfolders.h"
#include "outside/uservaluestore.h"

#include <QCoreApplication>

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
    NoSecretStore secrets;
    SettingsFile file(startup.dataFolder(userValues.userDataDir()), prompter, secrets);
    const EarlySettings early = file.readEarly();
    startup.resolve(cli.folders, userValues.userDataDir(), early.toMyMusic, early.toPlugins);
    startup.createFolders(cli.folders);
    cli.settings = file.load(cli.folders, SettingsEnvironment());
    cli.lame = TLameInstallation::find(cli.folders.pluginFolder);
    return cli;
}
