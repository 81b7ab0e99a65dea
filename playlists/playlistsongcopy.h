#pragma once

#include "playlists/playlistcontents.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Prompter;
class TID3v1;
class TID3v2;

// Copying the songs of a playlist to another folder (a USB stick, say). With sub-folders,
// every file goes into the folder its tags name through the template
// (`CopyMP3CreateDirNameSwitches`); without, all go into the chosen folder under a free
// name. A target is written whole or not at all; an existing one is replaced (copying a
// playlist again brings the stick up to date).
class TPlaylistSongCopy {
public:
    struct Request {
        QList<PlaylistContentRow> rows; // only found rows are copied, in their order
        QString folder;                 // the chosen folder, ends with "/"
        bool subFolders = false;        // "Ja": folders from the template
        QString folderTemplate;         // "%I\A" style, "\" or "/" between folders
    };
    struct Result {
        QStringList copies;    // where the songs are now, in row order
        bool complete = false; // every found song copied, no folder failed
    };
    // Percentage done, after each file.
    using Progress = std::function<void(int percent)>;

    TPlaylistSongCopy(Prompter &prompter, TID3v1 &v1, TID3v2 &v2);

    Result run(const Request &request, const Progress &progress = {});

    // The folder a song with these tags goes into: `folder` + the filled template + "/".
    // Empty tag values (and every value of a file that is no MP3) are "Unbekannter
    // Künstler", "Unbekanntes Album", "Unbekanntes Genre" and "0000".
    static QString targetFolder(const QString &folder, const QString &folderTemplate, int rowCount,
                                const QString &artist, const QString &album, const QString &genre,
                                const QString &year);

    // Copies `source` to `target` in blocks; the target appears only when all of it was
    // written. False with `error` set on failure.
    static bool copyFileChecked(const QString &source, const QString &target, QString *error);

private:
    bool copyWithFolders(const Request &request, Result &result, const Progress &progress);
    bool copyFlat(const Request &request, Result &result, const Progress &progress);

    Prompter &m_prompter;
    TID3v1 &m_v1;
    TID3v2 &m_v2;
};

// Writes the copies as the new playlist `name` (its extension becomes ".zvt") in the
// playlist folder: the paths followed by the line "1". An existing playlist of that name,
// or a name that is no plain file name, is refused with a message. The path written, or
// empty.
QString WriteCopiedSongsPlaylist(const QString &playlistFolder, const QString &name,
                                 const QStringList &copies, Prompter &prompter);
