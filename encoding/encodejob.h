#pragma once

#include "core/backgroundjob.h"
#include "encoding/job.h"
#include "encoding/lameoutput.h"
#include "encoding/redirector.h"
#include "metadata/jobtags.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class Prompter;
class TID3v1;
class TID3v2;
struct TProzessVar;
struct TLameSettings;
struct TLameVersion;

// What one encode, decode or re-encode job needs to know; taken once at its start.
struct TEncodeJobSettings {
    JobKind kind = JobEncode; // JobEncode, JobDecode or JobReEncode
    QString lamePath;
    QString switches;          // lame's switch text, see EncodeJobSwitches
    QStringList switchSummary; // summary lines of the switches for the log
    bool besideSource = false; // UseEAOrdner (never for a re-encode)
    bool subFolder = false;    // cb_EncodeCreateSubordner
    QString encodeFolder;
    bool noHeaderWrite = false;    // chk_MP3NoHeaderWrite: encode outputs stay untagged
    int priority = 1;              // LamePrio: 0 low, 1 normal, 2 high, 3 highest
    bool eraseAfterEncode = false; // EraseFilesAfterEncode
    bool eraseList = false;        // EraseList
    bool codeFilesLoad = false;    // CodeFilesLoad
    bool protokoll = false;        // Protokoll: save the log even without error
    bool shutdownAfterJob = false; // the progress window's shut-down box
    QString logFolder;
    int encoderCount = 1; // GleichzeitigeEncoder: files run at once, 1..32
    // The ripped disc's texts when the job encodes a rip (rip kind 2): the outputs are
    // tagged from them, file n with entry n.
    TDiscTags discTags;
};

// How one file of the job ended.
struct TEncodeFileResult {
    QString input;
    QString output;
    bool ok = false;             // the output exists, is not empty and lame reported no error
    bool encoderError = false;   // lame printed an error or usage line, or died
    bool encoderWarning = false; // lame printed a warning: the log shows it, the output counts
    bool tagged = false;
};

// The job's end and the after-job actions the caller carries out.
struct TEncodeJobResult {
    bool cancelled = false;
    bool errorFlag = false; // some file failed or lame complained: the log is saved and shown
    QList<TEncodeFileResult> files;
    QStringList produced; // outputs that succeeded, in job order
    QStringList toLoad;   // to add to the file list (CodeFilesLoad; not after a failed file)
    QStringList toTrash;  // sources to move to the recycle bin (only without any complaint)
    bool clearList = false;
    bool shutdownRequested = false; // TProgramFlags::shutdownAfterJobRequested
    QString logFile;                // the saved log; empty when none was saved
};

// The switch text for a job: the decoding switches for JobDecode, else the encoding
// switches, whose summary lines go into `summary` for the log.
QString EncodeJobSwitches(JobKind kind, const TLameSettings &s, const TLameVersion &version,
                          QStringList &summary);

// A file the job runs now, for the progress window's line of it.
struct TRunningFile {
    int number = 0; // 1-based place in the job list
    QString input;
    int percent = 0;
};

// The tag of an encode output: unarmed when lame writes no header (`noHeaderWrite`),
// else ID3v2. After a rip to MP3 (`disc` holds tracks) it carries the disc's texts with
// entry `number`; otherwise the output's name without its extension as title and the
// file's number in the job as track.
void Set_LAME_ID3Tag_Parameter(const QString &target, int number, bool noHeaderWrite,
                               TEncodeID3Tag &tag, const TDiscTags *disc = nullptr);

// Runs the job list with up to `encoderCount` lame processes at once, each a child
// process of the thread that owns the job (it needs that thread's event loop). start()
// resets the job state, writes the log head and starts the first files once the event
// loop runs; pause() stops every lame (SIGSTOP) and holds the next files back; cancel()
// ends the job and removes the partial outputs. Each file of the list is an item: Ok,
// Failed ("Datei ... wurde nicht erzeugt.") or Skipped when it is no input of this kind of
// job. Files may end in any order, but their log lines, items and results are passed on
// in the list's order, so the log reads as if one lame had run after the other. The
// progress is the job's percentage over all files with "Encode: n/count name" of the
// last started file as text. A progress window connects to the signals and forwards its
// buttons to RequestCancel and SetPriority.
class TEncodeJob : public BackgroundJob {
    Q_OBJECT

public:
    TEncodeJob(TJobList &jobList, const TEncodeJobSettings &settings, TProzessVar &state,
               Prompter &prompter, TID3v1 &v1, TID3v2 &v2, QObject *parent = nullptr);
    ~TEncodeJob() override;

    // The progress window's "Abbrechen" or close box: pauses lame, asks "Sie möchten den
    // Vorgang Abbrechen?", resumes it; Yes cancels the job. True when the job was
    // cancelled.
    bool RequestCancel();
    // The priority list: 0 low .. 3 highest; applies to the running lame and the next.
    void SetPriority(int index);
    // The progress window's boxes may change while the job runs; the job's end reads them.
    void SetEraseAfterEncode(bool on) { m_settings.eraseAfterEncode = on; }
    void SetShutdownAfterJob(bool on) { m_settings.shutdownAfterJob = on; }
    const TEncodeJobSettings &Settings() const { return m_settings; }

    // Number of the first file running now (1-based) and its output; 0 / empty when none
    // runs.
    int CurrentNumber() const;
    QString CurrentOutput() const;
    // The files running now, by number.
    QList<TRunningFile> RunningFiles() const;
    const QStringList &Log() const { return m_log; }
    const TEncodeJobResult &Result() const { return m_result; }
    const TLameDisplay &Display() const { return m_display; }
    // Label303.
    QString CodingCaption() const {
        return m_settings.kind == JobDecode ? QStringLiteral("Decode:") : QStringLiteral("Encode:");
    }

Q_SIGNALS:
    // Label22, Label23, Label24 and Label303 ("Encode:"/"Decode:").
    void fileStarted(int number, int count, const QString &input, const QString &output);
    void displayChanged(const TLameDisplay &display);
    // A file started or ended, or its percentage changed: RunningFiles() has news.
    void runningFilesChanged();
    // The job is over (also after a cancel); the window closes. Comes just before
    // BackgroundJob::finished.
    void jobFinished(const TEncodeJobResult &result);

protected:
    void beginWork() override;
    bool pauseWork() override;
    void resumeWork() override;
    void cancelWork() override;

private:
    struct Slot;
    // A file's end, held back until the files before it have ended.
    struct Ended {
        TEncodeFileResult result;
        QStringList log;
        bool skipped = false;
    };

    void NextFile();
    Slot *FreeSlot() const;
    bool AnyRunning() const;
    bool RunsOutput(const QString &output) const;
    void FileEnded(Slot &slot);
    void Conclude(int number, Ended ended);
    void PassOnEnded(bool all);
    void EndFile(int number, const TEncodeFileResult &result);
    // done = the finished files' kilobytes + each running file's share.
    void SumUpDone();
    void PublishDisplay();
    void Finish();
    void OnOutput(Slot &slot, const QByteArray &bytes, bool standardError);
    bool HandlesInput(const QString &path) const;

    TJobList &m_jobList;
    TEncodeJobSettings m_settings;
    TProzessVar &m_state;
    Prompter &m_prompter;
    TID3v1 &m_v1;
    TID3v2 &m_v2;

    std::vector<std::unique_ptr<Slot>> m_slots;
    std::map<int, Ended> m_ended; // by number
    int m_nextToPass = 1;         // number of the next file whose end is passed on
    TLameDisplay m_display;
    QStringList m_log;
    TEncodeJobResult m_result;
    bool m_running = false; // files are being worked through; false from the job's end on
    QString m_progressText; // "Encode: n/count name" of the file started last
};
