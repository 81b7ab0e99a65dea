#pragma once

#include <QString>

// The values a naming template ("%I/%A/%N %T") is filled from.
struct SongTemplateValues {
    QString artist, album, title;
    QString number; // "%N" as it is to appear ("07")
    QString year, genre;
    QString count; // "%C"
};

// Fills `templ`: "%I" artist, "%A" album, "%T" title, "%N" number, "%J" year, "%G" genre,
// "%C" count, every occurrence and regardless of case, in one pass (a "%T" inside an
// artist stays text). Each value has its "/" turned into "-", so it never adds a folder;
// then the result is cleaned like a file name (CleanFileName: an absolute template keeps
// its folders) and a folder or name of only "." or ".." gets dashes instead, so nothing
// climbs up.
QString FillSongTemplate(const QString &templ, const SongTemplateValues &values);

// A stored sub-folder template ("%I\%A" from older settings, "%I/%A/"): "/" separators,
// no "/" at either end, "%I/%A" when nothing is left.
QString SubFolderTemplate(QString templ);

// The folder values of a song, with the texts that stand in for empty tags: "Unbekannter
// Künstler", "Unbekanntes Album", "0000" and "Unbekanntes Genre".
SongTemplateValues FolderTemplateValues(const QString &artist, const QString &album,
                                        const QString &year, const QString &genre);
