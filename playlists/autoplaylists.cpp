/*
 * Scans folders for sound files and writes one playlist for each run of finds in the same folder.
 * CreateAutoPlaylists drives it: scan, create the category, ask about sub-folders, then group,
 * name and save. The group's folder becomes the file name, and a name too long for the file system
 * is cut and numbered from a counter shared by the whole run. A playlist that cannot be saved is
 * logged and the loop goes on; only a category that cannot be created ends the command with false.
 */
#include "playlists/autoplaylists.h"

#include "core/prompter.h"
#include "playlists/playlistfiles.h"
#include "playlists/playlistformat.h"

#include <QDir>
#include <QFileInfo>
#include <QStringConverter>

// Only the last group is compared, so the finds must arrive folder by folder: a/1, a/2, b/1 gives
// two groups, while a later a/3 would open a third. Ignoring case fits AutoPlaylistName, which
// lower-cases the folder and would give both spellings the same file name.
QList<AutoPlaylistGroup> GroupFindsByFolder(const QStringList &finds) {
    QList<AutoPlaylistGroup> groups;
    for (const QString &path : finds) {
        const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
        if (groups.isEmpty() || groups.last().folder.compare(folder, Qt::CaseInsensitive) != 0)
            groups << AutoPlaylistGroup{folder, {}};
        groups.last().paths << path;
    }
    return groups;
}

QString AutoPlaylistName(const QString &folder, const QString &kindsText) {
    QString name = folder.toLower();
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name + QStringLiteral(" - Typ ") + kindsText + QStringLiteral(".zvt");
}

namespace {

qsizetype utf8Size(QStringView text) {
    return text.toUtf8().size();
}

// The longest start of `text` that fits in `bytes` UTF-8 bytes, never splitting a character.
QString utf8Prefix(const QString &text, qsizetype bytes) {
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured and taken as one step of two units. With 2 bytes allowed,
        // "aé" stops after "a", because 1 + 2 is more than 2.
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype size = utf8Size(QStringView(text).mid(i, step));
        if (used + size > bytes)
            break;
        used += size;
        i += step;
    }
    return text.left(i);
}

} // namespace

QString FitAutoPlaylistName(const QString &name, int &counter, int maxBytes) {
    if (utf8Size(name) <= maxBytes)
        return name;
    const QString c = QString::number(counter);
    // "(" + c + ").zvt" and at least a few characters of the name must fit.
    if (maxBytes < c.size() + 11)
        return {};
    QString stem = name;
    stem.remove(QStringLiteral(".zvt"), Qt::CaseInsensitive);
    // c already holds the old number. Only cut names use one up, so two long names with the same
    // start end in (1) and (2).
    ++counter;
    // The 6 is "(" plus ").zvt". With 255 bytes and counter 1 the stem gets 248, and "(1).zvt"
    // fills the other 7.
    return utf8Prefix(stem, maxBytes - 6 - c.size()) + QLatin1Char('(') + c +
           QStringLiteral(").zvt");
}

bool CreateAutoPlaylists(const QString &kindsText, const QString &folders, bool subFolders,
                         const QString &playlistFolder, PlaylistToolRun &run) {
    run.log << QStringLiteral("Suche nach") + QStringLiteral(" - Typ ") + kindsText
            << QStringLiteral("Suche in Ordner: ") + folders;
    run.report(QStringLiteral("Sounddateien werden gesucht..."));
    // The same text, "MP3, OGG" for example, is split for the scan but goes whole into the file
    // names.
    const QStringList kinds = kindsText.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    const FolderScanResult scan =
        run.scan(FolderScanRequest{folders, kinds, QString(), subFolders});
    QStringList finds = scan.found;
    if (scan.cancelled) {
        run.log << QStringLiteral("Suchen wurde Abgebrochen!");
        // An empty list sends a cancelled scan down the path for no finds: the category is still
        // created, the message says nothing was found, and the result is true.
        finds.clear();
    }

    run.log << QStringLiteral("Erzeuge Ordner:") + AutoPlaylistsCategory;
    const QString category = playlistFolder + AutoPlaylistsCategory;
    if (!QDir().mkpath(category)) {
        run.prompter.showError(
            QStringLiteral("Verzeichnis \"Auto Playlisten\" kann nicht erstellt werden"));
        return false;
    }
    run.showStatus(QStringLiteral("Playlisten werden erzeugt..."));

    if (finds.isEmpty()) {
        run.prompter.showInfo(
            QStringLiteral("Keine Sounddateien für \"%1\" gefunden!").arg(kindsText));
    } else {
        const bool subCategories = run.prompter.askYesNo(
            QStringLiteral("Sollen Unter-Kategorien unter die Kategorie \"Auto Playlisten\" "
                           "angelegt werden, in dem Ordner die Songs gefunden wurde?"));
        run.log << (subCategories
                        ? QStringLiteral("Es werden Subordner unter \"Auto Playlisten\" angelegt.")
                        : QStringLiteral(
                              "Es werden keine Subordner unter \"Auto Playlisten\" angelegt."))
                << QStringLiteral("Erzeuge Playlisten aus: ") + QString::number(finds.size()) +
                       QStringLiteral(" Dateien");
        int counter = 1;
        for (const AutoPlaylistGroup &group : GroupFindsByFolder(finds)) {
            QString folder = category + QLatin1Char('/');
            // group.folder begins with "/", so it is appended without a separator: "/Music/Rock/"
            // ends up as "Auto Playlisten/Music/Rock/". If mkpath fails, the save is still tried.
            if (subCategories) {
                // The group's absolute folder below the category; a clean absolute path
                // holds no "..", so it cannot lead out of it.
                folder = category + QDir::cleanPath(group.folder) + QLatin1Char('/');
                if (!QDir().mkpath(folder))
                    run.prompter.showError(
                        QStringLiteral("Verzeichnis \"%1\" kann nicht erstellt werden")
                            .arg(folder));
            }
            const QString name =
                FitAutoPlaylistName(AutoPlaylistName(group.folder, kindsText), counter);
            const QString file = folder + name;
            if (name.isEmpty()) {
                run.log << QStringLiteral("Fehler beim speichere der Auto-Playliste: ") + file;
                continue;
            }
            run.log << QStringLiteral("Speichere Auto-Playliste: ") + file;
            QList<PlaylistRow> rows;
            for (const QString &path : group.paths)
                rows << PlaylistRow{path, 0};
            QuietPrompter quiet; // a failure is logged, and the next folder follows
            if (!SavePlaylistRows(rows, -1, file, false, quiet))
                run.log << QStringLiteral("Fehler beim speichere der Auto-Playliste: ") + file;
        }
        run.prompter.showInfo(
            QStringLiteral("Playlisten wurden in der Kategorie \"Auto Playlisten\" gespeichert."));
    }
    run.log << QStringLiteral("Erzeugen der Auto-Playlisten beendet.");
    return true;
}
