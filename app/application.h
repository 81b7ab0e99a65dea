#pragma once

#include "app/startuphooks.h"
#include "cd/cdrominfo.h"
#include "core/markfilter.h"
#include "core/shutdownsequence.h"
#include "metadata/tagexport.h"
#include "outside/audiooutput.h"
#include "session/programsession.h"

#include <QObject>
#include <QStringList>
#include <memory>

class MimeDefaults;
class Prompter;
class SecretStore;
class ShutdownService;
class TForm1;
class TFileList;
class FileListController;
class FileListView;
class TEncodeAction;
class TNormAction;
class TProfileActions;
class TOption;
class TEncoderOptionPages;
class TGeneralOptionPages;
class TOptionViewPanel;
class TMP3InfoPanel;
class TCoverPanel;
struct TCoverFilesReport;
class TMP3IDTag;
class PlaylistController;
class TrayController;
class TCdModeController;
class TPlayer;
class TPlayerController;
class TPlayerMpris;
class PlayerList;
class TToolsMenu;
class HelpPages;
class TVersionCheck;

// One run of Zelvanore with its windows: the window-free session, the main window, the
// subsystems' panels and controllers wired together, and the start and the end in their
// fixed order.
class ZelvanoreApplication : public QObject {
    Q_OBJECT
public:
    ZelvanoreApplication(Prompter &prompter, SecretStore &secrets, ShutdownService &shutdown,
                         QObject *parent = nullptr);
    ~ZelvanoreApplication() override;

    StartupHooks &hooks() { return m_hooks; }
    ShutdownSequence &shutdownSequence() { return m_shutdown; }

    // Creates the main window and finds the folders.
    void create();
    // The rest of the start, once the main window is shown. `arguments` are the command
    // line's paths.
    void firstShown(const QStringList &arguments);
    // What the first paint does not wait for, once the window was painted: the audio
    // libraries' check, the sound output, the version check, the tools and the drives.
    // False when the program must end (an audio library or the sound card failed).
    bool finishStart();
    // Ends the program the normal way: the window closes and the shutdown steps run.
    void quit();
    // The end a session asks for with a signal: nothing may keep the window open.
    void quitBySignal();
    // What a later start handed over: the window comes to the front and the paths are
    // added as a drop of them would be.
    void takeHandedOverPaths(const QStringList &paths);

    TForm1 *mainWindow() const { return m_window.get(); }
    ProgramSession &session() { return m_session; }
    TOrdnerVerwaltung &folders() { return m_session.folders(); }
    TProgramFlags &flags() { return m_session.flags(); }
    TSettingsRecord &settings() { return m_session.settings(); }
    SettingsFile *settingsFile() const { return m_session.settingsFile(); }
    const TLameInstallation &lame() const { return m_session.lame(); }
    TProfil &profil() { return m_session.profil(); }
    AudioOutput &audioOutput() { return m_audioOutput; }
    TrayController *tray() const { return m_tray; }
    TFileList *fileList() const { return m_fileList.get(); }
    TaskList &tasks() { return m_session.tasks(); }
    FileListController *fileListController() const { return m_fileListController; }
    TEncodeAction *encodeAction() const { return m_encodeAction; }
    TProfileActions *profileActions() const { return m_profileActions; }
    // The options window, made on first use (it needs the encoder found at start).
    TOption &optionDialog();
    TEncoderOptionPages &encoderOptionPages();
    TGeneralOptionPages *generalOptionPages() const { return m_generalPages; }
    TOptionViewPanel *optionViewPanel() const { return m_optionView; }
    TMP3InfoPanel *editorPanel() const { return m_editorPanel; }
    PlaylistController *playlists() const { return m_playlists; }
    TCdModeController *cdMode() const { return m_cd; }
    TCDROMInfo &cdInfo() { return m_cdInfo; }
    TPlayer *player() const { return m_player.get(); }

    // Opens a help topic; empty when the help pages are not installed, so a window's help
    // button can stay disabled (e.g. the Tools editor's, topic 5000).
    std::function<void()> helpFor(int topic) const;

    // Saves the file list as the automatic playlist after the settings (the playlist
    // subsystem fills it).
    void setSaveFileList(std::function<void()> saveFileList) {
        m_saveFileList = std::move(saveFileList);
    }

private:
    // Quits now, or once the file list has taken the files it is adding.
    void quitWhenListIdle();
    void openCommandLine(const QStringList &arguments);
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
    // "Cover suchen" and the Cover panel's commands.
    void createCoverActions();
    // After a cover command: its failures shown, changed files read again, the panels reloaded.
    void coverFilesChanged(const TCoverFilesReport &report);
    // The "ID3-Tag" batch window over the marked MP3 files (action ID3Tag).
    void createTagDialog();
    TMP3IDTag &tagDialog();
    void tagEditorShown(bool on);
    void addTagEditorPage();
    void addPluginPages();
    // The pages below "Zelvanore" (folders, view, file list, player, logs) and the tree's
    // order, so that the overview's headings open their entries.
    void createGeneralOptionPages();
    // The overview panel `lb_OptionView` and its rebuild.
    void createOptionView();
    void SetOptionView();
    void createPlaylists();
    // "Playlistenverwaltung": the manager window, modal; on close the tree box follows.
    void createPlaylistManager();
    void createRenamTool();
    void createTagSearch();
    void createCdMode();
    void createDuplicateFinder();
    void createMp3Repair();
    // The marked rows that are MP3 files, for the commands that rewrite them.
    QStringList markedMp3Files() const;
    // "Aufnahme": the recording window, modal, over the current encoder settings.
    void createRecording();
    // The Tools menu and its editor "Tool bearbeiten".
    void createToolsMenu();
    // The help pages, the help menu, the version check and the About window.
    void createHelpMenu();
    void checkHelp();
    // GetNewVersion: interactive shows every outcome, silent only the offer of a newer version.
    void startNewVersionCheck(bool interactive);
    void showAboutBox();
    void createPlayer(FileListView &view);
    // The program title and the tray hint while a job runs ("Zelvanore" names the
    // playlist again).
    void showJobTitle(const QString &title);
    // Looks for lame and the drives; a missing lame is reported once.
    void checkToolsAndDrives();
    // Looks for the console tools; the actions that need them follow.
    void findTools();
    bool checkAudioLibrary();
    bool startAudioOutput();
    void freeAudioOutput();

    Prompter &m_prompter;
    ShutdownService &m_shutdownService;
    ProgramSession m_session;
    std::unique_ptr<TFileList> m_fileList; // outlives the window that shows it
    std::unique_ptr<TForm1> m_window;
    TrayController *m_tray = nullptr;
    FileListController *m_fileListController = nullptr;
    TEncodeAction *m_encodeAction = nullptr;
    TNormAction *m_normAction = nullptr;
    TProfileActions *m_profileActions = nullptr;
    TOption *m_option = nullptr;
    TEncoderOptionPages *m_encoderPages = nullptr;
    // The desktop's MIME defaults, asked and set by the page "Verknüpfungen".
    std::unique_ptr<MimeDefaults> m_mimeDefaults;
    TMP3InfoPanel *m_editorPanel = nullptr;
    TOptionViewPanel *m_optionView = nullptr;
    TGeneralOptionPages *m_generalPages = nullptr;
    TCoverPanel *m_coverPanel = nullptr;
    TMP3IDTag *m_tagDialog = nullptr;
    TTagExportSettings m_exportSettings; // the export's options last for the run
    TSoundTypSelection m_playlistKinds;  // the automatic playlists' last kind choice
    QString m_lastExportFolder;
    PlaylistController *m_playlists = nullptr;
    class TPlaylistQuickAccess *m_quickAccess = nullptr;
    TCdModeController *m_cd = nullptr;
    TCDROMInfo m_cdInfo; // the disc of this run
    std::unique_ptr<PlayerList> m_playerList;
    std::unique_ptr<TPlayer> m_player;
    std::unique_ptr<TPlayerMpris> m_mpris; // after the player: it goes first
    TPlayerController *m_playerController = nullptr;
    TToolsMenu *m_toolsMenu = nullptr;

    // Shorthands into the session for the wiring below.
    TOrdnerVerwaltung &m_folders;
    TProgramFlags &m_flags;
    TSettingsRecord &m_settings;
    TProfil &m_profil;
    AudioOutput m_audioOutput;
    StartupHooks m_hooks;
    ShutdownSequence m_shutdown;
    std::function<void()> m_saveFileList;
    bool m_shownOnce = false;
    bool m_startFinished = false;
    bool m_playArgumentsAtStart = false; // the command line's files play once sound is open
    std::unique_ptr<HelpPages> m_helpPages;
    bool m_helpAvailable = false;
    TVersionCheck *m_versionCheck = nullptr;
};
