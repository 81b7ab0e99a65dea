#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One disc's entry in the xmcd format that FreeDB servers send and local FreeDB databases
// hold: "#" comment lines (among them the track frame offsets and the disc length), then
// DISCID=, DTITLE= ("artist / album", possibly continued over several DTITLE lines),
// DYEAR=, DGENRE=, TTITLE<n>= per track (a title may continue over several lines of the
// same key), EXTD= (may hold "YEAR: 1986"), EXTT<n>=, PLAYORDER=.
struct TXmcdEntry {
    QStringList discIds;        // DISCID, split at commas, upper-cased
    QList<qint32> frameOffsets; // "# Track frame offsets:" (with the 150 lead-in frames)
    int discLengthSeconds = 0;  // "# Disc length: N seconds"
    QString artist;             // DTITLE before " / " (all of it without a " / ")
    QString album;              // DTITLE after " / " (the DTITLE without one)
    QString year;               // EXTD "YEAR: nnnn", else DYEAR; empty without either
    QString genre;              // DGENRE
    QStringList titles;         // TTITLE0 ... in track order, continuations joined
};

// Decodes a server reply or a database file: UTF-8 when the bytes are valid UTF-8,
// otherwise Latin-1.
QString DecodeXmcdText(const QByteArray &bytes);

// Reads the entry from its lines. Unknown lines are passed over; a title number beyond
// 98 or a line without "=" never makes the record hold more than a disc can.
TXmcdEntry ParseXmcdEntry(const QStringList &lines);
