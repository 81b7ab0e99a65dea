#pragma once

#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "core/shutdownsequence.h"
#include "core/tasklist.h"
#include "core/ui/startuphooks.h"
#include "encoding/lameinstallation.h"
#include "encoding/profile.h"
#include "metadata/genres.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "outside/audiooutput.h"

#include <QObject>
#include <QStringList>
#include <memory>

class Prompter;
class SecretStore;
class SettingsFile;
class ShutdownService;
class TForm1;
class TFileList;
class FileListController;
class TEncodeAction;
class TProfileActions;
class TOption;
class TMP3InfoPanel;
class TCoverPanel;
class PlaylistController;
class TrayController;
class UserValueStore;

// One run of Zelvanore: owns the folder record, the flags, the settings and the main
// window, and carries out the start and the end in their fixed order.
class ZelvanoreApplication : public QObject {
    Q_OBJECT
public:
    ZelvanoreApplication(Prompter &prompter, SecretStore &secrets, ShutdownService &shutdown,
                         QObject *parent = nullptr);
    ~ZelvanoreApplication() override;

    StartupHooks &hooks() { return m_hooks; }
    ShutdownSequence &shutdownSequence() { return m_shutdown; }

    // Creates the main window and finds the folders. False when the program must end.
    bool create();
    // The rest of the start, once the main window is shown. `arguments` are the command
    // line's paths.
    void firstShown(const QStringList &arguments);
    // Ends the program the normal way: the window closes and the shutdown steps run.
    void quit();

    TForm1 *mainWindow() const { return m_window.get(); }
    TOrdnerVerwaltung &folders() { return m_folders; }
    TProgramFlags &flags() { return m_flags; }
    TSettingsRecord &settings() { return m_settings; }
    SettingsFile *settingsFile() const { return m_settingsFile.get(); }
    const TLameInstallation &lame() const { return m_lame; }
    TProfil &profil() { return m_profil; }
    AudioOutput &audioOutput() { return m_audioOutput; }
    TID3v1 &id3v1() { return m_id3v1; }
    TID3v2 &id3v2() { return m_id3v2; }
    TUserGenres &userGenres() { return m_userGenres; }
    TrayController *tray() const { return m_tray; }
    TFileList *fileList() const { return m_fileList.get(); }
    TaskList &tasks() { return m_tasks; }
    FileListController *fileListController() const { return m_fileListController; }
    TEncodeAction *encodeAction() const { return m_encodeAction; }
    TProfileActions *profileActions() const { return m_profileActions; }
    // The options window, made on first use (it needs the encoder found at start).
    TOption &optionDialog();
    TMP3InfoPanel *editorPanel() const { return m_editorPanel; }
    PlaylistController *playlists() const { return m_playlists; }

    // Saves the file list as the automatic playlist after the settings (the playlist
    // subsystem fills it).
    void setSaveFileList(std::function<void()> saveFileList) {
        m_saveFileList = std::move(saveFileList);
    }

private:
    void loadSettings();
    void applySettingsToWindow();
    void collectSettingsFromWindow();
    void saveSettings();
    void restoreColumnWidths();
    void saveColumnWidths();
    void startAutoProfile();
    void startVersionCheck();
    void registerShutdownSteps();
    void createEncodeAction();
    void createPanels(QWidget *fileListView);
    void createPlaylists();
    void settingsToProfile();
    bool mp3GainInstalled() const;
    void profileToSettings();
    void checkEncoder();
    bool checkAudioLibrary();
    bool startAudioOutput();
    void freeAudioOutput();

    Prompter &m_prompter;
    SecretStore &m_secrets;
    ShutdownService &m_shutdownService;
    TaskList m_tasks; // the jobs of the run, for every window to show
    std::unique_ptr<UserValueStore> m_userValues;
    std::unique_ptr<SettingsFile> m_settingsFile;
    std::unique_ptr<TFileList> m_fileList; // outlives the window that shows it
    std::unique_ptr<TForm1> m_window;
    TrayController *m_tray = nullptr;
    FileListController *m_fileListController = nullptr;
    TEncodeAction *m_encodeAction = nullptr;
    TProfileActions *m_profileActions = nullptr;
    TOption *m_option = nullptr;
    TMP3InfoPanel *m_editorPanel = nullptr;
    TCoverPanel *m_coverPanel = nullptr;
    PlaylistController *m_playlists = nullptr;

    TOrdnerVerwaltung m_folders;
    TProgramFlags m_flags;
    TSettingsRecord m_settings;
    TLameInstallation m_lame;
    TProfil m_profil; // the encoder settings of the run, from the auto profile or the dialog
    AudioOutput m_audioOutput;
    // One tag object of each kind serves every reader and writer of the run.
    TID3v1 m_id3v1;
    TID3v2 m_id3v2;
    TUserGenres m_userGenres;
    StartupHooks m_hooks;
    ShutdownSequence m_shutdown;
    std::function<void()> m_saveFileList;
    bool m_shownOnce = false;
};
