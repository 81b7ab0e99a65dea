/*
 * Runs real Linux programs such as echo, cat, dd and sleep through TRedirector and checks what a
 * caller sees: bytes, callback order, state, exit codes and errors. A test usually attaches a
 * Recorder before Execute, then lets a QTRY macro turn the event loop until OnTerminated has been
 * counted. The recorder copies the collected output at that moment, so late data would be missing
 * from the copy. Helpers that read /proc or send signal 0 show from outside what became of the
 * child.
 */
#include "encoding/redirector.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// Everything one run delivered, and what the runner looked like at each event.
struct Recorder {
    QByteArray out;
    QByteArray err;
    QStringList events;                // "out", "err", "end" in arrival order
    QByteArray outAtEnd, errAtEnd;     // what had arrived when OnTerminated came
    bool lastDataCallFinished = false; // Finished() during the last data callback
    // Starts as true, so a later check for false can pass only if OnTerminated really ran and
    // stored what Running() said.
    bool runningInOnTerminated = true;
    int terminations = 0;

    // The callbacks hold a pointer to this recorder, so it must stay at its address while the
    // runner may call them. Assigning a fresh Recorder to the same variable keeps the address.
    void attach(TRedirector &r) {
        r.OnData = [this](TRedirector &runner, const QByteArray &bytes) {
            out += bytes;
            events << QStringLiteral("out");
            lastDataCallFinished = runner.Finished();
        };
        r.OnErrorData = [this](TRedirector &runner, const QByteArray &bytes) {
            err += bytes;
            events << QStringLiteral("err");
            lastDataCallFinished = runner.Finished();
        };
        r.OnTerminated = [this](TRedirector &runner) {
            outAtEnd = out;
            errAtEnd = err;
            runningInOnTerminated = runner.Running();
            events << QStringLiteral("end");
            ++terminations;
        };
    }
};

constexpr int Patience = 60000; // generous: the machine is shared

// Process state letter from /proc/<pid>/stat ('S' sleeping, 'T' stopped, ...).
char processState(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process that is already gone gives '?', which equals neither 'S' nor 'T', so a polling
    // test goes on waiting instead of passing by mistake.
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself contain blanks or a ')', so the search
    // goes from the end. In "123 (sleep) S 1" the ')' is at 10 and the state at 12.
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text[close + 2] : '?';
}

// Nice value (field 19) from /proc/<pid>/stat.
int processNice(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 1000;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(16).toInt(); // field 19 counted from the state (field 3)
}

// Signal 0 delivers nothing and just tests whether the pid exists. A refusal with EPERM means the
// process is there, so ESRCH alone counts as gone.
bool processGone(qint64 pid) {
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

// Printable text of about size bytes in lines, different on every line.
QByteArray textBlock(int size) {
    QByteArray block;
    quint32 x = 12345;
    // Whole lines of 77 bytes are added until the size is reached, so the block can be up to 76
    // bytes longer than asked: 2000000 gives 25975 lines or 2000075 bytes.
    while (block.size() < size) {
        for (int i = 0; i < 76; ++i) {
            // The product wraps at 32 bits. The letter is taken from the upper half because the
            // low bits of such a generator repeat after a few steps.
            x = x * 1103515245u + 12345u;
            block += char('A' + (x >> 16) % 26);
        }
        block += '\n';
    }
    return block;
}

} // namespace

// QtTest calls the private slots one by one, and a slot with a _data partner once per row. Each
// test makes its own runner, so no state is shared.
class TestRedirector : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneLineArrivesBeforeTheEnd();
    void largeOutputIsCompleteBeforeTheEnd_data();
    void largeOutputIsCompleteBeforeTheEnd();
    void lastPieceWithoutLineBreakComesWithFinished();
    void terminateEndsTheChild();
    void executeFromInsideOnTerminated();
    void errorsWhenIdle_data();
    void errorsWhenIdle();
    void errorsWhileRunning();
    void suspendAndResume();
    void destroyWhileRunningKillsTheChild();
    void initialPriority_data();
    void initialPriority();
    void directoryEnvironmentAndClosedInput();
};

void TestRedirector::oneLineArrivesBeforeTheEnd() {
    TRedirector runner;
    Recorder rec;
    rec.attach(runner);
    // The quotes have to be taken as grouping: had they reached echo, they would show up in the
    // output compared below.
    runner.SetCommandLine(QStringLiteral("/bin/echo \"hello world\""));
    QCOMPARE(runner.ExitCode(), 0);
    runner.Execute();
    // The event loop has not had control since Execute, so even an echo that has already exited
    // must still be reported as running with a valid id here.
    QVERIFY(runner.Running());
    QVERIFY(runner.ProcessId() > 0);
    QCOMPARE(runner.ExitCode(), TRedirector::StillActive);
    QTRY_COMPARE_WITH_TIMEOUT(rec.terminations, 1, Patience);
    QCOMPARE(rec.outAtEnd, QByteArrayLiteral("hello world\n"));
    QCOMPARE(rec.events.last(), QStringLiteral("end"));
    QVERIFY(!rec.runningInOnTerminated);
    QVERIFY(!runner.Running());
    QVERIFY(runner.Finished());
    QCOMPARE(runner.ExitCode(), 0);
    QCOMPARE(runner.ProcessId(), 0);
    QCOMPARE(runner.ChildExitCode(), std::optional<int>(0));
}

void TestRedirector::largeOutputIsCompleteBeforeTheEnd_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // "%f" stands for the text file
    QTest::addColumn<bool>("onStdout");
    QTest::addColumn<bool>("onStderr");
    QTest::newRow("stdout") << "/bin/cat" << QStringList{QStringLiteral("%f")} << true << false;
    // dd writes its copy to stderr; status=none suppresses its statistics, which would otherwise
    // land in the same stream and spoil the byte count.
    QTest::newRow("stderr") << "/bin/dd"
                            << QStringList{QStringLiteral("if=%f"),
                                           QStringLiteral("of=/dev/stderr"),
                                           QStringLiteral("status=none")}
                            << false << true;
    // sed prints each line and also writes it to stderr: both pipes busy at once.
    QTest::newRow("both") << "/bin/sed"
                          << QStringList{QStringLiteral("w /dev/stderr"), QStringLiteral("%f")}
                          << true << true;
}

void TestRedirector::largeOutputIsCompleteBeforeTheEnd() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(bool, onStdout);
    QFETCH(bool, onStderr);
    QTemporaryDir dir;
    const QString textFile = dir.filePath(QStringLiteral("text.txt"));
    // Far more than the 64 KiB a Linux pipe holds by default, so the child can finish only if the
    // runner keeps draining the pipes while it runs.
    const QByteArray text = textBlock(2000000);
    {
        QFile f(textFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    for (QString &a : arguments)
        a.replace(QStringLiteral("%f"), textFile);

    TRedirector runner;
    Recorder rec;
    rec.attach(runner);
    runner.SetArguments(QStringList{program} + arguments);
    runner.Execute();
    QTRY_COMPARE_WITH_TIMEOUT(rec.terminations, 1, Patience);
    QCOMPARE(rec.outAtEnd.size(), onStdout ? text.size() : 0);
    QCOMPARE(rec.errAtEnd.size(), onStderr ? text.size() : 0);
    QVERIFY(rec.outAtEnd == (onStdout ? text : QByteArray()));
    QVERIFY(rec.errAtEnd == (onStderr ? text : QByteArray()));
    QCOMPARE(rec.events.count(QStringLiteral("end")), 1);
    QCOMPARE(rec.events.last(), QStringLiteral("end"));
}

void TestRedirector::lastPieceWithoutLineBreakComesWithFinished() {
    // A reader keeps an unfinished last line until the runner says the child ended.
    TRedirector runner;
    Recorder rec;
    rec.attach(runner);
    runner.SetArguments({QStringLiteral("/usr/bin/printf"), QStringLiteral("a\\nno line break")});
    runner.Execute();
    QTRY_COMPARE_WITH_TIMEOUT(rec.terminations, 1, Patience);
    QCOMPARE(rec.outAtEnd, QByteArrayLiteral("a\nno line break"));
    // Finished() has to be true already inside the last data callback, before OnTerminated, since
    // that is the reader's cue to give out its unfinished line.
    QVERIFY(rec.lastDataCallFinished);
    // The err event appears although printf writes nothing there: at the end both streams get a
    // closing call, so a data callback has to cope with empty bytes.
    QCOMPARE(rec.events.mid(rec.events.size() - 3),
             (QStringList{QStringLiteral("out"), QStringLiteral("err"), QStringLiteral("end")}));
}

void TestRedirector::terminateEndsTheChild() {
    TRedirector runner;
    Recorder rec;
    rec.attach(runner);
    runner.SetArguments({QStringLiteral("/bin/sleep"), QStringLiteral("60")});
    runner.Execute();
    // Stored now because ProcessId is 0 after the end, and kill with pid 0 would address the
    // test's own process group.
    const qint64 pid = runner.ProcessId();
    QVERIFY(!processGone(pid));
    runner.Terminate(1);
    QTRY_COMPARE_WITH_TIMEOUT(rec.terminations, 1, Patience);
    QVERIFY(!runner.Running());
    QVERIFY(processGone(pid));
    // A killed child has no exit code of its own, so ChildExitCode stays empty and the 1 given to
    // Terminate does not appear. ExitCode reads 0 just as after a success.
    QCOMPARE(runner.ChildExitCode(), std::nullopt);
    QCOMPARE(runner.ExitCode(), 0);
}

// Restarting from the end callback works only if the runner is already idle when it calls
// OnTerminated; otherwise SetArguments and Execute would raise their errors for an active process.
void TestRedirector::executeFromInsideOnTerminated() {
    TRedirector runner;
    QByteArray out;
    QList<qint64> pids;
    int started = 1;
    bool done = false;
    runner.OnData = [&](TRedirector &, const QByteArray &b) { out += b; };
    runner.OnTerminated = [&](TRedirector &r) {
        if (started == 3) {
            done = true;
            return;
        }
        ++started;
        r.SetArguments({QStringLiteral("/bin/echo"), QStringLiteral("run %1").arg(started)});
        r.Execute();
        pids << r.ProcessId();
    };
    runner.SetArguments({QStringLiteral("/bin/echo"), QStringLiteral("run 1")});
    runner.Execute();
    pids << runner.ProcessId();
    QTRY_VERIFY_WITH_TIMEOUT(done, Patience);
    QCOMPARE(out, QByteArrayLiteral("run 1\nrun 2\nrun 3\n"));
    QCOMPARE(pids.size(), 3);
    QVERIFY(pids[0] != pids[1] && pids[1] != pids[2]);
}

void TestRedirector::errorsWhenIdle_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QString() << "No commandline to run";
    QTest::newRow("blanks") << "    "
                            << "No commandline to run";
    QTest::newRow("missing program")
        << "/nonexistent/zv-tool -x" << QStringLiteral("Error creating process : %1").arg(ENOENT);
    QTest::newRow("not on PATH") << "zv-no-such-tool-here"
                                 << QStringLiteral("Error creating process : %1").arg(ENOENT);
    QTest::newRow("not executable")
        << "%noexec" << QStringLiteral("Error creating process : %1").arg(EACCES);
}

void TestRedirector::errorsWhenIdle() {
    QFETCH(QString, commandLine);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    {
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho hi\n");
    }
    commandLine.replace(QStringLiteral("%noexec"), plain);

    TRedirector runner;
    Recorder rec;
    rec.attach(runner);
    runner.SetCommandLine(commandLine);
    try {
        runner.Execute();
        QFAIL("Execute did not raise");
    } catch (const ERedirectorError &e) {
        QCOMPARE(e.text(), error);
    }
    QVERIFY(!runner.Running());
    try {
        runner.Terminate();
        QFAIL("Terminate did not raise");
    } catch (const ERedirectorError &e) {
        QCOMPARE(e.text(), QStringLiteral("Cannot Terminate an inactive process"));
    }
    // Delivers whatever a failed start may have queued, so a wrongly reported end would be counted
    // by now.
    QCoreApplication::processEvents();
    QCOMPARE(rec.terminations, 0);
}

void TestRedirector::errorsWhileRunning() {
    TRedirector runner;
    Recorder rec;
    rec.attach(runner);
    const QString line = QStringLiteral("/bin/sleep 60");
    runner.SetCommandLine(line);
    runner.Execute();
    // Gives the text of the raised error, or an empty string if the call went through. Exceptions
    // of other types are not caught here.
    auto raised = [](const std::function<void()> &call) -> QString {
        try {
            call();
        } catch (const ERedirectorError &e) {
            return e.text();
        }
        return QString();
    };
    QCOMPARE(raised([&] { runner.Execute(); }), QStringLiteral("Process is already active"));
    QCOMPARE(raised([&] { runner.SetCommandLine(QStringLiteral("/bin/sleep 61")); }),
             QStringLiteral("Cannot change Commandline while process is active"));
    QCOMPARE(raised([&] { runner.SetArguments({QStringLiteral("/bin/true")}); }),
             QStringLiteral("Cannot change Commandline while process is active"));
    QCOMPARE(raised([&] { runner.SetInitialPriority(2); }),
             QStringLiteral("Cannot change InititalPriority while process is active"));
    QCOMPARE(raised([&] { runner.SetDefaultErrorMode(!runner.DefaultErrorMode()); }),
             QStringLiteral("Cannot change DefaultErrorMode while process is active"));
    // Setting what is already set is allowed.
    QCOMPARE(raised([&] { runner.SetCommandLine(line); }), QString());
    QCOMPARE(raised([&] { runner.SetDefaultErrorMode(runner.DefaultErrorMode()); }), QString());
    runner.Terminate();
    QTRY_COMPARE_WITH_TIMEOUT(rec.terminations, 1, Patience);
}

void TestRedirector::suspendAndResume() {
    TRedirector runner;
    Recorder rec;
    rec.attach(runner);
    QVERIFY(!runner.Suspend());
    runner.SetArguments({QStringLiteral("/bin/sleep"), QStringLiteral("60")});
    runner.Execute();
    const qint64 pid = runner.ProcessId();
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'S', Patience);
    QVERIFY(runner.Suspend());
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'T', Patience);
    // Being stopped is not the end of the child.
    QCoreApplication::processEvents();
    QVERIFY(runner.Running());
    QCOMPARE(rec.terminations, 0);
    QVERIFY(runner.Resume());
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'S', Patience);
    // A stopped child can be terminated too.
    QVERIFY(runner.Suspend());
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'T', Patience);
    // Ordinary signals such as SIGTERM stay pending while a process is stopped, so Terminate has
    // to end the child without relying on a Resume by the caller.
    runner.Terminate();
    QTRY_COMPARE_WITH_TIMEOUT(rec.terminations, 1, Patience);
    QVERIFY(processGone(pid));
}

void TestRedirector::destroyWhileRunningKillsTheChild() {
    // Declared before the runner and so destroyed after it, which keeps the callbacks' pointer
    // valid through the runner's destructor.
    Recorder rec;
    auto runner = std::make_unique<TRedirector>();
    rec.attach(*runner);
    runner->SetArguments({QStringLiteral("/bin/sleep"), QStringLiteral("60")});
    runner->Execute();
    const qint64 pid = runner->ProcessId();
    QVERIFY(!processGone(pid));
    // The check that follows does not poll, so the destructor itself must wait until the child has
    // been reaped.
    runner.reset();
    // Gone and reaped: a zombie would still answer kill(pid, 0).
    QVERIFY(processGone(pid));
    QCoreApplication::processEvents();
    QCOMPARE(rec.terminations, 0);
}

void TestRedirector::initialPriority_data() {
    QTest::addColumn<int>("level");
    QTest::newRow("none") << 0;
    QTest::newRow("idle") << 1;
    QTest::newRow("normal") << 2;
    QTest::newRow("high") << 3;
    QTest::newRow("real-time") << 4;
}

void TestRedirector::initialPriority() {
    QFETCH(int, level);
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, 0);
    if (own != 0)
        QSKIP("the test program itself must run at nice 0");
    // What the system lets this user reach: 20 - RLIMIT_NICE, everything as root.
    rlimit limit{};
    QVERIFY(::getrlimit(RLIMIT_NICE, &limit) == 0);
    const bool privileged = ::geteuid() == 0;
    // RLIMIT_NICE counts the other way round: a limit of 30 allows nice values down to -10, and a
    // limit of 0 gives 20, which means no raising at all.
    const int lowest =
        privileged || limit.rlim_cur == RLIM_INFINITY ? -20 : 20 - int(limit.rlim_cur);
    // Lowering the priority is always allowed; raising it only down to that limit.
    const int wanted[] = {0, 19, 0, -5, -20};
    // With own at 0 and a lowest of -10, level 3 gives max(-5, -10) = -5 and level 4 gives
    // max(-20, -10) = -10. With a lowest of 20 both maxima are 20, and the outer minimum brings
    // them back to 0.
    const int expected = level == 0             ? own
                         : wanted[level] >= own ? wanted[level]
                                                : qMin(own, qMax(wanted[level], lowest));

    TRedirector runner;
    Recorder rec;
    rec.attach(runner);
    runner.SetInitialPriority(level);
    runner.SetArguments({QStringLiteral("/bin/sleep"), QStringLiteral("60")});
    runner.Execute();
    const qint64 pid = runner.ProcessId();
    // The nice value is set between fork and exec, so it holds once sleep runs.
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'S', Patience);
    QCOMPARE(processNice(pid), expected);
    runner.Terminate();
    QTRY_COMPARE_WITH_TIMEOUT(rec.terminations, 1, Patience);
}

void TestRedirector::directoryEnvironmentAndClosedInput() {
    QTemporaryDir dir;
    TRedirector runner;
    Recorder rec;
    rec.attach(runner);

    runner.SetDirectory(dir.path());
    runner.SetArguments({QStringLiteral("/bin/pwd")});
    runner.Execute();
    QTRY_COMPARE_WITH_TIMEOUT(rec.terminations, 1, Patience);
    // The temporary folder may be reached through a symbolic link while the child prints the
    // resolved path, so the expected path is made canonical too.
    QCOMPARE(rec.out, QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()) + '\n');

    // Resets the count to 0, so that the next wait for one termination is about the next child and
    // does not pass at once.
    rec = Recorder();
    rec.attach(runner);
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZV_PROBE"), QStringLiteral("wert 1"));
    runner.SetEnvironment(env);
    runner.SetArguments({QStringLiteral("/usr/bin/printenv"), QStringLiteral("ZV_PROBE")});
    runner.Execute();
    QTRY_COMPARE_WITH_TIMEOUT(rec.terminations, 1, Patience);
    QCOMPARE(rec.out, QByteArrayLiteral("wert 1\n"));

    // cat without a file reads standard input: it must see the end, not wait forever.
    rec = Recorder();
    rec.attach(runner);
    runner.SetEnvironment(QProcessEnvironment());
    runner.SetArguments({QStringLiteral("/bin/cat")});
    runner.Execute();
    QTRY_COMPARE_WITH_TIMEOUT(rec.terminations, 1, Patience);
    QCOMPARE(runner.ChildExitCode(), std::optional<int>(0));
}

QTEST_GUILESS_MAIN(TestRedirector)
#include "tst_redirector.moc"
