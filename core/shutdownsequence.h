#pragma once

#include <QString>
#include <array>
#include <functional>

class ShutdownService;
struct TProgramFlags;

// The steps the program takes when it ends, always in this order. Each subsystem fills
// the step it owns; an empty step is skipped. The sequence runs once, whether the window
// was closed or the session sent SIGTERM.
class ShutdownSequence {
public:
    enum Step {
        StopPlayback,
        FreeAudioEngine,
        ReleaseHelp,
        ResetQuickFilter,
        SaveSettings,
        SaveColumnWidths,
        FreeObjects,
        PowerOffIfRequested,
        StepCount
    };

    void setStep(Step step, std::function<void()> action);
    // The last step: powers off through `service` when a finished job asked for it.
    void setPowerOff(const TProgramFlags &flags, ShutdownService &service);

    // Runs every filled step in order; later calls do nothing.
    void run();
    bool hasRun() const { return m_hasRun; }

private:
    std::array<std::function<void()>, StepCount> m_steps;
    bool m_hasRun = false;
};
