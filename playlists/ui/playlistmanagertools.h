#pragma once

#include "playlists/playlistlocate.h"
#include "playlists/playlisttoolrun.h"

#include <QString>
#include <QStringList>
#include <functional>

class PlaylistManagerAccess;
class Prompter;
class QWidget;
class TaskList;
struct TOrdnerVerwaltung;
struct TSettingsRecord;

// What the manager's searches and maintenance tools are given by the program.
struct TPlaylistManagerToolsContext {
    PlaylistManagerAccess &manager;
    Prompter &prompter;
    TSettingsRecord &settings;  // `Protokoll`, `SearchSubOrdner`, relative entries
    TOrdnerVerwaltung &folders; // the log folder
    // The folder window with a prompt, several folders allowed: the chosen text
    // (";"-separated) or empty. The program's choice is kept as the last chosen folder.
    std::function<QString(const QString &prompt)> chooseFolders;
    // A folder scan with the "Suche in Ordner" window (MakeDialogFolderScan).
    PlaylistFolderScan scan;
    // The kind pop-up below the tool bar button: the chosen names joined by ", ", or empty.
    std::function<QString()> chooseKinds;
    // The selection window for several finds of one file name.
    ChooseFoundPath chooseFoundPath;
    // An input box: the answer, or empty when cancelled.
    std::function<QString(const QString &title, const QString &prompt)> inputBox;
};

// The playlist manager's searches and maintenance tools, one method per action. They work
// on the window through PlaylistManagerAccess and hold the search term between a search
// and its continuation.
class TPlaylistManagerTools {
public:
    explicit TPlaylistManagerTools(TPlaylistManagerToolsContext context);

    // "Rescan" (by hand), or the automatic rescan when a playlist is selected.
    void RescanExecute(bool automatic);
    // "Datei suchen" (the focused row) and "Alle Dateien suchen".
    void findFiles(bool allRows);
    void searchPlaylist();
    void searchPlaylistNext();
    void searchSoundFile();
    void searchSoundFileNext();
    void searchPlaylistsOnDrive();
    void createAutoPlaylists();

    QString searchTerm() const { return m_term; }

    // The program's folder scan: the "Suche in Ordner" window over `parent` with its
    // "Abbruch"; the scan runs on a worker while the window stays responsive.
    static PlaylistFolderScan MakeDialogFolderScan(QWidget *parent, TaskList *tasks = nullptr);
    // A plain input box over `parent`.
    static std::function<QString(const QString &, const QString &)> MakeInputBox(QWidget *parent);

private:
    PlaylistToolRun startRun();
    // Saves the run's log when `Protokoll` is on and says so in the status.
    void finishLog(const PlaylistToolRun &run, const QString &baseName, const QString &saved);
    bool askTerm(const QString &title, const QString &prompt);
    void nameSearch(bool fromStart);
    void soundFileSearch(bool fromStart);

    TPlaylistManagerToolsContext m_context;
    QString m_term; // upper-cased
};
