/*
 * Runs a batch of audio conversions with several files at once and keeps log, progress and item
 * reports in list order. One batch thread starts a thread per file; these threads only put events
 * in a mutex-guarded queue, and the batch thread takes them out one by one, so the file table and
 * display need no lock. What the window should see is posted as copies to the job object on its
 * owning thread. There beginWork resets the state before the worker starts, showDisplay adds the
 * times, and finishRun completes the result before it is announced.
 */
#include "encoding/conversionjob.h"
#include "core/bulogfile.h"

#include "core/basserrortext.h"
#include "core/prompter.h"
#include "encoding/fileconversion.h"
#include "encoding/prozessvar.h"
#include "outside/audiodecoder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include <memory>

namespace {

QString timeText(const QDateTime &when) {
    return when.toString(QStringLiteral("HH:mm:ss"));
}

QString percentText(int percent) {
    return QString::number(percent) + QLatin1Char('%');
}

// The display is sent to the window at most this often, and whenever a bar moves.
constexpr qint64 DisplayIntervalMs = 200;

} // namespace

class TConversionJob::Worker {
public:
    // The encoder count is held to 1..32. With 0, run() could start nothing, would find nothing
    // running and would end the batch at once.
    Worker(TConversionJob &job, Control &control)
        : m_job(job), m_control(control), m_inputs(job.m_inputs), m_settings(job.m_settings),
          m_encoders(qBound(1, job.m_settings.encoderCount, 32)) {}

    void run();

private:
    // What a file's thread tells the batch; the batch's thread handles it in the order sent.
    struct Event {
        enum class Kind { Log, Progress, Error, Done };
        Kind kind = Kind::Log;
        int index = 0;
        QStringList lines;
        qint64 position = 0;
        qint64 length = 0;
        qint64 block = 0;
        QString text;
        std::shared_ptr<bool> answered; // Error: set once the box was closed
        TFileConversion::Report report;
    };
    struct File {
        QString output;
        bool ended = false;
        QStringList heldLog; // lines that wait for the files before it in the job order
        // Starts as Failed, so a file that ends without ever getting a thread is reported as
        // failed.
        TFileConversion::Outcome outcome = TFileConversion::Outcome::Failed;
        int percent = 0;
        std::unique_ptr<QThread> thread;
    };

    void log(const QStringList &lines) {
        // Captures the job and a copy of the lines, nothing of the worker, which is a local of the
        // work function and ends with it.
        m_control.post([job = &m_job, lines] { job->appendLog(lines); });
    }
    void publish() {
        m_sinceDisplay.restart();
        m_control.post([job = &m_job, d = m_display, done = m_done, total = m_total] {
            job->showDisplay(d, done, total);
        });
    }
    QString outputFor(const QString &input) const;

    // On a file's thread.
    void send(Event event);
    void convert(int index, const TFileConversion::Request &request);

    // On the batch's thread.
    Event nextEvent();
    void startFile(int index);
    void handle(const Event &event);
    void progress(const Event &event);
    void fileEnded(int index, TFileConversion::Outcome outcome);
    void showCurrent(int index);
    // Passes on the held lines and the items of the files whose turn in the log has come.
    void flush();

    TConversionJob &m_job;
    Control &m_control;
    const QStringList m_inputs;
    const TConversionSettings m_settings;
    const int m_encoders;

    // Guards m_events and the answered flags inside Error events. Everything below m_events is
    // touched by the batch's thread alone.
    std::mutex m_mutex;
    std::condition_variable m_eventSent;
    std::condition_variable m_errorAnswered;
    std::deque<Event> m_events;

    std::vector<File> m_files;
    // Runs parallel to m_display.runningFiles: the same position means the same file, so both must
    // be appended to and removed from together.
    QList<int> m_running; // in job order, as files start in it
    int m_logHead = 0;    // the first file whose log and item are not all passed on
    int m_current = -1;   // the file the bar and labels show

    TConversionDisplay m_display;
    QElapsedTimer m_sinceDisplay;
    qint64 m_done = 0;
    qint64 m_total = 0;
};

// An empty result means there is no usable target folder; startFile turns that into a failed file.
// Mirroring the source folder makes sense only below the encode folder, so besideSource switches
// it off.
QString TConversionJob::Worker::outputFor(const QString &input) const {
    const QString output =
        OutputNameFor(input, m_settings.kind, m_settings.besideSource, m_settings.encodeFolder);
    return m_settings.subFolder && !m_settings.besideSource ? MirrorSourceFolder(output, input)
                                                            : output;
}

void TConversionJob::Worker::send(Event event) {
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    // One wake-up is enough, as only the batch's thread waits for events.
    m_eventSent.notify_one();
}

void TConversionJob::Worker::convert(int index, const TFileConversion::Request &request) {
    TFileConversion::Callbacks callbacks;
    callbacks.proceed = [this] { return m_control.proceed(); };
    callbacks.log = [this, index](const QStringList &lines) {
        Event e;
        e.index = index;
        e.lines = lines;
        send(std::move(e));
    };
    callbacks.progress = [this, index](qint64 position, qint64 length, qint64 block) {
        Event e;
        e.kind = Event::Kind::Progress;
        e.index = index;
        e.position = position;
        e.length = length;
        e.block = block;
        send(std::move(e));
    };
    // The box is shown by the batch's thread, after the lines sent before it.
    callbacks.showError = [this, index](const QString &text) {
        Event e;
        e.kind = Event::Kind::Error;
        e.index = index;
        e.text = text;
        // The flag is owned jointly by this call and the queued event, so it lives as long as
        // either side needs it. Each box has its own flag, so an answer to one file does not
        // release another.
        const std::shared_ptr<bool> answered = e.answered = std::make_shared<bool>(false);
        send(std::move(e));
        std::unique_lock lock(m_mutex);
        m_errorAnswered.wait(lock, [&answered] { return *answered; });
    };
    // Done is sent after the conversion has returned and is therefore the file's last event. The
    // batch may then drop the index from m_running, as no later Progress will look for it.
    Event done;
    done.kind = Event::Kind::Done;
    done.index = index;
    done.report = TFileConversion::run(request, callbacks);
    send(std::move(done));
}

// Blocks until an event is there. Call it only while a file is running: that file's Done
// guarantees that the wait ends. The event is handled after the lock is released, so the other
// threads can go on sending.
TConversionJob::Worker::Event TConversionJob::Worker::nextEvent() {
    std::unique_lock lock(m_mutex);
    m_eventSent.wait(lock, [this] { return !m_events.empty(); });
    Event e = std::move(m_events.front());
    m_events.pop_front();
    return e;
}

void TConversionJob::Worker::startFile(int index) {
    const QString input = m_inputs.at(index);
    const QFileInfo in(input);
    m_display.counterText = QStringLiteral("%1/%2").arg(index + 1).arg(m_inputs.size());
    m_display.folderText = in.absolutePath() + QLatin1Char('/');
    m_display.fileText = in.fileName();
    m_display.fileBar = 0;
    m_display.filePercentText = percentText(0);
    m_current = index;

    File &file = m_files[size_t(index)];
    TFileConversion::Request request;
    request.kind = m_settings.kind;
    request.source = input;
    request.output = file.output = outputFor(input);
    request.lamePath = m_settings.lamePath;
    request.switches = m_settings.switches;
    // No thread is started and the file never enters m_running. It is marked ended at once, with
    // its lines held, and flush() logs and reports it when its turn comes; the batch goes on with
    // the next entry.
    if (request.output.isEmpty()) {
        publish();
        file.heldLog = {
            QStringLiteral("Fehler: \"%1\". Der Zielordner kann nicht angelegt werden.").arg(input),
            QString(), QString()};
        file.ended = true;
        flush();
        return;
    }
    m_running << index;
    m_display.runningFiles << TConversionRunningFile{in.fileName(), 0};
    publish();
    // The request is copied into the thread, but the worker is used through its pointer. That
    // holds because run() does not return while a file is running, and handle() waits for the
    // thread on Done.
    file.thread.reset(QThread::create([this, index, request] { convert(index, request); }));
    file.thread->start();
}

void TConversionJob::Worker::handle(const Event &event) {
    File &file = m_files[size_t(event.index)];
    switch (event.kind) {
    case Event::Kind::Log:
        // Only the file at the head of the log writes directly; lines of later files wait in
        // heldLog until flush() reaches them.
        if (event.index == m_logHead)
            log(event.lines);
        else
            file.heldLog += event.lines;
        break;
    case Event::Kind::Progress:
        progress(event);
        break;
    case Event::Kind::Error:
        // Blocks the batch's thread while the box is open. Other files keep converting meanwhile
        // and their events pile up in the queue, so no new file starts and the bars stand still
        // until the answer.
        m_control.callAndWait(
            [job = &m_job, text = event.text] { job->m_prompter.showError(text); });
        {
            // Set under the mutex, or the file's thread could test the flag, miss the notification
            // and sleep on forever.
            std::lock_guard lock(m_mutex);
            *event.answered = true;
        }
        // Several files may be waiting for their own boxes; waking just one could hit the wrong
        // thread, which would go back to sleep.
        m_errorAnswered.notify_all();
        break;
    case Event::Kind::Done:
        // The thread may still be on its way out after sending Done, and a QThread must have
        // finished before it is deleted.
        file.thread->wait();
        file.thread.reset();
        fileEnded(event.index, event.report.outcome);
        break;
    }
}

// The file's bar comes from its position, the total from the blocks summed over all files. With
// position 1000 of 4000 the file shows 25; with 1000 done of 8000 the total shows 12, as the
// division cuts off. The limits to 0..100 matter because entries that did not open are absent from
// m_total, and a zero length gives 0.
void TConversionJob::Worker::progress(const Event &event) {
    m_done += event.block;
    File &file = m_files[size_t(event.index)];
    const int percent =
        event.length > 0 ? int(qBound(qint64(0), event.position * 100 / event.length, qint64(100)))
                         : 0;
    const int total = m_total > 0 ? int(qBound(qint64(0), m_done * 100 / m_total, qint64(100))) : 0;
    // Compared before the old values are overwritten below; afterwards the bars would never seem
    // to move.
    const bool moved = percent != file.percent || total != m_display.totalBar;
    file.percent = percent;
    m_display.runningFiles[m_running.indexOf(event.index)].percent = percent;
    if (event.index == m_current) {
        m_display.fileBar = percent;
        m_display.filePercentText = percentText(percent);
    }
    m_display.totalBar = total;
    m_display.totalPercentText = percentText(total);
    if (moved || m_sinceDisplay.elapsed() >= DisplayIntervalMs)
        publish();
}

// Outcome and ended flag must be set before flush(), which reads both to report the item.
void TConversionJob::Worker::fileEnded(int index, TFileConversion::Outcome outcome) {
    File &file = m_files[size_t(index)];
    file.ended = true;
    file.outcome = outcome;
    const qsizetype at = m_running.indexOf(index);
    m_running.removeAt(at);
    m_display.runningFiles.removeAt(at);
    // The labels go on with the latest file still running.
    if (index == m_current && !m_running.isEmpty())
        showCurrent(m_running.last());
    flush();
}

// Returns to a file already under way, so its last known percentage is shown, not 0. The counter
// text is left alone and keeps the number of the file started last.
void TConversionJob::Worker::showCurrent(int index) {
    const QFileInfo in(m_inputs.at(index));
    const int percent = m_files[size_t(index)].percent;
    m_current = index;
    m_display.folderText = in.absolutePath() + QLatin1Char('/');
    m_display.fileText = in.fileName();
    m_display.fileBar = percent;
    m_display.filePercentText = percentText(percent);
    publish();
}

// Moves the head over every ended file and stops at the first that has not ended. If file 1 ends
// before file 0, nothing happens; once file 0 ends, the items of 0 and 1 go out together and file
// 2 becomes the head. Files never started are not marked ended, so they get no item.
void TConversionJob::Worker::flush() {
    using Outcome = TFileConversion::Outcome;
    const int count = int(m_files.size());
    for (; m_logHead < count && m_files[size_t(m_logHead)].ended; ++m_logHead) {
        File &file = m_files[size_t(m_logHead)];
        if (!file.heldLog.isEmpty())
            log(std::exchange(file.heldLog, {}));
        // The detail text differs by outcome: a cancelled file names its output, any other
        // failure, Stop included, names its source.
        if (file.outcome == Outcome::Converted)
            m_control.item(m_logHead, JobItemOutcome::Ok);
        else if (file.outcome == Outcome::Cancelled)
            m_control.item(m_logHead, JobItemOutcome::Skipped, file.output);
        else
            m_control.item(m_logHead, JobItemOutcome::Failed, m_inputs.at(m_logHead));
    }
    // From here on the new head's lines go out as they come.
    if (m_logHead < count && !m_files[size_t(m_logHead)].heldLog.isEmpty())
        log(std::exchange(m_files[size_t(m_logHead)].heldLog, {}));
}

void TConversionJob::Worker::run() {
    // Must run before the first publish(), since restarting or reading a QElapsedTimer that was
    // never started is undefined.
    m_sinceDisplay.start();
    const bool mp3 = ConversionMakesMp3(m_settings.kind);
    // The total: the decoded length of every entry that opens.
    for (const QString &input : m_inputs) {
        if (!m_control.proceed())
            break;
        int error = 0;
        // An entry that does not open adds nothing to the total but is still tried below, where
        // the conversion itself deals with the error.
        if (const std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(input, &error))
            m_total += decoder->lengthBytes();
    }
    if (mp3)
        log(m_settings.switchSummary + QStringList{QString()});

    const int count = int(m_inputs.size());
    // Sized once and never again, so references to entries stay valid while the batch runs.
    m_files.resize(size_t(count));
    int next = 0;
    // After a cancel or an error box that ends the batch no file starts; the running ones
    // end as they do.
    bool starting = true;
    // Each turn fills the free places, then handles one event. The loop ends when nothing runs
    // after the filling, which means that the list is used up or starting has been stopped.
    for (;;) {
        while (starting && next < count && m_running.size() < m_encoders) {
            if (!m_control.proceed())
                starting = false;
            else
                startFile(next++);
        }
        if (m_running.isEmpty())
            break;
        const Event event = nextEvent();
        handle(event);
        if (event.kind == Event::Kind::Done &&
            (event.report.outcome == TFileConversion::Outcome::Stop ||
             event.report.outcome == TFileConversion::Outcome::Cancelled))
            starting = false;
    }

    // Only the first `next` entries were started. Failed ones go into no list; finishRun notices
    // them because the converted count falls short of the entries. Outputs and sources stay
    // parallel.
    int converted = 0;
    QStringList outputs;
    QStringList sources;
    QStringList cancelledOutputs;
    for (int n = 0; n < next; ++n) {
        const File &file = m_files[size_t(n)];
        if (file.outcome == TFileConversion::Outcome::Converted) {
            ++converted;
            outputs << file.output;
            sources << m_inputs.at(n);
        } else if (file.outcome == TFileConversion::Outcome::Cancelled) {
            cancelledOutputs << file.output;
        }
    }

    const QDateTime end = QDateTime::currentDateTime();
    log({QStringLiteral("-------------------------------------"),
         QStringLiteral("Start          : ") + timeText(m_job.m_begin),
         QStringLiteral("Ende          : ") + timeText(end),
         QStringLiteral("Benötigte Zeit: ") + FormatJobTime(m_job.m_begin.secsTo(end)), QString()});
    // finishRun does not take the cancelled outputs, so they are stored first; it sends the result
    // out at its end.
    m_control.post([job = &m_job, converted, outputs, sources, cancelledOutputs] {
        job->m_result.cancelledOutputs = cancelledOutputs;
        job->finishRun(converted, outputs, sources);
    });
}

// --- on the owning thread -------------------------------------------------------------------

TConversionJob::TConversionJob(const QStringList &inputs, const TConversionSettings &settings,
                               Prompter &prompter, QObject *parent)
    : WorkerJob(
          [this](Control &control) {
              Worker worker(*this, control);
              worker.run();
          },
          parent),
      m_inputs(inputs), m_settings(settings), m_prompter(prompter) {}

TConversionJob::~TConversionJob() = default;

// All state is reset before the base class starts the work, because the worker reads m_begin and
// posts into the log and display.
void TConversionJob::beginWork() {
    m_display = TConversionDisplay();
    m_result = TConversionResult();
    m_log.clear();
    m_begin = m_start = QDateTime::currentDateTime();
    m_heldSince = QDateTime();
    Q_EMIT logCleared();
    Q_EMIT displayChanged(m_display);
    WorkerJob::beginWork();
}

bool TConversionJob::pauseWork() {
    m_heldSince = QDateTime::currentDateTime();
    return WorkerJob::pauseWork();
}

// Shifts m_start by the length of the pause. Started at 10:00, held from 10:05 to 10:07, it
// becomes 10:02, so at 10:08 the window shows 6 minutes. m_begin stays, so the time in the closing
// log lines includes pauses.
void TConversionJob::resumeWork() {
    if (m_heldSince.isValid())
        m_start = m_start.addMSecs(m_heldSince.msecsTo(QDateTime::currentDateTime()));
    m_heldSince = QDateTime();
    WorkerJob::resumeWork();
}

bool TConversionJob::requestCancel() {
    if (!isRunning() || cancelRequested())
        return cancelRequested();
    // A job that was already paused before the question stays paused after a No.
    const bool wasPaused = isPaused();
    pause();
    const bool yes = m_prompter.askYesNo(QStringLiteral("Wirklich Abbrechen?"));
    if (yes) {
        appendLog({QString(), QStringLiteral("--> Prozessabbruch angefordert!"),
                   QStringLiteral("--> Operationen werden beendet. "), QString()});
        cancel();
    } else if (!wasPaused) {
        resume();
    }
    return yes;
}

void TConversionJob::appendLog(const QStringList &lines) {
    m_log += lines;
    Q_EMIT logAppended(lines);
}

// The worker's copy replaces the whole display and carries default times, so they are filled in
// anew on each call. The estimate is the whole duration, not the rest: 30 seconds for 25 of 100
// bytes gives 120 seconds. It is calculated in double because milliseconds times bytes could
// overflow qint64.
void TConversionJob::showDisplay(const TConversionDisplay &display, qint64 done, qint64 total) {
    m_display = display;
    const qint64 elapsedMs = m_start.msecsTo(QDateTime::currentDateTime());
    m_display.elapsedText = FormatJobTime(elapsedMs / 1000);
    if (done > 0 && total > 0)
        m_display.estimateText = FormatJobTime(qint64(double(elapsedMs) * total / done / 1000));
    reportProgress(m_display.totalBar, 100,
                   m_display.counterText + QLatin1Char(' ') + m_display.fileText);
    Q_EMIT displayChanged(m_display);
}

void TConversionJob::finishRun(int converted, const QStringList &outputs,
                               const QStringList &sources) {
    const TConversionTexts texts = ConversionTexts(m_settings.kind);
    TConversionResult &r = m_result;
    // Taken from the request, not from the files' outcomes: a cancel that comes after the last
    // file was converted still counts and suppresses the after-job actions.
    r.cancelled = cancelRequested();
    r.converted = converted;
    r.entries = int(m_inputs.size());
    // Also true when a cancel left entries unconverted, which is why the error texts below check
    // for cancelled first.
    r.errorFlag = converted != r.entries;
    r.outputs = outputs;

    m_display.totalBar = 100;
    m_display.totalPercentText = percentText(100);
    Q_EMIT displayChanged(m_display);

    QStringList lines{QStringLiteral("%1 Dateien konvertiert.").arg(converted)};
    if (!r.cancelled && r.errorFlag)
        lines << QString() << QStringLiteral("Beim Decodieren sind Fehler aufgetreten!")
              << QString();
    lines << QStringLiteral("Konvertierung beendet.");
    if (!r.cancelled && m_settings.eraseAfter)
        lines << QString() << (r.errorFlag ? texts.errorKeepNote : texts.deletionNote);
    // Must come before SaveJobLog, or the saved file would lack the closing lines.
    appendLog(lines);

    if (!r.cancelled) {
        // Sources go to the trash only when every one of them was converted.
        if (!r.errorFlag && m_settings.eraseAfter)
            r.toTrash = sources;
        // Unlike the trash, clearing the list and loading the outputs do not depend on errorFlag;
        // they also happen when some files failed.
        r.clearList = m_settings.eraseList;
        if (m_settings.loadOutputs)
            r.toLoad = outputs;
    }
    if (m_settings.protokoll) {
        // The name is kept even if saving fails; logSaved tells the two cases apart. The folder is
        // made first, and without it no save is tried.
        r.logFile =
            LogFileNameFor(m_settings.logFolder, texts.logFileName, QDateTime::currentDateTime());
        r.logSaved =
            QDir().mkpath(QFileInfo(r.logFile).absolutePath()) && SaveJobLog(r.logFile, m_log);
    }
    Q_EMIT conversionFinished(r);
}
