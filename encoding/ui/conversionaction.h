#pragma once

#include "encoding/conversionjob.h"
#include "encoding/ui/conversionwindow.h"

#include <QObject>
#include <QPointer>

#include <functional>

class Prompter;
class StatusLine;
class TFileList;
class TaskList;
class QWidget;
struct TLameInstallation;
struct TOrdnerVerwaltung;
struct TProfil;
struct TProgramFlags;
struct TSettingsRecord;

// The handler of the eight conversion actions (act_OGGtoWAV ... act_AACtoMP3): asks, makes
// sure of the encode folder, builds the job list from the file list, runs the job under its
// window and carries out what its end asks for (trash, clear the list, load the outputs,
// the status line).
class TConversionAction : public QObject {
    Q_OBJECT
public:
    struct Context {
        TFileList &fileList;
        TSettingsRecord &settings;
        TOrdnerVerwaltung &folders;
        TProgramFlags &flags;
        TProfil &profil;
        const TLameInstallation &lame;
        Prompter &prompter;
    };

    TConversionAction(const Context &context, QWidget *mainWindow, QObject *parent = nullptr);

    // "Ordner wechseln": the quick window of the encode folder.
    void setQuickSaveFolder(std::function<void()> show) { m_quickSaveFolder = std::move(show); }
    // "Ordner wählen" when the encode folder is missing: a folder choice titled "Bitte einen
    // neuen Ordner wählen", starting at the given folder; the chosen folder or empty.
    void setFolderChooser(std::function<QString(const QString &start)> choose) {
        m_chooseFolder = std::move(choose);
    }
    void setStatusLine(StatusLine *status) { m_status = status; }
    void setTaskList(TaskList *tasks) { m_tasks = tasks; }

    // Runs the conversion of the action `actionName`. False when it did not run (not a
    // conversion, refused, cancelled before the start, or one is running already).
    bool act_OGGWMAtoMP3WAVExecute(const QString &actionName);
    // The window while a conversion runs (for tests).
    TConversionMain *window() const { return m_window; }

Q_SIGNALS:
    void windowShown(TConversionMain *window);
    void jobDone(const TConversionResult &result);

private:
    bool ensureEncodeFolder();
    void carryOut(JobKind kind, const TConversionResult &result);

    Context m_ctx;
    QWidget *m_mainWindow;
    QPointer<TConversionMain> m_window;
    bool m_running = false;
    std::function<void()> m_quickSaveFolder;
    std::function<QString(const QString &)> m_chooseFolder;
    StatusLine *m_status = nullptr;
    TaskList *m_tasks = nullptr;
};
