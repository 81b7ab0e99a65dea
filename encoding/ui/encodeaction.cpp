/*
 * Takes one encode, decode or re-encode from the question to the follow-up work on the file list.
 * Question, target folder, job list and a possible normalising step come first; a refusal in any
 * of them ends the run before a job exists. The job then runs under its progress window, and its
 * result decides on a second normalising step and on what carryOut does. m_jobList carries the
 * files between the steps, and m_running covers the whole run because the progress window keeps
 * handling events.
 */
#include "encoding/ui/encodeaction.h"

#include "core/actioncatalog.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/settingsrecord.h"
#include "core/statusline.h"
#include "encoding/encodejob.h"
#include "encoding/jobstart.h"
#include "encoding/lameinstallation.h"
#include "encoding/lamesettings.h"
#include "encoding/profile.h"
#include "encoding/ui/normaction.h"
#include "encoding/ui/progresswindow.h"
#include "filelist/filelist.h"

#include <QDesktopServices>
#include <QDir>
#include <QScopeGuard>
#include <QUrl>

TEncodeAction::TEncodeAction(const Context &context, QWidget *mainWindow, QObject *parent)
    : QObject(parent), m_ctx(context), m_mainWindow(mainWindow),
      m_logViewer(
          [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }) {}

bool TEncodeAction::EncodeFileExecute(const QString &actionName) {
    // Refused before m_jobList is touched, since a job in progress was built from that same list.
    if (m_running)
        return false;
    m_running = true;
    const auto notRunning = qScopeGuard([this] { m_running = false; });
    const JobKind kind = JobKindForAction(actionName);
    // Reads the options and the folder when called, not when defined: ensureEncodeFolder may
    // change the encode folder in between.
    auto listSettings = [&](JobKind listKind) {
        return JobListSettingsFor(listKind, m_ctx.profil.lame, m_ctx.settings.options.toSaveNoUse,
                                  m_ctx.flags.encodeCreateSubordner, m_ctx.folders.encodeFolder);
    };

    // A re-encode takes the MP3 rows as they are: its list is built before the question.
    if (kind == JobReEncode &&
        !Fill_With_Filter_To_WAVMP3List(JobDecode, false, m_ctx.fileList.allPaths(),
                                        listSettings(JobDecode), m_ctx.prompter, m_jobList))
        return false;
    // A re-encode has already filled the list at this point, so a refusal has to empty it again.
    if (!confirm(kind) || !ensureEncodeFolder(kind)) {
        m_jobList.Clear();
        return false;
    }
    // Built after the folder check, so that listSettings passes on the folder finally chosen.
    if (kind != JobReEncode &&
        !Fill_With_Filter_To_WAVMP3List(kind, true, m_ctx.fileList.allPaths(), listSettings(kind),
                                        m_ctx.prompter, m_jobList))
        return false;
    const ActionSpec *action = ActionCatalog::find(actionName);
    return runJob(kind, action ? action->caption : actionName);
}

bool TEncodeAction::confirm(JobKind kind) {
    // Passed as a function, so the text is formed from the folder and options current at the
    // moment of the call.
    return ConfirmJobStart(
        m_ctx.prompter,
        [this, kind] {
            const bool beside = m_ctx.settings.options.toSaveNoUse && kind != JobReEncode;
            return EncodeJobQuestion(kind, beside, m_ctx.folders.encodeFolder);
        },
        m_quickSaveFolder, m_ctx.flags.encodeCreateSubordner);
}

bool TEncodeAction::ensureEncodeFolder(JobKind kind) {
    const bool beside = m_ctx.settings.options.toSaveNoUse && kind != JobReEncode;
    QString &folder = m_ctx.folders.encodeFolder;
    // The test for an empty name comes first because QDir with an empty path means the current
    // directory, which would count as existing.
    if (beside || (!folder.isEmpty() && QDir(folder).exists()))
        return true;
    const quint32 answer = m_ctx.prompter.messageDlgPL(
        EncodeFolderMissingText(folder), QStringLiteral("Abbrechen"), QString(), QString(),
        QStringLiteral("Ordner wechsel"), QStringLiteral("Ordner anlegen"));
    const int button = messageDlgPLButton(answer);
    if (button != 2 && button != 3)
        return false;
    // Button 3 lets the user pick another folder first. `folder` is a reference into the settings,
    // so the lines below see the new choice; button 2 goes straight to creating the stored one.
    if (button == 3 && m_quickSaveFolder)
        m_quickSaveFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        m_ctx.prompter.showError(EncodeFolderNotCreatedText(folder));
        return false;
    }
    return true;
}

// The job calls this twice, and at most one call does work. With UseMp3Gain off, an encode is
// normalised before the job: (true == true) gives wavSide true, which differs from false. With it
// on, the same call returns early, and the call after the job, with wavSide false, runs mp3gain on
// the outputs.
bool TEncodeAction::normalizeStep(JobKind kind, bool beforeJob, const QStringList &files) {
    const TNormalizeSettings &norm = m_ctx.profil.norm;
    if (!norm.cbx_Norm || kind == JobReEncode || files.isEmpty())
        return true;
    // WAV files are normalised where they are WAV: the sources of an encode, the outputs of
    // a decode; mp3gain works on the MP3 side.
    const bool wavSide = (kind == JobEncode) == beforeJob;
    if (wavSide == norm.UseMp3Gain)
        return true;
    TNormAction step({m_ctx.fileList, m_ctx.settings, m_ctx.folders, m_ctx.profil, m_ctx.prompter},
                     m_mainWindow);
    step.setTaskList(m_tasks);
    return wavSide ? step.NormalizeWavFiles(files) : step.NormSongwithMp3Gain(files);
}

bool TEncodeAction::runJob(JobKind kind, const QString &taskName) {
    const TSettingsRecord::Options &options = m_ctx.settings.options;
    if (!normalizeStep(kind, true, m_jobList.paths)) {
        m_jobList.Clear();
        return false;
    }
    TEncodeJobSettings s = EncodeJobSettingsFor(kind, m_ctx.profil, m_ctx.lame, options,
                                                m_ctx.flags.encodeCreateSubordner, m_ctx.folders);
    if (kind == JobEncode && m_discTags)
        s.discTags = m_discTags();
    TEncodeJob job(m_jobList, s, m_state, m_ctx.prompter, m_ctx.v1, m_ctx.v2);
    job.setTaskList(m_tasks, taskName);
    // Declared after the job it is given, so it is destroyed before it.
    TProgress window(job, m_mainWindow);
    window.setPriority(options.lamePrio);
    window.setEraseAfterEncode(options.eraseFilesAfterEncode);
    // Powering off is asked for each job anew.
    window.setShutdownAfterJob(false);
    connect(&window, &TProgress::titleChanged, this, [this](const QString &title) {
        if (m_title)
            m_title(title);
    });
    connect(&window, &TProgress::minimiseRequested, this, [this] {
        if (m_minimise)
            m_minimise();
    });
    if (!job.start())
        return false;
    m_progress = &window;
    Q_EMIT progressShown(&window);
    window.exec();
    m_progress = nullptr;

    const TEncodeJobResult result = job.Result();
    // Cancelled or failed jobs get no second step. The return value is dropped because the job
    // itself is already done.
    if (!result.cancelled && !result.errorFlag)
        normalizeStep(kind, false, result.produced);
    // The choice may have been changed in the window during the job; it is kept for the next one.
    m_ctx.settings.options.eraseFilesAfterEncode = window.eraseAfterEncode();
    carryOut(kind, result);
    Q_EMIT jobDone(result);
    return true;
}

void TEncodeAction::carryOut(JobKind kind, const TEncodeJobResult &result) {
    TFileList &list = m_ctx.fileList;
    if (!result.toTrash.isEmpty())
        list.trashFiles(result.toTrash);
    // Clearing has to come before the outputs are loaded below, or they would be removed again.
    if (result.clearList)
        list.FileListClear();
    // Assigned in both cases, so a request left from an earlier job does not survive.
    m_ctx.flags.shutdownAfterJobRequested = result.shutdownRequested;
    if (result.errorFlag && !result.logFile.isEmpty() && m_logViewer)
        m_logViewer(result.logFile);
    if (m_title)
        m_title(QStringLiteral("Zelvanore"));
    if (!result.toLoad.isEmpty())
        list.AddFilesToFileList(result.toLoad);
    if (kind == JobReEncode && m_status)
        m_status->ShowStatus(QStringLiteral("MP3-ReEncodierung beendet."));
    // Closing comes last, after the list, the flag and the title are settled.
    if (result.shutdownRequested && m_closeMain)
        m_closeMain();
}
