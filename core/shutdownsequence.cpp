#include "core/shutdownsequence.h"

#include "core/ordnerverwaltung.h"
#include "outside/shutdownservice.h"

void ShutdownSequence::setStep(Step step, std::function<void()> action) {
    m_steps[step] = std::move(action);
}

void ShutdownSequence::setPowerOff(const TProgramFlags &flags, ShutdownService &service) {
    setStep(PowerOffIfRequested, [&flags, &service] {
        if (flags.shutdownAfterJobRequested)
            service.powerOff();
    });
}

void ShutdownSequence::run() {
    if (m_hasRun)
        return;
    m_hasRun = true;
    for (const auto &step : m_steps)
        if (step)
            step();
}
