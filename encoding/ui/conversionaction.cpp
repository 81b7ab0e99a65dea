/*
 * Takes a conversion action from its first question to the updated file list, one run at a time.
 * After the confirmation and the folder check, the paths of the file list become a job list, and a
 * modal window is shown over a job that lives on the stack; the window starts the job itself. When
 * exec() returns, the result is read from the job and applied to the file list. Folders, options
 * and list are references in m_ctx, so a folder picked on the way stays changed after the run.
 */
#include "encoding/ui/conversionaction.h"

#include "core/actioncatalog.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/settingsrecord.h"
#include "core/statusline.h"
#include "encoding/jobstart.h"
#include "encoding/profile.h"
#include "encoding/ui/conversionwindow.h"
#include "filelist/filelist.h"

#include <QDir>
#include <QScopeGuard>

TConversionAction::TConversionAction(const Context &context, QWidget *mainWindow, QObject *parent)
    : QObject(parent), m_ctx(context), m_mainWindow(mainWindow) {}

bool TConversionAction::act_OGGWMAtoMP3WAVExecute(const QString &actionName) {
    const int kindNumber = ConversionKindForAction(actionName);
    if (m_running || kindNumber < 0)
        return false;
    // window.exec() below runs a nested event loop in which the action can be triggered again; the
    // flag turns that call away, and the guard clears it on every way out.
    m_running = true;
    const auto notRunning = qScopeGuard([this] { m_running = false; });
    const auto kind = JobKind(kindNumber);
    const TSettingsRecord::Options &options = m_ctx.settings.options;

    const bool confirmed = ConfirmJobStart(
        m_ctx.prompter,
        [this, kind] {
            return ConversionJobQuestion(kind, m_ctx.settings.options.toSaveNoUse,
                                         m_ctx.folders.encodeFolder);
        },
        m_quickSaveFolder, m_ctx.flags.encodeCreateSubordner);
    if (!confirmed || !ensureEncodeFolder())
        return false;

    TJobList jobList;
    // Built after ensureEncodeFolder(), which may have replaced the encode folder.
    const JobListSettings listSettings =
        JobListSettingsFor(kind, m_ctx.profil.lame, options.toSaveNoUse,
                           m_ctx.flags.encodeCreateSubordner, m_ctx.folders.encodeFolder);
    if (!Fill_With_Filter_To_WAVMP3List(kind, true, m_ctx.fileList.allPaths(), listSettings,
                                        m_ctx.prompter, jobList))
        return false;

    TConversionJob job(jobList.paths,
                       ConversionSettingsFor(kind, m_ctx.profil, m_ctx.lame, options,
                                             m_ctx.flags.encodeCreateSubordner, m_ctx.folders),
                       m_ctx.prompter);
    const ActionSpec *action = ActionCatalog::find(actionName);
    job.setTaskList(m_tasks, action ? action->caption : actionName);
    connect(&job, &TConversionJob::conversionFinished, this, [this](const TConversionResult &r) {
        if (m_status && !r.logFile.isEmpty())
            m_status->ShowStatus(
                QStringLiteral("LogFile \"%1\" wurde gespeichert.").arg(r.logFile));
    });
    // Declared after the job it refers to, so it is destroyed first.
    TConversionMain window(job, m_mainWindow);
    m_window = &window;
    Q_EMIT windowShown(&window);
    window.exec();
    m_window = nullptr;

    const TConversionResult result = job.result();
    carryOut(kind, result);
    Q_EMIT jobDone(result);
    return true;
}

bool TConversionAction::ensureEncodeFolder() {
    QString &folder = m_ctx.folders.encodeFolder;
    if (m_ctx.settings.options.toSaveNoUse || (!folder.isEmpty() && QDir(folder).exists()))
        return true;
    const quint32 answer = m_ctx.prompter.messageDlgPL(
        ConversionFolderMissingText(folder), QStringLiteral("Abbrechen"), QString(), QString(),
        QStringLiteral("Ordner angelegt"), QStringLiteral("Ordner wählen"));
    switch (messageDlgPLButton(answer)) {
    case 2: {
        const QString chosen = m_chooseFolder ? m_chooseFolder(folder) : QString();
        if (chosen.isEmpty())
            return false;
        // The stored folder ends in a slash: "/music/out" becomes "/music/out/".
        folder = chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
        return true;
    }
    case 3:
        // mkpath also creates missing parents. An empty folder setting leaves nothing to create
        // and ends in the error message.
        if (!folder.isEmpty() && QDir().mkpath(folder))
            return true;
        m_ctx.prompter.showError(ConversionFolderNotCreatedText());
        return false;
    default:
        return false;
    }
}

void TConversionAction::carryOut(JobKind kind, const TConversionResult &result) {
    TFileList &list = m_ctx.fileList;
    // A cancelled run leaves the list and the source files alone; just the status text is shown.
    if (!result.cancelled) {
        if (!result.toTrash.isEmpty())
            list.trashFiles(result.toTrash);
        // Clearing comes before loading, otherwise the new outputs would be dropped from the list
        // again.
        if (result.clearList)
            list.FileListClear();
        if (!result.toLoad.isEmpty())
            list.AddFilesToFileList(result.toLoad);
    }
    if (m_status)
        m_status->ShowStatus(ConversionStatusText(kind, result.cancelled));
}
