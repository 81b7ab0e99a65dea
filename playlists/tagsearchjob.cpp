/*
 * Searches the tags of MP3 files for a request, taking the files either straight from the folders
 * or from playlists found there. A start copies the request and drops the old hits; the worker
 * then scans the folders, turns the result into candidates and reads each candidate's tags. Hits
 * go back as posted closures that append to the hit list and emit the signal.
 */
#include "playlists/tagsearchjob.h"

#include "core/folderscan.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "playlists/playlistformat.h"

#include <QFileInfo>

QList<TagSearchHit> PlaylistMp3Entries(const QStringList &playlists) {
    QList<TagSearchHit> entries;
    for (const QString &playlist : playlists) {
        for (const QString &entry : ReadPlaylistEntries(playlist)) {
            // Upper-casing makes "song.mp3" and "song.Mp3" equal. A file listed twice or in two
            // playlists yields one entry per listing.
            if (QFileInfo(entry).suffix().toUpper() == QLatin1String("MP3"))
                entries.append({entry, playlist, true});
        }
    }
    return entries;
}

TagSearchJob::TagSearchJob(QObject *parent)
    : WorkerJob([this](Control &control) { search(control); }, parent) {}

void TagSearchJob::beginWork() {
    // The worker reads this copy, so a setRequest during a run affects only the next start.
    m_takenRequest = m_request;
    m_hits.clear();
    WorkerJob::beginWork();
}

void TagSearchJob::search(Control &control) {
    const TagSearchRequest &request = m_takenRequest;
    FolderScanRequest scan;
    scan.startFolders = request.folders;
    scan.subFolders = true;
    if (request.inPlaylists) {
        for (const QString &kind : PlaylistKindTable)
            scan.kindNames << kind.mid(1);
    } else {
        scan.kindNames << QStringLiteral("MP3");
    }
    control.progress(0, 0,
                     request.inPlaylists ? QStringLiteral("Suche MP3 in Playlisten...")
                                         : QStringLiteral("Suche MP3 Dateien..."));
    FolderScanProgress scanProgress;
    scanProgress.folderDone = [&control](int) { control.proceed(); };
    const FolderScanResult found = CollectScanFiles(scan, control.cancelFlag(), scanProgress);
    if (found.cancelled || !control.proceed())
        return;

    QList<TagSearchHit> candidates;
    if (request.inPlaylists) {
        candidates = PlaylistMp3Entries(found.found);
    } else {
        for (const QString &path : found.found)
            candidates.append({path, QString(), true});
    }

    // The program's shared tag objects belong to the user-interface thread.
    TID3v1 v1;
    TID3v2 v2;
    const qint64 total = candidates.size();
    for (qint64 i = 0; i < total; ++i) {
        if (!control.proceed())
            return;
        TagSearchHit hit = candidates.at(i);
        control.progress(i, total, hit.file);
        if (!TagSearchFileMatches(request.options, hit.file, v1, v2))
            continue;
        hit.exists = QFileInfo(hit.file).isFile();
        // The closure owns a copy of the hit, because the loop's variable ends with this pass.
        control.post([this, hit] {
            m_hits.append(hit);
            Q_EMIT hitFound(hit);
        });
    }
    control.progress(total, total);
}
