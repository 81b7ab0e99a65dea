#pragma once

#include "outside/desktopentry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the file managers offer on sound files and folders to start Tandrel with: one
// command each, with the MIME types it is for and Tandrel's arguments before the path.
struct FileManagerCommand {
    QString id;      // the action's name in the entries: "encode"
    QString caption; // "Mit Zelvanore nach MP3 encodieren"
    QStringList mimeTypes;
    QString option; // "-ZVT" before the path, or empty
    enum class Accepts { SoundToEncode, Mp3, Folder } accepts = Accepts::SoundToEncode;
};
const QList<FileManagerCommand> &fileManagerCommands();

// The texts of the entries, Exec lines and scripts with `tandrelPath` quoted for them.
// A file-manager action (Type=Action, read by PCManFM-Qt, Caja and other file managers)
// for one command. No application entry: one with sound types could become the program
// that opens such files where the desktop names none, and a double click would then
// encode or decode the file over an older output.
QByteArray fileManagerActionText(const QString &tandrelPath, const FileManagerCommand &command);
// A KDE service menu for the commands of one kind (Dolphin, Konqueror; KF5 and KF6).
QByteArray tandrelServiceMenuText(const QString &tandrelPath,
                                  const QList<FileManagerCommand> &commands);
// A Nautilus script: Tandrel once for each selected path the command takes.
QByteArray nautilusScriptText(const QString &tandrelPath, const FileManagerCommand &command);

// Installs and removes those files in the user's data folders ($XDG_DATA_HOME, else
// ~/.local/share), never system-wide.
class FileManagerIntegration {
public:
    FileManagerIntegration(QString dataHome, QString tandrelPath);
    // Tandrel in the folder of `programPath` (the main program), as the build puts it.
    static FileManagerIntegration besideProgram(const QString &dataHome,
                                                const QString &programPath);

    QStringList actionPaths() const;         // file-manager/actions/tandrel-<id>.desktop
    QStringList serviceMenuPaths() const;    // kio/servicemenus/tandrel-*.desktop
    QStringList nautilusScriptPaths() const; // nautilus/scripts/<caption>
    QStringList allPaths() const;

    // Every file written (a failed step removes what this call wrote); empty on success,
    // else the German error.
    QString install() const;
    // Removes every file the install writes; empty on success, else the German error.
    QString remove() const;
    bool installed() const;

private:
    QString m_dataHome;
    QString m_tandrelPath;
};

// The options page's note on the commands and its result messages.
QString fileManagerCommandsHint();
QString fileManagerInstalledText();
QString fileManagerRemovedText();
