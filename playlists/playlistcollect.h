#pragma once

#include "playlists/playlisttoolrun.h"

#include <QString>
#include <QStringList>

// The category the drive search collects the playlists it finds into.
inline const QString FoundPlaylistsCategory = QStringLiteral("Playlisten gefunden");
inline const QString PlaylistCollectLogName = QStringLiteral("Zelvanore_Playlisten suchen_LogFile");

// Where a found playlist goes: the category + its file name, or with `subCategories` the
// category + the find's whole (cleaned) path, so its folders become sub-categories. The
// path never leads out of the category.
QString CollectedPlaylistTarget(const QString &playlistFolder, const QString &find,
                                bool subCategories);

struct PlaylistCollectOptions {
    bool move = false;          // else copied
    bool subCategories = false; // keep the folders the finds came from
};

// Copies (replacing a file there) or moves (never over an existing file) every find into
// the category, leaving out finds inside the playlist folder. Returns the number of finds
// handled; each is logged.
int CollectPlaylists(const QStringList &finds, const QString &playlistFolder,
                     const PlaylistCollectOptions &options, PlaylistToolRun &run);

// "Playliste auf LW suchen" after the folder choice: the three questions, the category,
// the scan for playlists below `folders`, the collection and the closing message. False
// when the category could not be created.
bool SearchPlaylistsOnDrive(const QString &folders, bool subFolders, const QString &playlistFolder,
                            PlaylistToolRun &run);
