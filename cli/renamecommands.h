#pragma once

#include <QStringList>

// "zelvanore-cli rename --pattern P ...": the files given (or the sound files found in the
// folders given) renamed after a pattern as the renaming tool does. Exit status: 0 every
// file with a new name renamed, 1 some failed, 2 a usage error.
int RunRename(const QStringList &arguments);
