#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One FILE line of a CUE sheet: the data file and how its bytes are laid out.
struct CueFile {
    enum Type { Binary, Motorola, Wave, Unsupported };
    QString name; // as written in the sheet
    Type type = Binary;
};

// One TRACK with what followed it up to the next TRACK. Positions are in frames of 1/75
// second (sectors), counted from the start of the track's data file; -1 = not given.
struct CueTrack {
    int number = 0;
    QString mode; // AUDIO, MODE1/2352, MODE2/2352, MODE1/2048, ...
    bool audio = true;
    int sectorSize = 2352;
    int file = -1; // index into CueSheet::files
    qint32 index0 = -1;
    qint32 index1 = -1;
    qint32 pregap = 0;  // PREGAP: silence before the track that no file holds
    qint32 postgap = 0; // POSTGAP: silence after it
    QString title, performer, songwriter, isrc;
};

// A CUE sheet as written by image tools: the disc's texts (CD-Text where the sheet has
// them), its data files and its tracks. Reading never fails on a line it does not know:
// such lines are listed in `skippedLines` and the rest is used.
struct CueSheet {
    QString title, performer, songwriter, genre, date, catalog;
    QList<CueFile> files;
    QList<CueTrack> tracks;
    QStringList skippedLines; // "Zeile n: text"
    QString error;            // why the sheet cannot describe a disc; empty when it can

    bool ok() const { return error.isEmpty(); }
};

// "mm:ss:ff" as frames; -1 when it is no such time.
qint32 parseCueTime(const QString &text);

// Reads the sheet's text, UTF-8 (with or without byte-order mark) or else Latin-1.
CueSheet parseCueSheet(const QByteArray &bytes);
