#include "encoding/conversionjob.h"

#include "core/basserrortext.h"
#include "core/prompter.h"
#include "encoding/fileconversion.h"
#include "encoding/prozessvar.h"
#include "outside/audiodecoder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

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
    Worker(TConversionJob &job, Control &control)
        : m_job(job), m_control(control), m_inputs(job.m_inputs), m_settings(job.m_settings) {}

    void run();

private:
    void log(const QStringList &lines) {
        m_control.post([job = &m_job, lines] { job->appendLog(lines); });
    }
    void publish() {
        m_sinceDisplay.restart();
        m_control.post([job = &m_job, d = m_display, done = m_done, total = m_total] {
            job->showDisplay(d, done, total);
        });
    }
    void progress(qint64 position, qint64 length, qint64 block);
    void showError(const QString &text) {
        m_control.callAndWait([job = &m_job, text] { job->m_prompter.showError(text); });
    }
    QString outputFor(const QString &input) const;

    TConversionJob &m_job;
    Control &m_control;
    const QStringList m_inputs;
    const TConversionSettings m_settings;

    TConversionDisplay m_display;
    QElapsedTimer m_sinceDisplay;
    qint64 m_done = 0;
    qint64 m_total = 0;
};

QString TConversionJob::Worker::outputFor(const QString &input) const {
    const QString output =
        OutputNameFor(input, m_settings.kind, m_settings.besideSource, m_settings.encodeFolder);
    return m_settings.subFolder && !m_settings.besideSource ? MirrorSourceFolder(output, input)
                                                            : output;
}

void TConversionJob::Worker::progress(qint64 position, qint64 length, qint64 block) {
    m_done += block;
    const int file = length > 0 ? int(qBound(qint64(0), position * 100 / length, qint64(100))) : 0;
    const int total = m_total > 0 ? int(qBound(qint64(0), m_done * 100 / m_total, qint64(100))) : 0;
    const bool moved = file != m_display.fileBar || total != m_display.totalBar;
    m_display.fileBar = file;
    m_display.totalBar = total;
    m_display.filePercentText = percentText(file);
    m_display.totalPercentText = percentText(total);
    if (moved || m_sinceDisplay.elapsed() >= DisplayIntervalMs)
        publish();
}

void TConversionJob::Worker::run() {
    m_sinceDisplay.start();
    const bool mp3 = ConversionMakesMp3(m_settings.kind);
    // The total: the decoded length of every entry that opens.
    for (const QString &input : m_inputs) {
        if (!m_control.proceed())
            break;
        int error = 0;
        if (const std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(input, &error))
            m_total += decoder->lengthBytes();
    }
    if (mp3)
        log(m_settings.switchSummary + QStringList{QString()});

    const int count = int(m_inputs.size());
    int converted = 0;
    QStringList outputs;
    QStringList sources;
    QString cancelledOutput;
    for (int n = 1; n <= count && m_control.proceed(); ++n) {
        const QString input = m_inputs.at(n - 1);
        const QFileInfo in(input);
        m_display.counterText = QStringLiteral("%1/%2").arg(n).arg(count);
        m_display.folderText = in.absolutePath() + QLatin1Char('/');
        m_display.fileText = in.fileName();
        m_display.fileBar = 0;
        m_display.filePercentText = percentText(0);
        publish();

        TFileConversion::Request request;
        request.kind = m_settings.kind;
        request.source = input;
        request.output = outputFor(input);
        request.lamePath = m_settings.lamePath;
        request.switches = m_settings.switches;
        if (request.output.isEmpty()) {
            log({QStringLiteral("Fehler: \"%1\". Der Zielordner kann nicht angelegt werden.")
                     .arg(input),
                 QString(), QString()});
            m_control.item(n - 1, JobItemOutcome::Failed, input);
            continue;
        }

        TFileConversion::Callbacks callbacks;
        callbacks.proceed = [this] { return m_control.proceed(); };
        callbacks.log = [this](const QStringList &lines) { log(lines); };
        callbacks.progress = [this](qint64 position, qint64 length, qint64 block) {
            progress(position, length, block);
        };
        callbacks.showError = [this](const QString &text) { showError(text); };
        const TFileConversion::Report report = TFileConversion::run(request, callbacks);

        using Outcome = TFileConversion::Outcome;
        if (report.outcome == Outcome::Converted) {
            ++converted;
            outputs << request.output;
            sources << input;
            m_control.item(n - 1, JobItemOutcome::Ok);
        } else if (report.outcome == Outcome::Cancelled) {
            cancelledOutput = request.output;
            m_control.item(n - 1, JobItemOutcome::Skipped, request.output);
        } else {
            m_control.item(n - 1, JobItemOutcome::Failed, input);
        }
        if (report.outcome == Outcome::Stop || report.outcome == Outcome::Cancelled)
            break;
    }

    const QDateTime end = QDateTime::currentDateTime();
    log({QStringLiteral("-------------------------------------"),
         QStringLiteral("Start          : ") + timeText(m_job.m_begin),
         QStringLiteral("Ende          : ") + timeText(end),
         QStringLiteral("Benötigte Zeit: ") + FormatJobTime(m_job.m_begin.secsTo(end)), QString()});
    m_control.post([job = &m_job, converted, outputs, sources, cancelledOutput] {
        job->m_result.cancelledOutput = cancelledOutput;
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

void TConversionJob::resumeWork() {
    if (m_heldSince.isValid())
        m_start = m_start.addMSecs(m_heldSince.msecsTo(QDateTime::currentDateTime()));
    m_heldSince = QDateTime();
    WorkerJob::resumeWork();
}

bool TConversionJob::requestCancel() {
    if (!isRunning() || cancelRequested())
        return cancelRequested();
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
    r.cancelled = cancelRequested();
    r.converted = converted;
    r.entries = int(m_inputs.size());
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
    appendLog(lines);

    if (!r.cancelled) {
        // Sources go to the trash only when every one of them was converted.
        if (!r.errorFlag && m_settings.eraseAfter)
            r.toTrash = sources;
        r.clearList = m_settings.eraseList;
        if (m_settings.loadOutputs)
            r.toLoad = outputs;
    }
    if (m_settings.protokoll) {
        r.logFile =
            LogFileNameFor(m_settings.logFolder, texts.logFileName, QDateTime::currentDateTime());
        r.logSaved =
            QDir().mkpath(QFileInfo(r.logFile).absolutePath()) && SaveJobLog(r.logFile, m_log);
    }
    Q_EMIT conversionFinished(r);
}
