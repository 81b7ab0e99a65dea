#include "encoding/ui/normaction.h"

#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/settingsrecord.h"
#include "encoding/jobstart.h"
#include "encoding/normjob.h"
#include "encoding/profile.h"
#include "encoding/ui/normwindow.h"
#include "filelist/filelist.h"
#include "outside/consoletool.h"

#include <QScopeGuard>

TNormAction::TNormAction(const Context &context, QWidget *mainWindow, QObject *parent)
    : QObject(parent), m_ctx(context), m_mainWindow(mainWindow) {}

bool TNormAction::gatherMarked(JobKind kind, const QString &kindName, TNormalizeSettings &norm,
                               QStringList &files) {
    TJobList list;
    const JobListSettings listSettings =
        JobListSettingsFor(kind, m_ctx.profil.lame, m_ctx.settings.options.toSaveNoUse, false,
                           m_ctx.folders.encodeFolder);
    if (!Fill_With_Filter_To_WAVMP3List(kind, false, m_ctx.fileList.markedPaths(), listSettings,
                                        m_ctx.prompter, list) ||
        list.paths.isEmpty())
        return false;
    const quint32 answer = m_ctx.prompter.messageDlgPL(
        QStringLiteral("Es werden die Normalisierungs-Einstellungen aus den Optionen übernommen!\r"
                       "Sollen vor dem Normalisieren Sicherungskopienvon den %1-Dateien angelegt "
                       "werden?")
            .arg(kindName),
        QStringLiteral("Abbrechen"), QString(), QString(), QStringLiteral("Nein"),
        QStringLiteral("Ja"));
    const int button = messageDlgPLButton(answer);
    if (button != 2 && button != 3)
        return false;
    norm.NormCheckBoxUerbschr = button == 2;
    files = list.paths;
    return true;
}

void TNormAction::MM_WAVNormalisierenClick() {
    // The run takes a copy of the options: what the menu switches on stays with this run.
    TNormalizeSettings norm = m_ctx.profil.norm;
    norm.cbx_Norm = true;
    norm.UseMp3Gain = false;
    QStringList files;
    if (gatherMarked(JobEncode, QStringLiteral("WAV"), norm, files))
        run(files, norm, false, true);
}

void TNormAction::MM_MP3NormalisierenClick() {
    TNormalizeSettings norm = m_ctx.profil.norm;
    norm.cbx_Norm = true;
    norm.UseMp3Gain = true;
    QStringList files;
    if (gatherMarked(JobDecode, QStringLiteral("MP3"), norm, files))
        run(files, norm, true, true);
}

bool TNormAction::NormalizeWavFiles(const QStringList &files) {
    return run(files, m_ctx.profil.norm, false, false);
}

bool TNormAction::NormSongwithMp3Gain(const QStringList &files) {
    return run(files, m_ctx.profil.norm, true, false);
}

bool TNormAction::run(const QStringList &files, const TNormalizeSettings &norm, bool mp3,
                      bool fromMenu) {
    if (m_running)
        return false;
    m_running = true;
    const auto notRunning = qScopeGuard([this] { m_running = false; });
    TNormRunSettings s;
    s.norm = norm;
    s.mp3 = mp3;
    s.mp3GainPath = locateMp3Gain(m_ctx.folders.pluginFolder);
    if (!m_ctx.settings.options.toSaveNoUse)
        s.savedIn = m_ctx.folders.encodeFolder;
    s.protokoll = m_ctx.settings.options.protokoll;
    s.logFolder = m_ctx.folders.logFolder;
    if (mp3 && s.mp3GainPath.isEmpty()) {
        m_ctx.prompter.showError(
            QStringLiteral("\"mp3gain\" wurde nicht gefunden.\rMP3-Dateien können nicht "
                           "normalisiert werden."));
        return false;
    }
    TNormJob job(files, s, m_ctx.prompter);
    job.setTaskList(m_tasks, QStringLiteral("Normalisieren"));
    TNorm window(job, !fromMenu, m_mainWindow);
    window.exec();
    const TNormResult result = job.result();
    Q_EMIT runDone(result);
    return !result.cancelled;
}
