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

TEncodeJob::TEncodeJob(TJobList &jobList, const TEncodeJobSettings &settings, TProzessVar &state,
                       Prompter &prompter, TID3v1 &v1, TID3v2 &v2, QObject *parent)
    : BackgroundJob(parent), m_jobList(jobList), m_settings(settings), m_state(state),
      m_prompter(prompter), m_v1(v1), m_v2(v2) {
    // A re-encode never writes beside its sources: the source would be its own output.
    if (m_settings.kind == JobReEncode)
        m_settings.besideSource = false;
    m_runner.SetDefaultErrorMode(true);
    m_runner.OnData = [this](TRedirector &, const QByteArray &bytes) { OnOutput(bytes, false); };
    m_runner.OnErrorData = [this](TRedirector &, const QByteArray &bytes) {
        OnOutput(bytes, true);
    };
    m_runner.OnTerminated = [this](TRedirector &) { FileEnded(); };
}

TEncodeJob::~TEncodeJob() = default;

void TEncodeJob::beginWork() {
    m_running = true;
    m_result = TEncodeJobResult();
    m_display = TLameDisplay();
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
    // The first file starts once the caller's event loop (the progress window) runs.
    QTimer::singleShot(0, this, &TEncodeJob::NextFile);
}

bool TEncodeJob::HandlesInput(const QString &path) const {
    if (m_settings.kind == JobDecode)
        return IsJobInput(JobDecode, path);
    return IsJobInput(JobEncode, path) || IsJobInput(JobDecode, path);
}

void TEncodeJob::NextFile() {
    // Posted again around a pause and a cancel: one lame at a time, none while paused.
    if (!m_running || isPaused() || m_runner.Running())
        return;
    const int count = int(m_jobList.paths.size());
    while (!cancelRequested() && m_state.counter <= count) {
        const int number = m_state.counter;
        const QString input = m_jobList.paths.at(number - 1);
        m_log << QStringLiteral(">--------------------------------------<");
        if (!HandlesInput(input)) {
            ++m_state.counter;
            reportItem(number - 1, JobItemOutcome::Skipped);
            continue;
        }

        const QDateTime now = QDateTime::currentDateTime();
        m_state.StartFile(QFileInfo(input).size() / 1000, now);
        QString output =
            OutputNameFor(input, m_settings.kind, m_settings.besideSource, m_settings.encodeFolder);
        if (m_settings.subFolder)
            output = MirrorSourceFolder(output, input);

        m_tag = TEncodeID3Tag();
        if (m_settings.kind == JobEncode && !output.isEmpty()) {
            Set_LAME_ID3Tag_Parameter(output, number, m_settings.noHeaderWrite, m_tag,
                                      &m_settings.discTags);
        } else if (m_settings.kind == JobReEncode && !output.isEmpty()) {
            if (QFileInfo::exists(output))
                output = RecodeNameFor(output);
            m_tag.Tag = ReadTags(input, false, m_v1, m_v2);
            m_tag.SourcePath = input;
            m_tag.TargetPath = output;
            m_tag.Armed = m_tag.Tag.TagKind != 0 && m_tag.Tag.TagKind != 255;
        }

        ++m_state.counter;
        m_currentNumber = number;
        m_currentInput = input;
        m_currentOutput = output;
        if (output.isEmpty()) {
            // The mirrored folder could not be made: this file fails, the job goes on.
            m_log << QStringLiteral("Kein Zielordner für \"%1\".").arg(input);
            TEncodeFileResult r;
            r.input = input;
            m_result.errorFlag = true;
            EndFile(number, r);
            continue;
        }
        m_jobList.paths[number - 1] = output;

        // lame leaves an existing output alone when it cannot read its input; remember
        // the old file so it is never taken for this run's result.
        const QFileInfo before(output);
        m_oldOutputTime = before.exists() ? before.lastModified() : QDateTime();
        m_oldOutputSize = before.exists() ? before.size() : -1;

        if (m_settings.kind == JobDecode)
            m_reader = std::make_unique<TDecodeOutputReader>(m_state, m_log, m_display);
        else
            m_reader = std::make_unique<TEncodeOutputReader>(m_state, m_log, m_display);

        const bool decode = m_settings.kind == JobDecode &&
                            !m_settings.switches.contains(QLatin1String("--decode"));
        m_runner.SetArguments(
            lameFileJobArguments(m_settings.lamePath, m_settings.switches, input, output, decode));
        m_runner.SetInitialPriority(m_settings.priority + 1);
        m_progressText = QStringLiteral("%1 %2/%3 %4")
                             .arg(CodingCaption())
                             .arg(number)
                             .arg(count)
                             .arg(QFileInfo(input).fileName());
        Q_EMIT fileStarted(number, count, input, output);
        reportProgress(m_display.totalBar, 100, m_progressText);
        try {
            m_runner.Execute();
            return; // FileEnded goes on
        } catch (const ERedirectorError &e) {
            m_log << e.text();
            TEncodeFileResult r;
            r.input = input;
            r.output = output;
            r.encoderError = true;
            m_result.errorFlag = true;
            EndFile(number, r);
        }
    }
    Finish();
}

void TEncodeJob::OnOutput(const QByteArray &bytes, bool standardError) {
    if (!m_reader)
        return;
    m_reader->Read(bytes, m_runner.Finished(), standardError, QDateTime::currentDateTime());
    const TLameDisplay &d = m_reader->Display();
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

void TEncodeJob::FileEnded() {
    TEncodeFileResult r;
    r.input = m_currentInput;
    r.output = m_currentOutput;
    r.encoderError = m_reader && m_reader->FailedFlag();
    r.encoderWarning = m_reader && m_reader->ErrorFlag() && !r.encoderError;
    m_reader.reset();
    const int number = m_currentNumber;
    m_currentNumber = 0;

    const QFileInfo after(r.output);
    bool written = after.exists() && after.size() > 0 &&
                   !(after.lastModified() == m_oldOutputTime && after.size() == m_oldOutputSize);
    if (!cancelRequested() && !m_runner.ChildExitCode()) {
        // lame ended by a signal (crashed or killed from outside): what it wrote is cut off
        // and must never pass for this job's output.
        r.encoderError = true;
        m_log << QStringLiteral("lame wurde vorzeitig beendet.");
        if (written) {
            QFile::remove(r.output);
            m_log << QStringLiteral("Unvollständige Datei \"%1\" wurde gelöscht.").arg(r.output);
            written = false;
        }
    }
    if (cancelRequested()) {
        // The partial output of a cancelled file is useless; an older file lame never
        // touched stays.
        if (written)
            QFile::remove(r.output);
        EndFile(number, r);
        Finish();
        return;
    }

    r.ok = written && !r.encoderError;
    if (r.ok) {
        r.tagged = WriteJobTags(m_tag, m_v1, m_v2);
        m_result.produced << r.output;
    } else {
        m_result.errorFlag = true;
        if (!written)
            m_log << QStringLiteral("Datei \"%1\" wurde nicht erzeugt.").arg(r.output);
    }
    m_result.errorFlag = m_result.errorFlag || r.encoderError || r.encoderWarning;
    m_state.doneBefore += m_state.fileSize;
    m_state.done = m_state.doneBefore;
    m_display.fileBar = 100;
    m_display.filePercentText = QStringLiteral("100%");
    // The throttled display may have skipped the end of the file; the totals catch up.
    ShowJobTotals(m_state, m_display);
    PublishDisplay();
    EndFile(number, r);
    // Posted, so the runner has returned from its callback before the next file starts.
    QTimer::singleShot(0, this, &TEncodeJob::NextFile);
}

bool TEncodeJob::RequestCancel() {
    if (!m_running || cancelRequested())
        return cancelRequested();
    const bool suspended = m_runner.Suspend();
    const QDateTime asked = QDateTime::currentDateTime();
    const bool yes = m_prompter.askYesNo(QStringLiteral("Sie möchten den Vorgang Abbrechen?"));
    // The time the question was open does not count as elapsed.
    m_state.jobStart = m_state.jobStart.addMSecs(asked.msecsTo(QDateTime::currentDateTime()));
    if (suspended && !isPaused())
        m_runner.Resume();
    if (!yes)
        return false;
    cancel();
    return true;
}

bool TEncodeJob::pauseWork() {
    // Between two files nothing runs: NextFile holds the next one back.
    m_runner.Suspend();
    return true;
}

void TEncodeJob::resumeWork() {
    if (!m_runner.Resume())
        QTimer::singleShot(0, this, &TEncodeJob::NextFile);
}

void TEncodeJob::cancelWork() {
    if (m_runner.Running())
        m_runner.Terminate(1); // FileEnded finishes the job
    else
        QTimer::singleShot(0, this, &TEncodeJob::NextFile);
}

void TEncodeJob::SetPriority(int index) {
    m_settings.priority = qBound(0, index, 3);
    m_runner.ChangePriority(m_settings.priority + 1);
}

void TEncodeJob::Finish() {
    if (!m_running)
        return;
    m_running = false;
    m_currentNumber = 0;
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
