#include "outside/audiorecorder.h"

#include <QStringList>

QStringList AudioRecorder::deviceNames() {
    return {};
}

std::unique_ptr<AudioRecorder> AudioRecorder::start(int, int, int, int *error) {
    if (error)
        *error = AudioError::NotAvailable;
    return nullptr;
}
