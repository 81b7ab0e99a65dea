#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The program's desktop entry, written for the desktop folder, for the application menu
// and for the file associations alike.
struct DesktopEntry {
    QString programPath; // absolute path of the program, started with the files as "%F"
    QStringList mimeTypes;
    QString iconName = QStringLiteral("zelvanore");
};

// One argument of an Exec line, quoted by the Desktop Entry rules: in double quotes when
// it holds a reserved character, with '"', '`', '$' and '\' escaped, '%' doubled; then
// escaped once more as a string value ('\' as "\\"), ready to stand in the file.
QString desktopExecArgument(const QString &argument);

// The text of the entry: Type=Application, Name=Zelvanore, Comment, Exec, Icon, MimeType,
// Categories.
QByteArray desktopEntryText(const DesktopEntry &entry);

// Writes the entry to `filePath` in one atomic replace (the folder is made when missing);
// `executable` marks it trusted for desktops that ask for it. Empty text on success, else
// why it failed.
QString writeDesktopEntry(const QString &filePath, const DesktopEntry &entry, bool executable);
// The same for any text of the desktop's files (entries, service menus, scripts).
QString writeDesktopFile(const QString &filePath, const QByteArray &text, bool executable);

// The user's folders the entries, the icon and the MIME package go to.
struct DesktopFolders {
    QString dataHome;      // $XDG_DATA_HOME, else ~/.local/share
    QString desktopFolder; // the desktop (QStandardPaths::DesktopLocation)

    static DesktopFolders fromSystem();
    QString applicationsEntry() const; // dataHome/applications/zelvanore.desktop
    QString desktopShortcut() const;   // desktopFolder/Zelvanore.desktop
    QString iconFile() const;          // dataHome/icons/hicolor/scalable/apps/zelvanore.svg
    QString mimePackage() const;       // dataHome/mime/packages/zelvanore.xml
};

// The desktop id of the application-menu entry.
inline constexpr char ZelvanoreDesktopId[] = "zelvanore.desktop";
// The MIME type of the program's own playlists (".zvt").
inline constexpr char ZelvanorePlaylistMimeType[] = "application/x-zelvanore-playlist";

// Copies the icon (e.g. from the resources) to its place when it differs. Empty on success.
QString installDesktopIcon(const DesktopFolders &folders, const QString &iconSource);

// Registers the playlist type in the user's MIME database: the package XML, then
// update-mime-database on the user's folder. Empty on success, else the German error.
QString installPlaylistMimeType(const DesktopFolders &folders, int timeoutMs = 30000);

// The application-menu entry with every associated type, its icon and the playlist type:
// what the menu button and the associations both need. Empty on success, else the error.
QString installApplicationEntry(const DesktopFolders &folders, const QString &programPath,
                                const QString &iconSource);
