#pragma once

#include "core/settingsrecord.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Prompter;
class StatusLine;

// The two ways the FreeDB database is distributed.
enum class FreeDBLayout {
    // Each category folder holds data files named by a range of disc-id prefixes ("00to0f",
    // the lowest and highest first two hexadecimal digits they hold), each with many
    // entries that begin with a "#FILENAME=<disc id>" line.
    Windows,
    // Each category folder holds one file per disc, named by the disc id.
    Unix,
};

// The category folders, in the order every search walks them.
const QStringList &FreeDBCategories();

// Windows when folder + "blues/00to00" exists, otherwise Unix.
FreeDBLayout DetectFreeDBLayout(const QString &folder);
// The layout the settings name (UseUnixFreeDB wins; UseWinFreeDB is the default).
FreeDBLayout FreeDBLayoutOf(const TSettingsRecord::FreeDB &settings);

// True when folder + "blues" is a folder; otherwise the error "Locale FreeDB in "..." nicht
// gefunden!" and false.
bool LocalFreeDBPresent(const QString &folder, Prompter &prompter);

// The disc's offsets from the CDDB query text ("discid ntracks offset1 ... offsetN
// seconds"): the track offsets, then the disc's length in seconds. A value that is not a
// number counts as 0.
QList<qint32> DiscOffsetsFromQueryText(const QString &queryText);

// The tolerance rule of both searches: the first `tracks` offsets of the disc and the entry
// are compared in order; an offset matches when it lies within the tolerance of the
// entry's, which starts at `tolerance` and grows by every matched difference. A missing
// offset counts as 0. With `stopAtMiss` the count ends at the first offset outside.
int MatchingOffsets(const QList<qint32> &disc, const QList<qint32> &entry, int tracks,
                    qint32 tolerance, bool stopAtMiss = false);

// The starting tolerance of the intensive search for the slider's position (0 ... 4):
// 5, 80, 155, 230 or 305 frames.
qint32 IntensiveTolerance(int sliderPosition);

// One line of an index file: data file name, [disc id,] the entry's offsets, closing field.
struct TFreeDBIndexLine {
    QString dataFile;
    QString discId;         // Windows layout only
    QByteArrayView offsets; // the "#"-separated offsets and the closing field
};
// Splits an index line; false when it has no data file name or names one that would
// leave the category folder.
bool ParseFreeDBIndexLine(QByteArrayView line, FreeDBLayout layout, TFreeDBIndexLine &parsed);
// The entry's offsets of an index line's offset part (the closing field is not one): the
// number of "#"-separated fields before the last one, and their values.
int IndexOffsetCount(QByteArrayView offsets);
QList<qint32> IndexOffsets(QByteArrayView offsets);

// An entry found for the disc.
struct TLocalFreeDBMatch {
    QString category;
    QString dataFile;  // the file it was read from
    QString title;     // the DTITLE text ("artist / album"), for the choice window
    QStringList lines; // the entry from its "# Track frame offsets:" line on
};

// The local FreeDB database in one folder.
class TLocalFreeDB {
public:
    TLocalFreeDB(QString folder, FreeDBLayout layout);

    // The exact lookup: in each category the data file that holds `discId` (Windows: the
    // first file by name whose range encloses the id's first two digits; Unix: the file
    // named by the id); there the first DISCID line holding the id, with the offsets of
    // its entry compared to the disc's (starting tolerance 5 frames). An entry matches
    // when more than 79 % of the `tracks` offsets match. A category without its folder
    // or file is passed over. False with `error` when a data file cannot be read.
    bool lookup(const QString &discId, const QList<qint32> &discOffsets, int tracks,
                QList<TLocalFreeDBMatch> &matches, QString &error) const;

    // The intensive search through the index files: every index line with as many offsets
    // as the disc whose first `tracks` offsets all match from `tolerance` on names an
    // entry, which is read from its data file. `proceed` is called after each category
    // with its name and may end the search (false). False with `error` when an index file
    // is missing ("Indexdatei "rock.ndx" nicht gefunden. Die Suche wird abgebrochen!") or a
    // file cannot be read.
    bool intensiveSearch(const QList<qint32> &discOffsets, int tracks, qint32 tolerance,
                         QList<TLocalFreeDBMatch> &matches, QString &error,
                         const std::function<bool(const QString &category)> &proceed = {}) const;

    // The Windows data file of `category` that holds ids beginning with `prefix`; empty
    // when there is none.
    QString windowsDataFile(const QString &category, const QString &prefix) const;
    // The Unix data file of `discId` in `category`; empty when there is none.
    QString unixDataFile(const QString &category, const QString &discId) const;

    const QString &folder() const { return m_folder; }
    FreeDBLayout layout() const { return m_layout; }

private:
    QString m_folder; // ends in "/"
    FreeDBLayout m_layout;
};

// The choice lines of the selection window: the line at which each entry starts in the
// list of all entries' texts (from DTITLE up to EXTD), " [", the category, "] " and the
// disc title.
QStringList LocalFreeDBChoiceLines(const QList<TLocalFreeDBMatch> &matches);

// What the FreeDB action does with the local database on: the database must be present,
// the exact lookup runs; with no match the user is told (without a complete index: the
// hint to build one) or asked whether the intensive search should run (slider position
// FreeDBIntensivDiff), whose own failure is told too. The matches, in category order;
// empty when nothing was found, the user declined or an error was shown.
struct TLocalFreeDBRequest {
    QString folder;
    TSettingsRecord::FreeDB settings;
    QString discId;
    QString queryText; // the disc's CDDB query text
    int trackCount = 0;
};
QList<TLocalFreeDBMatch> GetLocalFreeDBInfo(const TLocalFreeDBRequest &request, Prompter &prompter,
                                            StatusLine *status = nullptr);
