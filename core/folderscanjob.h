#pragma once

#include "core/backgroundjob.h"
#include "core/folderscan.h"

// A folder scan on a worker thread: the counting walk, then the collecting walk. Every
// find is an item (Ok, its path); the progress is the folders collected of the folders
// counted, and pausing holds the walk at its next folder or find.
class FolderScanJob : public WorkerJob {
    Q_OBJECT
public:
    // The walk that runs; RunFolderScan unless replaced (tests hold the walk with it).
    using Runner = std::function<FolderScanResult(
        const FolderScanRequest &, const std::atomic_bool *, const FolderScanProgress &)>;

    explicit FolderScanJob(QObject *parent = nullptr);

    // Both are taken at the next start.
    void setRequest(const FolderScanRequest &request) { m_request = request; }
    void setRunner(Runner runner) { m_runner = std::move(runner); }
    // The walk's result once the job has finished (the finds up to a cancel).
    const FolderScanResult &result() const { return m_result; }

Q_SIGNALS:
    // Counting walk: the folders counted so far.
    void foldersCounted(int count);

protected:
    void beginWork() override;

private:
    void scan(Control &control);

    FolderScanRequest m_request;
    Runner m_runner;
    // What the running walk uses: the worker reads only these.
    FolderScanRequest m_takenRequest;
    Runner m_takenRunner;
    FolderScanResult m_result;
};
