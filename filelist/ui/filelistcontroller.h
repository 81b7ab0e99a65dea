#pragma once

#include "core/markfilter.h"
#include "core/ui/filterset.h"
#include "filelist/filelist.h"

#include <QObject>
#include <QPoint>
#include <functional>

class FileListView;
class Prompter;
class FolderChooser;
class MainFrame;
class TaskList;
class WorkingWindow;
struct TOrdnerVerwaltung;
struct TProgramFlags;
struct TSettingsRecord;

// Attaches the file-list actions of the main window to the list and keeps the status
// panels and the row-dependent actions up to date.
class FileListController : public QObject, public FileListProgress {
    Q_OBJECT
public:
    using OpenDialog = std::function<QStringList(const QString &startFolder)>;
    using AskName = std::function<bool(const QString &current, QString &entered)>;
    // The kinds the user picks for a drop at a screen point; empty when cancelled.
    using KindChooser = std::function<QList<SoundKind>(const QPoint &globalPos)>;
    // Loads a dropped playlist (".ZVT", ".M3U", ".PLS", ".CSV") into the list.
    using PlaylistDrop = std::function<void(const QString &playlistPath)>;

    FileListController(MainFrame &frame, FolderChooser &chooser, WorkingWindow &working,
                       TFileList &list, FileListView &view, TSettingsRecord &settings,
                       TOrdnerVerwaltung &folders, TProgramFlags &flags, Prompter &prompter,
                       QObject *parent = nullptr);
    ~FileListController() override;

    // Enables the actions that need rows exactly while the list holds rows.
    void EnableProgrammToolButton();
    void refreshTotals();
    void refreshMarkedSummary();

    // The settings the list shows (icons, column order) and their way back before saving.
    void applySettings();
    void collectSettings();

    void setCdMode(bool on);

    // The program's task list sees the measuring of added files and the folder scans;
    // sets the window's folder scan again.
    void setTaskList(TaskList *tasks);

    // Replaceable parts: tests and the subsystems that come later plug in here.
    void setOpenDialog(OpenDialog dialog) { m_openDialog = std::move(dialog); }
    void setAskName(AskName ask) { m_askName = std::move(ask); }
    void setFolderScan(TFileList::FolderScan scan) { m_scan = std::move(scan); }
    void setKindChooser(KindChooser chooser) { m_kindChooser = std::move(chooser); }
    void setPlaylistDrop(PlaylistDrop load) { m_playlistDrop = std::move(load); }

    // The handlers, callable directly.
    void InsertFilesExecute();
    void DeleteFilesExecute();
    void DeleteKorbExecute();
    void ClearListExecute();
    void KindMarkExecute(const QList<SoundKind> &kinds, const QString &kindText);
    // FileCopy, FileMove and FileRename, told apart by the action's name.
    void FileCopyExecute(const QString &actionName);
    void ChangeCaseExecute(NameCase mode);
    void EigenschaftenExecute();
    void OpenFolderExecute();
    // "Finde Soundfiles": kinds, then a folder text, then the scan with its question.
    void OrdnerSucheExecute();
    // The marking window over the list's rows.
    void Def_MarkExecute();
    void FilterExecute(bool on);
    // A drop from outside: a playlist, or files and folders added by the chosen kinds.
    void handleDrop(const QStringList &paths, const QPoint &globalPos);
    // Folders searched as a drop of them would be, with the kinds the folder search has
    // chosen so far (all at start) instead of asking.
    void addFoldersBySearchKinds(const QStringList &folders);

    // FileListProgress
    void addingStarted() override;
    void addingProgress(int percent) override;
    void addingAsks() override;
    void addingFinished() override;

private:
    int focusedRow() const;

    MainFrame &m_frame;
    FolderChooser &m_chooser;
    WorkingWindow &m_working;
    TFileList &m_list;
    FileListView &m_view;
    TSettingsRecord &m_settings;
    TOrdnerVerwaltung &m_folders;
    TProgramFlags &m_flags;
    Prompter &m_prompter;
    OpenDialog m_openDialog;
    AskName m_askName;
    TFileList::FolderScan m_scan;
    KindChooser m_kindChooser;
    PlaylistDrop m_playlistDrop;
    TSoundTypSelection m_kindSelection; // remembered for the run
    TFilterSetMemory m_filterMemory;
    int m_lastPercent = -1;
};
