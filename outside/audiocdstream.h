#pragma once

#include "outside/audioerror.h"

#include <QString>
#include <QStringList>

#include <memory>

class AudioDecoder;

// CD streams: a track of an audio CD as a decode or play stream.
// Declared now so callers can be written against it; the CD work builds it on libcdio.
// Until then every call fails with NotAvailable.
class AudioCdStream {
public:
    // `drive` is a device path (/dev/sr0) or a CUE file; `track` counts from 0.
    static std::unique_ptr<AudioCdStream> open(const QString &drive, int track, int *error);
    // Number of tracks on the disc in `drive`; -1 with `error` set when it cannot be read.
    static int trackCount(const QString &drive, int *error);
};

// Recording from a sound-card input; built with the recording work (SDL capture).
class AudioRecorder {
public:
    // The names of the capture devices.
    static QStringList deviceNames();
    // Starts recording on `device` (0 = default); fails with NotAvailable for now.
    static std::unique_ptr<AudioRecorder> start(int device, int frequency, int channels,
                                                int *error);
};
