#include "encoding/redirector.h"

#include "outside/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The error number a start of program in directory would fail with; 0 when it looks
// startable. Checked before the start because the error of a failed exec does not
// reach us as a number.
int startError(const QString &program, const QString &directory) {
    if (!directory.isEmpty() && !QFileInfo(directory).isDir())
        return ENOENT;
    QString path = program;
    if (!program.contains(QLatin1Char('/'))) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return ENOENT;
    }
    if (::access(QFile::encodeName(path).constData(), X_OK) != 0)
        return errno;
    if (QFileInfo(path).isDir())
        return EACCES;
    return 0;
}

} // namespace

std::optional<int> niceForPriorityLevel(int level) {
    switch (level) {
    case 1:
        return 19;
    case 2:
        return 0;
    case 3:
        return -5;
    case 4:
        return -20;
    default:
        return std::nullopt;
    }
}

bool applyNiceValue(int pid, int nice) {
    if (::setpriority(PRIO_PROCESS, id_t(pid), nice) == 0)
        return true;
    // Without the right to go that far, go as far as the nice limit allows (the
    // lowest permitted value is 20 - RLIMIT_NICE), but never lower the priority.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NICE, &limit) != 0)
        return false;
    const long allowed =
        limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 40 ? -20 : 20 - long(limit.rlim_cur);
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, id_t(pid));
    if (errno != 0)
        return false;
    const long target = qMax(long(nice), allowed);
    if (target >= current)
        return false;
    return ::setpriority(PRIO_PROCESS, id_t(pid), int(target)) == 0 && target == nice;
}

TRedirector::~TRedirector() {
    if (!m_process)
        return;
    // Nobody listens any more: no callbacks, and the child must not outlive us. The
    // wait reaps it, so no zombie is left either.
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect();
    process->kill();
    process->waitForFinished(-1);
    logToolEnded(m_pid, process->program(), process->exitStatus() == QProcess::CrashExit,
                 process->exitCode());
    delete process;
}

void TRedirector::SetCommandLine(const QString &commandLine) {
    SetArguments(QProcess::splitCommand(commandLine));
}

void TRedirector::SetArguments(const QStringList &arguments) {
    if (Running() && arguments != m_arguments)
        throw ERedirectorError(QStringLiteral("Cannot change Commandline while process is active"));
    m_arguments = arguments;
}

void TRedirector::SetDefaultErrorMode(bool on) {
    if (Running() && on != m_defaultErrorMode)
        throw ERedirectorError(
            QStringLiteral("Cannot change DefaultErrorMode while process is active"));
    m_defaultErrorMode = on;
}

void TRedirector::SetInitialPriority(int level) {
    if (Running())
        throw ERedirectorError(
            QStringLiteral("Cannot change InititalPriority while process is active"));
    m_initialPriority = level;
}

void TRedirector::Execute() {
    if (Running())
        throw ERedirectorError(QStringLiteral("Process is already active"));
    if (m_arguments.isEmpty() || m_arguments.first().trimmed().isEmpty())
        throw ERedirectorError(QStringLiteral("No commandline to run"));

    const QString program = m_arguments.first();
    if (const int error = startError(program, m_directory)) {
        logToolStartFailed(program, m_arguments.mid(1), qt_error_string(error));
        throw ERedirectorError(QStringLiteral("Error creating process : ") +
                               QString::number(error));
    }

    m_finished = false;
    m_childExitCode.reset();
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(m_arguments.mid(1));
    if (!m_directory.isEmpty())
        process->setWorkingDirectory(m_directory);
    if (!m_environment.isEmpty())
        process->setProcessEnvironment(m_environment);
    if (const std::optional<int> nice = niceForPriorityLevel(m_initialPriority)) {
        // Runs in the child between fork and exec; a refusal leaves the inherited value.
        process->setChildProcessModifier([value = *nice] { applyNiceValue(0, value); });
    }
    QObject::connect(process, &QProcess::readyReadStandardOutput, process,
                     [this, process] { deliver(process, false); });
    QObject::connect(process, &QProcess::readyReadStandardError, process,
                     [this, process] { deliver(process, true); });
    QObject::connect(process, &QProcess::finished, process,
                     [this, process](int exitCode, QProcess::ExitStatus status) {
                         childEnded(process, exitCode, status == QProcess::CrashExit);
                     });

    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted(-1)) {
        const QString reason = process->errorString();
        logToolStartFailed(program, m_arguments.mid(1), reason);
        process->disconnect();
        delete process;
        throw ERedirectorError(QStringLiteral("Error creating process : ") + reason);
    }
    process->closeWriteChannel();
    m_pid = process->processId();
    m_process = process;
    logToolStarted(m_pid, program, m_arguments.mid(1));
}

void TRedirector::Terminate(int exitCode) {
    Q_UNUSED(exitCode);
    if (!Running())
        throw ERedirectorError(QStringLiteral("Cannot Terminate an inactive process"));
    // SIGKILL also ends a stopped child; the end arrives through childEnded.
    m_process->kill();
}

bool TRedirector::Suspend() {
    return Running() && ::kill(pid_t(m_pid), SIGSTOP) == 0;
}

bool TRedirector::Resume() {
    return Running() && ::kill(pid_t(m_pid), SIGCONT) == 0;
}

bool TRedirector::ChangePriority(int level) {
    const std::optional<int> nice = niceForPriorityLevel(level);
    return Running() && nice && applyNiceValue(int(m_pid), *nice);
}

void TRedirector::deliver(QProcess *process, bool standardError) {
    if (process != m_process)
        return;
    const QByteArray bytes =
        standardError ? process->readAllStandardError() : process->readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    // A copy: the callback may assign a new handler while it runs.
    const TDataEvent handler = standardError ? OnErrorData : OnData;
    if (handler)
        handler(*this, bytes);
}

void TRedirector::childEnded(QProcess *process, int exitCode, bool crashed) {
    if (process != m_process)
        return;
    m_finished = true;
    if (!crashed)
        m_childExitCode = exitCode;
    logToolEnded(m_pid, process->program(), crashed, exitCode);
    // The end can be seen before the last output was announced: hand over what is
    // still buffered, on both channels, before the end is reported.
    const QByteArray out = process->readAllStandardOutput();
    if (const TDataEvent handler = OnData)
        handler(*this, out);
    const QByteArray err = process->readAllStandardError();
    if (const TDataEvent handler = OnErrorData)
        handler(*this, err);

    m_process = nullptr;
    m_pid = 0;
    process->disconnect();
    // We are inside the process object's own signal: delete it once that returns.
    process->deleteLater();
    if (const TNotifyEvent handler = OnTerminated)
        handler(*this);
}
