#pragma once

#include "playlists/lastplaylistname.h"
#include "playlists/playlistformat.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class Prompter;
class StatusLine;
class TFileList;
struct TOrdnerVerwaltung;
struct TProgramFlags;
struct TSettingsRecord;

// Writes `bytes` as the playlist `path` in one atomic replace; a failure is reported through
// `prompter` with the system's reason.
bool WritePlaylistBytes(const QString &path, const QByteArray &bytes, Prompter &prompter);
// Writes rows as a playlist in the format of the path's extension (entries relative to its
// folder with `relative`). A missing folder is reported and nothing is written.
bool SavePlaylistRows(const QList<PlaylistRow> &rows, int selectedIndex, const QString &path,
                      bool relative, Prompter &prompter);

// Loading the file list from playlists and saving it as one, with the program's questions
// and messages; the name of the current playlist and the recent list follow. The windows
// only add the file dialogs (passed in as functions).
class TPlaylistFiles : public QObject {
    Q_OBJECT
public:
    // The Save As dialog: the chosen path, or empty when cancelled.
    using AskSavePath = std::function<QString()>;

    // Filter index of "Alle Dateien (ImportScan *.*)" in the open dialog.
    static constexpr int allFilesFilter = 5;

    TPlaylistFiles(TFileList &list, TSettingsRecord &settings, TOrdnerVerwaltung &folders,
                   TProgramFlags &flags, Prompter &prompter, QObject *parent = nullptr);

    void setStatusLine(StatusLine *status) { m_status = status; }
    TLastPlaylistName &lastPlaylistName() { return m_name; }

    QString autoListPath() const;        // playlist folder + "Zelvanore.zvt"
    QString commandLineListPath() const; // playlist folder + "Temp Playlist.zvt"

    // --- loading ---
    // The entry of every load. False when nothing could be loaded (missing, unreadable or
    // empty file, nothing found), so a recent or favourite entry can be dropped.
    bool PlayList_Load_Import_Check(const QString &path, bool addToRecent, bool askBeforeImport,
                                    bool reportEmpty);
    // The entries of an own-format file as written (relative ones not yet resolved); sets
    // `LastPlayListPath` to its folder. False when it could not be read (message shown).
    bool PlayListLoadFromFile(const QString &path, QStringList &list, bool dropIndexLine,
                              int *index = nullptr);
    // The import scanner over any file: full paths. False when it could not be read.
    bool GetPlaylistImport(const QString &path, QStringList &list);

    // --- saving ---
    // Saves the whole list to `path`; the name loses its "*" on success.
    bool PlayListToSave(const QString &path);
    bool PlayListSaveasFiletyp(const QList<PlaylistRow> &rows, int selectedIndex,
                               const QString &path);

    // --- the user's commands ---
    bool PlaylistSaveExecute(const AskSavePath &askPath);
    bool PlaylistSaveAsExecute(const AskSavePath &askPath);
    void PlaylistNewExecute(const AskSavePath &askPath);
    bool PlaylistEraseExecute();
    // A click in the recent list: a load that fails drops the entry.
    bool PlayList_MRUClick(const QString &path);
    // A playlist dropped on the file list.
    bool loadDropped(const QString &path);
    // Files another window hands over (the tag search): the list's question whether the
    // present rows go, then the files are added; the open playlist counts as changed.
    void addFilesAsked(const QStringList &paths);
    // The filter the user chose last in the open dialog (1-based).
    void setLastFilterIndex(int index) { m_lastFilterIndex = index; }
    int lastFilterIndex() const { return m_lastFilterIndex; }

    // --- start and close ---
    // Close: relative entries off for the rest of the run, then the automatic list (not in
    // CD mode).
    void saveAutoList();
    // Start without arguments: the automatic list when `FileListonRunLoad` is on.
    void loadAutoListAtStart();
    // Start: no arguments loads the automatic list; a first argument that is a playlist
    // loads it; otherwise every argument goes through "Temp Playlist.zvt". True when
    // arguments were loaded (the player may start then).
    bool openCommandLine(const QStringList &arguments);

    // The playlist the tree box shows selected; what `PlaylistErase` deletes.
    QString selectedPlaylist() const { return m_selected; }
    void setSelectedPlaylist(const QString &path);

Q_SIGNALS:
    void recentListChanged();
    void selectedPlaylistChanged(const QString &path);
    // The list was written as the playlist `path` (after selectedPlaylistChanged).
    void playlistSaved(const QString &path);

private:
    // Asks whether rows already listed go; true when the list is empty afterwards.
    bool FilesInListErase_Question();
    bool PlayListToLoad(const QString &path, bool addToRecent, bool reportEmpty, bool &missing);
    bool PlaylistImportExecute(const QString &path, bool addToRecent, bool askBeforeImport);
    bool readText(const QString &path, PlaylistText &text);
    bool writeFile(const QString &path, const QByteArray &bytes);
    void addRecent(const QString &path);
    void status(const QString &text);
    void listChanged();

    TFileList &m_list;
    TSettingsRecord &m_settings;
    TOrdnerVerwaltung &m_folders;
    TProgramFlags &m_flags;
    Prompter &m_prompter;
    StatusLine *m_status = nullptr;
    TLastPlaylistName m_name;
    QString m_selected;
    int m_lastFilterIndex = 1;
    int m_busy = 0; // while loading, the list's change reports are not the user's changes
};
