#pragma once

#include <QStringList>

// zelvanore-cli normalize [--backup] [--profile FILE] [-r] PATH...: WAV files through the
// program's own normaliser, MP3 files through mp3gain, with the normalising settings of the
// profile (or the auto profile). Exit status as the other commands.
int RunNormalize(const QStringList &arguments);
