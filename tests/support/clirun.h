#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

// zelvanore-cli as a user runs it, with the test's HOME; for the tests of the command line.
// Header-only: the program's folder is each test's own ZV_BINARY_DIR.
namespace CliRunner {

struct CliRun {
    int exitCode = -1; // -1 when it did not start, crashed or hung
    QByteArray out;
    QString err;
};

// The test's event loop runs meanwhile, so a local server of the test keeps answering.
inline CliRun runCli(const QStringList &arguments, int timeoutMs = 300000) {
    QProcess p;
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(QStringLiteral(ZV_BINARY_DIR "/zelvanore-cli"), arguments);
    CliRun r;
    if (!p.waitForStarted() || (finished.isEmpty() && !finished.wait(timeoutMs))) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The tab-separated records of standard output.
inline QList<QStringList> records(const QByteArray &out) {
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

} // namespace CliRunner
