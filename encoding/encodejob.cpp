#include "encoding/encodejob.h"

#include "core/prompter.h"
#include "encoding/lameinvocation.h"
#include "encoding/lamesettings.h"
#include "encoding/prozessvar.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

bool sameDisplay(const TLameDisplay &a, const TLameDisplay &b) {
    return a.version == b.version && a.cpuInfo == b.cpuInfo && a.filter == b.filter &&
           a.codingInfo == b.codingInfo && a.updates == b.updates && a.fileBar == b.fileBar &&
           a.totalBar == b.totalBar && a.filePercentText == b.filePercentText;
}

QString nowTime() {
    return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QString EncodeJobSwitches(JobKind kind, const TLameSettings &s, const TLameVersion &version,
                          QStringList &summary) {
    if (kind == JobDecode)
        return lameDecodeSwitches(s, version);
    return Get_LAME_Parameter(s, version, summary);
}

void Set_LAME_ID3Tag_Parameter(const QString &target, int number, bool noHeaderWrite,
                               TEncodeID3Tag &tag, const TDiscTags *disc) {
    tag = TEncodeID3Tag();
    tag.Armed = !noHeaderWrite;
    tag.TargetPath = target;
    if (disc && disc->trackCount() > 0) {
        tag.Tag = disc->entryTag(number);
        return;
    }
    tag.Tag.TagKind = 2;
    const QString name = QFileInfo(target).fileName();
    tag.Tag.V2Title = name.left(name.size() - 4);
    tag.Tag.V2Track = QString::number(number);
}

// One lame at work: its runner, its output reader, its own progress state (so each
// file's percentage and carried line stay its own) and the log lines of its file.
struct TEncodeJob::Slot {
    TRedirector runner;
    std::unique_ptr<TLameOutputReader> reader;
    TProzessVar state;
    QStringList log;
    TEncodeID3Tag tag;
    int number = 0; // the file it runs; 0 when free
    QString input;
    QString output;
    int readerUpdates = 0;   // the reader's progress refreshes already summed up
    QDateTime oldOutputTime; // the output as it was before lame ran
    qint64 oldOutputSize = -1;
};

TEncodeJob::TEncodeJob(TJobList &jobList, const TEncodeJobSettings &settings, TProzessVar &state,
                       Prompter &prompter, TID3v1 &v1, TID3v2 &v2, QObject *parent)
    : BackgroundJob(parent), m_jobList(jobList), m_settings(settings), m_state(state),
      m_prompter(prompter), m_v1(v1), m_v2(v2) {
    // A re-encode never writes beside its sources: the source would be its own output.
    if (m_settings.kind == JobReEncode)
        m_settings.besideSource = false;
    m_settings.encoderCount = qBound(1, m_settings.encoderCount, 32);
    for (int i = 0; i < m_settings.encoderCount; ++i) {
        auto slot = std::make_unique<Slot>();
        Slot *s = slot.get();
        s->runner.SetDefaultErrorMode(true);
        s->runner.OnData = [this, s](TRedirector &, const QByteArray &bytes) {
            OnOutput(*s, bytes, false);
        };
        s->runner.OnErrorData = [this, s](TRedirector &, const QByteArray &bytes) {
            OnOutput(*s, bytes, true);
        };
        s->runner.OnTerminated = [this, s](TRedirector &) { FileEnded(*s); };
        m_slots.push_back(std::move(slot));
    }
}

TEncodeJob::~TEncodeJob() = default;

void TEncodeJob::beginWork() {
    m_running = true;
    m_result = TEncodeJobResult();
    m_display = TLameDisplay();
    m_ended.clear();
    m_nextToPass = 1;
    m_progressText.clear();
    const QDateTime now = QDateTime::currentDateTime();
    m_state.Reset(now);
    m_state.total = m_jobList.total;
    m_state.switches = m_settings.switches;
    m_log.clear();
    m_log << QStringLiteral("Protokoll") << QStringLiteral("---------")
          << QStringLiteral("Erz. Datum: ") + now.toString(QStringLiteral("dd.MM.yyyy"))
          << QStringLiteral("Start Zeit: ") + now.toString(QStringLiteral("HH:mm:ss")) << QString();
    if (m_settings.kind != JobDecode)
        m_log << m_settings.switchSummary;
    m_log << QString();
    // The first files start once the caller's event loop (the progress window) runs.
    QTimer::singleShot(0, this, &TEncodeJob::NextFile);
}

bool TEncodeJob::HandlesInput(const QString &path) const {
    if (m_settings.kind == JobDecode)
        return IsJobInput(JobDecode, path);
    return IsJobInput(JobEncode, path) || IsJobInput(JobDecode, path);
}

TEncodeJob::Slot *TEncodeJob::FreeSlot() const {
    for (const std::unique_ptr<Slot> &slot : m_slots)
        if (slot->number == 0)
            return slot.get();
    return nullptr;
}

bool TEncodeJob::AnyRunning() const {
    return std::any_of(m_slots.cbegin(), m_slots.cend(),
                       [](const std::unique_ptr<Slot> &slot) { return slot->number != 0; });
}

bool TEncodeJob::RunsOutput(const QString &output) const {
    return std::any_of(m_slots.cbegin(), m_slots.cend(),
                       [&output](const std::unique_ptr<Slot> &slot) {
                           return slot->number != 0 && slot->output == output;
                       });
}

int TEncodeJob::CurrentNumber() const {
    const QList<TRunningFile> running = RunningFiles();
    return running.isEmpty() ? 0 : running.constFirst().number;
}

QString TEncodeJob::CurrentOutput() const {
    const int number = CurrentNumber();
    for (const std::unique_ptr<Slot> &slot : m_slots)
        if (number != 0 && slot->number == number)
            return slot->output;
    return QString();
}

QList<TRunningFile> TEncodeJob::RunningFiles() const {
    QList<TRunningFile> files;
    for (const std::unique_ptr<Slot> &slot : m_slots)
        if (slot->number != 0)
            files << TRunningFile{slot->number, slot->input, int(slot->state.filePercent)};
    std::sort(files.begin(), files.end(),
              [](const TRunningFile &a, const TRunningFile &b) { return a.number < b.number; });
    return files;
}

void TEncodeJob::NextFile() {
    // Posted again around a pause, a cancel and each file's end: free encoders take the
    // next files, none while paused.
    if (!m_running || isPaused())
        return;
    const int count = int(m_jobList.paths.size());
    while (!cancelRequested() && m_state.counter <= count) {
        Slot *slot = FreeSlot();
        if (!slot)
            return;
        const int number = m_state.counter;
        const QString input = m_jobList.paths.at(number - 1);
        QStringList log{QStringLiteral(">--------------------------------------<")};
        if (!HandlesInput(input)) {
            ++m_state.counter;
            Conclude(number, Ended{TEncodeFileResult(), log, true});
            continue;
        }

        QString output =
            OutputNameFor(input, m_settings.kind, m_settings.besideSource, m_settings.encodeFolder);
        if (m_settings.subFolder)
            output = MirrorSourceFolder(output, input);
        if (m_settings.kind == JobReEncode && !output.isEmpty() && QFileInfo::exists(output))
            output = RecodeNameFor(output);
        // Two sources of the same name end in the same output: the later one waits for the
        // earlier, so it overwrites a whole file as with one encoder, never one being
        // written.
        if (!output.isEmpty() && RunsOutput(output))
            return;

        const QDateTime now = QDateTime::currentDateTime();
        m_state.StartFile(QFileInfo(input).size() / 1000, now);
        slot->tag = TEncodeID3Tag();
        if (m_settings.kind == JobEncode && !output.isEmpty()) {
            Set_LAME_ID3Tag_Parameter(output, number, m_settings.noHeaderWrite, slot->tag,
                                      &m_settings.discTags);
        } else if (m_settings.kind == JobReEncode && !output.isEmpty()) {
            slot->tag.Tag = ReadTags(input, false, m_v1, m_v2);
            slot->tag.SourcePath = input;
            slot->tag.TargetPath = output;
            slot->tag.Armed = slot->tag.Tag.TagKind != 0 && slot->tag.Tag.TagKind != 255;
        }

        ++m_state.counter;
        TEncodeFileResult r;
        r.input = input;
        if (output.isEmpty()) {
            // The mirrored folder could not be made: this file fails, the job goes on.
            log << QStringLiteral("Kein Zielordner für \"%1\".").arg(input);
            m_result.errorFlag = true;
            Conclude(number, Ended{r, log});
            continue;
        }
        m_jobList.paths[number - 1] = output;
        r.output = output;

        // lame leaves an existing output alone when it cannot read its input; remember
        // the old file so it is never taken for this run's result.
        const QFileInfo before(output);
        slot->oldOutputTime = before.exists() ? before.lastModified() : QDateTime();
        slot->oldOutputSize = before.exists() ? before.size() : -1;

        slot->number = number;
        slot->input = input;
        slot->output = output;
        slot->log = log;
        slot->readerUpdates = m_display.updates;
        // The file's own progress starts from the job's: one encoder goes on exactly as
        // the job state would.
        slot->state = m_state;
        if (m_settings.kind == JobDecode)
            slot->reader = std::make_unique<TDecodeOutputReader>(slot->state, slot->log, m_display);
        else
            slot->reader = std::make_unique<TEncodeOutputReader>(slot->state, slot->log, m_display);

        const bool decode = m_settings.kind == JobDecode &&
                            !m_settings.switches.contains(QLatin1String("--decode"));
        slot->runner.SetArguments(
            lameFileJobArguments(m_settings.lamePath, m_settings.switches, input, output, decode));
        slot->runner.SetInitialPriority(m_settings.priority + 1);
        m_progressText = QStringLiteral("%1 %2/%3 %4")
                             .arg(CodingCaption())
                             .arg(number)
                             .arg(count)
                             .arg(QFileInfo(input).fileName());
        Q_EMIT fileStarted(number, count, input, output);
        reportProgress(m_display.totalBar, 100, m_progressText);
        try {
            slot->runner.Execute();
            Q_EMIT runningFilesChanged();
            continue; // FileEnded goes on
        } catch (const ERedirectorError &e) {
            slot->reader.reset();
            slot->number = 0;
            slot->log << e.text();
            r.encoderError = true;
            m_result.errorFlag = true;
            Conclude(number, Ended{r, slot->log});
        }
    }
    if (!AnyRunning())
        Finish();
}

void TEncodeJob::SumUpDone() {
    qint64 running = 0;
    for (const std::unique_ptr<Slot> &slot : m_slots)
        if (slot->number != 0)
            running += slot->state.fileSize * slot->state.filePercent / 100;
    m_state.done = m_state.doneBefore + running;
}

void TEncodeJob::OnOutput(Slot &slot, const QByteArray &bytes, bool standardError) {
    if (!slot.reader)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    slot.reader->Read(bytes, slot.runner.Finished(), standardError, now);
    TLameDisplay d = slot.reader->Display();
    if (d.updates == slot.readerUpdates) {
        // No progress refresh: the job's totals stay as shown, whatever the reader holds.
        d.totalPercentText = m_display.totalPercentText;
        d.totalBar = m_display.totalBar;
        d.title = m_display.title;
        d.totalElapsed = m_display.totalElapsed;
        d.totalEstimate = m_display.totalEstimate;
    } else {
        slot.readerUpdates = d.updates;
        // The job's state keeps the throttle and the percentage column the files found.
        m_state.lastDisplay = slot.state.lastDisplay;
        m_state.percentColumn = slot.state.percentColumn;
        m_state.lastLine = slot.state.lastLine;
        m_state.filePercent = slot.state.filePercent;
        SumUpDone();
        ShowJobTotals(m_state, d);
        // lame's estimate is for its own file; with several at once the job's pace so far
        // tells the total.
        if (m_slots.size() > 1 && m_state.done > 0)
            d.totalEstimate =
                FormatJobTime(m_state.jobStart.secsTo(now) * m_state.total / m_state.done);
        Q_EMIT runningFilesChanged();
    }
    if (!sameDisplay(d, m_display)) {
        m_display = d;
        PublishDisplay();
    }
}

void TEncodeJob::PublishDisplay() {
    Q_EMIT displayChanged(m_display);
    reportProgress(m_display.totalBar, 100, m_progressText);
}

void TEncodeJob::EndFile(int number, const TEncodeFileResult &result) {
    m_result.files << result;
    if (result.ok)
        reportItem(number - 1, JobItemOutcome::Ok);
    else
        reportItem(number - 1, JobItemOutcome::Failed,
                   QStringLiteral("Datei \"%1\" wurde nicht erzeugt.").arg(result.output));
}

void TEncodeJob::Conclude(int number, Ended ended) {
    m_ended[number] = std::move(ended);
    PassOnEnded(false);
}

void TEncodeJob::PassOnEnded(bool all) {
    // In the list's order; at the job's end (`all`) also what waits behind a cancelled or
    // never started file.
    while (!m_ended.empty()) {
        auto first = m_ended.begin();
        if (!all && first->first != m_nextToPass)
            return;
        const int number = first->first;
        const Ended ended = std::move(first->second);
        m_ended.erase(first);
        m_nextToPass = number + 1;
        m_log << ended.log;
        if (ended.skipped) {
            reportItem(number - 1, JobItemOutcome::Skipped);
            continue;
        }
        if (ended.result.ok)
            m_result.produced << ended.result.output;
        EndFile(number, ended.result);
    }
}

void TEncodeJob::FileEnded(Slot &slot) {
    TEncodeFileResult r;
    r.input = slot.input;
    r.output = slot.output;
    r.encoderError = slot.reader && slot.reader->FailedFlag();
    r.encoderWarning = slot.reader && slot.reader->ErrorFlag() && !r.encoderError;
    slot.reader.reset();
    const int number = slot.number;
    slot.number = 0;
    QStringList &log = slot.log;

    const QFileInfo after(r.output);
    bool written =
        after.exists() && after.size() > 0 &&
        !(after.lastModified() == slot.oldOutputTime && after.size() == slot.oldOutputSize);
    if (!cancelRequested() && !slot.runner.ChildExitCode()) {
        // lame ended by a signal (crashed or killed from outside): what it wrote is cut off
        // and must never pass for this job's output.
        r.encoderError = true;
        log << QStringLiteral("lame wurde vorzeitig beendet.");
        if (written) {
            QFile::remove(r.output);
            log << QStringLiteral("Unvollständige Datei \"%1\" wurde gelöscht.").arg(r.output);
            written = false;
        }
    }
    if (cancelRequested()) {
        // The partial output of a cancelled file is useless; an older file lame never
        // touched stays.
        if (written)
            QFile::remove(r.output);
        Conclude(number, Ended{r, log});
        Q_EMIT runningFilesChanged();
        if (!AnyRunning())
            Finish();
        return;
    }

    r.ok = written && !r.encoderError;
    if (r.ok) {
        r.tagged = WriteJobTags(slot.tag, m_v1, m_v2);
    } else {
        m_result.errorFlag = true;
        if (!written)
            log << QStringLiteral("Datei \"%1\" wurde nicht erzeugt.").arg(r.output);
    }
    m_result.errorFlag = m_result.errorFlag || r.encoderError || r.encoderWarning;
    m_state.doneBefore += slot.state.fileSize;
    SumUpDone();
    m_display.fileBar = 100;
    m_display.filePercentText = QStringLiteral("100%");
    // The throttled display may have skipped the end of the file; the totals catch up.
    ShowJobTotals(m_state, m_display);
    PublishDisplay();
    Conclude(number, Ended{r, log});
    Q_EMIT runningFilesChanged();
    // Posted, so the runner has returned from its callback before the next file starts.
    QTimer::singleShot(0, this, &TEncodeJob::NextFile);
}

bool TEncodeJob::RequestCancel() {
    if (!m_running || cancelRequested())
        return cancelRequested();
    QList<Slot *> suspended;
    for (const std::unique_ptr<Slot> &slot : m_slots)
        if (slot->runner.Suspend())
            suspended << slot.get();
    const QDateTime asked = QDateTime::currentDateTime();
    const bool yes = m_prompter.askYesNo(QStringLiteral("Sie möchten den Vorgang Abbrechen?"));
    // The time the question was open does not count as elapsed.
    m_state.jobStart = m_state.jobStart.addMSecs(asked.msecsTo(QDateTime::currentDateTime()));
    for (Slot *slot : std::as_const(suspended))
        slot->state.jobStart = m_state.jobStart;
    if (!isPaused())
        for (Slot *slot : std::as_const(suspended))
            slot->runner.Resume();
    if (!yes)
        return false;
    cancel();
    return true;
}

bool TEncodeJob::pauseWork() {
    // Between two files nothing runs: NextFile holds the next ones back.
    for (const std::unique_ptr<Slot> &slot : m_slots)
        slot->runner.Suspend();
    return true;
}

void TEncodeJob::resumeWork() {
    for (const std::unique_ptr<Slot> &slot : m_slots)
        slot->runner.Resume();
    // Encoders that were free while paused take the next files.
    QTimer::singleShot(0, this, &TEncodeJob::NextFile);
}

void TEncodeJob::cancelWork() {
    bool running = false;
    for (const std::unique_ptr<Slot> &slot : m_slots) {
        if (!slot->runner.Running())
            continue;
        running = true;
        slot->runner.Terminate(1); // FileEnded finishes the job after the last one
    }
    if (!running)
        QTimer::singleShot(0, this, &TEncodeJob::NextFile);
}

void TEncodeJob::SetPriority(int index) {
    m_settings.priority = qBound(0, index, 3);
    for (const std::unique_ptr<Slot> &slot : m_slots)
        slot->runner.ChangePriority(m_settings.priority + 1);
}

void TEncodeJob::Finish() {
    if (!m_running)
        return;
    m_running = false;
    PassOnEnded(true);
    const QDateTime now = QDateTime::currentDateTime();
    m_result.cancelled = cancelRequested();
    const bool error = m_result.errorFlag;

    if (!m_result.cancelled && m_settings.kind != JobReEncode) {
        if (!error && m_settings.eraseAfterEncode) {
            m_log << QStringLiteral("Alle Dateien werden in den Papierkorb verschoben.");
            for (const TEncodeFileResult &f : std::as_const(m_result.files))
                if (f.ok)
                    m_result.toTrash << f.input;
        }
        if (!error && m_settings.eraseList) {
            m_log << QStringLiteral("Dateiliste wird gelöscht.");
            m_result.clearList = true;
        }
        if (m_settings.shutdownAfterJob) {
            m_log << QStringLiteral("PC wird herunter gefahren.");
            m_result.shutdownRequested = true;
        }
    }

    m_log << QStringLiteral("=========") << QStringLiteral("Ende Zeit: ") + nowTime()
          << QStringLiteral("Benötigt Zeit: ") + FormatJobTime(m_state.jobStart.secsTo(now));

    if (error || m_settings.protokoll) {
        const QString name = JobLogFileName(m_settings.logFolder, now);
        if (SaveJobLog(name, m_log))
            m_result.logFile = name;
        if (error)
            m_prompter.showError(QStringLiteral("Es ist ein Fehler bei der Codierung "
                                                "aufgetreten!\rEs wird nun das Protokoll "
                                                "angezeigt!"));
    }

    // A warning leaves its output made: it is loaded like any other. A failed file keeps
    // the whole job's outputs out of the list, for the user to look at the log first.
    const bool anyFailed = std::any_of(m_result.files.cbegin(), m_result.files.cend(),
                                       [](const TEncodeFileResult &f) { return !f.ok; });
    if (!m_result.cancelled && !anyFailed && m_settings.codeFilesLoad)
        m_result.toLoad = m_result.produced;
    m_jobList.Clear();
    Q_EMIT jobFinished(m_result);
    reportFinished();
}
