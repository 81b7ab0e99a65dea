#include "outside/cdioapi.h"

#include "outside/programmodule.h"

const CdioApi *cdioApi() {
    static const ProgramModule module(CdioModuleName, CdioModuleEntryPoint);
    return module.object<const CdioApi>();
}
