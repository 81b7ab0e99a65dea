#include "cd/ripoptionrules.h"

namespace RipOptionRules {

bool setDirectRip(TSettingsRecord::Options &options, TNormalizeSettings &norm, bool on) {
    options.directRipandEncode = on;
    if (!on)
        return false;
    options.afterRipWork = RipToMp3;
    options.ripCDToOneFile = false;
    const bool wasNormalizing = norm.cbx_Norm;
    norm.cbx_Norm = false;
    return wasNormalizing;
}

void setOneFile(TSettingsRecord::Options &options, bool on) {
    options.ripCDToOneFile = on;
    options.directRipandEncode = false;
    options.cdromMarkAll = on;
    options.ripCDNoGap = on;
}

void setRipSync(TSettingsRecord::Options &options, TOrdnerVerwaltung &folders, bool on) {
    options.ripOrdnerSyncToEncode = on;
    if (!on)
        return;
    options.toSaveNoUse = false;
    folders.ripFolder = folders.encodeFolder;
}

} // namespace RipOptionRules
