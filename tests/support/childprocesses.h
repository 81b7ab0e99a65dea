#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <unistd.h>

// The processes whose parent is this test program, as "<pid> <name> <state>" from
// /proc/<pid>/stat: a child left running or unreaped (state Z) shows up here.
inline QStringList ChildProcesses() {
    QStringList children;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (pid.toLongLong() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('(');
        const qsizetype close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // After the name: state, parent pid, ...
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.value(1).toLongLong() == ::getpid())
            children << QStringLiteral("%1 %2 %3")
                            .arg(pid, QString::fromUtf8(text.mid(open + 1, close - open - 1)),
                                 QString::fromLatin1(fields.value(0)));
    }
    return children;
}

// Sends `signal` to the running child only. A child that has already ended reports pid 0,
// and kill(0, ...) would hit this test's whole process group, the test runner with it.
inline bool SignalChild(const QProcess &child, int signal) {
    const qint64 pid = child.processId();
    return child.state() == QProcess::Running && pid > 0 && ::kill(pid_t(pid), signal) == 0;
}
