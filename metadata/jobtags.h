#pragma once

#include "metadata/readtags.h"

#include <QString>
#include <QStringList>

class TID3v1;
class TID3v2;

// The tag an encode or rip job writes into a finished MP3.
struct TEncodeID3Tag {
    bool Armed = false; // tagging enabled for this file
    QString SourcePath; // when set, the source's whole ID3v2 tag is copied
    QString TargetPath;
    // TagKind: 1 ID3v1, 2 ID3v2, 3 both; the V1 and V2 fields are the values to write.
    TTagRecord Tag;
};

// The disc's texts that a rip hands to the tags of its MP3s: the disc's artist, album, year
// and genre, and per entry (1..trackCount(), element 0 unused) title, track number and
// comment. After a rip to MP3, entry k describes the k-th ripped file.
struct TDiscTags {
    QString Artist, Album, Year, Genre;
    QStringList Titles, TrackNumbers, Comments;
    QByteArray Cover; // the front cover as JPEG; empty when the disc has none

    int trackCount() const { return qMax(0, int(Titles.size()) - 1); }
    // Entry `number` with the disc's texts as an ID3v2 record; an entry the disc does not
    // have gives empty per-track fields.
    TTagRecord entryTag(int number) const;
};

// Writes the job's tag into the target when it exists and the record is armed. Errors do
// not stop the job; the answer only says whether every write succeeded.
bool WriteJobTags(const TEncodeID3Tag &job, TID3v1 &v1, TID3v2 &v2);
