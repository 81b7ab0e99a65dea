#pragma once

#include <QString>
#include <functional>

class PlaylistManagerAccess;
class Prompter;
class TID3v1;
class TID3v2;
class WorkingWindow;

// What "Kopieren" of the playlist manager needs besides the manager window.
struct PlaylistSongCopyContext {
    PlaylistManagerAccess &manager;
    Prompter &prompter;
    TID3v1 &v1;
    TID3v2 &v2;
    // `CopyMP3CreateDirNameSwitches` of `PlayList Optionen`.
    QString folderTemplate;
    // The folder window (a writable folder, ending with "/"), empty when cancelled.
    std::function<QString(const QString &prompt)> chooseFolder;
    // The input box: the text entered, empty when cancelled.
    std::function<QString(const QString &title, const QString &prompt)> askText;
    // The "Working..." window, or null.
    WorkingWindow *working = nullptr;
};

// "Kopieren": copies the songs of the selected playlist into a chosen folder (with tag
// folders for "Ja"), and, when asked, writes a new playlist of the copies into the
// playlist folder.
void PlaylistSongCopyExecute(const PlaylistSongCopyContext &context);
