#pragma once

#include "outside/cddisc.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// AccurateRip: the checksums of ripped tracks, the disc's address in the database and the
// database's reply, compared track by track.

// The disc's identity in the database: the audio tracks' addresses (LBA, without the
// lead-in) summed, and weighted by their place, each with the lead-out; and the CDDB id.
// A data track at the end (an enhanced CD) is left out of the count and the sums but not of
// the CDDB id, and the true lead-out counts, as the database knows such discs.
struct TAccurateRipDiscIds {
    int audioTracks = 0;
    quint32 id1 = 0, id2 = 0, cddb = 0;
    // Why the disc cannot be looked up (no audio track, a data track in front of the audio);
    // empty when it can.
    QString unusable;
};
TAccurateRipDiscIds AccurateRipDiscIds(const QList<CdTocEntry> &toc, qint32 leadoutLba);

// The entry's path below the database's address:
// "<id1 & f>/<id1 >> 4 & f>/<id1 >> 8 & f>/dBAR-nnn-xxxxxxxx-xxxxxxxx-xxxxxxxx.bin".
QString AccurateRipPath(const TAccurateRipDiscIds &ids);

// The v1 and v2 checksums of one track, fed its PCM (16-bit little-endian stereo) in pieces
// of any size. Each stereo sample is one 32-bit word at position 1, 2, ...; v1 sums word ×
// position, v2 the high and low halves of the 64-bit products. The first track of the disc
// leaves out its first five sectors but one sample (positions below 2940), the last track
// its last five sectors (positions above the count less 2940).
class TAccurateRipChecksum {
public:
    static constexpr qint64 SamplesPerSector = CdSectorBytes / 4;
    TAccurateRipChecksum(qint64 totalSamples, bool firstTrack, bool lastTrack);
    void add(const char *pcm, qint64 bytes);
    void add(const QByteArray &pcm) { add(pcm.constData(), pcm.size()); }
    quint32 v1() const { return m_low; }
    quint32 v2() const { return m_low + m_high; }
    qint64 samples() const { return m_position - 1; }

private:
    void addWord(quint32 word);

    qint64 m_from;
    qint64 m_to;
    qint64 m_position = 1;
    quint32 m_low = 0;
    quint32 m_high = 0;
    char m_carry[4] = {};
    int m_carried = 0;
};

// One pressing's block of the database's reply: the disc ids it was stored under and per
// track the number of rips that agree (confidence) and their checksum.
struct TAccurateRipBlock {
    quint32 id1 = 0, id2 = 0, cddb = 0;
    struct Track {
        int confidence = 0;
        quint32 crc = 0;
        quint32 crc450 = 0; // the checksum of sector 450 alone (offset finding)
    };
    QList<Track> tracks;
};

// Reads a reply ("dBAR" file): blocks of a track count (1 byte), the three ids (4 bytes
// each, little-endian) and 9 bytes per track (confidence, checksum, sector-450 checksum).
// False when a block is cut off, names no track, or the reply is empty or larger than any
// disc's entries could be: a damaged reply is refused whole.
bool ParseAccurateRipReply(const QByteArray &bytes, QList<TAccurateRipBlock> &blocks);

// What the database says about one ripped track.
struct TAccurateRipVerdict {
    enum class Match { Accurate, NotInDatabase, Mismatch };
    Match match = Match::NotInDatabase;
    int confidence = 0; // of the agreeing entries together (Accurate only)
    // "genau (Vertrauen N)", "nicht in der Datenbank" or "abweichend".
    QString text() const;
};

// The verdict for audio track `track` (0-based) with its two checksums against the blocks
// stored under the disc's ids: accurate when an entry with a confidence holds v1 or v2, not
// in the database when no block has an entry with a confidence for the track, else
// different.
TAccurateRipVerdict AccurateRipVerdictFor(const QList<TAccurateRipBlock> &blocks,
                                          const TAccurateRipDiscIds &ids, int track, quint32 v1,
                                          quint32 v2);
