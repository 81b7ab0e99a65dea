#pragma once

#include <QStringList>

// "zelvanore-cli convert --to wav|mp3 ...": the Ogg, WMA, MP4/M4A and AAC files given (or
// found in the folders given) converted as the window's conversions do, one job per kind.
// Exit status as for the other commands: 0 every file converted, 1 some failed, 2 a usage
// error.
int RunConvert(const QStringList &arguments);
