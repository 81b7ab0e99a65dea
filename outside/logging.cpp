#include "outside/logging.h"

#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcTools, "zelvanore.tools", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNet, "zelvanore.net", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCd, "zelvanore.cd", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMpris, "zelvanore.mpris", QtWarningMsg)

QString shellQuoted(const QString &word) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString commandLineForLog(const QString &program, const QStringList &arguments) {
    QString line = shellQuoted(program);
    for (const QString &argument : arguments)
        line += QLatin1Char(' ') + shellQuoted(argument);
    return line;
}

void logToolStarted(qint64 pid, const QString &program, const QStringList &arguments) {
    qCDebug(lcTools).noquote() << "started, pid" << pid << "-"
                               << commandLineForLog(program, arguments);
}

void logToolStartFailed(const QString &program, const QStringList &arguments,
                        const QString &reason) {
    qCDebug(lcTools).noquote() << "could not start" << commandLineForLog(program, arguments) << "-"
                               << reason;
}

void logToolEnded(qint64 pid, const QString &program, bool crashed, int exitCode) {
    if (crashed)
        qCDebug(lcTools).noquote() << "pid" << pid << "ended by a signal -" << program;
    else
        qCDebug(lcTools).noquote()
            << "pid" << pid << "ended with exit code" << exitCode << "-" << program;
}
