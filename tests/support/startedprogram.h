#pragma once

#include "app/application.h"
#include "outside/shutdownservice.h"
#include "support/memorysecretstore.h"
#include "support/recordingprompter.h"

// The whole program started in the test's process, with a prompter that records what it
// shows, secrets in memory and a shut-down that never powers anything off.
class StartedProgram {
public:
    StartedProgram() : m_application(prompter, m_secrets, m_powerOff) {}

    // Builds the windows, reads the settings and runs the rest of the start as the program
    // does once its window is painted; false when the start failed.
    bool start(const QStringList &arguments = {}) {
        m_application.create();
        m_application.firstShown(arguments);
        return m_application.finishStart();
    }
    ZelvanoreApplication &operator*() { return m_application; }
    ZelvanoreApplication *operator->() { return &m_application; }

    RecordingPrompter prompter;

private:
    class NoPowerOff final : public ShutdownService {
    public:
        bool powerOff() override { return false; }
    };

    MemorySecretStore m_secrets;
    NoPowerOff m_powerOff;
    ZelvanoreApplication m_application;
};
