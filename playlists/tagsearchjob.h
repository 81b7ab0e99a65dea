#pragma once

#include "core/backgroundjob.h"
#include "metadata/tagsearch.h"

#include <QList>
#include <QMetaType>
#include <QString>

// Where the tag search looks and for what.
struct TagSearchRequest {
    QString folders; // start folders, separated by ";"
    // False: the MP3 files below the folders. True: the playlists below them and the MP3
    // files these list.
    bool inPlaylists = false;
    TagSearchOptions options;
};

// One file the search found.
struct TagSearchHit {
    QString file;     // full path of the MP3 file
    QString playlist; // in playlist mode the playlist that lists it, else empty
    bool exists = true;
};
Q_DECLARE_METATYPE(TagSearchHit)

// The playlists' MP3 entries that the playlist mode searches, each with its playlist.
QList<TagSearchHit> PlaylistMp3Entries(const QStringList &playlists);

// The tag search on a worker thread: collects the files with the folder scan, then decides
// file by file; every hit is reported as soon as it is known. The progress counts the
// files decided of the files collected, its text is the file at hand (while collecting:
// "Suche MP3 Dateien..." or "Suche MP3 in Playlisten..."). A cancel during the collection
// leaves no files to search; a later one keeps the hits reported so far.
class TagSearchJob : public WorkerJob {
    Q_OBJECT
public:
    explicit TagSearchJob(QObject *parent = nullptr);

    // Taken at the next start.
    void setRequest(const TagSearchRequest &request) { m_request = request; }
    // The hits of the last start so far, in the order reported.
    const QList<TagSearchHit> &hits() const { return m_hits; }

Q_SIGNALS:
    void hitFound(const TagSearchHit &hit);

protected:
    void beginWork() override;

private:
    void search(Control &control);

    TagSearchRequest m_request;
    TagSearchRequest m_takenRequest; // what the worker reads
    QList<TagSearchHit> m_hits;
};
