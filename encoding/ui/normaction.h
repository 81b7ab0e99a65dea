#pragma once

#include "encoding/job.h"

#include <QObject>
#include <QStringList>

class Prompter;
class TFileList;
class TaskList;
class QWidget;
struct TNormResult;
struct TNormalizeSettings;
struct TOrdnerVerwaltung;
struct TProfil;
struct TSettingsRecord;

// The menu items "WAV Normalisieren" and "MP3 Normalisieren", and the normalising step of
// the encode and decode job: each builds a run from the options, shows it in the window
// "Normalisieren" and tells whether the caller may go on.
class TNormAction : public QObject {
    Q_OBJECT
public:
    struct Context {
        TFileList &fileList;
        TSettingsRecord &settings;
        TOrdnerVerwaltung &folders;
        TProfil &profil;
        Prompter &prompter;
    };

    TNormAction(const Context &context, QWidget *mainWindow, QObject *parent = nullptr);

    void setTaskList(TaskList *tasks) { m_tasks = tasks; }

    // The marked WAV rows (with the encode job's checks), after the backup question, with
    // the options' normalising settings; the options themselves stay as they were.
    void MM_WAVNormalisierenClick();
    // The same for the marked MP3 rows through mp3gain.
    void MM_MP3NormalisierenClick();

    // The steps inside a job, over the job's files as given: false when the run was
    // cancelled or its backups failed (the job then ends).
    bool NormalizeWavFiles(const QStringList &files);
    bool NormSongwithMp3Gain(const QStringList &files);

Q_SIGNALS:
    // After every run, for the program's status and tests.
    void runDone(const TNormResult &result);

private:
    // Builds the list of the marked rows of `kind`'s inputs and asks the backup question;
    // false when nothing is to be done.
    bool gatherMarked(JobKind kind, const QString &kindName, TNormalizeSettings &norm,
                      QStringList &files);
    bool run(const QStringList &files, const TNormalizeSettings &norm, bool mp3, bool fromMenu);

    Context m_ctx;
    QWidget *m_mainWindow;
    TaskList *m_tasks = nullptr;
    bool m_running = false;
};
