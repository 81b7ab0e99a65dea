#include "outside/audiocdstream.h"

#include <QStringList>

std::unique_ptr<AudioCdStream> AudioCdStream::open(const QString &, int, int *error) {
    if (error)
        *error = AudioError::NotAvailable;
    return nullptr;
}

int AudioCdStream::trackCount(const QString &, int *error) {
    if (error)
        *error = AudioError::NotAvailable;
    return -1;
}

QStringList AudioRecorder::deviceNames() {
    return {};
}

std::unique_ptr<AudioRecorder> AudioRecorder::start(int, int, int, int *error) {
    if (error)
        *error = AudioError::NotAvailable;
    return nullptr;
}
