#pragma once

#include <QString>
#include <QStringList>

// What the file manager asked Tandrel to do, from its command line.
struct TandrelCommand {
    enum class Action {
        Encode,          // a sound file to MP3 beside it
        Decode,          // an MP3 file to WAV beside it
        Playlist,        // "-ZVT" and a folder
        PlaylistSubDirs, // "-ZVTSubDir" and a folder: the same with all sub-folders
    };
    Action action = Action::Encode;
    QString path; // the file or folder, absolute; empty when none was given

    // `arguments` without the program's name. "-ZVT" and "-ZVTSubDir" are compared
    // case-sensitively; a path ending in ".MP3" (in any case) is decoded, any other encoded.
    static TandrelCommand parse(const QStringList &arguments);

    bool isPlaylist() const {
        return action == Action::Playlist || action == Action::PlaylistSubDirs;
    }
    // The file written beside the input: its extension replaced by ".mp3" or ".wav" (a name
    // without one gets it added). Empty for the playlist actions.
    QString outputPath() const;
};
