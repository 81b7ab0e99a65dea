#pragma once

#include "playlists/tagsearchjob.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What one ticked hit adds to the sums: a missing file adds only to the count.
struct TagSearchFileSums {
    qint64 kiloBytes = 0; // bytes / 1000
    qint64 seconds = 0;   // the playing time when it lies in 0..10000000 s, else 0
};
TagSearchFileSums TagSearchFileSumsOf(const QString &path);

// The sums over the ticked hits and their texts for the status bar.
class TagSearchTotals {
public:
    void change(const TagSearchFileSums &sums, bool ticked);
    void clear() { *this = TagSearchTotals(); }

    int count() const { return m_count; }
    qint64 kiloBytes() const { return m_kiloBytes; }
    qint64 seconds() const { return m_seconds; }

    QString countText() const;    // "Anzahl markierter Dateien: 1.234 "
    QString playTimeText() const; // "Spielzeit: 01:02:03 min"
    QString sizeText() const;     // "Speicherplatz: 12.345 KB"

private:
    int m_count = 0;
    qint64 m_kiloBytes = 0;
    qint64 m_seconds = 0;
};

// The lines that the text file and the clipboard get for `hits`. `asPath`
// (cbx_SaveAsPath) writes the full paths; without it name and folder stand apart.
QStringList TagSearchOutputLines(const QList<TagSearchHit> &hits, bool playlistMode, bool asPath);
// The hits as an own-format playlist: their full paths, then the selection line "0".
QByteArray TagSearchPlaylistBytes(const QList<TagSearchHit> &hits);
// Lines as a text file (one per line).
QByteArray TagSearchTextBytes(const QStringList &lines);
