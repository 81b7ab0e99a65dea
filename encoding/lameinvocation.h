#pragma once

#include <QString>
#include <QStringList>

// Argument vectors for lame, first element the program. No shell is involved: the
// switch text is split like a command line, and every path is one argument of its own.

// A path as one argument: a relative path beginning with "-" gets "./" in front, so
// lame reads it as a file and never as a switch or as "-" (standard input/output).
QString lamePathArgument(const QString &path);

// File job: lame, the switches, input, output. Decoding puts "--decode" at the end
// of the switches.
QStringList lameFileJobArguments(const QString &lame, const QString &switches, const QString &input,
                                 const QString &output, bool decode);

// Stream job: lame reads a WAV stream from standard input ("-") and writes output.
QStringList lameStreamJobArguments(const QString &lame, const QString &switches,
                                   const QString &output);

// The companion's decoding of a stream: the switches are just "--decode".
QStringList lameStreamDecodeArguments(const QString &lame, const QString &output);

// The version probe: lame without arguments.
QStringList lameProbeArguments(const QString &lame);
