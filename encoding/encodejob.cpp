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
                               TEncodeID3Tag &tag) {
    tag = TEncodeID3Tag();
    tag.Armed = !noHeaderWrite;
    tag.TargetPath = target;
    tag.Tag.TagKind = 2;
    const QString name = QFileInfo(target).fileName();
    tag.Tag.V2Title = name.left(name.size() - 4);
    tag.Tag.V2Track = QString::number(number);
}

TEncodeJob::TEncodeJob(TJobList &jobList, const TEncodeJobSettings &settings, TProzessVar &state,
                       Prompter &prompter, TID3v1 &v1, TID3v2 &v2, QObject *parent)
    : BackgroundJob(parent), FJobList(jobList), FSettings(settings), FState(state),
      FPrompter(prompter), FV1(v1), FV2(v2) {
    // A re-encode never writes beside its sources: the source would be its own output.
    if (FSettings.kind == JobReEncode)
        FSettings.besideSource = false;
    FRunner.SetDefaultErrorMode(true);
    FRunner.OnData = [this](TRedirector &, const QByteArray &bytes) { OnOutput(bytes, false); };
    FRunner.OnErrorData = [this](TRedirector &, const QByteArray &bytes) { OnOutput(bytes, true); };
    FRunner.OnTerminated = [this](TRedirector &) { FileEnded(); };
}

TEncodeJob::~TEncodeJob() = default;

void TEncodeJob::beginWork() {
    FRunning = true;
    FResult = TEncodeJobResult();
    FDisplay = TLameDisplay();
    FProgressText.clear();
    const QDateTime now = QDateTime::currentDateTime();
    FState.Reset(now);
    FState.total = FJobList.total;
    FState.switches = FSettings.switches;
    FLog.clear();
    FLog << QStringLiteral("Protokoll") << QStringLiteral("---------")
         << QStringLiteral("Erz. Datum: ") + now.toString(QStringLiteral("dd.MM.yyyy"))
         << QStringLiteral("Start Zeit: ") + now.toString(QStringLiteral("HH:mm:ss")) << QString();
    if (FSettings.kind != JobDecode)
        FLog << FSettings.switchSummary;
    FLog << QString();
    // The first file starts once the caller's event loop (the progress window) runs.
    QTimer::singleShot(0, this, &TEncodeJob::NextFile);
}

bool TEncodeJob::HandlesInput(const QString &path) const {
    if (FSettings.kind == JobDecode)
        return IsJobInput(JobDecode, path);
    return IsJobInput(JobEncode, path) || IsJobInput(JobDecode, path);
}

void TEncodeJob::NextFile() {
    // Posted again around a pause and a cancel: one lame at a time, none while paused.
    if (!FRunning || isPaused() || FRunner.Running())
        return;
    const int count = int(FJobList.paths.size());
    while (!cancelRequested() && FState.counter <= count) {
        const int number = FState.counter;
        const QString input = FJobList.paths.at(number - 1);
        FLog << QStringLiteral(">--------------------------------------<");
        if (!HandlesInput(input)) {
            ++FState.counter;
            reportItem(number - 1, JobItemOutcome::Skipped);
            continue;
        }

        const QDateTime now = QDateTime::currentDateTime();
        FState.StartFile(QFileInfo(input).size() / 1000, now);
        QString output =
            OutputNameFor(input, FSettings.kind, FSettings.besideSource, FSettings.encodeFolder);
        if (FSettings.subFolder)
            output = MirrorSourceFolder(output, input);

        FTag = TEncodeID3Tag();
        if (FSettings.kind == JobEncode && !output.isEmpty()) {
            Set_LAME_ID3Tag_Parameter(output, number, FSettings.noHeaderWrite, FTag);
        } else if (FSettings.kind == JobReEncode && !output.isEmpty()) {
            if (QFileInfo::exists(output))
                output = RecodeNameFor(output);
            FTag.Tag = ReadTags(input, false, FV1, FV2);
            FTag.SourcePath = input;
            FTag.TargetPath = output;
            FTag.Armed = FTag.Tag.TagKind != 0 && FTag.Tag.TagKind != 255;
        }

        ++FState.counter;
        FCurrentNumber = number;
        FCurrentInput = input;
        FCurrentOutput = output;
        if (output.isEmpty()) {
            // The mirrored folder could not be made: this file fails, the job goes on.
            FLog << QStringLiteral("Kein Zielordner für \"%1\".").arg(input);
            TEncodeFileResult r;
            r.input = input;
            FResult.errorFlag = true;
            EndFile(number, r);
            continue;
        }
        FJobList.paths[number - 1] = output;

        // lame leaves an existing output alone when it cannot read its input; remember
        // the old file so it is never taken for this run's result.
        const QFileInfo before(output);
        FOldOutputTime = before.exists() ? before.lastModified() : QDateTime();
        FOldOutputSize = before.exists() ? before.size() : -1;

        if (FSettings.kind == JobDecode)
            FReader = std::make_unique<TDecodeOutputReader>(FState, FLog);
        else
            FReader = std::make_unique<TEncodeOutputReader>(FState, FLog);

        const bool decode =
            FSettings.kind == JobDecode && !FSettings.switches.contains(QLatin1String("--decode"));
        FRunner.SetArguments(
            lameFileJobArguments(FSettings.lamePath, FSettings.switches, input, output, decode));
        FRunner.SetInitialPriority(FSettings.priority + 1);
        FProgressText = QStringLiteral("%1 %2/%3 %4")
                            .arg(CodingCaption())
                            .arg(number)
                            .arg(count)
                            .arg(QFileInfo(input).fileName());
        Q_EMIT fileStarted(number, count, input, output);
        reportProgress(FDisplay.totalBar, 100, FProgressText);
        try {
            FRunner.Execute();
            return; // FileEnded goes on
        } catch (const ERedirectorError &e) {
            FLog << e.text();
            TEncodeFileResult r;
            r.input = input;
            r.output = output;
            r.encoderError = true;
            FResult.errorFlag = true;
            EndFile(number, r);
        }
    }
    Finish();
}

void TEncodeJob::OnOutput(const QByteArray &bytes, bool standardError) {
    if (!FReader)
        return;
    FReader->Read(bytes, FRunner.Finished(), standardError, QDateTime::currentDateTime());
    const TLameDisplay &d = FReader->Display();
    if (!sameDisplay(d, FDisplay)) {
        FDisplay = d;
        PublishDisplay();
    }
}

void TEncodeJob::PublishDisplay() {
    Q_EMIT displayChanged(FDisplay);
    reportProgress(FDisplay.totalBar, 100, FProgressText);
}

void TEncodeJob::EndFile(int number, const TEncodeFileResult &result) {
    FResult.files << result;
    if (result.ok)
        reportItem(number - 1, JobItemOutcome::Ok);
    else
        reportItem(number - 1, JobItemOutcome::Failed,
                   QStringLiteral("Datei \"%1\" wurde nicht erzeugt.").arg(result.output));
}

void TEncodeJob::FileEnded() {
    TEncodeFileResult r;
    r.input = FCurrentInput;
    r.output = FCurrentOutput;
    r.encoderError = FReader && FReader->ErrorFlag();
    FReader.reset();
    const int number = FCurrentNumber;
    FCurrentNumber = 0;

    const QFileInfo after(r.output);
    bool written = after.exists() && after.size() > 0 &&
                   !(after.lastModified() == FOldOutputTime && after.size() == FOldOutputSize);
    if (!cancelRequested() && !FRunner.ChildExitCode()) {
        // lame ended by a signal (crashed or killed from outside): what it wrote is cut off
        // and must never pass for this job's output.
        r.encoderError = true;
        FLog << QStringLiteral("lame wurde vorzeitig beendet.");
        if (written) {
            QFile::remove(r.output);
            FLog << QStringLiteral("Unvollständige Datei \"%1\" wurde gelöscht.").arg(r.output);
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
        r.tagged = WriteJobTags(FTag, FV1, FV2);
        FResult.produced << r.output;
    } else {
        FResult.errorFlag = true;
        if (!written)
            FLog << QStringLiteral("Datei \"%1\" wurde nicht erzeugt.").arg(r.output);
    }
    FResult.errorFlag = FResult.errorFlag || r.encoderError;
    FState.doneBefore += FState.fileSize;
    FState.done = FState.doneBefore;
    FDisplay.fileBar = 100;
    FDisplay.filePercentText = QStringLiteral("100%");
    // The throttled display may have skipped the end of the file; the totals catch up.
    ShowJobTotals(FState, FDisplay);
    PublishDisplay();
    EndFile(number, r);
    // Posted, so the runner has returned from its callback before the next file starts.
    QTimer::singleShot(0, this, &TEncodeJob::NextFile);
}

bool TEncodeJob::RequestCancel() {
    if (!FRunning || cancelRequested())
        return cancelRequested();
    const bool suspended = FRunner.Suspend();
    const QDateTime asked = QDateTime::currentDateTime();
    const bool yes = FPrompter.askYesNo(QStringLiteral("Sie möchten den Vorgang Abbrechen?"));
    // The time the question was open does not count as elapsed.
    FState.jobStart = FState.jobStart.addMSecs(asked.msecsTo(QDateTime::currentDateTime()));
    if (suspended && !isPaused())
        FRunner.Resume();
    if (!yes)
        return false;
    cancel();
    return true;
}

bool TEncodeJob::pauseWork() {
    // Between two files nothing runs: NextFile holds the next one back.
    FRunner.Suspend();
    return true;
}

void TEncodeJob::resumeWork() {
    if (!FRunner.Resume())
        QTimer::singleShot(0, this, &TEncodeJob::NextFile);
}

void TEncodeJob::cancelWork() {
    if (FRunner.Running())
        FRunner.Terminate(1); // FileEnded finishes the job
    else
        QTimer::singleShot(0, this, &TEncodeJob::NextFile);
}

void TEncodeJob::SetPriority(int index) {
    FSettings.priority = qBound(0, index, 3);
    FRunner.ChangePriority(FSettings.priority + 1);
}

void TEncodeJob::Finish() {
    if (!FRunning)
        return;
    FRunning = false;
    FCurrentNumber = 0;
    const QDateTime now = QDateTime::currentDateTime();
    FResult.cancelled = cancelRequested();
    const bool error = FResult.errorFlag;

    if (!FResult.cancelled && FSettings.kind != JobReEncode) {
        if (!error && FSettings.eraseAfterEncode) {
            FLog << QStringLiteral("Alle Dateien werden in den Papierkorb verschoben.");
            for (const TEncodeFileResult &f : std::as_const(FResult.files))
                if (f.ok)
                    FResult.toTrash << f.input;
        }
        if (!error && FSettings.eraseList) {
            FLog << QStringLiteral("Dateiliste wird gelöscht.");
            FResult.clearList = true;
        }
        if (FSettings.shutdownAfterJob) {
            FLog << QStringLiteral("PC wird herunter gefahren.");
            FResult.shutdownRequested = true;
        }
    }

    FLog << QStringLiteral("=========") << QStringLiteral("Ende Zeit: ") + nowTime()
         << QStringLiteral("Benötigt Zeit: ") + FormatJobTime(FState.jobStart.secsTo(now));

    if (error || FSettings.protokoll) {
        const QString name = JobLogFileName(FSettings.logFolder, now);
        if (SaveJobLog(name, FLog))
            FResult.logFile = name;
        if (error)
            FPrompter.showError(QStringLiteral("Es ist ein Fehler bei der Codierung "
                                               "aufgetreten!\rEs wird nun das Protokoll "
                                               "angezeigt!"));
    }

    if (!FResult.cancelled && !error && FSettings.codeFilesLoad)
        FResult.toLoad = FResult.produced;
    FJobList.Clear();
    Q_EMIT jobFinished(FResult);
    reportFinished();
}
