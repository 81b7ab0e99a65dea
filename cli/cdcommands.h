#pragma once

#include "cd/cdrominfo.h"
#include "cd/cdtracklist.h"

#include <QStringList>

#include <memory>

class CdDisc;
class Prompter;
class ProgramSession;
struct CliArguments;

// "zelvanore-cli cd BEFEHL ...": the CD drives and the disc's track list, without a window.
// Exit status as for the other commands: 0 done, 1 no drive or no disc, 2 a usage error.
int RunCd(const QStringList &arguments);

// The disc that --device or --image names (else the drive the settings select), read as the
// window reads it, with CD-Text taken without asking. ExitOk, or the exit code with the
// message printed.
int ReadCliDisc(const CliArguments &args, ProgramSession &session, Prompter &prompter,
                std::unique_ptr<CdDisc> &disc, TCDROMInfo &info, TCdTrackListResult &result);

// Why the source options of `command` ("cd tracks", "freedb query") cannot be used: paths
// given, or --device together with --image; empty when they can.
QString CliSourceError(const CliArguments &args, const QString &command);
// The number of --pick (1 without it); why it cannot be used, or empty.
QString CliPickError(const CliArguments &args, int &pick);

// The disc line and one row per track (number, title, length, file name), with headers.
void PrintCliDisc(const TCDROMInfo &info, const QStringList &fileNames);
