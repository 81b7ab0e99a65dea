#pragma once

#include "outside/secretstore.h"
#include "session/programsession.h"

class Prompter;

// A keyring that holds nothing and takes nothing: the command line needs no proxy
// password and never asks the desktop's keyring.
class NoSecretStore final : public SecretStore {
public:
    ReadResult read(const QString &) override { return {Status::NotFound, {}}; }
    Status write(const QString &, const QString &) override { return Status::NoBackend; }
    Status remove(const QString &) override { return Status::NotFound; }
};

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
