#pragma once

#include "core/backgroundjob.h"
#include "encoding/profile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>

class Prompter;

// The backup of `file` for the backup setting `normEdit` (NormEdit): split at its last "/"
// into a folder and a name part ("_Original" when both are empty); the folder part takes
// the file's name into that folder, the name part goes in front of the first ".WAV"
// (".MP3" when `mp3`) of the path, in any letter case.
QString NormBackupPath(const QString &file, const QString &normEdit, bool mp3);

// The parameter label: "Normalisierung auf P%" (WAV, and MP3Gain's constant gain),
// "Normalisierung im Trackmodus" or "Normalisierung im Albummodus".
QString NormParameterText(const TNormalizeSettings &settings, bool mp3);

// The log file of a run: logFolder + "Zelvanore Normalisierung LogFile_dd.MM.yyyy_HH.mm.ss.log".
QString NormLogFileName(const QString &logFolder, const QDateTime &when);

// What a normalising run needs to know; taken at its start.
struct TNormRunSettings {
    // NormProzent, the MP3Gain choices and the backups (NormCheckBoxUerbschr, OverWriteName).
    TNormalizeSettings norm;
    bool mp3 = false;    // MP3 files through mp3gain; otherwise WAV files by the own normaliser
    QString mp3GainPath; // empty when mp3gain is not installed
    // Logged for each WAV file as the folder the job saves into (the encode folder when the
    // outputs do not go beside their sources); empty: nothing logged.
    QString savedIn;
    bool protokoll = false; // ProtokollCheck: the log is saved at the end
    QString logFolder;
};

// What the window "Normalisieren" shows; every field is ready for its control.
struct TNormDisplay {
    QString caption = QStringLiteral("Normalisieren");
    QString status;
    bool statusRed = false; // a cancel was asked for and is not answered yet
    QString parameter;
    QString counter; // "n/N"
    QString folder;
    QString fileName;
    int bar = 0;
    QString percentText = QStringLiteral("0%");
    QString estimate = QStringLiteral("00:00:00");
    QString elapsed = QStringLiteral("00:00:00");
    bool done = false; // the button reads "OK"
};

struct TNormResult {
    bool cancelled = false;    // stopped by the user, or ended by a failed backup
    bool backupFailed = false; // a backup could not be made: no file was touched
    int errors = 0;
    QStringList log;
    QString logFile; // the saved log; empty when none was saved
};

// A normalising run over a list of files on a worker thread: optional backups first
// (copied in blocks, an older backup replaced whole), then every WAV file through
// TWavNormalizer or every MP3 file through one mp3gain run each, then the closing lines
// and, with Protokoll, the saved log. Items: one per file, Ok, Skipped (nothing to do)
// or Failed.
//
// The window's "Abbrechen" only asks for a cancel (requestCancel); the run answers it
// where it can stop: between backup blocks ("Wollen sie wirklich Abbrechen?"), before and
// during pass 2 and between WAV files ("Wollen Sie wirklich Abbrechen?"), each asked
// through the prompter; mp3gain is stopped without a question. A file being written when
// the run stops stays as it was.
class TNormJob : public WorkerJob {
    Q_OBJECT
public:
    TNormJob(const QStringList &files, const TNormRunSettings &settings, Prompter &prompter,
             QObject *parent = nullptr);
    ~TNormJob() override;

    // The window's button while the run goes on; the status turns red.
    void requestCancel();

    const TNormDisplay &display() const { return m_display; }
    // Complete once normFinished has come.
    const TNormResult &result() const { return m_result; }
    const QStringList &files() const { return m_files; }
    const TNormRunSettings &settings() const { return m_settings; }

Q_SIGNALS:
    void displayChanged(const TNormDisplay &display);
    void logAdded(const QStringList &lines);
    // The run is over (also after a cancel); comes just before BackgroundJob::finished.
    void normFinished(const TNormResult &result);

protected:
    void beginWork() override;

private:
    class Worker;
    friend class Worker;

    // On the owning thread.
    void showDisplay(const TNormDisplay &display);
    void addLog(const QStringList &lines);
    bool askCancel(const QString &question);

    QStringList m_files;
    TNormRunSettings m_settings;
    Prompter &m_prompter;
    std::atomic_bool m_cancelAsked{false};
    TNormDisplay m_display;
    TNormResult m_result;
};
