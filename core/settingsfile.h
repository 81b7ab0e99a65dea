#pragma once

#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"

#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class Prompter;
class SecretStore;

// What the settings need to know about the run that only the windows can tell.
struct SettingsEnvironment {
    QSize screenSize;    // the window's default size is half of it
    int fileListTop = 0; // where floating panels start by default
    int cdDriveCount = 0;
};

// The keys read when the main window is created, before the settings are loaded.
struct EarlySettings {
    QStringList userGenres; // `UserDefGenre`
    // `Ordner`/`ToPlugins` and `ToMyMusic` with a trailing "/", each empty unless it
    // names an existing folder.
    QString toPlugins;
    QString toMyMusic;
    bool noHtmlHelp12 = false; // `ShowMessages`
};

// Zelvanore.ini in the data folder. It is read once when the main window is first shown
// and written once when the program closes; the few values that must survive a crash
// in between are written on their own at once.
class IniFile;

class SettingsFile {
public:
    enum class SaveResult { Saved, ReadOnly, Failed };
    // Saves the file list as playlist folder + "Zelvanore.zvt" (with absolute paths, not in
    // CD mode). Runs after the settings are written, and not at all when the file is
    // read-only.
    using SaveFileListHook = std::function<void()>;

    static QString fileName() { return QStringLiteral("Zelvanore.ini"); }
    // The copy kept of a file that was read with errors, beside it.
    static QString backupSuffix() { return QStringLiteral(".bak"); }
    // Key of the proxy password in the keyring.
    static QString proxyPasswordKey() { return QStringLiteral("ProxyPasswort"); }

    // `dataFolder` ends with "/".
    SettingsFile(const QString &dataFolder, Prompter &prompter, SecretStore &secrets);

    QString path() const;
    // The data folder was moved while the program runs: the writes to come go there.
    void setDataFolder(const QString &dataFolder) { m_dataFolder = dataFolder; }
    // Read-only by its permission bits, as a user would mark it.
    bool isReadOnly() const;

    EarlySettings readEarly() const;

    // Reads every key, fills the folder fields of `ordner` (its My Music and data folders
    // must be set), creates the playlist folder and asks about a damaged file.
    TSettingsRecord load(TOrdnerVerwaltung &ordner, const SettingsEnvironment &env);

    // Writes every key over the file as it is on disk now, so sections of other dialogs
    // and the values written in between stay. Then calls `saveFileList`.
    SaveResult save(const TSettingsRecord &record, const TOrdnerVerwaltung &ordner,
                    const SaveFileListHook &saveFileList);

    // Values written on their own between load and save.
    bool writeNoHtmlHelp12(bool value);
    QDate readLastUpdateCheck() const; // invalid when missing
    bool writeLastUpdateCheck(const QDate &date);
    bool writeIniErrorDelOnRun(bool value);

    // --- the renaming tool's saved patterns ---
    // Section "Rename": "Count" patterns in "String0", "String1", ... Read when the tool's
    // window is made and written when it closes; empty entries are left out.
    QStringList readRenamePatterns() const;
    bool writeRenamePatterns(const QStringList &patterns);

    // --- the MP3 check window's options, section "MP3VALFix" (all off when missing) ---
    TSettingsRecord::Mp3ValFix readMp3ValFix() const;
    bool writeMp3ValFix(const TSettingsRecord::Mp3ValFix &options);

    // Keeps the proxy password in the keyring (an empty one is removed). Without a
    // keyring it lives only in memory for this run, and the user is told so once.
    void storeProxyPassword(const QString &password);

private:
    bool writeSingle(const QString &section, const QString &key, const QString &value);
    bool readForWrite(IniFile &ini, QString *reason);
    void tellNoKeyringOnce();

    QString m_dataFolder;
    Prompter &m_prompter;
    SecretStore &m_secrets;
    bool m_toldNoKeyring = false;
    bool m_readWithErrors = false; // too large or with values out of range at load
    bool m_backupKept = false;
};
