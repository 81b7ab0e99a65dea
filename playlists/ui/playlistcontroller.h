#pragma once

#include "playlists/playlistfiles.h"

#include <QObject>
#include <QStringList>
#include <functional>

class Prompter;
class TFileList;
class MainFrame;
struct TOrdnerVerwaltung;
struct TProgramFlags;
struct TSettingsRecord;

// The playlist commands of the main window: the five actions with their file dialogs, the
// recent-playlists menu and the window title that names the current playlist.
class PlaylistController : public QObject {
    Q_OBJECT
public:
    // A file dialog: `filters` in Qt's form, `filterIndex` 1-based in and out. Returns the
    // chosen path or empty when cancelled. Replaceable so tests never open a real dialog.
    using FileDialog = std::function<QString(const QString &title, const QString &startFolder,
                                             const QStringList &filters, int &filterIndex)>;

    PlaylistController(MainFrame &frame, TFileList &list, TOrdnerVerwaltung &folders,
                       TProgramFlags &flags, TSettingsRecord &settings, Prompter &prompter,
                       QObject *parent = nullptr);

    TPlaylistFiles &files() { return m_files; }

    void setOpenDialog(FileDialog dialog) { m_openDialog = std::move(dialog); }
    void setSaveDialog(FileDialog dialog) { m_saveDialog = std::move(dialog); }

    static QStringList openFilters();
    static QStringList saveFilters();

    // The handlers, callable directly.
    void PlaylistNewExecute();
    void PlaylistLoadExecute();
    void PlaylistSaveExecute();
    void PlaylistSaveAsExecute();
    void PlaylistEraseExecute();
    void PlayList_MRUClick(const QString &path);

    // Close, after the settings were written.
    void saveAutoList() { m_files.saveAutoList(); }
    // Start without arguments.
    void loadAutoListAtStart() {
        withWaitCursor([this] { m_files.loadAutoListAtStart(); });
    }
    // Start, once the settings are loaded (it refreshes the recent menu and the title from
    // them): see TPlaylistFiles::openCommandLine. True when arguments were loaded.
    bool openCommandLine(const QStringList &arguments);
    // For FileListController::setPlaylistDrop.
    void loadDroppedPlaylist(const QString &path);
    // The recent menu is out of reach while a CD is shown.
    void setCdMode(bool on);
    // Rebuilds the menu "Zuletzt geöffnete Playlisten" from the settings (after they load).
    void refreshRecentMenu();

private:
    QString askSavePath();
    void withWaitCursor(const std::function<void()> &work);
    void updateTitle(const QString &title);

    MainFrame &m_frame;
    TSettingsRecord &m_settings;
    TOrdnerVerwaltung &m_folders;
    TPlaylistFiles m_files;
    FileDialog m_openDialog;
    FileDialog m_saveDialog;
    int m_openFilterIndex = 1; // remembered between openings
    bool m_cdMode = false;
};
