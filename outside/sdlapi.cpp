#include "outside/sdlapi.h"

#include "outside/programmodule.h"

const SdlApi *sdlApi(QString *why) {
    static const ProgramModule module(SdlModuleName, SdlModuleEntryPoint);
    const SdlApi *api = module.object<const SdlApi>();
    if (!api && why)
        *why = module.error();
    return api;
}
