#pragma once

#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "encoding/lameinstallation.h"

class Prompter;

// What an encode or decode run takes from the program's own settings: the folders, the
// options of Zelvanore.ini and the lame the window would use.
struct CliSettings {
    TOrdnerVerwaltung folders;
    TSettingsRecord settings;
    TLameInstallation lame;
};

// Finds the data folder, reads Zelvanore.ini and looks for lame the way the window does at
// its start. The file is only read, never changed; the keyring is never asked: the command
// line needs no proxy password.
CliSettings LoadCliSettings(Prompter &prompter);
