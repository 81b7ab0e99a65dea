#include "outside/consoletool.h"

#include "outside/logging.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

bool isExecutableFile(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

namespace {

// Leading decimal digits of text, at most nine so the value always fits.
int leadingNumber(QStringView text) {
    int value = 0;
    for (qsizetype i = 0; i < text.size() && i < 9 && text[i].isDigit(); ++i)
        value = value * 10 + text[i].digitValue();
    return value;
}

const char *probeStatusText(LameProbeResult::Status status) {
    using Status = LameProbeResult::Status;
    switch (status) {
    case Status::Ok:
        return "version line found";
    case Status::NotFound:
        return "not found";
    case Status::StartFailed:
        return "could not start";
    case Status::TimedOut:
        return "timed out";
    case Status::TooMuchOutput:
        return "too much output";
    case Status::NoVersionLine:
        return "no version line";
    }
    return "";
}

void logProbeResult(const QString &lamePath, const LameProbeResult &result) {
    qCDebug(lcTools).noquote() << "version probe of" << lamePath << "-"
                               << probeStatusText(result.status) << result.versionText;
}

} // namespace

QString locateConsoleTool(const QString &pluginFolder, const QString &name) {
    if (!pluginFolder.isEmpty()) {
        QString candidate = pluginFolder;
        if (!candidate.endsWith(QLatin1Char('/')))
            candidate += QLatin1Char('/');
        candidate += name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return QStandardPaths::findExecutable(name);
}

bool isMultiThreadLameBuild(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(128))
        return false;
    return file.read(4) == QByteArrayLiteral("kqVP");
}

bool parseLameVersionLine(const QString &line, LameProbeResult &result) {
    static const QString key = QStringLiteral("VERSION");
    const qsizetype at = line.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    qsizetype begin = at + key.size();
    while (begin < line.size() && line[begin].isSpace())
        ++begin;
    qsizetype end = begin;
    while (end < line.size() && !line[end].isSpace())
        ++end;
    result.versionText = line.mid(begin, end - begin);
    const QStringList parts = result.versionText.split(QLatin1Char('.'));
    result.major = leadingNumber(parts.value(0));
    result.minor = leadingNumber(parts.value(1));
    // Only the first two characters of the release count ("3.98.4b" is release 4).
    result.release = leadingNumber(QStringView(parts.value(2)).left(2));
    result.newGeneration = result.major == 3 && result.minor > 97;
    return true;
}

LameProbeResult probeLameVersion(const QString &lamePath, int timeoutMs, qint64 maxOutputBytes) {
    return probeToolVersion(lamePath, {}, timeoutMs, maxOutputBytes);
}

LameProbeResult probeToolVersion(const QString &lamePath, const QStringList &arguments,
                                 int timeoutMs, qint64 maxOutputBytes) {
    using Status = LameProbeResult::Status;
    LameProbeResult result;
    if (lamePath.isEmpty() || !isExecutableFile(lamePath)) {
        result.status = Status::NotFound;
        logProbeResult(lamePath, result);
        return result;
    }

    QProcess child;
    child.setProgram(lamePath);
    child.setArguments(arguments);
    // The version goes to stdout, errors to stderr; read them as one stream.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A tool waiting for input must see the end of it, not hang the probe.
    child.setStandardInputFile(QProcess::nullDevice());
    const QDeadlineTimer deadline(timeoutMs);
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(timeoutMs)) {
        result.status = Status::StartFailed;
        logToolStartFailed(lamePath, arguments, child.errorString());
        logProbeResult(lamePath, result);
        return result;
    }
    const qint64 pid = child.processId();
    logToolStarted(pid, lamePath, arguments);

    QByteArray pending; // output not yet split into lines
    qint64 total = 0;
    // Scans the complete lines of pending (all of it when final); true at a version line.
    auto scan = [&](bool final) {
        qsizetype start = 0;
        for (qsizetype i = 0; i <= pending.size(); ++i) {
            const bool atEnd = i == pending.size();
            if (atEnd ? !final : (pending[i] != '\n' && pending[i] != '\r'))
                continue;
            const QString line = QString::fromLocal8Bit(pending.mid(start, i - start));
            start = i + 1;
            result.outputHead += line + QLatin1Char('\n');
            if (parseLameVersionLine(line, result))
                return true;
        }
        pending.remove(0, qMin(start, pending.size()));
        return false;
    };

    for (;;) {
        const QByteArray chunk = child.readAll();
        total += chunk.size();
        pending += chunk;
        const bool ended = child.state() == QProcess::NotRunning;
        if (scan(ended)) {
            result.status = Status::Ok;
            break;
        }
        if (total > maxOutputBytes) {
            result.status = Status::TooMuchOutput;
            break;
        }
        if (ended) {
            // Whatever arrived after the last look is still in the buffer.
            if (child.bytesAvailable() > 0)
                continue;
            result.status = Status::NoVersionLine;
            break;
        }
        if (deadline.hasExpired()) {
            result.status = Status::TimedOut;
            break;
        }
        child.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }

    // The version is all we need: a child still running is killed and reaped here, so
    // no probe ever leaves a process behind.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(-1);
    }
    logToolEnded(pid, lamePath, child.exitStatus() == QProcess::CrashExit, child.exitCode());
    logProbeResult(lamePath, result);
    return result;
}

ChildRun RunChild(const QString &program, const QStringList &arguments, int timeoutMs,
                  bool mergeChannels) {
    QProcess child;
    if (mergeChannels)
        child.setProcessChannelMode(QProcess::MergedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start(program, arguments, QIODevice::ReadOnly);
    const bool finished = child.waitForStarted(timeoutMs) && child.waitForFinished(timeoutMs);
    if (!finished) {
        child.kill();
        child.waitForFinished(-1);
    }
    ChildRun run;
    run.ok = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    run.output = child.readAllStandardOutput();
    return run;
}
