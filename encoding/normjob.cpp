/*
 * Normalises a list of WAV or MP3 files on a worker thread, while the display, the log signals and
 * the cancel question stay on the owning thread. The worker makes any backups first, then treats
 * the files one by one, and closes the run, even a cancelled one, with a summary and an optional
 * saved log. It keeps its own display and result and posts copies to the job. A cancel request
 * only sets an atomic flag, which the worker picks up at its stopping points and, except for
 * mp3gain, has the user confirm.
 */
#include "encoding/normjob.h"
#include "core/bulogfile.h"

#include "core/filewriteerror.h"
#include "core/prompter.h"
#include "encoding/job.h"
#include "encoding/mp3gain.h"
#include "encoding/prozessvar.h"
#include "encoding/redirector.h"
#include "encoding/wavnormalizer.h"
#include "metadata/replacefile.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <memory>

// For /m/a.wav the setting /bak/_x gives /bak/a_x.wav, /bak/ gives /bak/a.wav and an empty setting
// /m/a_Original.wav. With /x the folder part is empty, so x is a name and the result is /m/ax.wav.
// A path without the extension gets no name part and may equal the file itself, which backup()
// refuses.
QString NormBackupPath(const QString &file, const QString &normEdit, bool mp3) {
    const qsizetype slash = normEdit.lastIndexOf(QLatin1Char('/'));
    const QString folderPart = slash >= 0 ? normEdit.left(slash) : QString();
    QString namePart = slash >= 0 ? normEdit.mid(slash + 1) : normEdit;
    if (folderPart.isEmpty() && namePart.isEmpty())
        namePart = QStringLiteral("_Original");
    QString path =
        folderPart.isEmpty() ? file : folderPart + QLatin1Char('/') + QFileInfo(file).fileName();
    if (!namePart.isEmpty()) {
        const qsizetype at = path.indexOf(mp3 ? QLatin1String(".MP3") : QLatin1String(".WAV"), 0,
                                          Qt::CaseInsensitive);
        if (at >= 0)
            path.insert(at, namePart);
    }
    return path;
}

QString NormParameterText(const TNormalizeSettings &s, bool mp3) {
    // WAV files always go by the percentage, MP3 files only with Gain_NormNormal, which wins over
    // the album choice.
    if (!mp3 || s.Gain_NormNormal)
        return QStringLiteral("Normalisierung auf %1%").arg(s.NormProzent);
    return s.Gain_NormAlbum ? QStringLiteral("Normalisierung im Albummodus")
                            : QStringLiteral("Normalisierung im Trackmodus");
}

QString NormLogFileName(const QString &logFolder, const QDateTime &when) {
    return LogFileNameFor(logFolder, QStringLiteral("Zelvanore Normalisierung LogFile"), when);
}

// --- the work on the worker thread -----------------------------------------------------------

class TNormJob::Worker {
public:
    // Settings and files are referenced, not copied: the job sets them in its constructor and
    // leaves them alone afterwards, so the worker thread reads them without a lock.
    Worker(TNormJob &job, WorkerJob::Control &control)
        : m_job(job), m_control(control), m_s(job.m_settings), m_files(job.m_files) {}

    void run();

private:
    bool makeBackups();
    bool backup(int index, const QString &file);
    void normalizeWavFiles();
    void normalizeMp3Files();
    void runMp3Gain(int index, const QString &file);
    void finish();

    // Where the run can stop: false once it must end (a cancel of the job, or Yes to the
    // question a pending request asks). `stopText` is logged after a Yes.
    // `answeredNo` tells that the question was asked and answered with No.
    bool holdOn(const QString &question, const QString &stopText, bool *answeredNo = nullptr);
    bool stopRequested() const;
    void showFile(int index, const QString &file);
    // The bar of the current step and the times; `fraction` is the share of the whole run done.
    void showPercent(int percent, double fraction);
    void setStatus(const QString &text, bool logged);
    void log(const QString &line) { log(QStringList{line}); }
    void log(const QStringList &lines);
    void publish();

    TNormJob &m_job;
    WorkerJob::Control &m_control;
    const TNormRunSettings &m_s;
    const QStringList &m_files;
    TNormDisplay m_display;
    TNormResult m_result;
    QDateTime m_start;
};

void TNormJob::Worker::run() {
    m_start = QDateTime::currentDateTime();
    m_display.status.clear();
    m_display.parameter = NormParameterText(m_s.norm, m_s.mp3);
    log({m_display.parameter, QString()});
    publish();
    // Backups for the whole list come before the first change to an audio file; one that fails or
    // is cancelled skips normalising altogether. finish() still runs, so the summary and
    // normFinished come in either case.
    if (m_s.norm.NormCheckBoxUerbschr && !makeBackups()) {
        m_result.cancelled = true;
    } else if (m_s.mp3) {
        normalizeMp3Files();
    } else {
        normalizeWavFiles();
    }
    finish();
}

bool TNormJob::Worker::stopRequested() const {
    return m_job.m_cancelAsked.load() || m_control.cancelFlag()->load();
}

bool TNormJob::Worker::holdOn(const QString &question, const QString &stopText, bool *answeredNo) {
    if (!m_control.proceed()) {
        m_result.cancelled = true;
        return false;
    }
    if (!m_job.m_cancelAsked.load())
        return true;
    auto yes = std::make_shared<bool>(false);
    TNormJob *job = &m_job;
    // The worker waits here for the answer. A call that returns false ends the run like a Yes,
    // rather than letting it go on unasked. The answer is shared, so the closure never writes into
    // this stack frame.
    if (!m_control.callAndWait([job, yes, question] { *yes = job->askCancel(question); }) || *yes) {
        log({QString(), stopText, QString()});
        m_result.cancelled = true;
        return false;
    }
    if (answeredNo)
        *answeredNo = true;
    return true;
}

void TNormJob::Worker::log(const QStringList &lines) {
    m_result.log << lines;
    TNormJob *job = &m_job;
    m_control.post([job, lines] { job->addLog(lines); });
}

void TNormJob::Worker::setStatus(const QString &text, bool logged) {
    m_display.status = text;
    if (logged)
        log(text);
    publish();
}

void TNormJob::Worker::publish() {
    m_display.elapsed = FormatJobTime(m_start.secsTo(QDateTime::currentDateTime()));
    TNormJob *job = &m_job;
    const TNormDisplay display = m_display;
    m_control.post([job, display] { job->showDisplay(display); });
}

void TNormJob::Worker::showFile(int index, const QString &file) {
    const QFileInfo info(file);
    m_display.counter = QStringLiteral("%1/%2").arg(index + 1).arg(m_files.size());
    m_display.folder = info.absolutePath();
    m_display.fileName = info.fileName();
    m_display.bar = 0;
    m_display.percentText = QStringLiteral("0%");
    publish();
}

void TNormJob::Worker::showPercent(int percent, double fraction) {
    m_display.bar = qBound(0, percent, 100);
    m_display.percentText = QString::number(m_display.bar) + QLatin1Char('%');
    const qint64 elapsed = m_start.secsTo(QDateTime::currentDateTime());
    // The estimate is the whole duration, not the rest: 30 s elapsed at a fraction of 0.25 gives
    // 120 s. A fraction of 0 keeps the old estimate and avoids the division; one above 1 is held
    // at 1, so the estimate never falls below the elapsed time.
    if (fraction > 0)
        m_display.estimate = FormatJobTime(qint64(elapsed / qMin(1.0, fraction)));
    m_control.progress(
        qint64(fraction * 1000), 1000,
        QStringLiteral("Normalisieren: %1 %2").arg(m_display.counter, m_display.fileName));
    publish();
}

// --- backups ---

bool TNormJob::Worker::makeBackups() {
    m_display.caption = QStringLiteral("Normalisieren - Backup anlegen...");
    publish();
    for (int i = 0; i < m_files.size(); ++i)
        if (!backup(i, m_files.at(i)))
            return false;
    // Back to the first 13 characters: "Normalisieren".
    m_display.caption = m_display.caption.left(13);
    publish();
    return true;
}

bool TNormJob::Worker::backup(int index, const QString &file) {
    const QString target = NormBackupPath(file, m_s.norm.OverWriteName, m_s.mp3);
    showFile(index, file);
    setStatus(QStringLiteral("Backup: \"%1\"").arg(target), true);

    // Returns false so that each error exit is a single return. run() marks this end as cancelled
    // too; backupFailed is what tells it from a cancel by the user.
    auto failed = [this, target](int error) {
        const QString text =
            QStringLiteral("Sicherungskopie \"%1\" konnte nicht angelegt werden.\r%2")
                .arg(target, FileWriteErrorText(error, target));
        log(text);
        ++m_result.errors;
        m_result.backupFailed = true;
        TNormJob *job = &m_job;
        m_control.callAndWait([job, text] { job->m_prompter.showError(text); });
        return false;
    };
    // The file itself is never its own backup.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
        return failed(EEXIST);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return failed(QFileInfo::exists(file) ? EACCES : ENOENT);
    TReplaceFile out(target);
    if (!out.open())
        return failed(out.error());
    constexpr qint64 BackupBlock = 102400;
    const qint64 sizeKb = in.size() / 1024;
    // The share of the files before this one; the second of two files at 25 percent gives 0.5 +
    // 0.125 = 0.625.
    const double before = double(index) / double(m_files.size());
    for (qint64 copied = 0;;) {
        bool goesOn = false;
        if (!holdOn(QStringLiteral("Wollen sie wirklich Abbrechen?"),
                    QStringLiteral("Normalisieren wurde abgebrochen!"), &goesOn))
            return false;
        if (goesOn)
            setStatus(
                QStringLiteral("Backup-Datei \"%1\" anlegen.").arg(QFileInfo(file).fileName()),
                false);
        const QByteArray block = in.read(BackupBlock);
        // An empty block means the end or a read error, and only error() tells them apart; without
        // the check a broken read would pass as a complete backup. An empty file leaves the loop
        // at once and gets an empty backup.
        if (block.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                return failed(EIO);
            break;
        }
        if (!out.write(block))
            return failed(out.error());
        copied += block.size();
        // Counted in whole KB: after one block of 102400 bytes a file of 409600 bytes stands at
        // 100 * 100 / 400 = 25 percent. Under 1024 bytes sizeKb is 0, and 100 is used instead of
        // dividing by it.
        const int percent = sizeKb < 1 ? 100 : int(qMin<qint64>(100, copied / 1024 * 100 / sizeKb));
        showPercent(percent, before + percent / 100.0 / double(m_files.size()));
    }
    if (!out.commit())
        return failed(out.error());
    // Comes after the commit, when the target is in place; a failure here does not fail the
    // backup.
    QFile::setPermissions(out.target(), in.permissions());
    return true;
}

// --- WAV files ---

void TNormJob::Worker::normalizeWavFiles() {
    const QString question = QStringLiteral("Wollen Sie wirklich Abbrechen?");
    const QString stopText = QStringLiteral("Normalisierung wurde abgebrochen!");
    const int count = m_files.size();
    for (int i = 0; i < count; ++i) {
        if (!holdOn(question, stopText))
            return;
        const QString &file = m_files.at(i);
        showFile(i, file);
        int pass = 0;
        TWavNormalizer::Hooks hooks;
        hooks.log = [this](const QString &line) { log(line); };
        // The pass number is taken from the status texts: each one starting with "Pass " moves the
        // counter that the progress hook needs.
        hooks.status = [this, &pass](const QString &text) {
            if (text.startsWith(QLatin1String("Pass ")))
                ++pass;
            m_display.status = text;
            publish();
        };
        hooks.progress = [this, &pass, i, count](int percent) {
            // Each file counts as two passes: pass 2 at 50 percent is (1 + 0.5) / 2 = 0.75 of the
            // file, and for the second of four files (1 + 0.75) / 4 = 0.4375 of the run. Progress
            // before the first pass text counts as pass 1.
            const double file = ((pass > 0 ? pass - 1 : 0) + percent / 100.0) / 2.0;
            showPercent(percent, (i + file) / count);
        };
        hooks.goOn = [this, &question, &stopText] { return holdOn(question, stopText); };
        TWavNormalizer normalizer(m_s.norm.NormProzent, hooks);
        const NormFileResult r = normalizer.normalize(file, m_s.savedIn);
        // A failed file is counted and the loop goes on. Results other than done, failed and
        // cancelled log OK but are reported as Skipped items.
        if (r == NormFailed) {
            ++m_result.errors;
            log(QStringLiteral("Fehler!"));
        } else if (r != NormCancelled) {
            log(QStringLiteral("OK."));
        }
        log(QString(65, QLatin1Char('-')));
        m_control.item(i, r == NormDone     ? JobItemOutcome::Ok
                          : r == NormFailed ? JobItemOutcome::Failed
                                            : JobItemOutcome::Skipped);
        if (r == NormCancelled)
            return;
    }
}

// --- MP3 files ---

void TNormJob::Worker::normalizeMp3Files() {
    setStatus(QStringLiteral("Normalisiere Dateien..."), false);
    for (int i = 0; i < m_files.size() && !stopRequested(); ++i)
        runMp3Gain(i, m_files.at(i));
    if (stopRequested()) {
        m_result.cancelled = true;
        // The button's request ends the run without a question: the job counts as cancelled.
        TNormJob *job = &m_job;
        m_control.post([job] { job->cancel(); });
    }
    const QString end = m_result.cancelled ? QStringLiteral("Normalisieren wurde abgebrochen!")
                                           : QStringLiteral("Normalisieren beendet.");
    m_display.status = end;
    log({QString(), end});
    publish();
}

void TNormJob::Worker::runMp3Gain(int index, const QString &file) {
    showFile(index, file);
    m_display.status = QStringLiteral("Analyse / Gain Anpassung");
    m_display.parameter.clear();
    publish();
    if (m_s.mp3GainPath.isEmpty()) {
        log(QStringLiteral("\"mp3gain\" wurde nicht gefunden: \"%1\" bleibt unverändert.")
                .arg(file));
        ++m_result.errors;
        m_control.item(index, JobItemOutcome::Failed);
        return;
    }
    TMp3GainOutputReader reader(m_s.norm.Gain_NormNormal);
    TRedirector runner;
    QEventLoop loop;
    const int count = m_files.size();
    auto read = [this, &reader, index, count](TRedirector &r, const QByteArray &bytes, bool err) {
        reader.Read(bytes, r.Finished(), err);
        const QStringList lines = reader.TakeLog();
        if (!lines.isEmpty())
            log(lines);
        if (reader.TakeProgressSeen() && reader.Percent() >= 0) {
            m_display.percentText = reader.PercentText();
            const int percent = reader.Percent();
            showPercent(percent, (index + percent / 100.0) / count);
        }
    };
    runner.OnData = [&read](TRedirector &r, const QByteArray &bytes) { read(r, bytes, false); };
    runner.OnErrorData = [&read](TRedirector &r, const QByteArray &bytes) { read(r, bytes, true); };
    runner.OnTerminated = [&loop](TRedirector &) { loop.quit(); };
    runner.SetArguments(QStringList{m_s.mp3GainPath} + Mp3GainSwitches(m_s.norm) +
                        QStringList{file});
    QTimer poll;
    poll.setInterval(100);
    // exec() below holds the worker until the child ends, so this timer is what notices a stop
    // meanwhile. Terminating the child does not leave the loop by itself; OnTerminated does.
    QObject::connect(&poll, &QTimer::timeout, &loop, [this, &runner] {
        if (stopRequested() && runner.Running())
            runner.Terminate();
    });
    try {
        runner.Execute();
    } catch (const ERedirectorError &e) {
        log(e.text());
        ++m_result.errors;
        m_control.item(index, JobItemOutcome::Failed);
        return;
    }
    poll.start();
    loop.exec();
    poll.stop();

    m_result.errors += reader.Errors();
    // mp3gain also says by its exit code that it could not do the file.
    const bool exitFailed = runner.ChildExitCode().value_or(0) != 0 && !stopRequested();
    // No-change lines alone are no failure: 1 error with 1 such line gives Skipped, 2 errors with
    // 1 such line give Failed. A missing exit code counts as 0 here, and after a stop the code is
    // ignored, since a terminated child says nothing about the file.
    const bool failed = exitFailed || reader.Errors() > reader.NoChangeLines();
    if (exitFailed && reader.Errors() == 0)
        ++m_result.errors;
    if (!stopRequested()) {
        m_display.bar = 100;
        m_display.percentText = QStringLiteral("100%");
        publish();
    }
    m_control.item(index, failed                       ? JobItemOutcome::Failed
                          : reader.NoChangeLines() > 0 ? JobItemOutcome::Skipped
                                                       : JobItemOutcome::Ok);
}

// --- the end ---

void TNormJob::Worker::finish() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString elapsed = FormatJobTime(m_start.secsTo(now));
    const QString end =
        QStringLiteral("Beendet. Es sind %1 Fehler aufgetreten.").arg(m_result.errors);
    m_display.status = end;
    log(end);
    log(QStringLiteral("benötigte Zeit: %1 %2")
            .arg(elapsed, now.toString(QStringLiteral("dd.MM.yyyy"))));
    if (m_s.mp3)
        log({QStringLiteral("-------------------------------------"),
             QStringLiteral("Start          : ") + m_start.toString(QStringLiteral("HH:mm:ss")),
             QStringLiteral("Ende          : ") + now.toString(QStringLiteral("HH:mm:ss")),
             QStringLiteral("Benötigte Zeit: ") + elapsed, QString()});
    // Saved after the closing lines, so the file holds them too; logFile is filled only when
    // saving worked.
    if (m_s.protokoll) {
        const QString name = NormLogFileName(m_s.logFolder, now);
        if (SaveJobLog(name, m_result.log))
            m_result.logFile = name;
    }
    m_display.done = true;
    publish();
    TNormJob *job = &m_job;
    // Copied because the worker is destroyed once run() returns, possibly before the closure runs.
    // The job's m_result is set before the signal, so result() is complete for its receivers.
    const TNormResult result = m_result;
    m_control.post([job, result] {
        job->m_result = result;
        Q_EMIT job->normFinished(result);
    });
}

// --- the job on the owning thread ------------------------------------------------------------

TNormJob::TNormJob(const QStringList &files, const TNormRunSettings &settings, Prompter &prompter,
                   QObject *parent)
    : WorkerJob(
          [this](Control &control) {
              // A new worker per run starts with an empty display and result. The lambda is
              // created before m_files and m_settings are initialised, so it must not run until
              // the constructor is done.
              Worker worker(*this, control);
              worker.run();
          },
          parent),
      m_files(files), m_settings(settings), m_prompter(prompter) {}

TNormJob::~TNormJob() = default;

void TNormJob::beginWork() {
    // Cleared before the base goes on, or a request left from the last run would reach the new one
    // at its first stopping point.
    m_cancelAsked = false;
    m_display = TNormDisplay();
    m_result = TNormResult();
    WorkerJob::beginWork();
}

void TNormJob::requestCancel() {
    if (!isRunning() || m_display.done)
        return;
    // Only marks the wish; the worker answers it at its next stopping point. Once the final
    // display has come there is nothing left to stop, hence the test of done.
    m_cancelAsked = true;
    showDisplay(m_display);
}

void TNormJob::showDisplay(const TNormDisplay &display) {
    m_display = display;
    // The worker's snapshots do not know about the request, so each one is overlaid while the flag
    // is set; otherwise the next publish() would wipe the notice. The final snapshot keeps its own
    // text.
    if (m_cancelAsked.load() && !display.done) {
        m_display.status = QStringLiteral("Abbruch angefordert! Bitte warten...");
        m_display.statusRed = true;
    }
    Q_EMIT displayChanged(m_display);
}

void TNormJob::addLog(const QStringList &lines) {
    Q_EMIT logAdded(lines);
}

bool TNormJob::askCancel(const QString &question) {
    const bool yes = m_prompter.askYesNo(question);
    // Cleared only after the answer, so a click while the question is open does not lead to a
    // second one. After a Yes the stop is carried by cancel() and the returned value, no longer by
    // this flag.
    m_cancelAsked = false;
    if (yes)
        cancel();
    showDisplay(m_display);
    return yes;
}
