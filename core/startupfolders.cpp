#include "core/startupfolders.h"

#include "core/prompter.h"

#include <QDir>
#include <QFileInfo>

QString cannotCreateFolderText(const QString &path) {
    return QStringLiteral("Kann Ordner %1 nicht anlegen!").arg(path);
}

namespace {
// An override from the settings file counts only when it names an existing folder.
bool usableFolder(const QString &path) {
    return !path.trimmed().isEmpty() && QFileInfo(withTrailingSlash(path)).isDir();
}
} // namespace

StartupFolders::StartupFolders(const SpecialFolders &system, Prompter &prompter)
    : m_system(system), m_prompter(prompter) {}

QString StartupFolders::dataFolder(const QString &userDataDir) const {
    if (!userDataDir.trimmed().isEmpty())
        return withTrailingSlash(userDataDir.trimmed());
    return withTrailingSlash(m_system.documents) + QStringLiteral("Zelvanore/");
}

void StartupFolders::resolve(TOrdnerVerwaltung &folders, const QString &userDataDir,
                             const QString &toMyMusic, const QString &toPlugins) const {
    folders.documentsFolder = withTrailingSlash(m_system.documents);
    folders.dataFolder = dataFolder(userDataDir);

    if (usableFolder(toMyMusic)) {
        folders.myMusicFolder = withTrailingSlash(toMyMusic);
    } else {
        folders.myMusicFolder = withTrailingSlash(m_system.music);
        // A desktop that names no music folder: fall back to one inside the documents.
        if (m_system.music.size() < 3) {
            folders.myMusicFolder = folders.documentsFolder + QStringLiteral("Eigene Musik/");
            if (!QFileInfo(folders.myMusicFolder).isDir() && !createFolder(folders.myMusicFolder))
                m_prompter.showError(cannotCreateFolderText(folders.myMusicFolder));
        }
    }

    folders.profileFolder = folders.dataFolder + QStringLiteral("Profile/");
    folders.logFolder = folders.dataFolder + QStringLiteral("Logs/");
    folders.lastProfileFolder = folders.profileFolder;

    if (usableFolder(toPlugins)) {
        folders.pluginFolder = withTrailingSlash(toPlugins);
    } else {
        folders.pluginFolder =
            withTrailingSlash(m_system.genericData) + QStringLiteral("Zelvanore/Plugins/");
    }
}

bool StartupFolders::createFolder(const QString &path) const {
    return QFileInfo(path).isDir() || QDir().mkpath(path);
}

bool StartupFolders::createFolders(const TOrdnerVerwaltung &folders) const {
    bool allCreated = true;
    for (const QString &path : {folders.logFolder, folders.profileFolder, folders.pluginFolder}) {
        if (path.isEmpty() || createFolder(path))
            continue;
        m_prompter.showError(cannotCreateFolderText(path));
        allCreated = false;
    }
    return allCreated;
}
