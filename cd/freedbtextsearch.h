#pragma once

#include "cd/localfreedb.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Prompter;
class QIODevice;

// What the user searches for: each ticked field's text must occur (ignoring case) in the
// same entry, the title text in one of its TTITLE lines.
struct TFreeDBTextQuery {
    bool inTitle = false, inAlbum = false, inYear = false, inDiscId = false;
    QString title, album, year, discId;
    // Folder names, in search order: the window's boxes
    // (TSettingsRecord::SearchLokalFreeDB::categories()) in lower case.
    QStringList categories;
    int tickedFields() const { return int(inTitle) + int(inAlbum) + int(inYear) + int(inDiscId); }
};

// One entry found by the text search.
struct TFreeDBFound {
    QString dataFile; // full path
    qint64 position;  // where the entry's DISCID line begins in it
    QString category;
    QString text;           // "[rock] - Band / Album" and, with a title searched, " = TTITLE3=Lied"
    QString record() const; // data file + "|" + position, as the hidden record list keeps it
};

// The entries that hold the search texts, read line by line from every data file of the
// chosen categories (a data file can hold gigabytes; nothing reads it whole). An entry runs
// from its DISCID line to the next one or the end of the file.
class TFreeDBTextSearch {
public:
    static constexpr int DefaultMaxFound = 32700;
    // Files assumed per category before it is listed, for the progress maximum.
    static constexpr qint64 FilesPerCategoryGuess = 255;

    struct Observer {
        // A category begins ("Genre: rock").
        std::function<void(const QString &category)> category;
        // Before each file: its number in the category (from 0), files done, the progress
        // maximum so far. False cancels the search.
        std::function<bool(int fileIndex, qint64 done, qint64 total)> file;
        // An entry was found; `count` entries so far.
        std::function<void(const TFreeDBFound &found, int count)> found;
    };

    TFreeDBTextSearch(QString folder, FreeDBLayout layout, Prompter &prompter);

    // A smaller cap for tests; the search stops with its message beyond it.
    void setMaxFound(int maxFound) { m_maxFound = maxFound; }

    // Runs the search. A file that cannot be read is told ("Fehler bei der Bearbeitung der
    // Datei: <path>") and passed over. The found entries in file order; `cancelled` is set
    // when the observer ended the search.
    QList<TFreeDBFound> run(const TFreeDBTextQuery &query, const Observer &observer,
                            bool *cancelled = nullptr);

    // Walks the lines of one data file; false when the cap was passed (after its message).
    // `found` gets every matching entry. Public for the fuzz program.
    bool searchDevice(QIODevice &device, const QString &path, const QString &category,
                      const TFreeDBTextQuery &upperQuery, QList<TFreeDBFound> &found,
                      const Observer &observer);

    static QString tooManyText();
    static QString unreadableText(const QString &path);

private:
    QString m_folder; // ends in "/"
    FreeDBLayout m_layout;
    Prompter &m_prompter;
    int m_maxFound = DefaultMaxFound;
};

// The preview of the entry that begins at `position` of the data file: its DISCID, DTITLE,
// DYEAR and DGENRE lines and one line per track title up to the first line beginning with
// "EXT" (a title continued over several lines of the same key is joined; a data track is
// left out). Empty when the file cannot be read.
QStringList FreeDBPreviewOfFile(const QString &path, qint64 position);
// The same for entry lines already in memory (an online entry), from the first on.
QStringList FreeDBPreviewLines(const QStringList &entryLines);
// The preview rules applied to one more line of an entry: false once the entry has ended.
class TFreeDBPreviewBuilder {
public:
    bool add(const QString &line);
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
    QString m_lastTitleKey;
    bool m_lastTitleSkipped = false;
};

// What "Übernehmen && Tag" takes from the preview.
struct TFreeDBDiscFields {
    QString discId; // upper-cased
    QString artist, album, year, genre;
    QStringList titles; // "[1] title", "[2] ..."
};
TFreeDBDiscFields ParseFreeDBPreview(const QStringList &preview);
