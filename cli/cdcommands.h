#pragma once

#include <QStringList>

#include <memory>

class CdDisc;
class ProgramSession;
class Prompter;
struct CliArguments;
struct TCDROMInfo;
struct TCdTrackListResult;

// "zelvanore-cli cd BEFEHL ...": the CD drives and the disc's track list, without a window.
// Exit status as for the other commands: 0 done, 1 no drive or no disc, 2 a usage error.
int RunCd(const QStringList &arguments);

// Opens the source the options name ("--image" FILE.cue, "--device" DEV, else the drive of
// the settings) and reads its disc into `info` and `result`. ExitOk, or ExitFailed with
// the message printed.
int readDisc(const CliArguments &args, ProgramSession &session, Prompter &prompter,
             std::unique_ptr<CdDisc> &disc, TCDROMInfo &info, TCdTrackListResult &result);
