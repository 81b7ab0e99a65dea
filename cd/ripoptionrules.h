#pragma once

#include "cd/ripjob.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "encoding/profile.h"

// How the rip options hang together: the direct rip to MP3 leaves no WAV to normalise and
// only the kind "Rippen zu MP3"; a rip into one file is never direct, takes every track and
// leaves the pauses out.
namespace RipOptionRules {

// Switches the direct mode. True when normalising was on and had to be switched off: the
// caller shows "Normalisieren ist beim direktem Encodieren nicht möglich ...".
bool setDirectRip(TSettingsRecord::Options &options, TNormalizeSettings &norm, bool on);
// Switches the rip into one file (which switches the direct mode off).
void setOneFile(TSettingsRecord::Options &options, bool on);

// Ties the rip folder to the encode folder ("Datei speichern in"): it becomes that
// folder, and outputs beside their sources are off while the tie holds.
void setRipSync(TSettingsRecord::Options &options, TOrdnerVerwaltung &folders, bool on);

// What the controls may offer now.
inline bool kindSelectable(const TSettingsRecord::Options &o, int kind) {
    return kind == RipToMp3 || !o.directRipandEncode;
}
inline bool directSelectable(const TSettingsRecord::Options &o) {
    return !o.ripCDToOneFile;
}

} // namespace RipOptionRules
