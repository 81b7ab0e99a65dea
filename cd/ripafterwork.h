#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Prompter;
class TLastPlaylistName;

// What the rip asks for once its window has closed, by the rip kind.
struct TRipAfterWorkInput {
    int kind = 2;              // AfterRipWork
    bool direct = false;       // DirectRipandEncode
    bool cancelled = false;    // the rip's end
    bool listHasRows = false;  // the file list still showed the disc's rows at the end
    QStringList rippedFiles;   // TRipResult::rippedFiles
    bool canOpen = false;      // TCDROMInfo::CanOpen
    bool ejectAfterRip = true; // CDROMEjectAfterRip
    bool codeFilesLoad = true; // "Dateien nach dem Umwandeln in neue Liste übernehmen"
    bool ripOrdnerSyncToEncode = false;
    bool ripSubOrdner = true;
    bool autoPlaylist = true; // RipAutoCreatePlayList
    bool fileListResort = true;
    QString encodeFolder;
    QString ripFolder;
};

// The steps in the order the caller carries them out: eject, leave CD mode (keeping the
// disc's texts), add the files with re-sorting off, run the encode job with the encode
// folder swapped and then restored, write the rip playlist, empty the disc's arrays, restore
// re-sorting and sort by name; finally TrackCount := 0 and the ripped list is cleared.
struct TRipAfterWork {
    bool eject = false;
    bool leaveCdMode = false;
    QStringList filesToAdd;
    bool runEncodeJob = false;
    QString jobEncodeFolder; // the encode folder while the job runs
    bool writePlaylist = false;
    bool playlistIsCurrent = false; // else the current playlist name is cleared
    bool clearDiscArrays = false;
    bool sortByName = false;
};
TRipAfterWork PlanRipAfterWork(const TRipAfterWorkInput &input);

// The rip playlist's file name: "<artist> - <album>.zvt" ("Auto-Ripping Playlist.zvt" without
// an artist), " 1", " 2", ... before the extension while `taken` says the playlist tree box
// holds playlist folder + name, then cleaned for a file name.
QString RipPlaylistName(const QString &artist, const QString &album, const QString &playlistFolder,
                        const std::function<bool(const QString &path)> &taken);

// Writes the rip playlist in the own format: the full path of every list row, one a line,
// then the selection line "0"; then makes it the current playlist or clears the current
// name. The path written; empty when it could not be written (the message was shown).
QString WriteRipPlaylist(const QString &path, const QStringList &rows, bool current,
                         TLastPlaylistName &lastName, Prompter &prompter);
