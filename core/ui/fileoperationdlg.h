#pragma once

#include "core/fileoperationjob.h"

#include <QProgressDialog>

class TaskList;

// The progress window of the file list's trash, copy and move: "Lösche Dateien...",
// "Dateien werden Kopiert...", "Dateien werden Verschoben...". The files go on a worker
// thread; the window opens only when the run takes a while, and "Abbrechen" stops before
// the next file.
class TFileOperationDlg : public QProgressDialog {
    Q_OBJECT
public:
    explicit TFileOperationDlg(QWidget *parent = nullptr);

    // The window's title and text for a kind.
    static QString titleFor(FileOperationKind kind);
    static QString textFor(FileOperationKind kind);

    // Runs the operation and returns when it has ended; meanwhile the program takes no
    // input but the window's.
    FileOperationResult run(const FileOperationRequest &request);

    // How long a run goes on before the window opens.
    void setShowDelay(int ms) { m_showDelayMs = ms; }
    void setTaskList(TaskList *tasks);
    // The operation run on the worker; tests hold it to press "Abbrechen" while it runs.
    void setRunner(FileOperationJob::Runner runner) { m_job.setRunner(std::move(runner)); }

private:
    FileOperationJob m_job;
    FileOperationKind m_kind = FileOperationKind::Copy;
    int m_showDelayMs = 700;
};
