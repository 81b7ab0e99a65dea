#pragma once

#include "playlists/playlisttoolrun.h"

#include <QList>
#include <QString>
#include <QStringList>

// The category the automatic playlists go into.
inline const QString AutoPlaylistsCategory = QStringLiteral("Auto Playlisten");
inline const QString AutoPlaylistsLogName = QStringLiteral("Zelvanore_Auto Playlisten_LogFile");

// The longest file name the file systems take, in bytes.
constexpr int MaxFileNameBytes = 255;

// The finds of one folder, in scan order.
struct AutoPlaylistGroup {
    QString folder; // ends with "/"
    QStringList paths;
};
// Runs of consecutive finds in the same folder (compared ignoring case); the scan delivers
// each folder's files together.
QList<AutoPlaylistGroup> GroupFindsByFolder(const QStringList &finds);

// The playlist name of a folder: lower-cased, without its leading and trailing "/", each
// "/" as "_", then " - Typ " + kinds + ".zvt" ("/Music/Rock/" with "MP3" gives
// "music_rock - Typ MP3.zvt").
QString AutoPlaylistName(const QString &folder, const QString &kindsText);

// A name longer than the file system takes is cut and numbered: every ".zvt" out, cut to
// what leaves room for "(" + counter + ").zvt", which is appended; the counter then grows.
// Empty when even that does not fit in `maxBytes`.
QString FitAutoPlaylistName(const QString &name, int &counter, int maxBytes = MaxFileNameBytes);

// "Automatisch Playlisten erzeugen" after the kind and folder choice: the scan, the
// category, the question for sub-categories, one playlist per folder of finds (each an
// atomic write, replacing an older one), the closing message. False when the command ended
// early (the category could not be created).
bool CreateAutoPlaylists(const QString &kindsText, const QString &folders, bool subFolders,
                         const QString &playlistFolder, PlaylistToolRun &run);
