/*
 * Searches folders for playlist files and moves or copies them into one category of the playlist
 * folder. SearchPlaylistsOnDrive asks its questions first, creates the category, scans, and gives
 * the finds to CollectPlaylists, which works out a target for each and returns how many were
 * stored. That count picks the closing message. Errors on single files are shown and the loop goes
 * on; only a category that cannot be created makes the search return false.
 */
#include "playlists/playlistcollect.h"

#include "core/prompter.h"

#include <QDir>
#include <QFileInfo>

// For "/data/old/a.m3u" the target is "Playlisten gefunden/a.m3u" without sub-categories and
// "Playlisten gefunden/data/old/a.m3u" with them; the absolute path brings its own leading "/".
QString CollectedPlaylistTarget(const QString &playlistFolder, const QString &find,
                                bool subCategories) {
    const QString category = playlistFolder + FoundPlaylistsCategory;
    if (!subCategories)
        return category + QLatin1Char('/') + QFileInfo(find).fileName();
    // An absolute clean path holds no "..", so the target stays inside the category.
    return category + QDir::cleanPath(QFileInfo(find).absoluteFilePath());
}

int CollectPlaylists(const QStringList &finds, const QString &playlistFolder,
                     const PlaylistCollectOptions &options, PlaylistToolRun &run) {
    int handled = 0;
    for (const QString &find : finds) {
        // Playlists already in the playlist folder, earlier collected ones among them, are passed
        // over: they would otherwise be stored a second time. They are not counted either.
        if (PathLiesBelow(find, playlistFolder))
            continue;
        const QString target = CollectedPlaylistTarget(playlistFolder, find, options.subCategories);
        const QString folder = QFileInfo(target).absolutePath();
        // Without sub-categories the target folder is the category itself, which the caller must
        // have created; SearchPlaylistsOnDrive does so before the scan.
        if (options.subCategories && !QDir().mkpath(folder))
            run.prompter.showError(
                QStringLiteral("Verzeichnis \"%1\" kann nicht erstellt werden").arg(folder));
        QString why;
        const bool done = options.move ? MoveFileNoReplace(find, target, &why)
                                       : CopyFileReplacing(find, target, &why);
        if (!done) {
            run.prompter.showError(why + QStringLiteral("\r\"") + target + QStringLiteral("\""));
            continue;
        }
        run.log << QStringLiteral("Playliste gefunden in: ") + find +
                       QStringLiteral(" gespeichert in: ") + target;
        ++handled;
    }
    return handled;
}

bool SearchPlaylistsOnDrive(const QString &folders, bool subFolders, const QString &playlistFolder,
                            PlaylistToolRun &run) {
    run.log << QStringLiteral("Suchen in Ordner: ") + folders;
    // Puts one question and logs the sentence that belongs to the answer, so the log shows the
    // options the search ran with.
    const auto ask = [&run](const QString &question, const QString &yes, const QString &no) {
        const bool answer = run.prompter.askYesNo(question);
        run.log << (answer ? yes : no);
        return answer;
    };
    PlaylistCollectOptions options;
    options.move =
        ask(QStringLiteral("Sollen die gefunden Playlisten in die Kategorie \"Playlisten "
                           "gefunden\" verschoben werden? Wenn nicht werden die Playlisten "
                           "kopiert!"),
            QStringLiteral("Playlisten werden verschoben."),
            QStringLiteral("Playlisten werden kopiert."));
    options.subCategories = ask(
        QStringLiteral("Sollen Unter-Kategorien unter die Kategorie \"Playlisten gefunden\" "
                       "angelegt werden, in den die Playlisten gefunden wurden?"),
        QStringLiteral("Es werden Unter-kategorien unter \"Playlisten gefunden\" angelegt."),
        QStringLiteral("Es werden keine UnterKategorien unter \"Playlisten gefunden\" angelegt."));
    const bool csv = ask(QStringLiteral("\"CSV\" ist auch ein Datenaustauschformat.\rSoll "
                                        "trotzdem nach CSV gesucht werden?"),
                         QStringLiteral("Es wird nach \"CSV\" gesucht."),
                         QStringLiteral("Es wird NICHT nach \"CSV\" gesucht."));

    if (!QDir().mkpath(playlistFolder + FoundPlaylistsCategory)) {
        run.prompter.showError(
            QStringLiteral("Verzeichnis \"Playlisten gefunden\" kann nicht erstellt werden"));
        return false;
    }
    run.log << QString();
    run.report(QStringLiteral("Playlisten werden gesucht..."));
    QStringList kinds{QStringLiteral("ZVT"), QStringLiteral("M3U"), QStringLiteral("PLS")};
    if (csv)
        kinds << QStringLiteral("CSV");
    const FolderScanResult scan =
        run.scan(FolderScanRequest{folders, kinds, QString(), subFolders});
    QStringList finds = scan.found;
    if (scan.cancelled) {
        run.log << QStringLiteral("Suche wurde Abgebrochen!");
        // With the finds cleared, CollectPlaylists returns 0, so a cancelled search closes with
        // the message that no playlists were found and still returns true.
        finds.clear();
    } else if (finds.isEmpty()) {
        run.log << QStringLiteral("Es wurden keine Playlisten des Typs gefunden.");
    }
    const int handled = CollectPlaylists(finds, playlistFolder, options, run);
    // Zero also covers finds that all lay in the playlist folder or could not be stored.
    run.prompter.showInfo(handled > 0 ? QStringLiteral("Playlisten wurden in der Kategorie "
                                                       "\"Playlisten gefunden\" gespeichert.")
                                      : QStringLiteral("Keine Playlisten gefunden!"));
    run.log << QStringLiteral("Playlisten suchen beendent.");
    return true;
}
