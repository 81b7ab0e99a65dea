#pragma once

#include <QString>

class Prompter;
struct TandrelObserver;

// The playlist of a folder's sound files in the program's own format (".zvt"): WAV, MP3,
// OGG, WMA, AAC, MP4 and M4A files, kind by kind in this order, each folder before its
// sub-folders (all of them with `subFolders`), then the selection line "1". It is saved as
// `playlistFolder` + the folder's name + ".zvt" in one atomic replace, and an information
// box names it; a folder without sound files gives an information box and writes nothing.
// False when the playlist could not be written (the error box said why).
bool SearchPlayLists(bool subFolders, const QString &folder, const QString &playlistFolder,
                     Prompter &prompter, const TandrelObserver &observer);

// The information texts.
QString noSoundFilesText(const QString &folder);
QString playlistSavedText(const QString &fileName, const QString &folder);
