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
        : std::runtime_error(text.toStdString()), FText(text) {}
    const QString &text() const { return FText; }

private:
    QString FText;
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

    bool Running() const { return FProcess != nullptr; }
    // True from the moment the child has ended until the next Execute.
    bool Finished() const { return FFinished; }
    // 259 while running, else 0: callers judge a run by its output.
    int ExitCode() const { return Running() ? StillActive : 0; }
    // Process id of the running child; 0 when none.
    qint64 ProcessId() const { return FPid; }
    // The last child's own exit code; empty while running, before the first run, and
    // when the child was ended by a signal (Terminate).
    std::optional<int> ChildExitCode() const { return FChildExitCode; }

    // The command line as text, split into arguments like a shell would split it
    // (QProcess::splitCommand) but never run through one. While running only the
    // same command line may be set again.
    void SetCommandLine(const QString &commandLine);
    // A ready argument vector, program first.
    void SetArguments(const QStringList &arguments);
    QStringList Arguments() const { return FArguments; }

    // Kept for callers that set it; it does not change how the child starts.
    void SetDefaultErrorMode(bool on);
    bool DefaultErrorMode() const { return FDefaultErrorMode; }

    // 0 none (inherit), 1 idle, 2 normal, 3 high, 4 real-time; see niceForPriorityLevel.
    void SetInitialPriority(int level);
    int InitialPriority() const { return FInitialPriority; }

    // Start folder; empty = the caller's.
    void SetDirectory(const QString &directory) { FDirectory = directory; }
    QString Directory() const { return FDirectory; }
    // Environment of the child; empty = the caller's.
    void SetEnvironment(const QProcessEnvironment &environment) { FEnvironment = environment; }
    QProcessEnvironment Environment() const { return FEnvironment; }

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

    QProcess *FProcess = nullptr;
    qint64 FPid = 0;
    bool FFinished = false;
    std::optional<int> FChildExitCode;
    QStringList FArguments;
    bool FDefaultErrorMode = false;
    int FInitialPriority = 0;
    QString FDirectory;
    QProcessEnvironment FEnvironment;
};

// The nice value a priority level asks for: 1 → 19, 2 → 0, 3 → -5, 4 → -20; level 0
// (and anything outside 1..4) leaves the inherited value.
std::optional<int> niceForPriorityLevel(int level);

// Sets the nice value of process pid (0 = the calling process) as close to nice as the
// system allows: when raising the priority that far is refused, the lowest value the
// nice limit (RLIMIT_NICE) permits is used if it is lower than the current one.
// Async-signal-safe, so it can run in a freshly forked child. True when nice was set.
bool applyNiceValue(int pid, int nice);
