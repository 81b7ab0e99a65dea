#pragma once

#include "outside/secretstore.h"
#include "session/programsession.h"

class Prompter;

// The program's session as the command line starts it: folders, Zelvanore.ini (read from a
// copy, so the user's file is never changed) and lame, found the way the window finds them.
class CliSession {
public:
    explicit CliSession(Prompter &prompter);
    ProgramSession &session() { return m_session; }

private:
    NoSecretStore m_secrets;
    ProgramSession m_session;
};
