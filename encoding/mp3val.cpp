/*
 * Runs the external mp3val program over a sorted list of files, one at a time, and turns its
 * output into a status per file. The batch hands each path to one run object, whose runner feeds
 * the output to a line reader; the lines go out as log lines, and the reader's flags give the
 * status when the child ends. The end of one file starts the next through signals. A repair first
 * copies the file, and the copy goes back if mp3val dies or leaves the file missing or empty.
 */
#include "encoding/mp3val.h"

#include "encoding/redirector.h"
#include "metadata/replacefile.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {
// A tool that never ends a line must not make the carried text grow without bound.
constexpr qsizetype LongestLine = 4096;

const QString Dashes = QStringLiteral("---------------------------------");

// A copy of `path` in its folder, kept until the caller decides; null when it cannot be made.
std::unique_ptr<TReplaceFile> keepCopy(const QString &path) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return nullptr;
    auto copy = std::make_unique<TReplaceFile>(path);
    if (!copy->open())
        return nullptr;
    constexpr qint64 Block = 1024 * 1024;
    // A read that gives nothing before the end is an error and counts as no copy, since a repair
    // must not rely on a truncated one. An empty source skips the loop and yields an empty copy.
    while (!source.atEnd()) {
        const QByteArray bytes = source.read(Block);
        if (bytes.isEmpty() || !copy->write(bytes))
            return nullptr;
    }
    return copy;
}
} // namespace

QString Mp3ValStatusText(TMp3ValStatus status) {
    switch (status) {
    case TMp3ValStatus::Ungeprueft:
        return QStringLiteral("Ungeprüft");
    case TMp3ValStatus::Running:
        return QString();
    case TMp3ValStatus::OK:
        return QStringLiteral("OK");
    case TMp3ValStatus::Fehler:
        return QStringLiteral("Fehler");
    }
    return QString();
}

QStringList Mp3ValArguments(const QString &file, TMp3ValMode mode, bool deleteBackups) {
    QStringList args{file};
    if (mode == TMp3ValMode::Repair) {
        if (deleteBackups)
            args << QStringLiteral("-nb");
        args << QStringLiteral("-f");
    }
    return args;
}

bool IsMp3ValFaultLine(const QString &line) {
    return line.contains(QLatin1String("WARNING"), Qt::CaseInsensitive) ||
           line.trimmed().startsWith(QLatin1String("ERROR"), Qt::CaseInsensitive);
}

namespace {
const QLatin1String AnalyzingPrefix("ANALYZING FILE \"");
}

// The prefix matches in any case, the name only exactly. The closing quote is part of the match,
// so "a.mp" is not taken for "a.mp3".
bool IsMp3ValAnalyzingLine(const QString &line, const QString &fileName) {
    const QString text = line.trimmed();
    return text.startsWith(AnalyzingPrefix, Qt::CaseInsensitive) &&
           QStringView(text).mid(AnalyzingPrefix.size()).startsWith(fileName + QLatin1Char('"'));
}

QStringList TMp3ValOutputReader::Read(const QByteArray &bytes, bool finished) {
    QStringList lines = m_joiner.Join(bytes, finished, m_carried);
    // The overlong remainder joins the lines before the scan below, so a fault word in it still
    // counts.
    if (m_carried.size() > LongestLine) {
        lines << m_carried;
        m_carried.clear();
    }
    for (const QString &line : std::as_const(lines)) {
        if (IsMp3ValFaultLine(line))
            m_fault = true;
        if (line.trimmed().startsWith(AnalyzingPrefix, Qt::CaseInsensitive))
            m_analyzed = true;
    }
    return lines;
}

// Silence is a failure too: without an analyzing line the result is Fehler even if no fault was
// printed.
TMp3ValStatus TMp3ValOutputReader::Status() const {
    return m_fault || !m_analyzed ? TMp3ValStatus::Fehler : TMp3ValStatus::OK;
}

TMp3ValRun::TMp3ValRun(QString mp3ValPath, QObject *parent)
    : QObject(parent), m_mp3ValPath(std::move(mp3ValPath)) {}

TMp3ValRun::~TMp3ValRun() {
    // The runner's destructor kills and reaps a running child without calling back; a
    // repair cut off that way may have left the file half replaced, so the copy goes back.
    m_runner.reset();
    // The runner has to be gone first, or the child could still write to the file after the copy
    // is back. A finished run has dropped its copy, so nothing is restored over its result.
    if (m_running && m_original)
        m_original->commit();
}

qint64 TMp3ValRun::processId() const {
    return m_runner ? m_runner->ProcessId() : 0;
}

void TMp3ValRun::start(const QString &file, TMp3ValMode mode, bool deleteBackups) {
    m_file = file;
    m_reader = TMp3ValOutputReader();
    m_running = true;
    m_original.reset();
    if (mode == TMp3ValMode::Repair) {
        m_original = keepCopy(file);
        if (!m_original) {
            // Without a way back the file is not given to mp3val to rewrite.
            fail(QStringLiteral("Von \"%1\" kann keine Sicherheitskopie angelegt werden; die "
                                "Datei wird nicht repariert.")
                     .arg(file));
            return;
        }
    }
    m_runner = std::make_unique<TRedirector>();
    m_runner->SetArguments(QStringList{m_mp3ValPath} + Mp3ValArguments(file, mode, deleteBackups));
    m_runner->OnData = [this](TRedirector &, const QByteArray &bytes) { read(bytes); };
    m_runner->OnErrorData = m_runner->OnData;
    m_runner->OnTerminated = [this](TRedirector &runner) {
        // The presence of an exit code is what counts as a normal end; a non-zero code is no fault
        // by itself.
        ended(runner.ChildExitCode().has_value());
    };
    try {
        m_runner->Execute();
    } catch (const ERedirectorError &error) {
        // The child never ran, so the file is unchanged and fail() may drop the copy without
        // putting it back.
        m_runner.reset();
        fail(QStringLiteral("mp3val konnte nicht gestartet werden: ") + error.text());
    }
}

void TMp3ValRun::read(const QByteArray &bytes) {
    for (const QString &line : m_reader.Read(bytes, false))
        Q_EMIT lineRead(line);
}

void TMp3ValRun::ended(bool normalExit) {
    // An unterminated last line is still held in the reader; it is flushed before the status is
    // asked, because it may be the one with the fault.
    for (const QString &line : m_reader.Read({}, true))
        Q_EMIT lineRead(line);
    TMp3ValStatus status = m_reader.Status();
    if (!normalExit) {
        Q_EMIT lineRead(QStringLiteral("mp3val wurde unerwartet beendet."));
        status = TMp3ValStatus::Fehler;
    }
    if (m_original) {
        const QFileInfo result(m_file);
        // The copy goes back after an abnormal end or when the file is missing or has 0 bytes.
        // Otherwise it is dropped and what mp3val wrote stays.
        if (!normalExit || !result.exists() || result.size() == 0) {
            if (m_original->commit())
                Q_EMIT lineRead(QStringLiteral("Die Originaldatei \"%1\" wurde wiederhergestellt.")
                                    .arg(m_file));
            else
                Q_EMIT lineRead(
                    QStringLiteral(
                        "Die Originaldatei \"%1\" konnte nicht wiederhergestellt werden.")
                        .arg(m_file));
        }
        m_original.reset();
    }
    // Cleared before finished is sent, since the batch starts the next file on this same object
    // from within that signal.
    m_running = false;
    // The runner is inside its own callback: it is kept until the next run has ended.
    m_spent = std::move(m_runner);
    Q_EMIT finished(status);
}

// Emitting directly would let the batch call start() again while the current start() is still on
// the stack, one level deeper per failing file. The timer is bound to this object, so destroying
// the run drops the pending report.
void TMp3ValRun::fail(const QString &line) {
    // Reported from the event loop like any other end, so callers see one order of events.
    QTimer::singleShot(0, this, [this, line] {
        m_original.reset();
        m_running = false;
        Q_EMIT lineRead(line);
        Q_EMIT finished(TMp3ValStatus::Fehler);
    });
}

TMp3ValBatch::TMp3ValBatch(QString mp3ValPath, const QStringList &files, QObject *parent)
    : QObject(parent), m_mp3ValPath(std::move(mp3ValPath)) {
    // Without this a path given twice would be processed twice: b, a, b becomes a, b.
    QStringList sorted = files;
    sorted.sort();
    sorted.removeDuplicates();
    for (const QString &path : std::as_const(sorted))
        m_entries.append({path, TMp3ValStatus::Ungeprueft});
}

TMp3ValBatch::~TMp3ValBatch() = default;

void TMp3ValBatch::start(TMp3ValMode mode, bool deleteBackups, bool removeOk) {
    if (m_active)
        return;
    m_active = true;
    m_mode = mode;
    m_deleteBackups = deleteBackups;
    m_removeOk = removeOk && mode == TMp3ValMode::Check;
    m_done = 0;
    Q_EMIT stateText(mode == TMp3ValMode::Check ? QStringLiteral("Dateien prüfen...")
                                                : QStringLiteral("Dateien reparieren..."));
    // The run object is reused, so its signals are connected once; connecting at each start would
    // repeat every log line. After cancel() it is made anew here.
    if (!m_run) {
        m_run = std::make_unique<TMp3ValRun>(m_mp3ValPath);
        connect(m_run.get(), &TMp3ValRun::lineRead, this, &TMp3ValBatch::logLine);
        connect(m_run.get(), &TMp3ValRun::finished, this, &TMp3ValBatch::fileEnded);
    }
    next();
}

void TMp3ValBatch::cancel() {
    // Destroying the run kills and reaps mp3val; its end is not reported any more.
    m_run.reset();
    m_active = false;
}

void TMp3ValBatch::next() {
    // An empty list ends here at once, still inside start(). m_active falls before the signals, so
    // a receiver of runFinished may start a new run.
    if (m_done >= m_entries.size()) {
        m_active = false;
        Q_EMIT stateText(QStringLiteral("Bearbeitung abgeschloßen."));
        if (m_removeOk)
            removeOkFiles();
        Q_EMIT logLine(Dashes);
        Q_EMIT logLine(m_mode == TMp3ValMode::Check
                           ? QStringLiteral("Dateien prüfen beendet.")
                           : QStringLiteral("Dateien reparieren beendet."));
        Q_EMIT logLine(Dashes);
        Q_EMIT logLine(QString());
        Q_EMIT runFinished();
        return;
    }
    TMp3ValEntry &entry = m_entries[m_done];
    entry.status = TMp3ValStatus::Running;
    Q_EMIT fileStarted(m_done);
    if (m_mode == TMp3ValMode::Repair)
        m_repaired << entry.path;
    m_run->start(entry.path, m_mode, m_deleteBackups);
}

void TMp3ValBatch::fileEnded(TMp3ValStatus status) {
    Q_EMIT logLine(QString());
    Q_EMIT logLine(QString());
    m_entries[m_done].status = status;
    // The counter advances before the signal, so done() already includes this file for the
    // receivers; the index sent is therefore one less, 0 for the first file.
    ++m_done;
    Q_EMIT fileFinished(m_done - 1);
    next();
}

void TMp3ValBatch::removeOkFiles() {
    Q_EMIT stateText(QStringLiteral("Dateien mit Status OK entfernen..."));
    Q_EMIT logLine(QString());
    for (const TMp3ValEntry &entry : std::as_const(m_entries))
        if (entry.status == TMp3ValStatus::OK)
            Q_EMIT logLine(QStringLiteral("OK: ") + entry.path);
    // Removal shifts the later entries, so indexes sent earlier no longer fit; entriesRemoved
    // follows once the list has its new form.
    m_entries.removeIf([](const TMp3ValEntry &e) { return e.status == TMp3ValStatus::OK; });
    Q_EMIT entriesRemoved();
    const QString done = QStringLiteral("Dateien mit Status OK wurden entfernt.");
    Q_EMIT stateText(done);
    Q_EMIT logLine(Dashes);
    Q_EMIT logLine(done);
    Q_EMIT logLine(Dashes);
    Q_EMIT logLine(QString());
}
