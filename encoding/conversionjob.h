#pragma once

#include "core/backgroundjob.h"
#include "encoding/conversion.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Prompter;

// A file being converted while others run beside it: its line in the window.
struct TConversionRunningFile {
    QString fileText;
    int percent = 0;
};

// What the conversion window shows; every field is ready for its control.
struct TConversionDisplay {
    int fileBar = 0;
    int totalBar = 0;
    QString filePercentText = QStringLiteral("0%");
    QString totalPercentText = QStringLiteral("0%");
    QString counterText = QStringLiteral("0/0"); // "n/N"
    QString folderText;                          // the current source's folder
    QString fileText;                            // and its file name
    QString estimateText = QStringLiteral("00:00:00");
    QString elapsedText = QStringLiteral("00:00:00");
    // The files converting now, in job order; the bar and labels above show the one started
    // last.
    QList<TConversionRunningFile> runningFiles;
};

// The end of a conversion job and the after-job actions the caller carries out.
struct TConversionResult {
    bool cancelled = false;
    bool errorFlag = false; // not every entry was converted
    int converted = 0;
    int entries = 0;
    QStringList outputs;          // the files converted, in job order
    QStringList cancelledOutputs; // the files cut short by the cancel, kept as far as they got
    QStringList toTrash; // the sources, when every file was converted and the option says so
    bool clearList = false;
    QStringList toLoad; // the outputs, when the option says so
    QString logFile;    // where the log was to be saved; empty without ProtokollCheck
    bool logSaved = false;
};

// The batch of one conversion kind over its job list, on a worker thread: each entry is
// converted by a TFileConversion on a thread of its own, up to the settings' encoderCount
// at once, with the log, the progress and the end the conversion window shows. The log
// keeps the job order whatever order the files end in. The total is the decoded length of
// all entries; the progress counts the decoded bytes of every running file.
//
// Items: one per entry started, in job order, Ok (converted) or Failed; a cancelled file is
// reported Skipped. The error boxes that end the batch are shown through the prompter on the
// owning thread while the worker waits; after one no further file starts, the running ones
// finish.
class TConversionJob : public WorkerJob {
    Q_OBJECT
public:
    TConversionJob(const QStringList &inputs, const TConversionSettings &settings,
                   Prompter &prompter, QObject *parent = nullptr);
    ~TConversionJob() override;

    // The window's "Abbrechen": holds the job and asks "Wirklich Abbrechen?"; Yes logs the
    // cancel lines and cancels (every running file ends after its block, the batch after
    // them). The time the question was open does not count as elapsed. True when cancelled.
    bool requestCancel();

    const TConversionSettings &settings() const { return m_settings; }
    const TConversionDisplay &display() const { return m_display; }
    const QStringList &log() const { return m_log; }
    // Complete once conversionFinished has come.
    const TConversionResult &result() const { return m_result; }

Q_SIGNALS:
    void displayChanged(const TConversionDisplay &display);
    void logCleared();
    void logAppended(const QStringList &lines);
    // The batch is over (also after a cancel); comes just before BackgroundJob::finished.
    void conversionFinished(const TConversionResult &result);

protected:
    void beginWork() override;
    bool pauseWork() override;
    void resumeWork() override;

private:
    class Worker;
    friend class Worker;

    void appendLog(const QStringList &lines);
    // On the owning thread: new bars and labels from the worker, with the times added.
    void showDisplay(const TConversionDisplay &display, qint64 done, qint64 total);
    // The end of the batch: the closing lines, the after-job actions, the log file.
    void finishRun(int converted, const QStringList &outputs, const QStringList &sources);

    QStringList m_inputs;
    TConversionSettings m_settings;
    Prompter &m_prompter;

    TConversionDisplay m_display;
    QStringList m_log;
    TConversionResult m_result;
    QDateTime m_begin;     // the batch's start, for the log
    QDateTime m_start;     // moved on by the time the job was held, for the times shown
    QDateTime m_heldSince; // while paused
};
