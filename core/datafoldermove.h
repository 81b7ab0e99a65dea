#pragma once

#include "core/backgroundjob.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class Prompter;
class UserValueStore;
struct TOrdnerVerwaltung;

// After a move the folders of the run that lay in the old data folder point into the new
// one, so nothing of this run writes into the folder that was just emptied.
void RebaseFolders(TOrdnerVerwaltung &folders, const QString &oldFolder, const QString &newFolder);

// How a move of the data folder ended.
struct DataFolderMoveResult {
    enum class Status { Moved, Refused, Failed, Cancelled };
    Status status = Status::Failed;
    QString message;        // why it was refused or failed, in the user's words
    int files = 0;          // files copied and verified
    QStringList leftBehind; // originals that stayed after a verified copy (removal failed)
    bool moved() const { return status == Status::Moved; }
};

// Moves the content of the data folder into another folder, without ever losing it: every
// file is copied and compared with its original (size and CRC-32) first, and only when all
// of them arrived intact are the originals removed. On a failure or a cancel the copies
// made so far are removed again and the old folder is left as it was. A folder that
// exists in the target already is merged; a file whose name is taken gets a new name
// ("name (2).ext"). The old folder itself stays, empty.
class DataFolderMove {
public:
    // Free bytes in a folder, -1 when unknown (a move then goes ahead).
    using FreeSpace = std::function<qint64(const QString &folder)>;
    using Progress = std::function<void(qint64 done, qint64 total, const QString &path)>;

    DataFolderMove(const QString &source, const QString &target);

    void setFreeSpace(FreeSpace freeSpace) { m_freeSpace = std::move(freeSpace); }
    static qint64 systemFreeSpace(const QString &folder);

    // Why the move may not run (a folder inside the other, the same folder, a missing
    // source, too little space), or an empty text.
    QString refusal() const;

    // Copies, verifies, then removes. `cancel` is looked at between files.
    DataFolderMoveResult run(const std::atomic_bool *cancel = nullptr,
                             const Progress &progress = {}) const;

    QString source() const { return m_source; }
    QString target() const { return m_target; }

private:
    QString m_source; // canonical, ends with "/"
    QString m_target;
    FreeSpace m_freeSpace;
};

// The move on a worker thread of the job model; the progress counts bytes.
class DataFolderMoveJob : public WorkerJob {
    Q_OBJECT
public:
    explicit DataFolderMoveJob(QObject *parent = nullptr);
    // Taken at the next start.
    void setMove(const DataFolderMove &move);
    const DataFolderMoveResult &result() const { return m_result; }

private:
    void work(Control &control);

    DataFolderMove m_move{QString(), QString()};
    DataFolderMoveResult m_result;
};

// The data folder chosen in the options window: the new folder is stored as the user value
// "UserDefZelvanoreDataDir" (it holds from the next start) and a move of the old
// content is offered. A move that does not succeed puts the user value back.
class DataFolderChange : public QObject {
    Q_OBJECT
public:
    DataFolderChange(Prompter &prompter, UserValueStore &values, QObject *parent = nullptr);

    static QString restartText();
    static QString moveQuestion(const QString &oldFolder, const QString &newFolder);
    static QString moveFailedText();

    void setFreeSpace(DataFolderMove::FreeSpace freeSpace) { m_freeSpace = std::move(freeSpace); }

    // `chosen` becomes the data folder of the next start when it can be written to; then the
    // move from `currentFolder` is offered. True when a move job was started (its end is
    // moveEnded); false when nothing more happens.
    bool choose(const QString &currentFolder, const QString &chosen);
    // The reset button: the default data folder holds from the next start.
    void reset();

    DataFolderMoveJob &job() { return m_job; }

Q_SIGNALS:
    // After a finished move; `ok` when the content is in `newFolder` now.
    void moveEnded(bool ok, const QString &oldFolder, const QString &newFolder);

private:
    void jobFinished();
    void restorePreviousValue();

    Prompter &m_prompter;
    UserValueStore &m_values;
    DataFolderMove::FreeSpace m_freeSpace;
    DataFolderMoveJob m_job;
    QString m_previousValue;
    QString m_oldFolder;
    QString m_newFolder;
};
