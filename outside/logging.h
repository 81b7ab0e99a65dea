#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// The program's log categories. Each one is quiet by default (only warnings pass) and is
// switched on for a run with, say, QT_LOGGING_RULES="zelvanore.tools.debug=true", or all
// of them with "zelvanore.*.debug=true". They live in the lowest layer so that every
// part of the program can write to them. Nothing secret goes into them: no passwords,
// no proxy credentials.
Q_DECLARE_LOGGING_CATEGORY(lcTools) // zelvanore.tools: console tools started and ended
Q_DECLARE_LOGGING_CATEGORY(lcNet)   // zelvanore.net: network requests (FreeDB)
Q_DECLARE_LOGGING_CATEGORY(lcCd)    // zelvanore.cd: CD drive events
Q_DECLARE_LOGGING_CATEGORY(lcMpris) // zelvanore.mpris: the media-player service on the session bus

// One word for a POSIX shell: as it stands when it holds only harmless characters, else in
// single quotes (a quote inside as '\''), so the shell takes it as one word and expands
// nothing in it.
QString shellQuoted(const QString &word);

// A program and its arguments as one line a shell would run the same way, so a logged
// run can be repeated in a terminal.
QString commandLineForLog(const QString &program, const QStringList &arguments);

// What the tool runners write to zelvanore.tools.
void logToolStarted(qint64 pid, const QString &program, const QStringList &arguments);
void logToolStartFailed(const QString &program, const QStringList &arguments,
                        const QString &reason);
// `crashed`: the child ended by a signal (it crashed or was killed); `exitCode` counts
// only otherwise.
void logToolEnded(qint64 pid, const QString &program, bool crashed, int exitCode);
