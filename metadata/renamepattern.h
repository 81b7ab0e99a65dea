#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

struct TTagRecord;

// What a renaming pattern is expanded from for one file: its old name, its tag values and
// the texts its file-list row shows.
struct TRenameValues {
    QString oldName; // with extension
    QString title, artist, album, track, year, genre, composer, language;
    QString bitrateText, samplerateText, modeText, lengthText;
};

// The tag fields of a record read by ReadTags: the ID3v2 values, which a file with only an
// ID3v1 tag also fills.
void SetRenameTagValues(TRenameValues &values, const TTagRecord &tags);

class TID3v1;
class TID3v2;

// The old name and the tag values of a file, read through the shared tag objects. False
// with `errorText` set when a tag could not be read; the values read so far stay.
bool ReadRenameValues(const QString &path, TRenameValues &values, TID3v1 &v1, TID3v2 &v2,
                      QString *errorText);

// The settings beside the pattern: %X/%Y offsets, the %R choice and the counter.
struct TRenameOptions {
    int offsetX = 0; // -10..10
    int offsetY = 0; // -10..10
    bool replaceAll = false;
    qint64 counterStart = 1; // 0..999999
    qint64 counterStep = 1;  // 1..999999
    int counterWidth = 2;    // 1..15
    bool restartOnFolderChange = false;

    // The values clamped into their ranges.
    TRenameOptions clamped() const;
};

// Whether new names are built: non-empty, at least one of %T %C %D %X %Y %R (any case), and
// none of \ / : * ? < > |.
bool RenamePatternValid(const QString &pattern);

// Expands the pattern for one file with the counter value and the number of rows; the
// result is cleaned to a file name and gets the old name's extension. The pattern is not
// checked here (see RenamePatternValid).
QString ExpandRenamePattern(const QString &pattern, const TRenameValues &values, qint64 counter,
                            int rowCount, const TRenameOptions &options);

// A row of the renaming tool's list.
struct TFileListStr {
    QString oldName;  // with extension
    QString newName;  // empty until a valid pattern gives one
    QString folder;   // with a trailing "/"
    int listRow = -1; // the row in the main file list

    QString oldPath() const { return folder + oldName; }
    QString newPath() const { return folder + newName; }
};

// Fills every row's new name in order: the counter starts at the start value, restarts at
// a folder change when asked, and rises by the step per row. An invalid pattern empties
// the new names. `valuesOf` gives the values of a row by its position.
void BuildRenamePreview(QList<TFileListStr> &rows, const QString &pattern,
                        const TRenameOptions &options,
                        const std::function<const TRenameValues &(int)> &valuesOf);

// The German token help the window shows.
QString RenameTokenHelpText();
