#include "companion/folderplaylist.h"

#include "companion/tandrelobserver.h"
#include "core/folderscan.h"
#include "core/prompter.h"
#include "playlists/playlistfiles.h"

#include <QDir>
#include <QFileInfo>

QString noSoundFilesText(const QString &folder) {
    return QStringLiteral("Keine Sounddateien in dem Ordner \"%1\" gefunden!").arg(folder);
}

QString playlistSavedText(const QString &fileName, const QString &folder) {
    return QStringLiteral("Playliste \"%1\" gespeichert in \"%2\".").arg(fileName, folder);
}

bool SearchPlayLists(bool subFolders, const QString &folder, const QString &playlistFolder,
                     Prompter &prompter, const TandrelObserver &observer) {
    observer.setProgress(0, 1);
    observer.setFileLabel(QStringLiteral("Bitte warten..."));

    FolderScanRequest request;
    request.startFolders = folder;
    request.singleStartFolder = true;
    request.kindNames = QStringList{
        QStringLiteral("WAV"), QStringLiteral("MP3"), QStringLiteral("OGG"), QStringLiteral("WMA"),
        QStringLiteral("AAC"), QStringLiteral("MP4"), QStringLiteral("M4A")};
    request.subFolders = subFolders;
    const int folders = CountScanFolders(request, nullptr);
    FolderScanProgress progress;
    progress.fileFound = [&](const QString &path) { observer.setProfileLabel(path); };
    progress.folderDone = [&](int done) { observer.setProgress(done, folders); };
    const FolderScanResult found = CollectScanFiles(request, nullptr, progress);

    if (found.found.isEmpty()) {
        prompter.showInfo(noSoundFilesText(folder));
        return true;
    }
    QList<PlaylistRow> rows;
    for (const QString &path : found.found)
        rows << PlaylistRow{path, 0};
    // The folder's own name; the root has none.
    QString name = QFileInfo(folder).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Root");
    const QString fileName = name + QStringLiteral(".zvt");
    const QString target = QDir(playlistFolder).filePath(fileName);
    // Reading a copy of the settings does not make the user's playlist folder.
    QDir().mkpath(playlistFolder);
    if (!SavePlaylistRows(rows, 1, target, false, prompter))
        return false;
    prompter.showInfo(playlistSavedText(fileName, QDir::cleanPath(playlistFolder)));
    return true;
}
