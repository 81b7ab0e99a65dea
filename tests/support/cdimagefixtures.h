#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Small CUE/BIN images of audio CDs for tests, made on the spot: a different tone per
// track, CD-Text in the sheet written in Latin-1 (or UTF-8), optional pauses and data
// tracks. The BIN is named like the CUE.
namespace CdImageFixtures {

struct Track {
    int sectors = 150;        // the track's own sectors of 1/75 s, INDEX 01 up to the
                              // next track's pause (or its INDEX 01 when it has none)
    double frequency = 440.0; // the tone of the track; 0 = silence
    bool audio = true;        // false: a MODE1/2352 data track filled with a pattern
    qint32 pregapSectors = 0; // an INDEX 00 this many sectors before INDEX 01, held in the BIN
    QString title, performer; // TITLE / PERFORMER of the track; empty = none
};

struct Disc {
    QString title, performer, genre, date; // TITLE, PERFORMER, REM GENRE, REM DATE
    QList<Track> tracks;
    bool utf8 = false;     // the sheet's encoding; Latin-1 otherwise
    QByteArray extraLines; // appended after the first line (garbage lines for tests)
};

// Writes folder/name.cue and folder/name.bin; the CUE path, or empty on failure.
QString writeImage(const QString &folder, const QString &name, const Disc &disc);

// The BIN's bytes of track `index` (0-based, in the sheet's order) from its INDEX 01 up to
// the next track's INDEX 01 or the end: what a rip of that track must deliver. The next
// track's pause (pregap) is part of it, as a drive reads it.
QByteArray trackBytes(const Disc &disc, int index);

// The whole BIN as writeImage writes it.
QByteArray binBytes(const Disc &disc);

// The AccurateRip v1 and v2 checksums of a track's bytes as the published algorithm states
// them, written out plainly for tests to compare the program's with.
QPair<quint32, quint32> accurateRipSums(const QByteArray &pcm, bool firstTrack, bool lastTrack);

} // namespace CdImageFixtures
