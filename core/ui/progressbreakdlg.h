#pragma once

#include "core/folderscanjob.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TaskList;

// "Suche in Ordner": the window over a folder scan job. It shows the folder count, each
// find and the progress; "Abbruch" cancels the job, which stops between entries.
class TProgressBreakDlg : public QDialog {
    Q_OBJECT
public:
    explicit TProgressBreakDlg(QWidget *parent = nullptr);

    // Kinds searched when no override is given ("WAV", "MP3", ...), and the sub-folder
    // switch.
    void setKindNames(const QStringList &names) { m_kindNames = names; }
    void setSubFolders(bool on) { m_subFolders = on; }

    // Adds the matching files of the folder tree(s) (";"-separated) to `list`. An empty
    // override searches the kinds; otherwise only that name. Returns false when the user
    // cancelled (the finds up to then are added).
    bool RecursivSuchen(const QString &folder, const QString &patternOverride, QStringList &list);
    bool cancelled() const { return m_job.cancelRequested(); }

    QPushButton *breakButton() const { return m_break; }

    // The walk run on the worker; RunFolderScan unless replaced (tests hold the worker
    // with it to press "Abbruch" while it runs).
    using ScanRunner = FolderScanJob::Runner;
    void setScanRunner(ScanRunner runner) { m_job.setRunner(std::move(runner)); }
    // The program's task list sees each scan while it runs.
    void setTaskList(TaskList *tasks);

public Q_SLOTS:
    void reject() override;

private:
    void showProgress(const JobProgress &progress);

    QStringList m_kindNames;
    bool m_subFolders = true;
    FolderScanJob m_job;

    QLabel *m_searchLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_pathLabel = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_break = nullptr;
    QTimer *m_blink = nullptr;
};

// The scanner the file list calls for a folder path: chosen kinds (1..7), the sub-folder
// switch read at each call, the progress window over `parent`, the scan in `tasks`.
using SoundFolderScanner = std::function<QStringList(
    const QString &folder, const QList<SoundKind> &kinds, bool &cancelled)>;
SoundFolderScanner MakeSoundFolderScanner(QWidget *parent, const bool *subFolderSwitch,
                                          TaskList *tasks = nullptr);
