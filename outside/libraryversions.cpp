#include "outside/libraryversions.h"

extern "C" {
#include <libavutil/avutil.h>
}

#include <SDL.h>
#include <cdio/version.h>

LibraryVersions libraryVersions() {
    LibraryVersions v;
    v.ffmpeg = QString::fromUtf8(av_version_info());
    SDL_version sdl{};
    SDL_GetVersion(&sdl);
    v.sdl = QStringLiteral("%1.%2.%3").arg(sdl.major).arg(sdl.minor).arg(sdl.patch);
    v.libcdio = QString::fromUtf8(cdio_version_string);
    return v;
}
