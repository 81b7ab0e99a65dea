#pragma once

#include "core/backgroundjob.h"
#include "core/fileoperations.h"

// Trash, copy or move of many files on a worker thread. Each file is an item (Ok with
// where it is now, or Failed with its path); the progress is the files done of all, and
// a cancel stops before the next file.
class FileOperationJob : public WorkerJob {
    Q_OBJECT
public:
    // The operation that runs; RunFileOperation unless replaced (tests hold it with this).
    using Runner = std::function<FileOperationResult(
        const FileOperationRequest &, const std::atomic_bool *, const std::function<void(int)> &)>;

    explicit FileOperationJob(QObject *parent = nullptr);

    // Both are taken at the next start.
    void setRequest(const FileOperationRequest &request) { m_request = request; }
    void setRunner(Runner runner) { m_runner = std::move(runner); }
    // The result once the job has finished.
    const FileOperationResult &result() const { return m_result; }

protected:
    void beginWork() override;

private:
    void run(Control &control);

    FileOperationRequest m_request;
    Runner m_runner;
    // What the running work uses: the worker reads only these.
    FileOperationRequest m_takenRequest;
    Runner m_takenRunner;
    FileOperationResult m_result;
};
