#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Steps of the start that belong to other subsystems (audio engine, help, plug-ins,
// profiles, playlists, version check). Each subsystem fills its own; an empty step is
// skipped.
struct StartupHooks {
    // While the main window is created.
    std::function<void()> checkHelp;
    // When the main window is first shown.
    std::function<void()> checkPlugins;
    std::function<void()> fillPlaylistTree;
    // Loads the previous list or what the command line names.
    std::function<void(const QStringList &arguments)> commandLine;
    // Whether the internet can be reached, and the version check in its silent mode.
    std::function<bool()> internetAvailable;
    std::function<void()> silentVersionCheck;
};
