#pragma once

#include "core/filenamecase.h"
#include "core/fileoperations.h"
#include "core/settingsrecord.h"
#include "core/soundkind.h"
#include "metadata/soundfilerows.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QList>
#include <QSet>
#include <QStringList>
#include <array>
#include <functional>

class Prompter;
class StatusLine;
class TaskList;

// Columns of the file list.
enum FileListColumn : int {
    ColOrdner = 0,
    ColFile = 1,
    ColSize = 2,
    ColBitrate = 3,
    ColSamplerate = 4,
    ColMode = 5,
    ColLength = 6,
    FileListColumnCount = 7,
};

// German captions of the seven columns.
QString FileListCaption(int column);

// What the bitrate column writes after the number.
enum class BitrateMode : quint8 { None, Cbr, Vbr, Abr };

// One row: the values of the seven columns, the kind and the canonical path that finds
// duplicates. Numbers become texts only for display (FileListCellText).
struct TFileListRow {
    QString folder;   // column 0, with a trailing slash
    QString fileName; // column 1
    qint64 bytes = 0; // column 2 shows whole kilobytes
    // Column 3: kbit/s, or the sample resolution for WAV, AIFF, MP4 and M4A.
    int bitrate = 0;
    BitrateMode bitrateMode = BitrateMode::None;
    quint32 samplerate = 0; // column 4, Hz
    QString channelMode;    // column 5, as the info reader names it
    // Column 6: the playing time the list counts, however long (audio books, mixes); a
    // broken header's NaN or absurd length counts as 0.
    double seconds = 0;
    // What column 6 shows instead of the formatted seconds when set: a CD track's "mm:ss".
    QString lengthText;
    SoundKind kind = NoSoundFile;
    QString key; // canonical path; empty for rows that are not files (CD tracks)
    qint64 firstHeaderPosition = -1; // MP3: where the measured frame starts
    bool checked = false;            // CD mode mark

    qint64 kbytes() const { return qMax<qint64>(0, bytes) / 1000; }
    // The whole seconds the length column shows.
    qint64 wholeSeconds() const { return qint64(seconds); }
};

// --- column formats and values ---
QString FileListSizeText(qint64 bytes);       // 1234567 -> "1.234"
QString FileListSamplerateText(quint32 rate); // 44100 -> "44.100"
QString FileListLengthText(double seconds);   // 4500 -> "75:00"
// The text a cell shows ("1.234", "128 VBR", "44.100", "75:00").
QString FileListCellText(const TFileListRow &row, int column);
// Sets a cell from a text, the one place where a column text becomes a number: size
// "1.234" is 1234000 bytes; bitrate the text up to the first blank with ".", "," and ":"
// removed, then " CBR", " VBR" or " ABR"; sampling rate "44.100"; length "m:ss". A number
// that does not parse, or is negative, is 0.
void FileListSetCellText(TFileListRow &row, int column, const QString &text);
// The value the quick filter's "<d" and ">d" compare: kilobytes, the bitrate number, Hz,
// and for the length minutes * 100 + seconds (the filter text "<3:30" reads as 330);
// 0 for the text columns.
qint64 FileListNumericValue(const TFileListRow &row, int column);

// Measures a file and fills the row's values. Returns the reader's status (kind 0 and
// anything that is not a regular file count as 1); when the reader fails, the row holds
// the kind and size of the file only. `folder`, `fileName` and `key` are left to the
// caller.
quint8 FileListMeasure(const QString &path, Prompter &prompter, TFileListRow &row);

// Whether a row passes one column's quick-filter text (already upper-cased, "*" already
// cleared).
bool FileListFilterPasses(const TFileListRow &row, int column, const QString &filterUpper);

// Sums over rows, and the texts of the status line.
struct FileListTotals {
    int count = 0;
    qint64 kbytes = 0;
    qint64 seconds = 0;
};
// "Anzahl markierter Dateien: %d | Speicher: %s Kb | Spielzeit: %s", or empty for fewer
// than two marked rows.
QString FileListMarkedSummaryText(const FileListTotals &marked);
// Panels 1..3: "%d Dateien", "%s Kb", the playing time.
std::array<QString, 3> FileListTotalsTexts(const FileListTotals &all);

// The rows as a table model. Logic only: icons come from a provider the window sets.
class TFileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int KindRole = Qt::UserRole + 1;

    using IconProvider = std::function<QVariant(SoundKind kind)>;

    explicit TFileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;

    const TFileListRow &row(int r) const { return m_rows.at(r); }
    const QList<TFileListRow> &rows() const { return m_rows; }
    void appendRows(const QList<TFileListRow> &rows);
    void removeRowList(QList<int> rows);
    void clearRows();
    void setRowText(int r, int column, const QString &text);
    void setRowKey(int r, const QString &key);
    // Takes the measured values (size, bitrate, sampling rate, mode, length, kind) of a
    // new measurement of the row's file; name, folder, key and mark stay.
    void setMeasuredValues(int r, const TFileListRow &measured);
    // Moves `rows` (any order) so that they stand together before the row `before`
    // (rowCount() for the end), keeping their order.
    void moveRowList(QList<int> rows, int before);

    void setCdMode(bool on);
    bool cdMode() const { return m_cdMode; }
    void setChecked(int r, bool on);
    void setAllChecked(bool on);

    void setIconProvider(IconProvider provider) { m_icons = std::move(provider); }
    void setShowIcons(bool on);

Q_SIGNALS:
    void checksChanged();

private:
    QList<TFileListRow> m_rows;
    IconProvider m_icons;
    bool m_showIcons = true;
    bool m_cdMode = false;
};

// Reports the progress of adding files; the window shows its "Working..." box through it.
class FileListProgress {
public:
    virtual ~FileListProgress() = default;
    virtual void addingStarted() = 0;
    // Called for every file; the implementation decides how often it repaints.
    virtual void addingProgress(int percent) = 0;
    // A question or message about a file is about to open: the list has to show what it
    // holds so far, even where repainting was suspended for the adding.
    virtual void addingAsks() = 0;
    virtual void addingFinished() = 0;
};

// The file list: rows, marks, sorting, quick filter and the work on marked rows. Row
// numbers in this interface are 0-based (row n of the user's count is row n - 1 here).
class TFileList : public QObject, public SoundFileRows {
    Q_OBJECT
public:
    // Folder scan for adding by kinds: the sound files of the chosen kinds below `folder`.
    using FolderScan = std::function<QStringList(const QString &folder,
                                                 const QList<SoundKind> &kinds, bool &cancelled)>;

    TFileList(Prompter &prompter, TSettingsRecord::Options &options, QObject *parent = nullptr);

    TFileListModel *model() { return &m_model; }
    QItemSelectionModel *selectionModel() { return &m_selection; }
    void setStatusLine(StatusLine *status) { m_status = status; }
    void setProgress(FileListProgress *progress) { m_progress = progress; }
    // The program's task list sees the measuring of added files while it runs.
    void setTaskList(TaskList *tasks) { m_tasks = tasks; }
    // Runs the trash, copy and move of files; RunFileOperation unless the window puts its
    // progress window in between.
    using FileOperationRunner = std::function<FileOperationResult(const FileOperationRequest &)>;
    void setFileOperationRunner(FileOperationRunner runner) {
        m_fileOperations = std::move(runner);
    }

    // --- filling ---
    // Adds the files; 0 when every path became a row (or was already listed), else the
    // status code of the last file that was not measured. The files are measured on a
    // worker thread; questions and rows come here, file by file in the given order.
    int AddFilesToFileList(const QStringList &paths);
    // Takes the paths of the chosen kinds (WAV takes AIFF, MP4 takes M4A), scans the
    // paths without an extension as folders, and adds the finds; with `confirm` the user
    // is asked first. Returns false when nothing was added.
    bool AddFilesByKinds(const QStringList &paths, const QList<SoundKind> &kinds, bool confirm,
                         const FolderScan &scan);
    // The folder search: `startFolders` is the folder dialog's text, folders separated by
    // ";", scanned as one search; the finds are added like those of AddFilesByKinds.
    bool AddFilesFromFolderText(const QString &startFolders, const QList<SoundKind> &kinds,
                                bool confirm, const FolderScan &scan);
    // Empties the list unless the clear guard refuses; true when the list was emptied.
    bool FileListClear();
    // Asked before the list is emptied, e.g. by the tag editor holding unsaved edits of a
    // row; false keeps the list.
    void setClearGuard(std::function<bool()> guard) { m_clearGuard = std::move(guard); }
    bool isAdding() const { return m_adding; }
    // CD mode: the rows become the tracks of the disc, as the CD part made them (no file is
    // measured; the rows have no key). The clear guard is the caller's to ask beforehand.
    void showCdTracks(const QList<TFileListRow> &tracks);

    // --- row access (0-based) ---
    int rowCount() const { return m_model.rowCount(); }
    QString fullPath(int row) const override;
    QString fileName(int row) const override { return columnText(row, ColFile); }
    QString folder(int row) const;
    QString columnText(int row, int column) const;
    // FileListNumericValue of the row.
    qint64 numericValue(int row, int column) const;
    // The whole seconds of the row's length column.
    qint64 lengthSeconds(int row) const;
    // FileListSetCellText on the row.
    void setColumnText(int row, int column, const QString &text);
    SoundKind kind(int row) const override;

    // --- marks (selection; check boxes in CD mode) ---
    void setCdMode(bool on);
    bool cdMode() const override { return m_model.cdMode(); }
    bool isMarked(int row) const;
    QList<int> markedRows() const; // ascending
    QStringList markedPaths() const;
    QStringList allPaths() const;
    void setMarked(int row, bool on);
    void markAll();
    void unmarkAll();
    void invertMarks();
    // Clears the selection, selects every row of the kinds; the number selected.
    int markKinds(const QList<SoundKind> &kinds);
    void selectFirstIfNone();
    // Makes `row` the current and only selected row; in CD mode the track the editor shows,
    // whatever the check boxes say.
    void selectRow(int row);

    // --- sorting ---
    int sortColumn() const { return m_options.fileListLastSortCol; }
    bool sortAscending() const { return m_options.fileListSortAscending; }
    bool resortOn() const { return m_options.fileListResort; }
    // A header click: switches resorting on, toggles the direction on the same column.
    // False (and nothing happens) in CD mode.
    bool headerClicked(int column);
    // Sorts by the current column and direction unless resorting is off or in CD mode.
    void resort();
    // Dragging rows within the list; switches resorting off.
    bool dragRows(const QList<int> &rows, int before);

    // --- totals ---
    FileListTotals totalsOf(const QList<int> &rows) const;
    FileListTotals totals() const;
    QString markedSummary() const { return FileListMarkedSummaryText(totalsOf(markedRows())); }

    // --- removing and file operations ---
    // Removes the marked rows (files stay); selects the row at the first one's place.
    void removeMarked();
    // Asks, moves the marked files to the trash and removes the rows of the files that went.
    bool trashMarked();
    // Moves the files to the trash without asking and removes the rows of the files that
    // went; a file that stayed keeps its row. True when every file went.
    bool trashFiles(const QStringList &paths);
    // Copies or moves the marked files into `folder`; messages as the user sees them.
    bool copyOrMoveMarked(const QString &folder, bool move);
    // Renames the marked rows; `ask` gets the current name and returns false on cancel.
    void renameMarked(const std::function<bool(const QString &current, QString &entered)> &ask);
    // Renames one row keeping its extension; on disk unless in CD mode. False on failure.
    bool renameRow(int row, const QString &entered) override;
    void rowsEdited() override { Q_EMIT playlistChanged(); }
    // The file of the row at `oldPath` was moved or renamed to `newPath` by another part:
    // the row takes its folder and name. False when no row shows `oldPath`.
    bool fileMoved(const QString &oldPath, const QString &newPath);
    // Another part rewrote the file of the row at `path` (its tags): the row is measured
    // again. False when no row shows `path` or the file no longer measures.
    bool fileChanged(const QString &path);
    void changeCaseOfMarked(NameCase mode);

    // --- quick filter ---
    // Sets one column's filter text (upper-cased; "*" clears) and hides or brings back rows.
    QString setFilterText(int column, const QString &text);
    QString filterText(int column) const { return m_filters.at(column); }
    // Brings back all hidden rows and clears the texts.
    void clearFilters();
    int hiddenCount() const { return int(m_hidden.size()); }

Q_SIGNALS:
    // Rows were added, removed or changed: the window updates its actions and totals.
    void listChanged();
    // The marks changed through a routine of the list.
    void marksChanged();
    // The current playlist differs from its file now.
    void playlistChanged();

private:
    FileOperationResult trash(const QStringList &paths);
    void setRowPath(int row, const QString &path);
    // The end of adding by kinds: the message when nothing was found, the question, the adding.
    bool addFound(const QStringList &found, const QList<SoundKind> &kinds, bool confirm);
    bool passesFilters(const TFileListRow &row) const;
    void applyFilters();
    void rebuildKeys();
    void afterRowsChanged();
    QString statusText(const QString &text);

    Prompter &m_prompter;
    TSettingsRecord::Options &m_options;
    TFileListModel m_model;
    QItemSelectionModel m_selection;
    StatusLine *m_status = nullptr;
    FileListProgress *m_progress = nullptr;
    TaskList *m_tasks = nullptr;
    FileOperationRunner m_fileOperations;
    QSet<QString> m_keys;
    bool m_keysValid = false;
    bool m_adding = false;
    std::array<QString, FileListColumnCount> m_filters;
    QList<TFileListRow> m_hidden;
    std::function<bool()> m_clearGuard;
};
