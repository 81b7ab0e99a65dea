#pragma once

#include "core/backgroundjob.h"
#include "filelist/filelist.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

class Prompter;

// What measuring one file for the file list gave.
struct FileMeasurement {
    // The file's key in the list: its canonical path (links and ".." meet there), the
    // full path for a file that is gone.
    QString key;
    quint8 status = 0; // FileListMeasure's status; not measured when the key was listed
    TFileListRow row;  // the columns from size on, and the kind
    // What the reader showed on the way (the engine's error box), in its order.
    struct Message {
        bool error = true;
        QString text;
    };
    QList<Message> messages;

    // Shows the messages the way the reader would have shown them itself.
    void showMessages(Prompter &prompter) const;

    // Measures `path` (FileListMeasure) on any thread, keeping what the reader showed;
    // `key` stays empty.
    static FileMeasurement of(const QString &path);
};

// Measures the files for the file list on a worker thread and its helpers, reporting them
// in the order given; files whose key is listed already are left out (Skipped). The readers'
// message boxes are kept with their file, so that the owning thread shows them in the file's turn.
// Items: Ok for a measured file, Failed with the status text, Skipped.
class FileMeasureJob : public WorkerJob {
    Q_OBJECT
public:
    FileMeasureJob(const QStringList &fullPaths, const QSet<QString> &listedKeys,
                   QObject *parent = nullptr);

    // The measurement of file `index`. While the worker has not got there, this waits in
    // an event loop of its own that holds user input back, so windows still repaint.
    // Empty when the job ended before (it was cancelled).
    std::optional<FileMeasurement> waitFor(int index);
    // Waits the same way until the job has finished.
    void waitForEnd();

private:
    void measure(Control &control);
    // Runs the waiting loop until `ready` holds or the job has finished.
    void waitUntil(const std::function<bool()> &ready);

    const QStringList m_paths;
    const QSet<QString> m_listed;
    QList<FileMeasurement> m_measured; // in path order, as the worker's reports arrive
};
