#pragma once

class AudioOutputControl;
class Prompter;

// What BassReInit achieved. InitFailed means the output could not be initialised on the
// requested device: the error box was shown and the program must end (the caller ends it).
enum class BassReInitResult {
    NotAvailable, // no sound output on this computer: nothing was done
    Started,      // initialised and started
    StartFailed,  // initialised, but output could not start (message shown)
    InitFailed,   // initialising failed (message shown); the program must end
};

// Re-initialises the audio output on another device. mode 0 = decode only
// (device 0), 1 = default device (-1), 2 = first device (1). Only when
// `soundOutputAvailable` (a sound device exists); otherwise does nothing.
BassReInitResult BassReInit(int mode, bool soundOutputAvailable, AudioOutputControl &output,
                            Prompter &prompter);

// The plain yes/no answer callers want: true only for Started.
inline bool bassReInitSucceeded(BassReInitResult r) {
    return r == BassReInitResult::Started;
}
