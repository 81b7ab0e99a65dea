#pragma once

#include "core/bulogfile.h"
#include "metadata/renamepattern.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

class Prompter;
class TFileList;
class TID3v1;
class TID3v2;

// One rename carried out: full paths before and after.
struct TRenamedPath {
    QString oldPath;
    QString newPath;
};

// Carries renames into the bytes of one playlist file: every entry that names an old path
// - absolute, or relative to `playlistFolder` ("../Musik/a.mp3", "a.mp3") - names the new
// one, written the same way. Entries are whole lines, the text behind the first "=" (PLS)
// or a field in double quotes (CSV). Letter case counts only where an entry that differs
// by case alone names another existing file. The text is UTF-8, or Latin-1 when the bytes
// are no valid UTF-8; every line that does not change keeps its bytes and its line end.
// Returns the renames applied (one per changed entry); `bytes` holds the new content.
QList<TRenamedPath> RenameInPlaylistBytes(QByteArray &bytes, const QString &playlistFolder,
                                          const QList<TRenamedPath> &renames);

// The log file of a run: logFolder + "Zelvanore_MP3_Rename_LogFile_dd.MM.yyyy_HH.mm.ss.log".
QString RenameLogFileName(const QString &logFolder, const QDateTime &when);

// The path a new name takes when its place is taken: "name_1.mp3", then "name_1_2.mp3",
// each step reported through `collision(path, n)` with the path that was taken. A new
// path equal to the old one ignoring letter case counts as taken. `taken` says whether a
// path is occupied.
QString CollisionFreeRenamePath(const QString &oldPath, const QString &newPath,
                                const std::function<bool(const QString &)> &taken,
                                const std::function<void(const QString &, int)> &collision);

// Why a new name is refused before anything happens; empty when it can be used.
QString RenameNameProblem(const QString &newName);

// The tool's rows for the marked rows of the main list, in list order: old name, no new
// name yet, folder and the row's number.
QList<TFileListStr> RenameRowsOfMarked(const TFileList &list);

// The values a pattern is expanded from for one row of the main list: the file's tags
// (a read error goes to `errorText`) and the row's bitrate, sampling rate, mode and length.
TRenameValues RenameValuesOfRow(const TFileList &list, int row, TID3v1 &v1, TID3v2 &v2,
                                QString *errorText);

// The rename of the tool's rows with its messages, the file list, the playlists and the log.
class TRenameRun {
public:
    struct Settings {
        bool renameInPlaylists = false;
        bool writeLog = false;  // the option "Protokoll"
        QString logFolder;      // ends with "/"
        QString playlistFolder; // ends with "/"
        bool dryRun = false;    // names are worked out and reported, nothing is renamed
    };

    struct Outcome {
        QString oldPath;
        QString newPath; // after the collision rule; empty when the row was refused
        bool renamed = false;
        QString error; // why it was not renamed
    };

    struct Result {
        QList<Outcome> outcomes; // one per row with a new name, in row order
        int renamed = 0;
        int failed = 0;
        int rows = 0;
        bool playlistsAsked = false;
        bool playlistsDeclined = false; // the user said No: the option is to be unticked
        int playlistsFound = 0;
        int playlistsChanged = 0;
        bool playlistScanCancelled = false;
        QString logFile; // empty when no log was saved
    };

    TRenameRun(const Settings &settings, Prompter &prompter);

    // The file list whose rows follow the renames (none for the command line).
    void setFileList(TFileList *list) { m_list = list; }
    // Called after each row (done, rows) and while playlists are searched and rewritten;
    // a window keeps itself responsive here.
    void setProgress(std::function<void(int done, int total)> progress) {
        m_progress = std::move(progress);
    }
    // Looked at while the playlists are searched and rewritten.
    void setCancelFlag(const std::atomic_bool *cancel) { m_cancel = cancel; }

    Result run(const QList<TFileListStr> &rows);

    const TBULogFile &log() const { return m_log; }

private:
    void renameRows(const QList<TFileListStr> &rows, Result &result);
    void renameInPlaylists(Result &result);
    void logEntry(const QString &title, const QString &description);
    void error(const QString &text);
    void progress(int done, int total);

    Settings m_settings;
    Prompter &m_prompter;
    TFileList *m_list = nullptr;
    std::function<void(int, int)> m_progress;
    const std::atomic_bool *m_cancel = nullptr;
    TBULogFile m_log;
    QList<TRenamedPath> m_renamed;
};
