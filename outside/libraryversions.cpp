#include "outside/libraryversions.h"

#include "outside/audioengine.h"

#include <SDL.h>
#include <cdio/version.h>

LibraryVersions libraryVersions() {
    LibraryVersions v;
    if (AudioEngine *engine = audioEngine())
        v.ffmpeg = engine->versionInfo();
    SDL_version sdl{};
    SDL_GetVersion(&sdl);
    v.sdl = QStringLiteral("%1.%2.%3").arg(sdl.major).arg(sdl.minor).arg(sdl.patch);
    v.libcdio = QString::fromUtf8(cdio_version_string);
    return v;
}
