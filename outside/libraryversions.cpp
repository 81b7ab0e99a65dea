#include "outside/libraryversions.h"

#include "outside/audioengine.h"
#include "outside/audiooutput.h"
#include "outside/cdioapi.h"

LibraryVersions libraryVersions() {
    LibraryVersions v;
    if (AudioEngine *engine = audioEngine())
        v.ffmpeg = engine->versionInfo();
    v.sdl = sdlVersion();
    if (const CdioApi *cdio = cdioApi())
        v.libcdio = QString::fromUtf8(cdio->version);
    return v;
}
