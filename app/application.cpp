/*
 * Builds the main window with its panels and controllers and connects the window's named actions
 * to the subsystems behind them, mostly through lambdas that look up members when an action fires.
 * Control runs from create(), which makes and wires the parts, to firstShown(), which loads the
 * settings and shows the window, and then finishStart(), which opens the sound output and looks
 * for tools and drives. Leaving goes through quit(), whose shutdown steps stop playback and save.
 * Settings, folders, flags and encoder profile come from m_session and are shared by nearly all
 * parts. The option dialog and the tag dialog are built on first use.
 */
#include "app/application.h"

#include "cd/freedbservers.h"
#include "cd/ripjob.h"
#include "cd/ui/cdmodecontroller.h"
#include "cd/ui/cdoptionpages.h"
#include "cd/ui/freedbform.h"
#include "cd/ui/freedbindexform.h"
#include "cd/ui/freedboptionpage.h"
#include "cd/ui/searchlfreedbmain.h"
#include "core/aboutinfo.h"
#include "core/basserrortext.h"
#include "core/helppages.h"
#include "core/networkclient.h"
#include "core/programaddresses.h"
#include "core/prompter.h"
#include "core/ui/aboutbox.h"
#include "core/ui/mainwindow.h"
#include "core/ui/optiondialog.h"
#include "core/ui/ordnermain.h"
#include "core/ui/pluginoptionpages.h"
#include "core/ui/soundtypselect.h"
#include "core/ui/toolsform.h"
#include "core/ui/toolsmenu.h"
#include "core/ui/traycontroller.h"
#include "core/updateschedule.h"
#include "core/versioncheck.h"
#include "encoding/lamereference.h"
#include "encoding/optionview.h"
#include "encoding/ui/conversionaction.h"
#include "encoding/ui/encodeaction.h"
#include "encoding/ui/encoderoptionpages.h"
#include "encoding/ui/generaloptionpages.h"
#include "encoding/ui/lameoptions.h"
#include "encoding/ui/mp3valmain.h"
#include "encoding/ui/normaction.h"
#include "encoding/ui/normalizepage.h"
#include "encoding/ui/optionviewpanel.h"
#include "encoding/ui/profileactions.h"
#include "encoding/ui/progresswindow.h"
#include "encoding/ui/recordform.h"
#include "encoding/ui/savefoldergroup.h"
#include "filelist/filelist.h"
#include "filelist/tagexporttexts.h"
#include "filelist/ui/filelistcontroller.h"
#include "filelist/ui/filelistview.h"
#include "metadata/coverfiles.h"
#include "metadata/genres.h"
#include "metadata/tagbatch.h"
#include "metadata/ui/covermain.h"
#include "metadata/ui/coverpanel.h"
#include "metadata/ui/finddub.h"
#include "metadata/ui/mp3idtag.h"
#include "metadata/ui/mp3infopanel.h"
#include "metadata/ui/tageditorpage.h"
#include "metadata/ui/tagexportdialog.h"
#include "metadata/ui/usergenresdialog.h"
#include "outside/audiolibrarycheck.h"
#include "outside/consoletool.h"
#include "player/filelistplayerlist.h"
#include "player/player.h"
#include "player/playermpris.h"
#include "player/ui/playercontroller.h"
#include "playlists/playlistformat.h"
#include "playlists/ui/playlistcontroller.h"
#include "playlists/ui/playlistmain.h"
#include "playlists/ui/playlistmanagertools.h"
#include "playlists/ui/playlistquickaccess.h"
#include "playlists/ui/playlistsongcopyrun.h"
#include "playlists/ui/renamtoolmain.h"
#include "playlists/ui/searchmp3fromc.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace {
// A table and a tree reach their column header through different accessors, so the widget's real
// type is tried in turn. A null pointer or another kind of widget gives null, which the two column
// width methods take as nothing to restore or save.
QHeaderView *fileListHeader(QWidget *fileList) {
    if (auto *table = qobject_cast<QTableView *>(fileList))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(fileList))
        return tree->header();
    return nullptr;
}

// These names are the keys for the window's viewSwitch() and setViewSwitch(), and two of them are
// compared with the name that viewSwitchToggled reports. One spelling per switch keeps the menu,
// the option pages and the saved settings talking about the same thing.
const QString tagEditorSwitch = QStringLiteral("MM_TagEditor");
const QString optionViewSwitch = QStringLiteral("MM_OptionView");
const QString coverViewSwitch = QStringLiteral("MM_CoverView");
const QString gridLinesSwitch = QStringLiteral("MM_GridLines");
const QString statusBarSwitch = QStringLiteral("MM_StatusBar");
} // namespace

// The last four members listed are initialised from m_session, so it has to be declared ahead of
// them in the class: members are built in declaration order, not in the order written here. No
// window exists yet; that waits for create().
ZelvanoreApplication::ZelvanoreApplication(Prompter &prompter, SecretStore &secrets,
                                           ShutdownService &shutdown, QObject *parent)
    : QObject(parent), m_prompter(prompter), m_shutdownService(shutdown),
      m_session(prompter, secrets, ProgramSession::SettingsAccess::ReadWrite),
      m_folders(m_session.folders()), m_flags(m_session.flags()), m_settings(m_session.settings()),
      m_profil(m_session.profil()) {}

// Defined here because the includes above make the types held by the unique_ptr members complete,
// which their destruction requires.
ZelvanoreApplication::~ZelvanoreApplication() = default;

// The order follows the dependencies. createPanels() makes the editor panel that CD mode connects
// to, createPlaylists() makes the playlist objects that createCdMode() puts into its context, and
// createCdMode() must come before createPlayer(), which connects to m_cd. Lambdas may name members
// made further down, as they run later; direct uses and connect() calls may not.
void ZelvanoreApplication::create() {
    m_window = std::make_unique<TForm1>();
    m_window->setWindowIcon(QIcon(QStringLiteral(":/zelvanore/zelvanore.svg")));
    // Folders: the data folder first, then what the settings file overrides.
    m_session.findFolders();

    // Needed early: createPlaylists(), createEncodeAction() and createPlayer() all use the tray
    // controller while they set themselves up.
    m_tray = new TrayController(m_window.get(), m_window->trayMenu(), this);

    m_fileList = std::make_unique<TFileList>(m_prompter, m_settings.options);
    auto *fileListView = new FileListView(*m_fileList);
    m_window->setFileListWidget(fileListView);
    m_fileListController =
        new FileListController(*m_window, *m_window, *m_window, *m_fileList, *fileListView,
                               m_settings, m_folders, m_flags, m_prompter, this);
    m_fileListController->setTaskList(&m_session.tasks());
    // Can run before the settings are loaded, because the widths come from the session's user
    // values. It does need the list widget, which was set a few lines up.
    restoreColumnWidths();
    createPanels(fileListView);
    createOptionView();
    createCoverActions();
    createTagDialog();
    createPlaylists();
    createPlaylistManager();
    createRenamTool();
    createTagSearch();
    createHelpMenu();

    // createHelpMenu() has just put in the default hook unless the caller supplied one. The
    // default sets m_helpAvailable, which helpFor() consults each time a window is opened.
    if (m_hooks.checkHelp)
        m_hooks.checkHelp();

    m_window->setPrompter(&m_prompter);
    m_window->setFolders(&m_folders);
    m_window->setFolderDialog(MakeOrdnerMainDialog(m_window.get(), m_prompter, m_folders,
                                                   &m_settings.options.searchSubOrdner,
                                                   &m_session.userValues()));
    m_window->setHandler(QStringLiteral("Beenden"), [this] { quit(); });
    // Closing the window by its own means also ends in the shutdown steps, so the settings are
    // saved without quit() having been called.
    connect(m_window.get(), &TForm1::aboutToClose, this, [this] { m_shutdown.run(); });
    // Files dropped anywhere on the window, not only on the list.
    connect(m_window.get(), &TForm1::pathsDropped, m_fileListController,
            &FileListController::handleDrop);
    connect(m_window.get(), &TForm1::toolBarViewChosen, this,
            [this](int view) { m_settings.options.toolbarViewAs = view; });
    // The steps are registered by name; StopPlayback is added separately by createPlayer(), once
    // there is a player to stop.
    registerShutdownSteps();
    createEncodeAction();
    createCdMode();
    createPlayer(*fileListView);
    createDuplicateFinder();
    createMp3Repair();
    createRecording();
    createToolsMenu();
}

// The menu gets the tool table when it is made, but its items are filled in by loadSettings(),
// after the table has been read.
void ZelvanoreApplication::createToolsMenu() {
    m_toolsMenu = new TToolsMenu(*m_window->menu(QStringLiteral("MM_Tools")),
                                 *m_window->menu(QStringLiteral("PUP_Tools")), m_settings.tools,
                                 m_prompter, this);
    // The table reaches the settings file when the settings are saved at the end.
    m_window->setHandler(QStringLiteral("MM_ToolAppend"), [this] {
        // The form works on the table in m_settings. The menu is rebuilt afterwards however the
        // form was closed, since the result of exec() is not looked at.
        TToolsForm form(m_settings.tools, helpFor(HelpPages::Tools), m_window.get());
        form.exec();
        m_toolsMenu->AddToolMenuItem();
    });
}

// The form's context is put together on each click, so a LAME installed meanwhile, a changed
// profile or another music folder is taken into account.
void ZelvanoreApplication::createRecording() {
    m_window->setHandler(QStringLiteral("MM_RecordFile"), [this] {
        // Recording may use the same m_audioOutput as the player, so playback is stopped before
        // the form opens.
        m_player->stop();
        // Filled as a by-product of building the LAME parameters; the form is given only the
        // parameters themselves.
        QStringList summary;
        // The sound output goes in as a pointer that is null when no device was found, along with
        // the flag saying so. Finished recordings come back through the callback and are added to
        // the file list.
        TRecordForm form(
            {locateLame(m_folders.pluginFolder),
             Get_LAME_Parameter(m_profil.lame, TLameVersion::from(m_session.lame()), summary),
             m_folders.myMusicFolder, m_prompter,
             m_flags.soundOutputAvailable ? &m_audioOutput : nullptr, m_flags.soundOutputAvailable,
             [this](const QStringList &paths) { m_fileList->AddFilesToFileList(paths); }},
            m_window.get());
        form.exec();
    });
}

void ZelvanoreApplication::createDuplicateFinder() {
    m_window->setHandler(QStringLiteral("MM_FindDub"), [this] {
        // The dialog is handed the player's own sound output, so whatever is playing is stopped
        // first.
        m_player->stop();
        // Deleting goes through the file list's trashFiles() instead of directly to the disk, so
        // the list takes part when files it may be showing disappear.
        TFindDub dialog({m_folders.myMusicFolder, m_folders.documentsFolder, m_prompter,
                         m_flags.soundOutputAvailable ? &m_audioOutput : nullptr,
                         [this](const QStringList &paths) { return m_fileList->trashFiles(paths); },
                         helpFor(HelpPages::DuplicateFinder)},
                        m_window.get());
        dialog.exec();
    });
}

// Keeps the order of the marked rows and drops other kinds of file: with rows 1 (MP3), 2 (WAV) and
// 5 (MP3) marked, the paths of rows 1 and 5 come back. The result is empty when no MP3 is marked.
QStringList ZelvanoreApplication::markedMp3Files() const {
    QStringList files;
    for (const int row : m_fileList->markedRows())
        if (m_fileList->kind(row) == Mp3File)
            files << m_fileList->fullPath(row);
    return files;
}

// "MP3 Reparieren (MP3Val)" over the marked MP3 rows; repaired files are read again.
void ZelvanoreApplication::createMp3Repair() {
    m_window->setHandler(QStringLiteral("act_MP3Val"), [this] {
        // mp3val rewrites the files: the editor's own unsaved edits are settled first.
        if (!m_editorPanel->mayLeaveRow())
            return;
        // Collected after the editor has been settled, so that the list of files reflects whatever
        // that step changed.
        const QStringList mp3Files = markedMp3Files();
        const QStringList repaired = TMP3VALMain::act_MP3ValExecute(
            {mp3Files, locateMp3Val(m_folders.pluginFolder), m_prompter, settingsFile(),
             m_settings.options.protokoll, m_folders.logFolder, helpFor(HelpPages::Mp3Repair)},
            m_window.get());
        // Each repaired row is refreshed first and the editor reloaded once afterwards. With
        // nothing repaired, neither the rows nor the editor are touched.
        for (const QString &path : repaired)
            m_fileList->fileChanged(path);
        if (!repaired.isEmpty())
            m_editorPanel->reloadSelection();
    });
}

// Expects m_playlists, m_cd and m_tray to exist. The player is made first, then the controller
// that ties it to the window and the list, and last the bus interface, whose settings hook calls
// that controller.
void ZelvanoreApplication::createPlayer(FileListView &view) {
    // The player sees the file list through this adapter and gets it by reference, so it has to be
    // made before the player.
    m_playerList = std::make_unique<FileListPlayerList>(*m_fileList);
    m_player = std::make_unique<TPlayer>(TPlayer::Context{*m_playerList, m_audioOutput, m_flags,
                                                          m_settings.options, m_prompter,
                                                          &m_session.id3v1(), &m_session.id3v2()});
    // Passed as a function and not as a text, because the last playlist changes while the program
    // runs and the title has to follow it.
    m_player->setIdleTitle(
        [this] { return m_playlists->files().lastPlaylistName().windowTitle(); });
    m_player->setPlaylistPathSource(
        [this] { return m_playlists->files().lastPlaylistName().name(); });
    // CD tracks play from the disc of CD mode.
    m_player->setCdSourceOpener(
        [this](int row, int *error) { return m_cd->openTrackForPlaying(row, error); });
    m_playerController = new TPlayerController(*m_window, *m_player, *m_fileList, view, m_settings,
                                               m_prompter, m_tray, this);
    // Reloading the disc is blocked during playback, as the track being played may come from that
    // disc.
    m_playerController->setLockedWhilePlaying({QStringLiteral("CDReLoad")});
    // Queued, because quit() stops the player: the player's own code that emitted the signal has
    // to return before it is shut down.
    connect(m_player.get(), &TPlayer::closeRequested, this, &ZelvanoreApplication::quit,
            Qt::QueuedConnection);
    // Switching CD mode on or off exchanges the tracks the player works with, so playback ends
    // either way. The player is the context object, which removes the connection when it is
    // destroyed.
    connect(m_cd, &TCdModeController::cdModeChanged, m_player.get(),
            [this] { m_player->PlayerStopExecute(); });
    m_shutdown.setStep(ShutdownSequence::StopPlayback, [this] { m_player->PlayerStopExecute(); });

    // The desktop's media keys, panel widgets and playerctl reach the player over the
    // session bus; without one the player works the same.
    TPlayerMpris::Hooks hooks;
    // A program minimised to the tray has to be restored before raising and activating its window
    // can bring it to the front.
    hooks.raise = [this] {
        m_tray->restoreProgram();
        m_window->raise();
        m_window->activateWindow();
    };
    // Put off to the next turn of the event loop, so that the call which asked for the end can
    // return before the window closes and the player is stopped.
    hooks.quit = [this] { QTimer::singleShot(0, this, &ZelvanoreApplication::quit); };
    // A setting changed over the bus is written to m_settings by the other side; applying it here
    // brings the player's controls in the window into line.
    hooks.settingsChanged = [this] { m_playerController->applySettings(); };
    m_mpris = std::make_unique<TPlayerMpris>(
        *m_player, m_settings, std::move(hooks),
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/mpris"));
    m_mpris->start();
}

// Runs before createCdMode() and createPlayer(). What is passed directly must therefore exist
// already, while m_cd is reached only inside lambdas.
void ZelvanoreApplication::createEncodeAction() {
    const TEncodeAction::Context context{*m_fileList,       m_settings,        m_folders,
                                         m_flags,           m_profil,          m_session.lame(),
                                         m_session.id3v1(), m_session.id3v2(), m_prompter};
    m_encodeAction = new TEncodeAction(context, m_window.get(), this);
    m_encodeAction->setStatusLine(m_window.get());
    m_encodeAction->setTaskList(&m_session.tasks());
    m_encodeAction->setTitleSink([this](const QString &title) { showJobTitle(title); });
    // After a rip to MP3 the outputs are tagged from the disc, file n from entry n.
    m_encodeAction->setDiscTagSource([this] {
        return m_settings.options.afterRipWork == RipToMp3 && m_cdInfo.TrackCount > 0
                   ? RipDiscTags(m_cdInfo)
                   : TDiscTags();
    });
    m_encodeAction->setMinimiseProgram([this] { m_tray->minimizeProgram(); });
    m_encodeAction->setCloseMainWindow([this] { quit(); });
    // The tray asks for the windows of jobs at the moment it needs them: the encoder's progress
    // window and the rip window, each only if there is one. The list is empty when no job has a
    // window.
    m_tray->setJobWindowsSource([this] {
        QList<QWidget *> windows;
        if (TProgress *progress = m_encodeAction->progressWindow())
            windows << progress;
        // m_cd is tested because this function is installed before createCdMode() has run.
        if (QWidget *rip = m_cd ? m_cd->ripWindow() : nullptr)
            windows << rip;
        return windows;
    });
    m_profileActions = new TProfileActions(
        m_profil, m_folders, m_prompter, [this] { return m_session.mp3GainInstalled(); },
        m_window.get(), this);
    m_window->setHandler(QStringLiteral("Profilladen"),
                         [this] { m_profileActions->Profilladen(); });
    m_window->setHandler(QStringLiteral("Profilspeichern"),
                         [this] { m_profileActions->Profilspeichern(); });
    // The encoder pages may not have been built yet. In that case the name is not lost, as
    // encoderOptionPages() fetches the current label when it makes them.
    connect(m_profileActions, &TProfileActions::labelChanged, this, [this](const QString &name) {
        if (m_encoderPages)
            m_encoderPages->setProfileName(name);
    });
    // The order counts: the profile's values go into the settings first, then the pages and the
    // option overview are redrawn from them. Without a dialog yet, there is nothing to refresh.
    connect(m_profileActions, &TProfileActions::profileLoaded, this, [this] {
        m_session.profileToSettings();
        if (m_option)
            m_option->refreshPages();
        SetOptionView();
    });
    // The progress window's erase box changes the option; the profile carries it too.
    connect(m_encodeAction, &TEncodeAction::jobDone, this,
            [this] { m_profil.eraseFilesAfterEncode = m_settings.options.eraseFilesAfterEncode; });
    // The tools are looked up and the overview redrawn however the dialog was left, because pages
    // may have made changes before it was closed.
    m_window->setHandler(QStringLiteral("Optionen"), [this] {
        optionDialog().exec();
        // A tool installed meanwhile (plug-in page or package manager) is taken up.
        findTools();
        SetOptionView();
    });
    // One function shared by the window's own action, the encode action and the conversion action,
    // so all three open the same folder setting.
    const auto quickSaveFolder = [this] {
        encoderOptionPages().showQuickSaveFolder(m_window.get());
    };
    m_window->setHandler(QStringLiteral("atn_QuickSaveOrdner"), quickSaveFolder);
    m_encodeAction->setQuickSaveFolder(quickSaveFolder);
    // The name of the menu action doubles as the argument that tells EncodeFileExecute() which job
    // to do, so it must stay as written. Each lambda holds its own copy, since the loop variable
    // is gone by the time it runs.
    for (const char *name : {"EncodeFile", "DecodeFile", "ReEncodeFile"}) {
        const QString action = QString::fromLatin1(name);
        m_window->setHandler(action, [this, action] { m_encodeAction->EncodeFileExecute(action); });
    }
    // Both normalising actions share this object, so they work on the same file list, settings and
    // profile.
    m_normAction = new TNormAction({*m_fileList, m_settings, m_folders, m_profil, m_prompter},
                                   m_window.get(), this);
    m_normAction->setTaskList(&m_session.tasks());
    m_window->setHandler(QStringLiteral("MM_WAVNormalisieren"),
                         [this] { m_normAction->MM_WAVNormalisierenClick(); });
    m_window->setHandler(QStringLiteral("MM_MP3Normalisieren"),
                         [this] { m_normAction->MM_MP3NormalisierenClick(); });

    auto *conversion = new TConversionAction(
        {*m_fileList, m_settings, m_folders, m_flags, m_profil, m_session.lame(), m_prompter},
        m_window.get(), this);
    conversion->setStatusLine(m_window.get());
    conversion->setTaskList(&m_session.tasks());
    conversion->setQuickSaveFolder(quickSaveFolder);
    conversion->setFolderChooser([this](const QString &start) {
        // GetOrdner() requires this argument, but the folder passed on is its return value. The
        // other folder choosers here do the same.
        QString chosen;
        return m_window->GetOrdner(start, QStringLiteral("Bitte einen neuen Ordner wählen"), chosen,
                                   true, 4);
    });
    // The eight names pair the source formats OGG, WMA, M4A and AAC with the targets WAV and MP3.
    // One method handles them and learns the pair from the name, as with the encode actions.
    for (const char *name : {"act_OGGtoWAV", "act_OGGtoMP3", "act_WMAtoWAV", "act_WMAtoMP3",
                             "act_M4AtoWAV", "act_M4AtoMP3", "act_AACtoWAV", "act_AACtoMP3"}) {
        const QString action = QString::fromLatin1(name);
        m_window->setHandler(
            action, [conversion, action] { conversion->act_OGGWMAtoMP3WAVExecute(action); });
    }
}

// The plain program name serves as the sign that no job is running. Given "Zelvanore", the window
// shows the playlist's title while the tray tip shows "Zelvanore"; any other title appears
// unchanged in both places.
void ZelvanoreApplication::showJobTitle(const QString &title) {
    // After the job the title names the playlist again.
    m_window->setWindowTitle(title == QLatin1String("Zelvanore") && m_playlists
                                 ? m_playlists->files().lastPlaylistName().windowTitle()
                                 : title);
    // The tip is set only when the tray option is on and an icon exists, since the icon pointer
    // can be null.
    if (m_settings.options.sysTray && m_tray->icon())
        m_tray->icon()->setToolTip(title);
}

// Takes the last playlist name from m_playlists and connects straight to m_editorPanel, so both
// must have been made. The rest of the program learns about CD mode through the signals connected
// here.
void ZelvanoreApplication::createCdMode() {
    const TCdModeController::Context context{
        *m_window,  *m_window,           *m_fileList,
        m_cdInfo,   m_settings,          m_folders,
        m_profil,   m_session.lame(),    m_playlists->files().lastPlaylistName(),
        m_prompter, m_folders.dataFolder};
    m_cd = new TCdModeController(context, this);
    m_cd->setTaskList(&m_session.tasks());
    m_cd->setTitleSink([this](const QString &title) { showJobTitle(title); });
    m_cd->setMinimiseProgram([this] { m_tray->minimizeProgram(); });
    m_cd->setImageChooser([this](const QString &start) {
        return QFileDialog::getOpenFileName(m_window.get(), QStringLiteral("CD-Abbild öffnen"),
                                            start, QStringLiteral("CD-Abbilder (*.cue *.CUE)"));
    });
    // checkToolsAndDrives() starts the search for drives; its result arrives here. A count of 0
    // turns off the parts of the window that need a drive, and a later search that finds one turns
    // them on again.
    connect(m_cd, &TCdModeController::drivesFound, this,
            [this](int count) { m_window->setPartAvailable(OutsidePart::CdDrive, count > 0); });
    // This is the single place where a change of mode is passed round, so that window, file list,
    // playlists, quick access and editor agree on it. The editor edits the disc's tracks while the
    // mode is on, and null sends it back to the files.
    connect(m_cd, &TCdModeController::cdModeChanged, this, [this](bool on) {
        m_window->setCDMode(on);
        m_fileListController->setCdMode(on);
        m_playlists->setCdMode(on);
        m_quickAccess->setCdMode(on);
        m_editorPanel->setCdTracks(on ? &m_cd->editorTracks() : nullptr);
    });
    connect(m_cd, &TCdModeController::discChanged, m_editorPanel, &TMP3InfoPanel::followSelection);
    m_window->setHandler(QStringLiteral("MM_CreateFreeDBIndex"), [this] {
        TFreeDBIndexForm::MM_CreateFreeDBIndexClick(m_folders.localFreeDBFolder, m_settings.freeDB,
                                                    m_prompter, m_window.get(), m_window.get());
    });
    // Sets the starting state of the entry. The FreeDB option page applies the same rule when the
    // folder is changed there.
    m_window->setActionAllowed(QStringLiteral("MM_CreateFreeDBIndex"),
                               !m_folders.localFreeDBFolder.isEmpty());
    // Files ripped for later encoding take the same path as a click on "EncodeFile", including its
    // checks and progress window.
    connect(m_cd, &TCdModeController::encodeRippedFiles, this,
            [this] { m_encodeAction->EncodeFileExecute(QStringLiteral("EncodeFile")); });
    // The automatic lookup runs once the reload that asked for it has shown the disc.
    connect(m_cd, &TCdModeController::freeDBWanted, m_cd, &TCdModeController::FreeDBExecute,
            Qt::QueuedConnection);
    // The FreeDB web site's search page is gone; MusicBrainz searches the same discs.
    m_window->setHandler(QStringLiteral("act_FreeDBInternetsuche"), [this] {
        QDesktopServices::openUrl(QUrl(FreeDBWebSearchUrl(m_cdInfo.Artist, m_cdInfo.Album)));
    });
}

// m_quickAccess is built on the files object of m_playlists, so the two are made in this order.
void ZelvanoreApplication::createPlaylists() {
    m_playlists = new PlaylistController(*m_window, *m_fileList, m_folders, m_flags, m_settings,
                                         m_prompter, this);
    // The file list controller was made earlier and knows nothing of playlists; this callback lets
    // it pass on one that is dropped on the list.
    m_fileListController->setPlaylistDrop(
        [this](const QString &path) { m_playlists->loadDroppedPlaylist(path); });
    m_quickAccess =
        new TPlaylistQuickAccess(*m_window, m_playlists->files(), m_settings, m_folders, this);
    m_window->setPlaylistTreeBox(m_quickAccess->treeBox());
    // Defaults are filled in only where the hook is still empty, so one set before create() keeps
    // its place. The same holds for the hooks in createHelpMenu().
    if (!m_hooks.fillPlaylistTree)
        m_hooks.fillPlaylistTree = [this] { m_quickAccess->fillPlaylistTree(); };
    m_tray->setPlaylistPathSource(
        [this] { return m_playlists->files().lastPlaylistName().name(); });
    // The list of this run is saved right after the settings.
    setSaveFileList([this] { m_playlists->saveAutoList(); });
    // firstShown() calls this hook with the arguments after the settings are loaded; the default
    // sorts them into files and folders.
    if (!m_hooks.commandLine)
        m_hooks.commandLine = [this](const QStringList &args) { openCommandLine(args); };
}

void ZelvanoreApplication::createPlaylistManager() {
    m_window->setHandler(QStringLiteral("Playlistenverwaltung"), [this] {
        // The manager and its tools live on the stack for one opening of the window. Lambdas may
        // capture them by reference because exec() returns only when the window has been closed.
        TPlayListMain manager({m_folders.playlistFolder, m_settings, m_playlists->files(),
                               m_prompter, &m_session.userValues(),
                               m_window->viewSwitch(gridLinesSwitch)},
                              m_window.get());
        manager.setFavoritesDeleteAllowed(!m_settings.favorites.isEmpty());
        // The manager is the receiver, so the connection ends with it although m_quickAccess lives
        // on. The line before sets the starting state, as the signal reports only later changes.
        connect(m_quickAccess, &TPlaylistQuickAccess::favoritesChanged, &manager,
                &TPlayListMain::setFavoritesDeleteAllowed);
        manager.setFavoritesMenu(
            m_window->findChild<QMenu *>(QStringLiteral("PlayListFavoritesMRU")));
        // Works on the playlist selected in the manager at the time of the click, which is why the
        // path is asked for inside the lambda.
        manager.setToolHandler(QStringLiteral("mi_FavoritesAdd"), [this, &manager] {
            m_quickAccess->FavoritesAdd(manager.selectedPath());
        });
        manager.setToolHandler(QStringLiteral("mi_FavoritesDel"),
                               [this] { m_quickAccess->mm_FavoritesDelClick(); });
        manager.setToolHandler(QStringLiteral("acn_CopyPlaylist"), [this, &manager] {
            PlaylistSongCopyExecute({manager, m_prompter, m_session.id3v1(), m_session.id3v2(),
                                     m_settings.copyMP3CreateDirNameSwitches,
                                     [this](const QString &prompt) {
                                         QString chosen;
                                         return m_window->GetOrdner(m_folders.lastChosenFolder,
                                                                    prompt, chosen, true, 4);
                                     },
                                     [&manager](const QString &title, const QString &prompt) {
                                         return QInputDialog::getText(&manager, title, prompt);
                                     },
                                     m_window.get()});
        });
        // Declared after the manager and so destroyed before it, which matters because it refers
        // to the manager. The dialogs it needs are supplied as functions and are opened above the
        // manager.
        TPlaylistManagerTools tools(
            {manager, m_prompter, m_settings, m_folders,
             [this](const QString &prompt) {
                 QString chosen;
                 return m_window->GetOrdner(m_folders.lastChosenFolder, prompt, chosen, false, 3);
             },
             TPlaylistManagerTools::MakeDialogFolderScan(&manager, &m_session.tasks()),
             [this, &manager] {
                 // The pop-up opens below the tool button.
                 QWidget *button = manager.toolButton(QStringLiteral("acn_AutoPlaylists"));
                 // Without a button to align to, the pop-up opens at the mouse pointer.
                 const QPoint at =
                     button ? button->mapToGlobal(button->rect().bottomLeft()) : QCursor::pos();
                 return SoundTypFormShow(at, &manager, m_playlistKinds);
             },
             [&manager](const QStringList &paths) {
                 return TFreeDBForm::choose(&manager, paths, 2);
             },
             TPlaylistManagerTools::MakeInputBox(&manager)});
        // Pairs tool names with their handlers. The two file searches share one method and differ
        // in its argument, and so do the rescan from the button (false) and the automatic one set
        // up further down (true).
        const std::pair<const char *, std::function<void()>> toolActions[] = {
            {"acn_Rescan", [&tools] { tools.RescanExecute(false); }},
            {"mi_FindFile", [&tools] { tools.findFiles(false); }},
            {"mi_FindAllFiles", [&tools] { tools.findFiles(true); }},
            {"acn_SearchPlaylist", [&tools] { tools.searchPlaylist(); }},
            {"acn_SearchPlaylistNext", [&tools] { tools.searchPlaylistNext(); }},
            {"acn_SearchSoundFile", [&tools] { tools.searchSoundFile(); }},
            {"acn_SearchSoundFileNext", [&tools] { tools.searchSoundFileNext(); }},
            {"acn_SearchPlaylistsOnDrive", [&tools] { tools.searchPlaylistsOnDrive(); }},
            {"acn_AutoPlaylists", [&tools] { tools.createAutoPlaylists(); }},
        };
        for (const auto &[name, handler] : toolActions)
            manager.setToolHandler(QLatin1String(name), handler);
        manager.setAutoRescan([&tools] { tools.RescanExecute(true); });
        // helpFor() gives an empty function when the help pages are not available; then no handler
        // is set for the button.
        if (const auto help = helpFor(HelpPages::PlaylistManager))
            manager.setToolHandler(QStringLiteral("acn_Help"), help);
        // Receives the tree as the manager closes. The quick access box can then show it directly,
        // without reading the playlist folder again, and the variable has to exist before exec()
        // starts.
        PlaylistTree finalTree;
        manager.setClosedWithTree([&finalTree](const PlaylistTree &tree) { finalTree = tree; });
        manager.exec();
        m_window->ShowStatus(QStringLiteral("Quickloadbox wird aktuallisiert! Bitte warten..."));
        m_quickAccess->setTree(finalTree);
        // The empty text removes the waiting message once the box has been filled.
        m_window->ShowStatus(QString());
    });
}

void ZelvanoreApplication::createRenamTool() {
    // The context is assembled on each click, so changed folders, the logging option and the state
    // of the help pages take effect without any rewiring.
    m_window->setHandler(QStringLiteral("RenamTool"), [this] {
        RenamToolExecute({*m_fileList, m_prompter, m_session.id3v1(), m_session.id3v2(),
                          settingsFile(), m_settings.options.protokoll, m_folders.logFolder,
                          m_folders.playlistFolder, helpFor(HelpPages::RenamingTool)},
                         m_window.get());
    });
}

// "MP3 Suche...": its hits go into the file list the way a loaded playlist's do.
void ZelvanoreApplication::createTagSearch() {
    m_window->setHandler(QStringLiteral("act_SearchID3TaginC"), [this] {
        // The genre list is built anew for each search, so genres the user has just added can be
        // chosen.
        TSearchMP3FromC::execute(
            {m_folders, GenreChoiceList(m_session.userGenres()), m_prompter,
             m_window->viewSwitch(gridLinesSwitch),
             [this](const QString &start) {
                 QString chosen;
                 return m_window->GetOrdner(start, QStringLiteral("Suche in Ordner..."), chosen,
                                            false, 3);
             },
             [this](const QStringList &paths) { m_playlists->files().addFilesAsked(paths); },
             helpFor(HelpPages::TagSearch)},
            m_window.get());
    });
}

// Creates the editor and cover panels and the guards that protect unsaved edits. Other set-up
// steps use m_editorPanel, so this one runs early.
void ZelvanoreApplication::createPanels(QWidget *fileListView) {
    m_editorPanel =
        new TMP3InfoPanel(*m_fileList, m_session.id3v1(), m_session.id3v2(), m_session.userGenres(),
                          m_settings.editWindowExtra, m_prompter, m_window.get());
    m_window->setPanelWidget(TForm1::Panel::Editor, m_editorPanel);
    // Returns the keyboard to the list after saving, so the user can go straight on to the next
    // file.
    connect(m_editorPanel, &TMP3InfoPanel::saveDone, fileListView,
            [fileListView] { fileListView->setFocus(); });
    connect(m_editorPanel, &TMP3InfoPanel::encodeFolderRequested, this,
            [this] { encoderOptionPages().showQuickSaveFolder(m_window.get()); });

    // Unsaved tag edits are offered for saving before the list empties or the program ends.
    m_fileList->setClearGuard([this] { return m_editorPanel->mayLeaveRow(); });
    m_window->setCloseGuard([this] { return m_editorPanel->mayLeaveRow(); });
    m_window->setHandler(QStringLiteral("act_EditUserGenre"), [this] {
        EditUserGenres(m_session.userGenres(), m_prompter, m_window.get());
    });
    m_window->setHandler(QStringLiteral("act_SearchLocalFreeDB"), [this] {
        // The window writes the files' tags: the editor's own unsaved edits are settled first.
        if (!m_editorPanel->mayLeaveRow())
            return;
        // The marked files are read after the guard, because settling the edits may have changed
        // what the list holds.
        const QStringList mp3Files = markedMp3Files();
        const QList<TFreeDBRename> renames = TSearchLFreeDBMain::act_SearchLocalFreeDBExecute(
            {m_settings, m_folders, GenreChoiceList(m_session.userGenres()), mp3Files,
             m_session.id3v1(), m_session.id3v2(), m_prompter,
             m_window->viewSwitch(gridLinesSwitch)},
            m_window.get());
        // The rows are given their new paths before the editor is reloaded; otherwise it would
        // look for files under names that no longer exist. The reload happens even without
        // renames, as tags can have been written to files that kept their names.
        for (const TFreeDBRename &rename : renames)
            m_fileList->fileMoved(rename.oldPath, rename.newPath);
        m_editorPanel->reloadSelection();
    });

    // Handles the two switches that have a setting or content to keep in step; other names pass
    // through without effect here. collectSettingsFromWindow() picks up the remaining switches
    // when saving.
    connect(m_window.get(), &TForm1::viewSwitchToggled, this, [this](const QString &name, bool on) {
        if (name == tagEditorSwitch)
            tagEditorShown(on);
        else if (name == coverViewSwitch)
            m_settings.coverView.show = on; // the options page shows the menu's state
    });

    m_coverPanel = new TCoverPanel(*m_fileList);
    m_window->setPanelWidget(TForm1::Panel::Cover, m_coverPanel);
    // The cover panel reports each change of picture once, and the dock's caption and three pop-up
    // actions follow from it. What may be erased or written depends on the cover shown, so the
    // actions are set again each time.
    connect(m_coverPanel, &TCoverPanel::coverChanged, this, [this](const QString &caption) {
        // The dock is looked up at the time of the change and may be absent, in which case only
        // the caption is skipped.
        if (QDockWidget *dock = m_window->panel(TForm1::Panel::Cover))
            dock->setWindowTitle(caption);
        const TCoverShown &shown = m_coverPanel->shown();
        m_window->setActionAllowed(QStringLiteral("POP_Erase"), shown.canErase);
        m_window->setActionAllowed(QStringLiteral("POP_WriteCovertToOrdner"),
                                   shown.canWriteToFolder);
        m_window->setActionAllowed(QStringLiteral("POP_WriteCoverToMP3"), shown.canWriteToMp3);
    });
}

// Common end of the cover actions that erase or write. Failures are gathered into one message and
// do not stop the successful files from being refreshed.
void ZelvanoreApplication::coverFilesChanged(const TCoverFilesReport &report) {
    if (!report.failures.isEmpty())
        m_prompter.showError(report.failures.join(QStringLiteral("\r\r")));
    for (const QString &path : report.changedFiles)
        m_fileList->fileChanged(path);
    if (!report.changedFiles.isEmpty())
        m_editorPanel->reloadSelection();
    // The remembered folder picture is dropped before the selection is followed again; in the
    // other order the panel could show the old picture once more.
    m_coverPanel->forgetFolderPicture();
    m_coverPanel->followSelection();
}

// Loading needs a selected row to know the folder. The erase and write actions check their
// conditions first and then hand their report to coverFilesChanged().
void ZelvanoreApplication::createCoverActions() {
    m_window->setHandler(QStringLiteral("acn_CoverLoad"), [this] {
        const int row = m_coverPanel->selectedRow();
        if (row < 0) {
            m_prompter.showError(QStringLiteral(
                "Erst ein Song markieren um einen Ordner für das Cover zu übergeben!"));
            return;
        }
        TCoverMainContext context{m_fileList->folder(row), m_settings.autoCover, m_settings.proxy,
                                  m_prompter, [this](const QString &start) {
                                      QString chosen;
                                      return m_window->GetOrdner(
                                          start, QStringLiteral("Speicherordner für Cover"), chosen,
                                          true, 4);
                                  }};
        // The context comes with an address of its own, which goes in beside the one from the
        // settings; both service addresses are treated this way.
        context.serviceUrl = ServiceUrlOr(m_settings.musicBrainzServer, context.serviceUrl);
        context.archiveUrl = ServiceUrlOr(m_settings.coverArtArchiveServer, context.archiveUrl);
        context.help = helpFor(HelpPages::Cover);
        auto *window = new TCoverMain(std::move(context), m_window.get());
        // open() returns at once, so the window cannot live on the stack. It deletes itself on
        // closing, and the finished signal is the point at which a newly stored picture is shown.
        window->setAttribute(Qt::WA_DeleteOnClose);
        connect(window, &QDialog::finished, this, [this] {
            m_coverPanel->forgetFolderPicture();
            m_coverPanel->followSelection();
        });
        window->open();
    });
    m_window->setHandler(QStringLiteral("POP_Erase"), [this] {
        // The selection is tested first, so the editor does not ask about unsaved edits when there
        // is nothing to erase.
        if (m_coverPanel->selectedRow() < 0 || !m_editorPanel->mayLeaveRow())
            return;
        const TCoverErase which = AskCoverErase(m_prompter);
        if (which == TCoverErase::Cancel)
            return;
        // Applies to all marked files, not just the one whose cover is on show. Cancelling the
        // question above leaves every file as it is.
        coverFilesChanged(EraseCovers(m_fileList->markedPaths(), which));
    });
    m_window->setHandler(QStringLiteral("POP_WriteCovertToOrdner"), [this] {
        const int row = m_coverPanel->selectedRow();
        // The editor's guard is not needed here: the picture goes into the row's folder and the
        // tags of the files stay as they are.
        if (row < 0 || m_coverPanel->shown().bytes.isEmpty())
            return;
        coverFilesChanged(WriteCoverToFolder(m_coverPanel->shown().bytes, m_fileList->folder(row)));
    });
    m_window->setHandler(QStringLiteral("POP_WriteCoverToMP3"), [this] {
        // The cheap tests come before the guard, which can ask a question. Without a selected row
        // or picture data nothing is asked and nothing is written.
        if (m_coverPanel->selectedRow() < 0 || m_coverPanel->shown().bytes.isEmpty() ||
            !m_editorPanel->mayLeaveRow())
            return;
        coverFilesChanged(WriteCoverToMp3s(m_coverPanel->shown().bytes, m_fileList->markedPaths()));
    });
}

// Made on first use: its lists of languages and genres need not slow the start.
TMP3IDTag &ZelvanoreApplication::tagDialog() {
    // Later calls return the same dialog, so its connections are made once.
    if (m_tagDialog)
        return *m_tagDialog;
    // The main window is the parent and owns the dialog; m_tagDialog only points to it.
    m_tagDialog = new TMP3IDTag(m_session.id3v1(), m_session.id3v2(), m_session.userGenres(),
                                m_settings.options, m_prompter, m_window.get());
    m_tagDialog->setHelp(helpFor(HelpPages::TagDialog));
    // The settings edited here are the member that the export uses and that the "ID3Tag" handler
    // writes back after the dialog has closed.
    connect(m_tagDialog, &TMP3IDTag::exportSettingsRequested, this,
            [this] { EditTagExportSettings(m_tagDialog, m_exportSettings); });
    connect(m_tagDialog, &TMP3IDTag::exportRequested, this,
            [this](const QStringList &paths, const QList<int> &rows) {
                QList<TTagExportListTexts> texts;
                // One entry is added per row, even for a row that no longer exists, so that
                // texts[i] keeps belonging to paths[i]. With rows {3, 99} in a list of 10, the
                // second entry is empty and not left out.
                for (const int row : rows)
                    texts << (row >= 0 && row < m_fileList->rowCount()
                                  ? TagExportListTexts(m_fileList->model()->row(row))
                                  : TTagExportListTexts{});
                // The first export starts in the documents folder; later ones start from the
                // folder held in the member.
                if (m_lastExportFolder.isEmpty())
                    m_lastExportFolder = m_folders.documentsFolder;
                RunTagExport(m_tagDialog, m_prompter, paths, texts, m_exportSettings,
                             m_lastExportFolder);
            });
    return *m_tagDialog;
}

void ZelvanoreApplication::createTagDialog() {
    m_window->setHandler(QStringLiteral("ID3Tag"), [this] {
        // The window writes the files' tags: the editor's own unsaved edits are settled first.
        if (!m_editorPanel->mayLeaveRow())
            return;
        QStringList paths;
        // Runs parallel to paths: with rows 0 (MP3), 1 (WAV) and 4 (MP3) marked, paths holds two
        // entries and rows holds {0, 4}. The export in tagDialog() relies on this pairing.
        QList<int> rows;
        for (const int row : m_fileList->markedRows())
            if (m_fileList->kind(row) == Mp3File) {
                paths << m_fileList->fullPath(row);
                rows << row;
            }
        // Tested before tagDialog() is called, so the dialog is not built just to report that no
        // MP3 file is marked.
        if (paths.isEmpty()) {
            m_prompter.showError(TagBatchNoMp3Text());
            return;
        }
        // The export order is kept in the settings as text. It is parsed before the dialog opens
        // and written back after it closes, whichever way it was closed.
        m_exportSettings.order = ParseTagExportSequence(m_settings.id3ExportSequence);
        TMP3IDTag &dialog = tagDialog();
        dialog.setFiles(paths, rows);
        dialog.exec();
        m_settings.id3ExportSequence = TagExportSequenceText(m_exportSettings.order);
        // Files are refreshed in the list first, then the editor rereads the selection, so both
        // show what the dialog wrote.
        for (const QString &path : dialog.changedFiles())
            m_fileList->fileChanged(path);
        m_editorPanel->reloadSelection();
    });
}

// Reached from the menu switch and from the option page, so the setting and the panel's contents
// change together on either way.
void ZelvanoreApplication::tagEditorShown(bool on) {
    m_settings.editWindow.show = on;
    // A hidden editor shows nothing; shown again it follows the list's selection.
    if (on)
        m_editorPanel->followSelection();
    else
        m_editorPanel->clearFields();
}

// Uses m_option, so it can run only from encoderOptionPages(), after the dialog has been made.
void ZelvanoreApplication::addTagEditorPage() {
    auto *page = new TTagEditorPage(m_settings);
    m_option->addPage(QStringLiteral("Tag Editor"), page);
    connect(m_option, &TOption::pagesRefresh, page, &TTagEditorPage::refresh);
    connect(page, &TTagEditorPage::editorSettingsChanged, m_editorPanel,
            &TMP3InfoPanel::applySettings);
    // The editor's state is set directly as well as through the switch. Doing it a second time for
    // the same value merely repeats the assignment and the refresh.
    connect(page, &TTagEditorPage::editorShownChanged, this, [this](bool on) {
        m_window->setViewSwitch(tagEditorSwitch, on);
        tagEditorShown(on);
    });
    connect(page, &TTagEditorPage::coverShownChanged, this,
            [this](bool on) { m_window->setViewSwitch(coverViewSwitch, on); });
}

// Attaches its pages to the entry "Zelvanore", so it is called after createGeneralOptionPages(),
// which puts the top-level entries in their final order.
void ZelvanoreApplication::addPluginPages() {
    // Kept in a member because the pages receive it by reference and go on using it after this
    // method has returned.
    m_mimeDefaults = std::make_unique<XdgMimeDefaults>(XdgMimeDefaults::configHomeFromSystem());
    const TPluginOptionPages::Context context{
        m_folders.pluginFolder, QCoreApplication::applicationFilePath(),
        QStringLiteral(":/zelvanore/zelvanore.svg"), DesktopFolders::fromSystem(),
        m_option->itemOf(QStringLiteral("Zelvanore"))};
    auto *pages = new TPluginOptionPages(*m_option, context, m_session.userValues(),
                                         *m_mimeDefaults, m_prompter, m_window.get());
    // A tool installed from the page is taken up at once: the actions and the LAME pages.
    connect(pages, &TPluginOptionPages::pluginInstalled, this, [this] {
        // The search has to come first, since the version passed to the encoder pages is read from
        // the session's LAME entry that it updates.
        findTools();
        m_encoderPages->setLameVersion(TLameVersion::from(m_session.lame()));
    });
}

// Called once the encoder, CD, FreeDB and tag editor pages exist, because the ordering near its
// end names their headings.
void ZelvanoreApplication::createGeneralOptionPages() {
    m_generalPages = new TGeneralOptionPages(*m_option, m_settings, m_folders,
                                             m_session.userValues(), m_prompter, *m_window);
    m_generalPages->setFolderChooser([this](const QString &start, const QString &prompt) {
        QString chosen;
        return m_window->GetOrdner(start, prompt, chosen, false, 4);
    });
    // Lets the pages ask for a switch's present state, so that the window stays the one place
    // where it is kept.
    m_generalPages->setViewSwitchState(
        [this](const QString &name) { return m_window->viewSwitch(name); });
    // This connection and the next keep page and menu in step in both directions: a change on the
    // page sets the window's switch, and a toggle in the window updates the page.
    connect(m_generalPages, &TGeneralOptionPages::viewSwitchChanged, m_window.get(),
            &TForm1::setViewSwitch);
    connect(m_window.get(), &TForm1::viewSwitchToggled, m_generalPages,
            &TGeneralOptionPages::showViewSwitch);
    connect(m_generalPages, &TGeneralOptionPages::toolBarViewChanged, m_window.get(),
            &TForm1::applyToolBarView);
    connect(m_generalPages, &TGeneralOptionPages::sysTrayChanged, m_tray,
            &TrayController::setTrayOption);
    // The session takes over the new folder before the overview is redrawn, as the overview lists
    // the folders in use.
    connect(m_generalPages, &TGeneralOptionPages::dataFolderMoved, this,
            [this](const QString &newFolder) {
                m_session.dataFolderMoved(newFolder);
                SetOptionView();
            });
    // The overview's headings lead to entries 0..4 and 11 ("Ordner"): the pages the
    // subsystems added are put in that order; pages added later go to the end.
    m_option->orderTopLevel({QStringLiteral("Encoder"), QStringLiteral("Normalisieren"),
                             QStringLiteral("CD-ROM"), QStringLiteral("FreeDB"),
                             QStringLiteral("Datei speichern"), QStringLiteral("Profile"),
                             QStringLiteral("Tag Editor"), QStringLiteral("Zelvanore")});
    // Selects the first entry once the order is settled; before that, index 0 could have been
    // another page.
    m_option->showEntry(0);
}

// A click on a heading of the overview opens the option dialog at that entry. Afterwards the same
// two steps follow as for the "Optionen" action.
void ZelvanoreApplication::createOptionView() {
    m_optionView = new TOptionViewPanel(m_settings.optionViewSectionExpanded, *m_window);
    m_window->setPanelWidget(TForm1::Panel::OptionView, m_optionView);
    connect(m_optionView, &TOptionViewPanel::optionEntryRequested, this, [this](int entry) {
        optionDialog().execAt(entry);
        findTools();
        SetOptionView();
    });
}

// Rebuilds the whole overview from the current profile, settings and folders. It does not watch
// these values, so code that changes them has to call it again.
void ZelvanoreApplication::SetOptionView() {
    if (!m_optionView)
        return;
    // The drive name counts only when drives were found; otherwise an empty text stands for no
    // drive.
    const QString drive = m_cdInfo.DriveCount > 0 ? m_cdInfo.DriveName : QString();
    m_optionView->SetOptionView(OptionViewSections({m_profil, m_settings, m_folders, drive}));
}

// Called for its side effect: encoderOptionPages() creates m_option together with all its pages,
// so the pointer is valid on the next line.
TOption &ZelvanoreApplication::optionDialog() {
    encoderOptionPages();
    return *m_option;
}

// Builds the whole option dialog on the first call and returns the stored pages afterwards. It
// uses m_cd, m_player, m_profileActions and m_editorPanel, so it must not be called before
// create() has finished making them.
TEncoderOptionPages &ZelvanoreApplication::encoderOptionPages() {
    if (m_encoderPages)
        return *m_encoderPages;
    m_option = new TOption(m_settings, m_window.get());
    // Decided once, when the dialog is made; without help pages the dialog gets no help function.
    if (m_helpAvailable)
        m_option->setHelp(
            [this](const QString &caption) { m_helpPages->openOptionsPage(caption, m_prompter); });
    // The LAME version and the MP3Gain state are passed as they are now. A LAME installed later
    // from the plug-in page reaches the encoder pages through setLameVersion().
    const TOptionContext context{m_profil,
                                 TLameVersion::from(m_session.lame()),
                                 m_session.mp3GainInstalled(),
                                 m_settings,
                                 m_folders,
                                 m_flags};
    m_encoderPages = new TEncoderOptionPages(*m_option, context);
    // lame's own list of switches, as a page for the browser, written where it may be.
    connect(m_encoderPages->lameOptions(), &TLameOptions::referenceRequested, this, [this] {
        const TLameReference page =
            WriteLameReference(locateLame(m_folders.pluginFolder),
                               QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        // A page that could not be written is reported with its own error. Only when writing
        // succeeded is the browser tried, and that failure has a separate message.
        if (!page.error.isEmpty())
            m_prompter.showError(page.error);
        else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page.path)))
            m_prompter.showError(
                QStringLiteral("\"%1\" konnte nicht im Browser geöffnet werden.").arg(page.path));
    });
    auto *cdPages = new TCdOptionPages(*m_option, m_settings, m_folders, m_profil, m_prompter);
    // The save folder group gets the same check box that the CD pages own, and is refreshed when
    // it changes, so the two pages cannot show different states.
    m_encoderPages->saveFolderGroup()->setRipSyncBox(cdPages->ripSyncBox());
    connect(cdPages, &TCdOptionPages::ripSyncChanged, m_encoderPages->saveFolderGroup(),
            &TSaveFolderGroup::refresh);
    cdPages->setFolderChooser([this](const QString &start) {
        QString chosen;
        return m_window->GetOrdner(start, QStringLiteral("Rip-Soundfile Ordner wählen"), chosen,
                                   true, 4);
    });
    m_cd->setOptionPages(cdPages);
    // Set for the present state first, because the dialog can be opened in the middle of a song;
    // after that each state change of the player updates it.
    cdPages->setDriveChoiceLocked(m_player->isPlaying());
    connect(m_player.get(), &TPlayer::stateChanged, cdPages,
            [this, cdPages] { cdPages->setDriveChoiceLocked(m_player->isPlaying()); });
    // The page works with the CDDB object of CD mode, which is why m_cd has to exist by now.
    auto *freeDBPage = new TFreeDBOptionPage(*m_option, m_settings, m_folders, m_cd->cddb(),
                                             m_prompter, *m_window);
    freeDBPage->setFolderChooser([this](const QString &start) {
        QString chosen;
        return m_window->GetOrdner(start, QStringLiteral("Ordner der lokalen FreeDB wählen"),
                                   chosen, true, 4);
    });
    // The index is built from the local database, so its menu entry needs the folder.
    connect(
        freeDBPage, &TFreeDBOptionPage::localFolderChanged, this, [this](const QString &folder) {
            m_window->setActionAllowed(QStringLiteral("MM_CreateFreeDBIndex"), !folder.isEmpty());
        });
    TNormalizePage *norm = m_encoderPages->normalizePage();
    // The page is given the option's present value here and again whenever the rip options change,
    // as it keeps no link to the setting.
    norm->setDirectRip(m_settings.options.directRipandEncode);
    connect(cdPages, &TCdOptionPages::ripOptionsChanged, norm,
            [this, norm] { norm->setDirectRip(m_settings.options.directRipandEncode); });
    // The entry is found by its caption, so the jump still works when pages are added or
    // reordered.
    connect(norm, &TNormalizePage::ripPageRequested, this,
            [this] { m_option->showEntry(m_option->entryOf(QStringLiteral("Rippen"))); });
    // The order of these three calls matters: the general pages arrange the top level, including
    // "Tag Editor", and the plug-in pages hang below an entry arranged there.
    addTagEditorPage();
    createGeneralOptionPages();
    addPluginPages();
    m_encoderPages->setFolderChooser([this](const QString &start) {
        QString chosen;
        return m_window->GetOrdner(
            start, QStringLiteral("Ordner für \"Datei speichern in\" wählen"), chosen, true, 4);
    });
    m_option->setProfileActions([this] { return m_profileActions->Profilladen(); },
                                [this] { return m_profileActions->Profilspeichern(); });
    // A profile loaded at the start set its label before these pages existed, so the current text
    // is fetched once here.
    m_encoderPages->setProfileName(m_profileActions->labelText());
    connect(m_encoderPages, &TEncoderOptionPages::encodeFolderChanged, m_editorPanel,
            &TMP3InfoPanel::setEncodeFolder);
    // The sense is reversed: with the option on, the folder field in the editor is switched off.
    // loadSettings() sets the same state from toSaveNoUse.
    connect(m_encoderPages, &TEncoderOptionPages::useEAOrdnerChanged, m_editorPanel,
            [this](bool on) { m_editorPanel->setEncodeFolderEnabled(!on); });
    return *m_encoderPages;
}

// The settings are applied before the window appears, so it opens in its stored place. The
// profile, the playlist tree and the arguments follow, because they build on loaded settings.
// Further calls do nothing.
void ZelvanoreApplication::firstShown(const QStringList &arguments) {
    if (m_shownOnce)
        return;
    // Also tells saveSettings() that it may write. Without this flag a program that ends before
    // being shown would overwrite the file with values that were never loaded.
    m_shownOnce = true;

    if (m_hooks.checkPlugins)
        m_hooks.checkPlugins();
    loadSettings();
    m_window->show();

    startAutoProfile();
    if (m_hooks.fillPlaylistTree)
        m_hooks.fillPlaylistTree();
    // Comes after the automatic profile, so that the overview shows its values and not those from
    // before.
    SetOptionView();
    if (m_hooks.commandLine)
        m_hooks.commandLine(arguments);
    // Done last, since the steps before can open questions or fill panels that take the focus.
    if (QWidget *list = m_window->fileListWidget())
        list->setFocus();
}

// Returns false when the start cannot go on: the audio library is missing or the sound output does
// not open. A repeated call, or one after shutdown, returns true and does nothing. A machine
// without a sound device also gets true, with playing turned off.
bool ZelvanoreApplication::finishStart() {
    // A program the user or a signal ended before this point opens nothing more.
    if (m_startFinished || m_shutdown.hasRun())
        return true;
    m_startFinished = true;
    // Has to come before the first use of m_audioOutput, which depends on this library.
    if (!checkAudioLibrary())
        return false;
    // Asking for a sound device can take a tenth of a second without a sound server.
    m_flags.soundOutputAvailable = m_audioOutput.hasOutputDevice();
    // Reads the flag set just above, so the device query cannot be moved behind it.
    if (!startAudioOutput())
        return false;
    // Plays the files from the command line only now, because openCommandLine() ran before the
    // output was open. All three conditions are needed: arguments given, a device present and at
    // least one row in the list.
    if (m_playArgumentsAtStart && m_flags.soundOutputAvailable && m_fileList->rowCount() > 0) {
        m_fileList->selectRow(0);
        m_player->setPlayMode(true);
        m_player->PlayerPlayExecute();
    }
    startVersionCheck();
    // Placed at the end, so the message about a missing LAME does not hold up playback of files
    // that were handed over.
    checkToolsAndDrives();
    return true;
}

void ZelvanoreApplication::openCommandLine(const QStringList &arguments) {
    // A leading playlist is all that is loaded; otherwise folders are searched as dropped
    // ones, by the folder search's kinds, and files come in through the temporary playlist.
    if (arguments.isEmpty()) {
        // An empty list is passed on as well, so the playlist controller also learns of a start
        // without arguments, and playback is not requested.
        m_playlists->openCommandLine(arguments);
        return;
    }
    QStringList files, folders;
    // Sorts each argument by the kind of path and by the first argument. "a.mp3" and a folder are
    // split into one file and one folder; if the first argument is a playlist, everything goes
    // into files, folders included.
    for (const QString &argument : arguments)
        (QFileInfo(argument).isDir() && !IsPlaylistKind(arguments.first()) ? folders : files)
            << argument;
    if (!files.isEmpty())
        m_playlists->openCommandLine(files);
    if (!folders.isEmpty())
        m_fileListController->addFoldersBySearchKinds(folders);
    // Files handed over on the command line play at once, from the first row, as soon as
    // the sound output is open.
    m_player->setStartedWithArguments(true);
    // Only noted here; finishStart() does the playing once it has opened the sound output.
    m_playArgumentsAtStart = true;
    // "als Symbol gestartet" (2 and 3): minimised once the files are in, so any question
    // about them was asked in front of the window. Closing after the last song is the
    // player's part.
    const int startMode = m_settings.options.quitAfterRunoverShell;
    if (startMode == 2 || startMode == 3)
        m_tray->minimizeProgram();
}

// Brings the window back even when no paths came along, so starting the program a second time
// shows the running one. The paths are treated as a drop on the middle of the window, because
// handleDrop() needs a global position.
void ZelvanoreApplication::takeHandedOverPaths(const QStringList &paths) {
    m_tray->restoreProgram();
    if (!paths.isEmpty())
        m_fileListController->handleDrop(paths, m_window->mapToGlobal(m_window->rect().center()));
}

void ZelvanoreApplication::quitBySignal() {
    // Unsaved tag edits cannot be asked about now; they are dropped rather than written
    // into the user's file without consent.
    if (m_window)
        m_window->setCloseGuard({});
    quitWhenListIdle();
}

void ZelvanoreApplication::quitWhenListIdle() {
    // Files being added wait for their measuring in a loop of their own, where a signal can
    // arrive; the list is saved once they are in, or paths just handed over would be lost.
    if (!m_fileList->isAdding()) {
        quit();
        return;
    }
    // The connection serves one signal and is then gone. If files are still being added at that
    // point, the method runs into this line again and waits for the next change. Queued delivery
    // lets the code that changed the list finish first.
    connect(m_fileList.get(), &TFileList::listChanged, this,
            &ZelvanoreApplication::quitWhenListIdle,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void ZelvanoreApplication::quit() {
    // Closing runs the shutdown steps through aboutToClose; the user may keep it open.
    if (m_window && !m_window->close())
        return;
    // After a normal close the steps have been started through aboutToClose already; the call here
    // also covers the case in which there is no window.
    m_shutdown.run();
    QCoreApplication::quit();
}

// Measures the window first, loads the settings, and then hands them to the panels, the window and
// the tools menu. The calls after the load read what it filled in, so they cannot be moved ahead
// of it.
void ZelvanoreApplication::loadSettings() {
    SettingsEnvironment env;
    // Both measurements are optional. Without a screen or a list widget the corresponding field of
    // env keeps its default.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        env.screenSize = screen->availableGeometry().size();
    if (QWidget *list = m_window->fileListWidget())
        env.fileListTop = list->mapTo(m_window.get(), QPoint(0, 0)).y();
    m_session.loadSettings(env);
    m_editorPanel->applySettings();
    m_editorPanel->setEncodeFolder(m_folders.encodeFolder);
    // toSaveNoUse means that the folder is not used, hence the negation for a field that is to be
    // enabled.
    m_editorPanel->setEncodeFolderEnabled(!m_settings.options.toSaveNoUse);
    applySettingsToWindow();
    m_toolsMenu->AddToolMenuItem();
}

// Counterpart of collectSettingsFromWindow(): a setting added here usually needs its line there
// too, or the user's change is lost at the next save.
void ZelvanoreApplication::applySettingsToWindow() {
    const TSettingsRecord &s = m_settings;
    m_window->applyToolBarView(s.options.toolbarViewAs);
    if (m_fileListController)
        m_fileListController->applySettings();
    m_window->applyDockPlacement(TForm1::Panel::Editor, s.editWindow);
    m_window->applyDockPlacement(TForm1::Panel::OptionView, s.optionView);
    m_window->applyDockPlacement(TForm1::Panel::Cover, s.coverView);
    // The switch is set from the same show value that the placement just applied carries, so the
    // menu's tick agrees with the dock.
    m_window->setViewSwitch(tagEditorSwitch, s.editWindow.show);
    m_window->setViewSwitch(optionViewSwitch, s.optionView.show);
    m_window->setViewSwitch(coverViewSwitch, s.coverView.show);
    m_window->setViewSwitch(gridLinesSwitch, s.options.gridLine);
    // The key says "hide the status line".
    m_window->setViewSwitch(statusBarSwitch, !s.options.statusbar);
    if (s.options.playerMode && m_flags.soundOutputAvailable)
        m_player->setPlayMode(true);
    // Follows the play mode, so the controller adjusts its controls to the mode that is now in
    // force.
    m_playerController->applySettings();
    m_tray->setTrayOption(s.options.sysTray);
    // The stored place and size come last, when the docks and tool bars that take up room in the
    // window have been arranged.
    m_window->applyWindowPlacement(
        s.window.show, QRect(s.window.left, s.window.top, s.window.width, s.window.heigth));
}

// Reads back what applySettingsToWindow() set, turning the state of the window into settings just
// before they are saved.
void ZelvanoreApplication::collectSettingsFromWindow() {
    TSettingsRecord &s = m_settings;
    s.options.toolbarViewAs = m_window->toolBarView();
    if (m_fileListController)
        m_fileListController->collectSettings(); // sort state lives in s.options already
    // Replaces the whole record, including its show field. The switches are therefore read after
    // the three placements; the other way round their values would be overwritten.
    s.editWindow = m_window->dockPlacement(TForm1::Panel::Editor);
    s.optionView = m_window->dockPlacement(TForm1::Panel::OptionView);
    s.coverView = m_window->dockPlacement(TForm1::Panel::Cover);
    s.editWindow.show = m_window->viewSwitch(tagEditorSwitch);
    s.optionView.show = m_window->viewSwitch(optionViewSwitch);
    s.coverView.show = m_window->viewSwitch(coverViewSwitch);
    s.options.gridLine = m_window->viewSwitch(gridLinesSwitch);
    // Reversed as in applySettingsToWindow(): a visible status bar (switch on) is stored as false.
    s.options.statusbar = !m_window->viewSwitch(statusBarSwitch);
    s.options.playerMode = m_window->playMode();
    // Uses the geometry the window offers for saving, one rectangle from which all four fields are
    // taken.
    const QRect geometry = m_window->windowGeometryForSaving();
    s.window.left = geometry.left();
    s.window.top = geometry.top();
    s.window.width = geometry.width();
    s.window.heigth = geometry.height();
}

void ZelvanoreApplication::saveSettings() {
    if (!m_shownOnce)
        return; // nothing was loaded, so nothing may overwrite the file
    collectSettingsFromWindow();
    // The function set by createPlaylists() goes along, so that the session can save the file list
    // together with the settings.
    m_session.saveSettings(m_saveFileList);
}

void ZelvanoreApplication::restoreColumnWidths() {
    QHeaderView *header = fileListHeader(m_window->fileListWidget());
    if (!header)
        return;
    // Becomes false as soon as one column has no usable width. With stored widths 120, none and
    // 80, columns 0 and 2 are resized, and the view is then told to fit its columns when shown. A
    // stored 0 counts as no width.
    bool allStored = true;
    // Bounded on both sides: by the columns the header really has and by the number the settings
    // provide for.
    for (int col = 0; col < header->count() && col < TSettingsRecord::columnCount; ++col) {
        if (const auto width = m_session.userValues().columnWidth(col); width && *width > 0)
            header->resizeSection(col, *width);
        else
            allStored = false;
    }
    if (!allStored)
        if (auto *view = qobject_cast<FileListView *>(m_window->fileListWidget()))
            view->fitColumnsWhenShown();
}

// Stores widths under the column's number, the same key that restoreColumnWidths() reads. A hidden
// column reports 0, which is later treated as not stored.
void ZelvanoreApplication::saveColumnWidths() {
    QHeaderView *header = fileListHeader(m_window->fileListWidget());
    if (!header)
        return;
    for (int col = 0; col < header->count() && col < TSettingsRecord::columnCount; ++col)
        m_session.userValues().setColumnWidth(col, header->sectionSize(col));
    // Writes the values out at once, because this runs during shutdown.
    m_session.userValues().sync();
}

void ZelvanoreApplication::startAutoProfile() {
    const QString status = m_session.loadAutoProfile();
    // An empty status means that no profile was loaded, so the status line and the profile label
    // stay as they are.
    if (status.isEmpty())
        return;
    m_window->ShowStatus(status);
    m_profileActions->setLabel(m_folders.autoProfile);
}

// Passes through its conditions from cheap to costly: program still running, check wanted, network
// there, interval over. Any one that fails ends the method without starting a check.
void ZelvanoreApplication::startVersionCheck() {
    // A start that a signal ended while it asked a question writes nothing more.
    if (m_shutdown.hasRun())
        return;
    // The check itself comes from the version-check window; without it nothing is due.
    if (!m_hooks.silentVersionCheck || m_settings.autoUpdate.autoUpdateMode <= 0)
        return;
    // If no hook is set to answer this question, the check goes ahead as though the network were
    // there.
    if (m_hooks.internetAvailable && !m_hooks.internetAvailable())
        return;
    const QDate today = QDate::currentDate();
    QDate last = m_session.settingsFile()->readLastUpdateCheck();
    // On the first start no date is stored. Today is written and used as the last check, so the
    // interval is counted from now, with zero days passed.
    if (!last.isValid()) {
        last = today;
        m_session.settingsFile()->writeLastUpdateCheck(today);
    }
    if (!isUpdateCheckDue(m_settings.autoUpdate.autoUpdateMode, last, today))
        return;
    // Noted before the check begins, so an attempt that fails counts as well and is not repeated
    // at each start.
    m_session.settingsFile()->writeLastUpdateCheck(today);
    m_hooks.silentVersionCheck();
}

// A false result makes finishStart() stop before the library is used.
bool ZelvanoreApplication::checkAudioLibrary() {
    const AudioLibraryReport report = audioLibraryCheck();
    if (report.ok)
        return true;
    m_prompter.showError(QStringLiteral("BASS.DLL Version 2.4 muß installiert sein!"));
    return false;
}

// Returns false only if a device that exists cannot be opened; finishStart() passes this on as a
// failed start. Initialising comes before starting, as BASS cannot start an output that was not
// initialised.
bool ZelvanoreApplication::startAudioOutput() {
    if (!m_flags.soundOutputAvailable) {
        // No sound device is a normal state: the program runs with playing off.
        m_window->setPartAvailable(OutsidePart::SoundOutput, false);
        return true;
    }
    // For BASS, device -1 is the system's default output.
    if (!m_audioOutput.init(-1)) {
        m_prompter.showError(QStringLiteral("Die Soundkarte kann nicht initialisiert werden!"));
        return false;
    }
    if (!m_audioOutput.start()) {
        m_prompter.showError(QStringLiteral("Kann die Ausgabe über BASS.DLL nicht starten!"));
        return false;
    }
    return true;
}

// Does nothing if the output was never opened, for example without a sound device. The error code
// is read right after the call that failed, because a further BASS call would replace it, and
// freeing is tried even when stopping failed.
void ZelvanoreApplication::freeAudioOutput() {
    if (!m_audioOutput.isInitialised())
        return;
    if (!m_audioOutput.stop())
        m_prompter.showError(BassErrorText(m_audioOutput.errorGetCode()));
    if (!m_audioOutput.free())
        m_prompter.showError(BassErrorText(m_audioOutput.errorGetCode()));
}

// The message about a missing LAME appears only here, at the start. The later calls of findTools()
// update the actions without a message.
void ZelvanoreApplication::checkToolsAndDrives() {
    findTools();
    m_cd->findDrives();
    if (!m_session.lame().installed())
        m_prompter.showError(lameMissingText());
}

// Can be repeated at any time: each part is set to the present result, so a tool that was
// installed is switched on and one that was removed is switched off.
void ZelvanoreApplication::findTools() {
    m_session.findTools();
    m_window->setPartAvailable(OutsidePart::Lame, m_session.lame().installed());
    m_window->setPartAvailable(OutsidePart::Mp3Gain, m_session.mp3GainInstalled());
    m_window->setPartAvailable(OutsidePart::Mp3Val, m_session.mp3ValInstalled());
}

// The lambdas run at shutdown, so they save the state of that moment. The filters are cleared in a
// step of their own because the saved list is taken from the file list.
void ZelvanoreApplication::registerShutdownSteps() {
    m_shutdown.setStep(ShutdownSequence::FreeAudioEngine, [this] { freeAudioOutput(); });
    // Rows hidden by the quick filter belong to the list that is saved at close.
    m_shutdown.setStep(ShutdownSequence::ResetQuickFilter, [this] { m_fileList->clearFilters(); });
    m_shutdown.setStep(ShutdownSequence::SaveSettings, [this] { saveSettings(); });
    m_shutdown.setStep(ShutdownSequence::SaveColumnWidths, [this] { saveColumnWidths(); });
    m_shutdown.setPowerOff(m_flags, m_shutdownService);
}

// Returns an empty function when there are no help pages, which the receiver can test like a null
// pointer. Availability is decided at the time of this call, while the page itself is opened on
// the click.
std::function<void()> ZelvanoreApplication::helpFor(int topic) const {
    if (!m_helpAvailable)
        return {};
    return [this, topic] { m_helpPages->openTopic(topic, m_prompter); };
}

// Must run after createHelpMenu() has made m_helpPages, and before windows ask helpFor() for their
// help function.
void ZelvanoreApplication::checkHelp() {
    m_helpAvailable = m_helpPages->check(m_prompter);
    // Only the entries that open a page depend on the pages; the rest of the menu stays.
    m_window->setActionAllowed(QStringLiteral("acn_Help"), m_helpAvailable);
    m_window->setActionAllowed(QStringLiteral("MM_Spenden"), m_helpAvailable);
}

void ZelvanoreApplication::createHelpMenu() {
    m_helpPages =
        std::make_unique<HelpPages>(HelpPages::folderIn(m_folders.programFolder),
                                    [](const QUrl &url) { return QDesktopServices::openUrl(url); });
    if (!m_hooks.checkHelp)
        m_hooks.checkHelp = [this] { checkHelp(); };
    // The automatic check passes false and the menu entry further down passes true; this argument
    // is the whole difference between the two ways in.
    if (!m_hooks.silentVersionCheck)
        m_hooks.silentVersionCheck = [this] { startNewVersionCheck(false); };

    m_window->setHandler(QStringLiteral("acn_Help"),
                         [this] { m_helpPages->openTopic(HelpPages::Overview, m_prompter); });
    m_window->setHandler(QStringLiteral("MM_Spenden"),
                         [this] { m_helpPages->openTopic(HelpPages::Donate, m_prompter); });
    m_window->setHandler(QStringLiteral("NewVersion"), [this] { startNewVersionCheck(true); });
    m_window->setHandler(QStringLiteral("LameHomepage"),
                         [] { QDesktopServices::openUrl(QUrl(LameHomepageUrl())); });
    m_window->setHandler(QStringLiteral("ZelvanoreHomepage"),
                         [] { QDesktopServices::openUrl(QUrl(ZelvanoreHomepageUrl())); });
    m_window->setHandler(QStringLiteral("MM_Info"), [this] { showAboutBox(); });
}

void ZelvanoreApplication::startNewVersionCheck(bool interactive) {
    // One check at a time: a second request during a running check is dropped, so the object is
    // never deleted while it works.
    if (m_versionCheck && m_versionCheck->isRunning())
        return;
    // Removes the finished check of an earlier request; on the first call the pointer is null and
    // delete does nothing.
    delete m_versionCheck;
    TVersionCheck::Context context{m_prompter};
    context.status = m_window.get();
    context.feedUrls = VersionFeedUrls(m_settings.autoUpdate.versionUrl);
    context.proxy = m_settings.proxy;
    context.homepage = ZelvanoreHomepageUrl();
    context.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The flag turns
    // the calls on, on, off into one set and one restore. It sits in a shared_ptr so that copies
    // of the function share the same state.
    context.setBusy = [busy = std::make_shared<bool>(false)](bool on) {
        if (on == *busy)
            return;
        *busy = on;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    m_versionCheck = new TVersionCheck(std::move(context), this);
    m_versionCheck->GetNewVersion(interactive);
}

// The box gets its means of opening addresses and starting the system information program as
// functions. That program is started detached, so it stays open when this one ends.
void ZelvanoreApplication::showAboutBox() {
    TAboutBox::execute(
        {m_prompter, m_folders.programFolder, OwnVersionText(), ZelvanoreHomepageUrl(),
         ZelvanoreMakerMail(), UsedLibraryLines(QString::fromLatin1(qVersion())),
         SystemInformationProgram(), [](const QUrl &url) { QDesktopServices::openUrl(url); },
         [](const QString &program) { QProcess::startDetached(program, {}); }},
        m_window.get());
}
