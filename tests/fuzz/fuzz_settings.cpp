// The INI reader and every settings value parser: the bytes as Zelvanore.ini, loaded and
// saved again.
#include "core/inifile.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsfile.h"
#include "fuzzinput.h"
#include "support/memorysecretstore.h"
#include "support/recordingprompter.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);
    const IniFile parsed = IniFile::parse(bytes);
    IniFile::parse(parsed.serialize());

    const QString folder = fuzzFolder() + QStringLiteral("/");
    QFile::remove(folder + SettingsFile::fileName() + SettingsFile::backupSuffix());
    fuzzFile(data, size, "ini");
    QFile::remove(folder + SettingsFile::fileName());
    QFile::rename(folder + QStringLiteral("input.ini"), folder + SettingsFile::fileName());

    RecordingPrompter prompter;
    MemorySecretStore secrets;
    SettingsFile file(folder, prompter, secrets);
    TOrdnerVerwaltung ordner;
    ordner.dataFolder = folder;
    ordner.myMusicFolder = folder;
    SettingsEnvironment environment;
    environment.screenSize = QSize(1600, 1000);
    const TSettingsRecord record = file.load(ordner, environment);
    file.save(record, ordner, {});
    return 0;
}
