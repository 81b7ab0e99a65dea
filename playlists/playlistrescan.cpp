/*
 * Replaces a playlist's content with the sound files found in the folder of its first row. Control
 * runs in one line: check the folder, settle whether subfolders count, scan, read each find into a
 * row, save, report. The rows for display and the entries for the file are built in the same loop,
 * so both have the same order. Leaving early on a missing folder or a cancelled scan happens
 * before anything is written.
 */
#include "playlists/playlistrescan.h"

#include "core/prompter.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "playlists/playlistfiles.h"
#include "playlists/playlistformat.h"

#include <QFileInfo>

PlaylistRescanResult RescanPlaylist(const PlaylistRescanRequest &request, PlaylistToolRun &run) {
    PlaylistRescanResult result;
    const QString folder = QFileInfo(request.firstRowPath).absolutePath();
    if (request.firstRowPath.isEmpty() || !QFileInfo(folder).isDir()) {
        run.prompter.showError(
            QStringLiteral("Ordner \"%1\" existiert nicht! Rescan Abgebrochen!").arg(folder));
        return result;
    }
    run.log << QStringLiteral("Beginn suche für Playliste \"%1\" in Ordner \"%2\".")
                   .arg(request.nodeText, folder)
            << QString(53, QLatin1Char('='));

    // In automatic mode the stored setting decides and the question is never asked.
    const bool subFolders =
        request.automatic
            ? request.automaticSubFolders
            : run.prompter.askYesNo(
                  QStringLiteral("Soll auch in Subordnern des Ordners \"%1\" gesucht werden?")
                      .arg(folder));
    run.log << QString();
    run.report(subFolders ? QStringLiteral("Sounddateien werden auch im Subordner gesucht...")
                          : QStringLiteral("Sounddateien werden nicht im Subordner gesucht..."));
    run.log << QString();
    run.report(QStringLiteral("Sounddateien werden gesucht..."));

    const FolderScanResult scan =
        run.scan(FolderScanRequest{folder, RescanKindNames(), QString(), subFolders});
    // A cancelled scan may have found only some of the files, so its finds are dropped rather than
    // saved as the full content.
    if (scan.cancelled) {
        run.log << QStringLiteral("Suche wurde Abgebrochen!");
        result.outcome = PlaylistRescanResult::Cancelled;
        return result;
    }

    result.outcome = PlaylistRescanResult::NothingFound;
    if (!scan.found.isEmpty()) {
        // 12 files found with 10 rows before give 2; 7 files give -3.
        result.difference = int(scan.found.size()) - request.rowsBefore;
        // The finds are read back the way an imported list is (the import scanner), so the
        // new rows hold what a reload of a list of them would hold.
        const QStringList entries = ScanPlaylistLines(scan.found, folder, false);
        TID3v1 v1;
        TID3v2 v2;
        QList<PlaylistRow> written;
        for (const QString &entry : entries) {
            result.rows << ReadPlaylistContentRow(entry, request.fileNameAsTitle, run.prompter, v1,
                                                  v2);
            // Uses the playing time just read into the row, so the file need not be read a second
            // time for the saved entry.
            written << PlaylistRow{entry, result.rows.last().seconds};
        }
        // `rows` is already filled when saving fails, so callers must look at `outcome` before
        // showing them as the playlist's content.
        if (!SavePlaylistRows(written, 0, request.playlistPath, request.relativeEntries,
                              run.prompter)) {
            result.outcome = PlaylistRescanResult::WriteFailed;
            return result;
        }
        result.outcome = PlaylistRescanResult::Rewritten;
    }

    // When nothing was found the difference is still 0, which gives the "no update needed" text.
    // The same text appears after a rewrite with an equal number of files. For -3 the message says
    // 3 files were removed.
    const int d = result.difference;
    const QString message =
        d == 0 ? QStringLiteral("Keine Playlisten aktuallisierung nötig!")
               : QStringLiteral("Playlisten wurden aktuallisiert. Es wurden %1 Dateien %2!")
                     .arg(d < 0 ? -d : d)
                     .arg(d < 0 ? QStringLiteral("entfernt") : QStringLiteral("hinzugefügt"));
    run.report(message);
    if (!request.automatic)
        run.prompter.showInfo(message);
    run.report(QStringLiteral("Sounddateien aktuallisieren beendent."));
    return result;
}
