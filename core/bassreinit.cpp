#include "core/bassreinit.h"

#include "core/basserrortext.h"
#include "core/prompter.h"
#include "outside/audiooutput.h"

BassReInitResult BassReInit(int mode, bool soundOutputAvailable, AudioOutputControl &output,
                            Prompter &prompter) {
    if (!soundOutputAvailable)
        return BassReInitResult::NotAvailable;
    // Stop and free may fail when nothing was initialised yet; that is no reason to stop.
    output.stop();
    output.free();
    const int device = mode == 0 ? 0 : (mode == 1 ? -1 : 1);
    if (!output.init(device)) {
        prompter.showError(BassErrorText(output.errorGetCode()));
        return BassReInitResult::InitFailed;
    }
    if (!output.start()) {
        prompter.showError(QStringLiteral("Kann die Ausgabe über BASS.DLL nicht starten!"));
        return BassReInitResult::StartFailed;
    }
    return BassReInitResult::Started;
}
