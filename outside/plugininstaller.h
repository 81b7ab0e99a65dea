#pragma once

#include <QString>

// The console tools the plug-in page looks after.
enum class PluginTool { Lame, Mp3Gain, Mp3Val };

// Where a tool was found, what it says about itself, and the status text the plug-in
// page shows for it.
struct TPluginState {
    PluginTool tool = PluginTool::Lame;
    QString path; // empty when the tool is neither in the plug-in folder nor on PATH
    bool inPluginFolder = false;
    QString versionText;      // empty when the tool named no version
    bool multiThread = false; // lame only: the multi-threaded build's mark

    bool installed() const { return !path.isEmpty(); }
    // "Installiert." (+ " MULTI-Thread." + " Version: " ...) or the red "not installed" text.
    QString statusText() const;
    // "Gefunden im Plug-In-Ordner: ..." / "Gefunden im Suchpfad (PATH): ..."; empty when missing.
    QString locationText() const;
};

// The file name of the tool in the plug-in folder ("lame", "mp3gain", "mp3val").
QString pluginFileName(PluginTool tool);
// The "not installed" text of a tool.
QString pluginMissingText(PluginTool tool);
// The status of the AAC/MP4 decoder, which is part of the program's own decoding.
QString aacPluginStatusText();

// Checks and installs the console tools of one plug-in folder. Runs the tools as child
// processes with an argument vector; blocks for at most the time limit per run.
class PluginInstaller {
public:
    explicit PluginInstaller(QString pluginFolder, int timeoutMs = 5000);

    const QString &pluginFolder() const { return m_pluginFolder; }

    // Looks for the tool (plug-in folder first, then PATH) and asks it for its version.
    TPluginState check(PluginTool tool) const;

    // Checks `source` (an executable that names the tool and a version) and copies it
    // into the plug-in folder under the tool's name, replacing an older one in one
    // rename. Returns an empty text on success, else the German error for the user.
    QString install(PluginTool tool, const QString &source) const;

private:
    QString m_pluginFolder; // ends with "/"
    int m_timeoutMs;
};
