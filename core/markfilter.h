#pragma once

#include "core/soundkind.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

class Prompter;

// --- kind choice -------------------------------------------------------------------------

// The kind switches of the "Typenauswahl" pop-up, remembered for the run: WAV, MP3, OGG,
// WMA, AAC, MP4, M4A (SoundKinds in this order), all on at start. The pop-up has six boxes;
// its last one sets MP4 and M4A together.
struct TSoundTypSelection {
    static constexpr int BoxCount = 6;
    std::array<bool, 7> switches{true, true, true, true, true, true, true};
    QStringList names; // names of the chosen kinds after the last "Übernehmen"

    // A box's state as the pop-up shows it (box 5 is "*.MP4; *.M4A").
    bool box(int index) const;
    // Stores the boxes as switches and names; returns the names text.
    QString apply(const std::array<bool, BoxCount> &boxes);
    // The chosen kinds for the file list and the scanner; all seven until the first choice.
    QList<SoundKind> kinds() const;
};

// The captions of the six boxes: "*.WAV" ... "*.MP4; *.M4A".
extern const std::array<QString, TSoundTypSelection::BoxCount> SoundTypBoxCaptions;

// The kind names for the boxes in order ("MP4" and "M4A" for the last one).
QStringList SoundTypNames(const std::array<bool, TSoundTypSelection::BoxCount> &boxes);
// The names joined by ", ", as messages and the folder dialog's title show them.
QString SoundTypText(const QStringList &names);
// Reads a names text back into kinds; unknown names are left out.
QList<SoundKind> SoundKindsFromText(const QString &text);
// Whether a file of `kind` is wanted by the chosen kinds: WAV takes AIFF (same kind) and
// MP4 takes M4A.
bool SoundKindChosen(SoundKind kind, const QList<SoundKind> &chosen);

// Where a pop-up of `size` opens at `at`: moved left or up by its own size when it would
// leave the desktop there.
QPoint SoundTypPopupPosition(const QPoint &at, const QSize &size, const QRect &desktop);

// --- marking -----------------------------------------------------------------------------

// The rows a marking works on; the file list (or a test) provides them. Rows and columns
// count from 0; the columns are those of the file list (0 "Ordner" ... 6 "Länge").
class TFilterRowSource {
public:
    virtual ~TFilterRowSource() = default;
    virtual int rowCount() const = 0;
    virtual QString columnText(int row, int column) const = 0;
    virtual void setMarked(int row, bool marked) = 0;
    virtual void clearMarks() = 0;
};

struct TFilterRequest {
    static constexpr int ColumnCount = 7;
    std::array<bool, ColumnCount> columns{false, true, false, false, false, false, false};
    QString search;
    bool caseSensitive = false; // "Groß-/Kleinschreibung beachten"
    bool wholeWords = false;    // "Nur ganze Wörter"
    bool invert = false;        // "Finde Dateien die den Text NICHT enthalten"
    bool keepOldMarks = false;  // "Alte Markierungen beibehalten"

    bool anyColumn() const;
};

// The check box captions of the seven columns.
extern const std::array<QString, TFilterRequest::ColumnCount> FilterColumnCaptions;

// Whether one column text matches. The search text is found exactly or, with case off,
// both upper-cased; with whole words the blank-delimited word around a match must equal
// the search text (exactly or ignoring case). Every occurrence is tried, so "live" is a
// whole word in "olive live.mp3". An empty search text is never found. NOT inverts.
bool FilterTextMatches(const QString &text, const QString &search, bool caseSensitive,
                       bool wholeWords, bool invert);

// Marks the rows with at least one matching ticked column, after clearing all marks
// unless old marks are kept. Returns the number of rows this run marked.
int ApplyFilterMarks(TFilterRowSource &rows, const TFilterRequest &request);

// The button's whole run: history, marking, and the message when nothing was marked.
// The history (texts used before in this run) gets the search text at the front when new.
int RunFilterSet(TFilterRowSource &rows, const TFilterRequest &request, QStringList &history,
                 Prompter &prompter);
