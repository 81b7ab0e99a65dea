#pragma once

#include "core/ordnerverwaltung.h"
#include "core/settingsfile.h"
#include "core/settingsrecord.h"
#include "core/tasklist.h"
#include "encoding/lameinstallation.h"
#include "encoding/profile.h"
#include "metadata/genres.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "outside/uservaluestore.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class Prompter;
class SecretStore;

// The part of a run of Zelvanore that needs no window: the program's folders, the
// settings file, the run's encoder profile, the console tools and the tag objects. The
// window program and the command line start through it, step by step in this order:
// findFolders, loadSettings, loadAutoProfile, findTools.
class ProgramSession {
public:
    enum class SettingsAccess {
        // The program's own run: the file is read and written back at the end.
        ReadWrite,
        // A run beside the program (the command line): loading may write the file (a reset
        // asked for, an old proxy password moved, the damaged mark), so a copy is loaded
        // and the user's file stays as it is.
        ReadOnlyCopy,
    };

    ProgramSession(Prompter &prompter, SecretStore &secrets, SettingsAccess access);
    ~ProgramSession();
    ProgramSession(const ProgramSession &) = delete;
    ProgramSession &operator=(const ProgramSession &) = delete;

    // The data folder, the keys read before the settings, and every folder of the run,
    // made where missing.
    void findFolders();
    // Reads Zelvanore.ini; the values kept in both the settings and the profile go to the
    // run's profile.
    void loadSettings(const SettingsEnvironment &env = {});
    // The auto profile when it is switched on; the status text for it, or empty when none
    // was loaded.
    QString loadAutoProfile();
    // Looks for lame (and probes its build) in the plug-in folder or on PATH.
    void findTools();
    // Writes the settings back (not when they were never loaded); `afterSettings` runs
    // once the file is written.
    void saveSettings(const SettingsFile::SaveFileListHook &afterSettings);

    // The erase switch, the cutting and the expert field live in the settings file and in
    // profiles alike; the run keeps one value of each.
    void settingsToProfile();
    void profileToSettings();

    // The data folder's content was moved to `newFolder`: the folders of the run that lay
    // in the old one and the settings written at the end follow it.
    void dataFolderMoved(const QString &newFolder);

    bool mp3GainInstalled() const;
    bool mp3ValInstalled() const;
    bool settingsLoaded() const { return m_settingsLoaded; }

    TOrdnerVerwaltung &folders() { return m_folders; }
    TProgramFlags &flags() { return m_flags; }
    TSettingsRecord &settings() { return m_settings; }
    SettingsFile *settingsFile() const { return m_settingsFile.get(); }
    UserValueStore &userValues() { return m_userValues; }
    const TLameInstallation &lame() const { return m_lame; }
    TProfil &profil() { return m_profil; }
    // One tag object of each kind serves every reader and writer of the run.
    TID3v1 &id3v1() { return m_id3v1; }
    TID3v2 &id3v2() { return m_id3v2; }
    TUserGenres &userGenres() { return m_userGenres; }
    // The jobs of the run, for every window or the command line to show.
    TaskList &tasks() { return m_tasks; }

private:
    Prompter &m_prompter;
    SecretStore &m_secrets;
    SettingsAccess m_access;
    UserValueStore m_userValues;
    QString m_dataFolder;
    std::unique_ptr<QTemporaryDir> m_copyFolder; // ReadOnlyCopy: holds the copy
    std::unique_ptr<SettingsFile> m_settingsFile;
    bool m_settingsLoaded = false;

    TOrdnerVerwaltung m_folders;
    TProgramFlags m_flags;
    TSettingsRecord m_settings;
    TLameInstallation m_lame;
    TProfil m_profil; // the encoder settings of the run, from the auto profile or the dialog
    TID3v1 m_id3v1;
    TID3v2 m_id3v2;
    TUserGenres m_userGenres;
    TaskList m_tasks;
};
