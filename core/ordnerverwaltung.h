#pragma once

#include <QString>

// Appends "/" unless the path is empty or already ends with it.
QString withTrailingSlash(const QString &path);

// The program's folders for one run. Folder paths end with "/"; the two profile
// entries are file paths.
struct TOrdnerVerwaltung {
    QString programFolder;      // folder of the running executable
    QString encodeFolder;       // output of conversion jobs ("Datei speichern in")
    QString ripFolder;          // output of CD rips
    QString localFreeDBFolder;  // root of the local FreeDB database
    QString autoProfile;        // profile loaded at start
    QString quickEncodeProfile; // profile Tandrel encodes with
    QString profileFolder;      // data folder + "Profile/"
    QString pluginFolder;       // where lame, mp3gain and mp3val are looked for first
    QString logFolder;          // data folder + "Logs/"
    QString playlistFolder;     // root of the user's playlists
    QString myMusicFolder;
    QString dataFolder;      // the program's per-user folder
    QString documentsFolder; // the user's documents folder
    QString lastProfileFolder;
    QString lastPlaylistFolder;
    QString lastOpenFolder;
    QString lastChosenFolder; // last folder returned by the folder-choice dialog
    QString lastSearchFolder; // the tag search's folders, separated by ";" (no trailing "/")
};

// Process-wide state kept beside the folder record.
struct TProgramFlags {
    bool soundOutputAvailable = false; // at least one playback device exists
    bool helpAvailable = false;
    bool shutdownAfterJobRequested = false; // a finished job asked to power off at close
    bool cdMode = false;                    // the file list shows the tracks of an audio CD
    // cb_EncodeCreateSubordner: jobs mirror the source's folder below the encode folder.
    // Not stored; off at every start.
    bool encodeCreateSubordner = false;
    quintptr aacPluginHandle = 0;
};
