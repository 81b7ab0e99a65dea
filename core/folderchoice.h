#pragma once

#include <QString>

class Prompter;
struct TOrdnerVerwaltung;

// What happens to a folder the user picked in the folder dialog: when it must be
// writable it is tried with a "~tm" file, and a folder that fails is refused with a
// message. The accepted folder (with "/") is remembered as the last chosen one.
// Returns the folder, or an empty text when none was chosen or it was refused.
QString acceptChosenFolder(const QString &chosen, bool mustBeWritable, TOrdnerVerwaltung &folders,
                           Prompter &prompter);
