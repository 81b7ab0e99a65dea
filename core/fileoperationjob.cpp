#include "core/fileoperationjob.h"

FileOperationJob::FileOperationJob(QObject *parent)
    : WorkerJob([this](Control &control) { run(control); }, parent) {}

void FileOperationJob::beginWork() {
    m_takenRequest = m_request;
    m_takenRunner = m_runner ? m_runner : Runner(RunFileOperation);
    m_result = FileOperationResult();
    WorkerJob::beginWork();
}

void FileOperationJob::run(Control &control) {
    const qint64 total = m_takenRequest.paths.size();
    const auto fileDone = [&](int done) {
        control.proceed();
        const QString &path = m_takenRequest.paths.at(done - 1);
        control.progress(done, total, path);
    };
    FileOperationResult result = m_takenRunner(m_takenRequest, control.cancelFlag(), fileDone);
    for (int i = 0; i < result.targets.size(); ++i) {
        const bool ok = !result.targets.at(i).isEmpty();
        control.item(i, ok ? JobItemOutcome::Ok : JobItemOutcome::Failed,
                     ok ? result.targets.at(i) : m_takenRequest.paths.value(i));
    }
    control.post([this, result = std::move(result)] { m_result = result; });
}
