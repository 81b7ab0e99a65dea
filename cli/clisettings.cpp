#include "cli/clisettings.h"

CliSession::CliSession(Prompter &prompter)
    : m_session(prompter, m_secrets, ProgramSession::SettingsAccess::ReadOnlyCopy) {
    m_session.findFolders();
    m_session.loadSettings();
    m_session.findTools();
}
