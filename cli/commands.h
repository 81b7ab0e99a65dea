#pragma once

#include <QStringList>

class ProgramSession;
class Prompter;

// The commands of zelvanore-cli. Each takes the arguments after its name and returns the
// exit status: 0 every file handled, 1 some failed, 2 a usage error.
int RunInfo(const QStringList &arguments);
int RunTags(const QStringList &arguments);
int RunEncode(const QStringList &arguments, bool decode);
int RunPlaylist(const QStringList &arguments);

// Loads the profile file the user named (--profile), or the auto profile when none was
// named. False, with the message printed, when the named file is missing or unreadable.
bool LoadCliProfile(const QString &profile, ProgramSession &session, Prompter &prompter);

// The help text, and the short usage text a usage error prints.
QString CliHelpText();
QString CliUsageText();

enum CliExit : int { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };
// Prints the message and the usage text on standard error; ExitUsage.
int usageError(const QString &message);
