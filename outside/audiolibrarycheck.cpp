#include "outside/audiolibrarycheck.h"

#include "outside/audioengine.h"
#include "outside/audiooutput.h"

#include <SDL.h>

AudioLibraryReport audioLibraryCheck() {
    AudioLibraryReport r;
    SDL_version sdl{};
    SDL_GetVersion(&sdl);
    r.sdlVersion = QStringLiteral("%1.%2.%3").arg(sdl.major).arg(sdl.minor).arg(sdl.patch);
    if (AudioEngine *engine = audioEngine()) {
        r.ffmpegVersion = engine->formatVersion();
        r.missing = engine->missingParts();
    } else {
        r.missing << QLatin1String(AudioEngineModuleName);
    }
    {
        SdlAudioSession session; // a missing driver is allowed: then there is no sound
        if (session.ok() && SDL_GetCurrentAudioDriver())
            r.sdlDriver = QString::fromUtf8(SDL_GetCurrentAudioDriver());
    }
    r.ok = r.missing.isEmpty();
    return r;
}
