#pragma once

#include "outside/audioerror.h"

#include <QString>
#include <QStringList>

#include <memory>

// Recording from a sound-card input; built with the recording work (SDL capture).
class AudioRecorder {
public:
    // The names of the capture devices.
    static QStringList deviceNames();
    // Starts recording on `device` (0 = default); fails with NotAvailable for now.
    static std::unique_ptr<AudioRecorder> start(int device, int frequency, int channels,
                                                int *error);
};
