#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

class QProcess;

// Raised by TRedirector with one of its fixed texts ("Process is already active", ...).
class ERedirectorError : public std::runtime_error {
public:
    explicit ERedirectorError(const QString &text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Runs one console program at a time as a child process with its standard output and
// error captured, and hands every piece of output to the thread that owns the runner
// (it needs that thread's event loop). The child's standard input is at its end from
// the start, so a tool that asks a question cannot hang the job.
//
// Order of events for one run: OnData / OnErrorData as output arrives; when the child
// has ended, Finished() turns true and each channel gets one last call with what was
// still buffered (possibly nothing), so a reader can finish an incomplete last line;
// then OnTerminated, with Running() already false, so it may call Execute again.
//
// Errors are raised as ERedirectorError. Callbacks must not destroy the runner.
class TRedirector {
public:
    using TDataEvent = std::function<void(TRedirector &, const QByteArray &)>;
    using TNotifyEvent = std::function<void(TRedirector &)>;

    // ExitCode() while a child runs.
    static constexpr int StillActive = 259;

    TRedirector() = default;
    // A running child is killed and reaped; OnTerminated is not called.
    ~TRedirector();
    TRedirector(const TRedirector &) = delete;
    TRedirector &operator=(const TRedirector &) = delete;

    bool Running() const { return m_process != nullptr; }
    // True from the moment the child has ended until the next Execute.
    bool Finished() const { return m_finished; }
    // 259 while running, else 0: callers judge a run by its output.
    int ExitCode() const { return Running() ? StillActive : 0; }
    // Process id of the running child; 0 when none.
    qint64 ProcessId() const { return m_pid; }
    // The last child's own exit code; empty while running, before the first run, and
    // when the child was ended by a signal (Terminate).
    std::optional<int> ChildExitCode() const { return m_childExitCode; }

    // The command line as text, split into arguments like a shell would split it
    // (QProcess::splitCommand) but never run through one. While running only the
    // same command line may be set again.
    void SetCommandLine(const QString &commandLine);
    // A ready argument vector, program first.
    void SetArguments(const QStringList &arguments);
    QStringList Arguments() const { return m_arguments; }

    // Kept for callers that set it; it does not change how the child starts.
    void SetDefaultErrorMode(bool on);
    bool DefaultErrorMode() const { return m_defaultErrorMode; }

    // 0 none (inherit), 1 idle, 2 normal, 3 high, 4 real-time; see niceForPriorityLevel.
    void SetInitialPriority(int level);
    int InitialPriority() const { return m_initialPriority; }

    // Start folder; empty = the caller's.
    void SetDirectory(const QString &directory) { m_directory = directory; }
    QString Directory() const { return m_directory; }
    // Environment of the child; empty = the caller's.
    void SetEnvironment(const QProcessEnvironment &environment) { m_environment = environment; }
    QProcessEnvironment Environment() const { return m_environment; }

    void Execute();
    // Kills the child; the end is reported through OnTerminated like a normal end.
    // Linux cannot give a killed process an exit code, so exitCode is not used.
    void Terminate(int exitCode = 0);

    // Pauses and resumes the child (SIGSTOP / SIGCONT); false when none runs.
    bool Suspend();
    bool Resume();
    // Changes the running child's priority level (as SetInitialPriority); false when
    // none runs or the system refused.
    bool ChangePriority(int level);

    TDataEvent OnData;
    TDataEvent OnErrorData;
    TNotifyEvent OnTerminated;

private:
    void deliver(QProcess *process, bool standardError);
    void childEnded(QProcess *process, int exitCode, bool crashed);

    QProcess *m_process = nullptr;
    qint64 m_pid = 0;
    bool m_finished = false;
    std::optional<int> m_childExitCode;
    QStringList m_arguments;
    bool m_defaultErrorMode = false;
    int m_initialPriority = 0;
    QString m_directory;
    QProcessEnvironment m_environment;
};

// The nice value a priority level asks for: 1 → 19, 2 → 0, 3 → -5, 4 → -20; level 0
// (and anything outside 1..4) leaves the inherited value.
std::optional<int> niceForPriorityLevel(int level);

// Sets the nice value of process pid (0 = the calling process) as close to nice as the
// system allows: when raising the priority that far is refused, the lowest value the
// nice limit (RLIMIT_NICE) permits is used if it is lower than the current one.
// Async-signal-safe, so it can run in a freshly forked child. True when nice was set.
bool applyNiceValue(int pid, int nice);
