#include "outside/audiolibrarycheck.h"

#include "outside/audioengine.h"
#include "outside/audiooutput.h"
#include "outside/sdlapi.h"

AudioLibraryReport audioLibraryCheck() {
    AudioLibraryReport r;
    r.sdlVersion = sdlVersion();
    if (AudioEngine *engine = audioEngine()) {
        r.ffmpegVersion = engine->formatVersion();
        r.missing = engine->missingParts();
    } else {
        r.missing << QLatin1String(AudioEngineModuleName);
    }
    {
        SdlAudioSession session; // a missing driver is allowed: then there is no sound
        if (session.ok() && sdl().GetCurrentAudioDriver())
            r.sdlDriver = QString::fromUtf8(sdl().GetCurrentAudioDriver());
    }
    r.ok = r.missing.isEmpty();
    return r;
}
