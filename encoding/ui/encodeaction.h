#pragma once

#include "encoding/job.h"
#include "encoding/prozessvar.h"
#include "metadata/jobtags.h"

#include <QObject>
#include <QPointer>
#include <functional>

class Prompter;
class StatusLine;
class TFileList;
class TID3v1;
class TID3v2;
class TProgress;
class TaskList;
struct TLameInstallation;
struct TOrdnerVerwaltung;
struct TProfil;
struct TProgramFlags;
struct TSettingsRecord;
struct TEncodeJobResult;

// The handler of "Erzeuge MP3", "Erzeuge WAV" and "MP3 Neu Codieren": asks, builds the
// job list from the file list, runs the job under its progress window and carries out
// what the job's end asks for (trash, clear, load the outputs, shut down, show the log).
class TEncodeAction : public QObject {
    Q_OBJECT
public:
    struct Context {
        TFileList &fileList;
        TSettingsRecord &settings;
        TOrdnerVerwaltung &folders;
        TProgramFlags &flags;
        TProfil &profil;
        const TLameInstallation &lame;
        TID3v1 &v1;
        TID3v2 &v2;
        Prompter &prompter;
    };

    TEncodeAction(const Context &context, QWidget *mainWindow, QObject *parent = nullptr);

    // "Ordner wechseln": the quick window of the encode folder.
    void setQuickSaveFolder(std::function<void()> show) { m_quickSaveFolder = std::move(show); }
    // The program title and the tray hint during the job ("Zelvanore" again afterwards).
    void setTitleSink(std::function<void(const QString &)> sink) { m_title = std::move(sink); }
    // A job that asked to power off closes the main window.
    void setCloseMainWindow(std::function<void()> close) { m_closeMain = std::move(close); }
    // Shows a saved log; by default the desktop's program for the file.
    void setLogViewer(std::function<void(const QString &)> viewer) {
        m_logViewer = std::move(viewer);
    }
    void setStatusLine(StatusLine *status) { m_status = status; }
    // The program's task list sees each job while it runs.
    void setTaskList(TaskList *tasks) { m_tasks = tasks; }
    void setMinimiseProgram(std::function<void()> minimise) { m_minimise = std::move(minimise); }
    // The disc texts an encode of ripped files is tagged from (empty outside that case).
    void setDiscTagSource(std::function<TDiscTags()> source) { m_discTags = std::move(source); }

    // Runs the job of the action `actionName`. False when it did not run (refused, cancelled
    // before the start, or a job is already running).
    bool EncodeFileExecute(const QString &actionName);
    bool Running() const { return m_running; }
    // The progress window while a job runs (for the tray and tests).
    TProgress *progressWindow() const { return m_progress; }

Q_SIGNALS:
    void progressShown(TProgress *window);
    void jobDone(const TEncodeJobResult &result);

private:
    bool confirm(JobKind kind);
    bool ensureEncodeFolder(JobKind kind);
    bool runJob(JobKind kind, const QString &taskName);
    // The normalising step before (`beforeJob`) or after the job over `files`, when the
    // options ask for one at that point; false when it was cancelled.
    bool normalizeStep(JobKind kind, bool beforeJob, const QStringList &files);
    void carryOut(JobKind kind, const TEncodeJobResult &result);

    Context m_ctx;
    QWidget *m_mainWindow;
    TJobList m_jobList;
    TProzessVar m_state;
    QPointer<TProgress> m_progress;
    bool m_running = false;
    std::function<void()> m_quickSaveFolder;
    std::function<void(const QString &)> m_title;
    std::function<void()> m_closeMain;
    std::function<void(const QString &)> m_logViewer;
    std::function<void()> m_minimise;
    std::function<TDiscTags()> m_discTags;
    StatusLine *m_status = nullptr;
    TaskList *m_tasks = nullptr;
};
