/*
 * Searches for the files behind a playlist's missing rows and, for each find, copies or moves it
 * back or points the playlist at it, as the user chooses. The playlist's text is loaded once,
 * edited in memory by each adjustment and written after the loop, so a cancelled run leaves the
 * playlist file as it was. Answers steer later rows: a choice can hold for all finds, and the
 * start folders can shrink to one folder.
 */
#include "playlists/playlistlocate.h"

#include "core/boundedread.h"
#include "core/prompter.h"
#include "playlists/playlistfiles.h"
#include "playlists/playlistformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// The values match what `messageDlgPLButton` returns for the question below. Zero stays free for
// "no answer kept yet", and Move to Adjust must stay consecutive because the answer is checked as
// a range.
enum Answer { Cancel = 1, Move = 2, Copy = 3, Adjust = 4 };

// The playlist's text as it is stored, so that a rewrite changes only the adjusted entries.
struct StoredText {
    QString text;
    bool latin1 = false;
    bool ok = false;
};

// Decodes the file as one text without splitting it, so that line ends and unrelated lines survive
// a rewrite. Both early returns leave `ok` false and the text empty.
StoredText readStoredText(const QString &path) {
    StoredText stored;
    QFile file(path);
    if (file.size() > MaxPlaylistBytes || !file.open(QIODevice::ReadOnly))
        return stored;
    const QByteArray bytes = readAtMost(file, MaxPlaylistBytes);
    if (bytes.size() > MaxPlaylistBytes)
        return stored;
    QStringDecoder utf8(QStringDecoder::Utf8);
    stored.text = utf8.decode(bytes);
    // Every byte has a Latin-1 character, so this fallback cannot fail. The flag makes the rewrite
    // use the same encoding again.
    if (utf8.hasError()) {
        stored.text = QString::fromLatin1(bytes);
        stored.latin1 = true;
    }
    stored.ok = true;
    return stored;
}

QString withSlash(const QString &folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Where an entry's file belongs on this system. A Windows entry that climbs ("..\Old\a.mp3")
// is read against the playlist's folder; one with a drive letter or a server name has no
// place here (empty).
QString localEntryPath(const QString &entry, const QString &playlistFolder) {
    if (!IsWindowsStyleEntry(entry))
        return entry;
    if (!entry.startsWith(QLatin1String("..\\")))
        return {};
    // With the playlist in /m/lists, "..\Old\a.mp3" becomes /m/lists/../Old/a.mp3, which
    // `cleanPath` folds to /m/Old/a.mp3.
    QString relative = entry;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir(playlistFolder).absoluteFilePath(relative));
}

// The old folder as the question shows it.
QString shownOldFolder(const QString &entry, const QString &local) {
    if (!local.isEmpty())
        return withSlash(QFileInfo(local).absolutePath());
    return entry.left(entry.lastIndexOf(QLatin1Char('\\')) + 1);
}

} // namespace

QString EntryFileName(const QString &entryPath) {
    // Without a separator both searches give -1, so the whole entry is the name. In "..\Old\a.mp3"
    // the last separator is at 6 and the name starts at 7. A trailing separator gives an empty
    // name.
    const qsizetype cut =
        std::max(entryPath.lastIndexOf(QLatin1Char('/')), entryPath.lastIndexOf(QLatin1Char('\\')));
    return entryPath.mid(cut + 1);
}

QString AdjustPlaylistEntry(const QString &text, const QString &playlistFolder,
                            const QString &entryPath, const QString &foundPath, bool *changed) {
    if (changed)
        *changed = false;
    const QString name = EntryFileName(entryPath);
    if (name.isEmpty())
        return text;
    bool climbs = false;
    // The first line that holds the name settles the form. #EXTINF lines are passed over because
    // their title may contain the name without being the entry.
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("#EXTINF"), Qt::CaseInsensitive) ||
            !line.contains(name, Qt::CaseInsensitive))
            continue;
        climbs = line.contains(QLatin1String("../")) || line.contains(QLatin1String("..\\"));
        break;
    }
    const QDir folder(playlistFolder);
    QString oldText = entryPath;
    QString newText = foundPath;
    // Row paths are full, so a climbing entry is turned back into its relative form to be found in
    // the text. With the playlist in /m/lists, /m/old/a.mp3 is looked up as "../old/a.mp3" and a
    // find at /m/new/a.mp3 is written as "../new/a.mp3". A Windows entry is searched for as
    // written.
    if (climbs) {
        if (!IsWindowsStyleEntry(entryPath))
            oldText = folder.relativeFilePath(entryPath);
        newText = folder.relativeFilePath(foundPath);
    }
    const qsizetype at = text.indexOf(oldText, 0, Qt::CaseInsensitive);
    // An empty search text would match at 0 and put the new path in front of the whole text.
    if (at < 0 || oldText.isEmpty())
        return text;
    if (changed)
        *changed = true;
    return QString(text).replace(at, oldText.size(), newText);
}

PlaylistLocateResult LocateMissingFiles(const PlaylistLocateRequest &request, PlaylistToolRun &run,
                                        const ChooseFoundPath &choosePath) {
    PlaylistLocateResult result;
    result.rows = request.rows;
    result.startFolders = request.startFolders;
    const QString playlistFolder = QFileInfo(request.playlistPath).absolutePath();
    StoredText stored = readStoredText(request.playlistPath);

    QList<int> handled;
    if (request.allRows) {
        for (int i = 0; i < request.rows.size(); ++i)
            handled << i;
    } else if (request.focusedRow >= 0 && request.focusedRow < request.rows.size()) {
        handled << request.focusedRow;
    }

    int answerForAll = 0;
    bool restrictAsked = false;
    for (const int index : handled) {
        PlaylistContentRow &row = result.rows[index];
        if (row.found)
            continue;
        const QString name = EntryFileName(row.path);
        if (name.isEmpty())
            continue;
        run.showStatus(QStringLiteral("Suche \"%1\" Dateinamen").arg(name));
        // The start folders are taken from the result, not the request, so a narrowing agreed to
        // after one find applies to the next scan.
        const FolderScanResult scan =
            run.scan(FolderScanRequest{result.startFolders, {}, name, request.subFolders});
        if (scan.cancelled) {
            result.cancelled = true;
            break;
        }
        if (scan.found.isEmpty())
            continue;
        QString foundPath = scan.found.first();
        if (scan.found.size() > 1) {
            // Having no chooser counts like leaving the window: -1 ends the run as cancelled
            // instead of taking some path by chance.
            const int chosen = choosePath ? choosePath(scan.found) : -1;
            if (chosen < 0 || chosen >= scan.found.size()) {
                result.cancelled = true;
                break;
            }
            foundPath = scan.found.at(chosen);
        }
        ++result.found;
        const QString foundFolder = withSlash(QFileInfo(foundPath).absolutePath());
        const QString local = localEntryPath(row.path, playlistFolder);

        int answer = answerForAll;
        if (answer == 0) {
            const quint32 reply = run.prompter.messageDlgPL(
                QStringLiteral("Datei wurde gefunden in:\r\"") + foundFolder + name +
                    QStringLiteral("\"\r\r") +
                    QStringLiteral("Möchten Sie die Datei in den alten Ordner:\r\"") +
                    shownOldFolder(row.path, local) + QStringLiteral("\""),
                QStringLiteral("Abbrechen"),
                request.allRows ? QStringLiteral("Antwort auf alle gefundenen Datei anwenden")
                                : QString(),
                QStringLiteral("In Playliste anpassen"), QStringLiteral("Kopieren"),
                QStringLiteral("Verschieben"));
            answer = messageDlgPLButton(reply);
            if (request.allRows && messageDlgPLChecked(reply))
                answerForAll = answer;
        }
        // Cancel, or a reply outside the three actions, ends the whole run and not just this row.
        // Files already copied or moved for earlier rows are not put back.
        if (answer < Move || answer > Adjust) {
            result.cancelled = true;
            break;
        }
        // Asked once per run, whatever the reply. With a single row there is no further search to
        // narrow.
        if (request.allRows && !restrictAsked) {
            restrictAsked = true;
            if (run.prompter.askYesNo(
                    QStringLiteral("Es ist wahrscheinlich das sich die anderen gesuchten Dateien "
                                   "auch in diesem Ordner der gefundene Datei befinden.\r\rSoll "
                                   "sich die weitere Suche nur auf diesen Ordner der gefundenen "
                                   "Datei beschränken?\r\r\"") +
                    foundFolder + QStringLiteral("\"")))
                result.startFolders = foundFolder;
        }

        if (answer == Adjust) {
            bool changed = false;
            stored.text =
                AdjustPlaylistEntry(stored.text, playlistFolder, row.path, foundPath, &changed);
            if (changed)
                ++result.adjusted;
            row.path = foundPath;
            row.found = true;
            continue;
        }
        // Copy and move put the file back where the playlist expects it.
        QString why;
        bool done = false;
        if (local.isEmpty()) {
            why = QStringLiteral("Kein Ordner auf diesem System: \"%1\"").arg(row.path);
        } else if (!QDir().mkpath(QFileInfo(local).absolutePath())) {
            why = QStringLiteral("Verzeichnis \"%1\" kann nicht erstellt werden")
                      .arg(QFileInfo(local).absolutePath());
        } else {
            done = answer == Copy ? CopyFileReplacing(foundPath, local, &why)
                                  : MoveFileReplacing(foundPath, local, &why);
        }
        // A failed copy or move is reported, and the loop goes on with the next row.
        if (!done)
            run.prompter.showError(why + QStringLiteral("\r\"") + local + QStringLiteral("\""));
    }

    // Copying and moving leave the playlist text alone, so a run without adjustments does not
    // rewrite the file.
    if (!result.cancelled && result.adjusted > 0) {
        if (!stored.ok) {
            run.prompter.showError(QStringLiteral("Datei \"%1\" kann nicht gelesen werden!")
                                       .arg(request.playlistPath));
        } else {
            const QByteArray bytes = stored.latin1 ? stored.text.toLatin1() : stored.text.toUtf8();
            result.written = WritePlaylistBytes(request.playlistPath, bytes, run.prompter);
        }
    }
    if (!result.cancelled && result.found == 0)
        run.prompter.showInfo(QStringLiteral("Keine Dateien gefunden!"));
    return result;
}
