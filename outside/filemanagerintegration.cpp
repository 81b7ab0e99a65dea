#include "outside/filemanagerintegration.h"

#include "outside/fileassociations.h"
#include "outside/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

QStringList encodeTypes() {
    QStringList types;
    for (const AssociationKind &kind : associationKinds())
        if (!kind.playlist && kind.extension != QLatin1String("MP3"))
            types += kind.mimeTypes;
    types.insert(1, QStringLiteral("audio/x-aiff"));
    types.removeDuplicates();
    return types;
}

QString execLine(const QString &tandrelPath, const FileManagerCommand &command) {
    QString line = desktopExecArgument(tandrelPath);
    if (!command.option.isEmpty())
        line += QLatin1Char(' ') + command.option;
    return line + QStringLiteral(" %f");
}

QString typeList(const QStringList &types) {
    return types.join(QLatin1Char(';')) + QLatin1Char(';');
}

QList<FileManagerCommand> commandsAccepting(FileManagerCommand::Accepts accepts) {
    QList<FileManagerCommand> found;
    for (const FileManagerCommand &c : fileManagerCommands())
        if (c.accepts == accepts)
            found << c;
    return found;
}

QString serviceMenuName(FileManagerCommand::Accepts accepts) {
    switch (accepts) {
    case FileManagerCommand::Accepts::SoundToEncode:
        return QStringLiteral("tandrel-encode.desktop");
    case FileManagerCommand::Accepts::Mp3:
        return QStringLiteral("tandrel-decode.desktop");
    case FileManagerCommand::Accepts::Folder:
        break;
    }
    return QStringLiteral("tandrel-playlist.desktop");
}

constexpr FileManagerCommand::Accepts allKinds[] = {FileManagerCommand::Accepts::SoundToEncode,
                                                    FileManagerCommand::Accepts::Mp3,
                                                    FileManagerCommand::Accepts::Folder};

} // namespace

const QList<FileManagerCommand> &fileManagerCommands() {
    using A = FileManagerCommand::Accepts;
    static const QList<FileManagerCommand> commands{
        {QStringLiteral("encode"), QStringLiteral("Mit Zelvanore nach MP3 encodieren"),
         encodeTypes(), QString(), A::SoundToEncode},
        {QStringLiteral("decode"),
         QStringLiteral("Nach WAV decodieren"),
         {QStringLiteral("audio/mpeg")},
         QString(),
         A::Mp3},
        {QStringLiteral("playlist"),
         QStringLiteral("Playliste für diesen Ordner erzeugen"),
         {QStringLiteral("inode/directory")},
         QStringLiteral("-ZVT"),
         A::Folder},
        {QStringLiteral("playlistSubDirs"),
         QStringLiteral("Playliste für diesen Ordner mit Unterordnern erzeugen"),
         {QStringLiteral("inode/directory")},
         QStringLiteral("-ZVTSubDir"),
         A::Folder},
    };
    return commands;
}

QByteArray fileManagerActionText(const QString &tandrelPath, const FileManagerCommand &command) {
    QString text = QStringLiteral("[Desktop Entry]\nType=Action\nName=") + command.caption +
                   QStringLiteral("\nTooltip=Tandrel, das Begleitprogramm von Zelvanore\n"
                                  "Icon=zelvanore\nProfiles=main;\n\n[X-Action-Profile main]\n");
    text += QStringLiteral("MimeTypes=") + typeList(command.mimeTypes) + QLatin1Char('\n');
    // A singular parameter: the file manager runs the command once for each selected item.
    text += QStringLiteral("Exec=") + execLine(tandrelPath, command) + QLatin1Char('\n');
    return text.toUtf8();
}

QByteArray tandrelServiceMenuText(const QString &tandrelPath,
                                  const QList<FileManagerCommand> &commands) {
    QStringList types;
    QStringList ids;
    for (const FileManagerCommand &c : commands) {
        types += c.mimeTypes;
        ids << c.id;
    }
    types.removeDuplicates();
    // KF5 reads the service type, KF6 the MimeType key alone; both take this file.
    QString text = QStringLiteral("[Desktop Entry]\nType=Service\n"
                                  "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n");
    text += QStringLiteral("MimeType=") + typeList(types) + QLatin1Char('\n');
    text += QStringLiteral("Actions=") + typeList(ids) + QLatin1Char('\n');
    for (const FileManagerCommand &c : commands)
        text += QStringLiteral("\n[Desktop Action ") + c.id + QStringLiteral("]\nName=") +
                c.caption + QStringLiteral("\nIcon=zelvanore\nExec=") + execLine(tandrelPath, c) +
                QLatin1Char('\n');
    return text.toUtf8();
}

QByteArray nautilusScriptText(const QString &tandrelPath, const FileManagerCommand &command) {
    // The selected paths come one per line; each is one word for Tandrel, never shell text.
    QString test;
    switch (command.accepts) {
    case FileManagerCommand::Accepts::SoundToEncode:
        test = QStringLiteral("[ -f \"$path\" ] || continue\n"
                              "    case \"$path\" in *.[mM][pP]3) continue ;; esac\n");
        break;
    case FileManagerCommand::Accepts::Mp3:
        test = QStringLiteral("[ -f \"$path\" ] || continue\n"
                              "    case \"$path\" in *.[mM][pP]3) ;; *) continue ;; esac\n");
        break;
    case FileManagerCommand::Accepts::Folder:
        test = QStringLiteral("[ -d \"$path\" ] || continue\n");
        break;
    }
    QString run = QStringLiteral("\"$tandrel\" ");
    if (!command.option.isEmpty())
        run += command.option + QLatin1Char(' ');
    run += QStringLiteral("\"$path\"");
    const QString text =
        QStringLiteral("#!/bin/sh\n# Zelvanore: ") + command.caption +
        QStringLiteral("\ntandrel=") + shellQuoted(tandrelPath) +
        QStringLiteral("\nprintf '%s\\n' \"$NAUTILUS_SCRIPT_SELECTED_FILE_PATHS\" |\n"
                       "while IFS= read -r path; do\n"
                       "    [ -n \"$path\" ] || continue\n    ") +
        test + QStringLiteral("    ") + run + QStringLiteral("\ndone\n");
    return text.toUtf8();
}

FileManagerIntegration::FileManagerIntegration(QString dataHome, QString tandrelPath)
    : m_dataHome(std::move(dataHome)), m_tandrelPath(std::move(tandrelPath)) {}

FileManagerIntegration FileManagerIntegration::besideProgram(const QString &dataHome,
                                                             const QString &programPath) {
    return {dataHome, QFileInfo(programPath).absolutePath() + QStringLiteral("/tandrel")};
}

QStringList FileManagerIntegration::actionPaths() const {
    QStringList paths;
    for (const FileManagerCommand &c : fileManagerCommands())
        paths << m_dataHome + QStringLiteral("/file-manager/actions/tandrel-") + c.id +
                     QStringLiteral(".desktop");
    return paths;
}

QStringList FileManagerIntegration::serviceMenuPaths() const {
    QStringList paths;
    for (FileManagerCommand::Accepts accepts : allKinds)
        paths << m_dataHome + QStringLiteral("/kio/servicemenus/") + serviceMenuName(accepts);
    return paths;
}

QStringList FileManagerIntegration::nautilusScriptPaths() const {
    QStringList paths;
    for (const FileManagerCommand &c : fileManagerCommands())
        paths << m_dataHome + QStringLiteral("/nautilus/scripts/") + c.caption;
    return paths;
}

QStringList FileManagerIntegration::allPaths() const {
    return actionPaths() + serviceMenuPaths() + nautilusScriptPaths();
}

QString FileManagerIntegration::install() const {
    QList<std::pair<QString, QByteArray>> files;
    const QStringList actions = actionPaths();
    for (int i = 0; i < actions.size(); ++i)
        files << std::pair{actions[i],
                           fileManagerActionText(m_tandrelPath, fileManagerCommands()[i])};
    const QStringList menus = serviceMenuPaths();
    for (int i = 0; i < menus.size(); ++i)
        files << std::pair{menus[i],
                           tandrelServiceMenuText(m_tandrelPath, commandsAccepting(allKinds[i]))};
    const QStringList scripts = nautilusScriptPaths();
    for (int i = 0; i < scripts.size(); ++i)
        files << std::pair{scripts[i], nautilusScriptText(m_tandrelPath, fileManagerCommands()[i])};

    QStringList written;
    for (const auto &[path, text] : files) {
        // An action file needs no execute bit; service menus and scripts do.
        const QString error = writeDesktopFile(path, text, !actions.contains(path));
        if (!error.isEmpty()) {
            for (const QString &done : written)
                QFile::remove(done);
            return error;
        }
        written << path;
    }
    return {};
}

QString FileManagerIntegration::remove() const {
    for (const QString &path : allPaths()) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return QStringLiteral("\"%1\" konnte nicht gelöscht werden.").arg(path);
    }
    return {};
}

bool FileManagerIntegration::installed() const {
    for (const QString &path : allPaths())
        if (!QFileInfo::exists(path))
            return false;
    return true;
}

QString fileManagerCommandsHint() {
    return QStringLiteral("„Mit Zelvanore nach MP3 encodieren“, „Nach WAV decodieren“ und "
                          "„Playliste für diesen Ordner erzeugen“ im Kontextmenü von Dolphin, "
                          "Nautilus und anderen Dateimanagern (nur für Sie).");
}

QString fileManagerInstalledText() {
    return QStringLiteral("Die Befehle von Tandrel stehen jetzt im Kontextmenü des "
                          "Dateimanagers.");
}

QString fileManagerRemovedText() {
    return QStringLiteral("Die Befehle von Tandrel wurden aus dem Dateimanager entfernt.");
}
