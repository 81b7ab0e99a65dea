#pragma once

#include "companion/tandrelcommand.h"

#include <QString>

class Prompter;
class ProgramSession;
struct TandrelObserver;

// One run of Tandrel without its window: the folders, settings and lame of the main program
// (never the program itself), then the encode, decode or folder playlist of `command`.
// Every failure is one error box through `prompter`; the output is built beside the target
// and replaces an older file only once it is complete. Blocking: a window runs it on a
// worker thread.
class TandrelRun {
public:
    enum ExitCode { Done = 0, Failed = 1 };

    TandrelRun(ProgramSession &session, Prompter &prompter, const TandrelObserver &observer);

    // Finds the folders, loads the settings and looks for lame, then does the work.
    int run(const TandrelCommand &command);

    // The switch text of a profile file as Tandrel builds it: the values as stored, no
    // summary lines. A missing file gives its error box and no switches (lame's defaults);
    // false after the error box for a file that cannot be read.
    static bool profileSwitches(const QString &profilePath, bool multiThreadLame,
                                Prompter &prompter, QString &switches);

private:
    int encode(const TandrelCommand &command);
    int decode(const TandrelCommand &command);
    int convert(const TandrelCommand &command, const QString &switches,
                const QString &startFailure);

    ProgramSession &m_session;
    Prompter &m_prompter;
    const TandrelObserver &m_observer;
};

// The texts of its messages.
QString tandrelLameMissingText();
QString tandrelNoParameterText();
QString tandrelNoInstallationText();
QString tandrelNoProfileKeyText(const QString &name);
QString tandrelProfileMissingText(const QString &path);
QString tandrelStreamErrorText();
QString tandrelEncodeStartText();
QString tandrelDecodeStartText();
