#include "core/folderscanjob.h"

FolderScanJob::FolderScanJob(QObject *parent)
    : WorkerJob([this](Control &control) { scan(control); }, parent) {}

void FolderScanJob::beginWork() {
    m_takenRequest = m_request;
    m_takenRunner = m_runner ? m_runner : Runner(RunFolderScan);
    m_result = FolderScanResult();
    WorkerJob::beginWork();
}

void FolderScanJob::scan(Control &control) {
    int counted = 0;
    int finds = 0;
    FolderScanProgress progress;
    progress.folderCounted = [&](int count) {
        control.proceed();
        counted = count;
        control.post([this, count] { Q_EMIT foldersCounted(count); });
    };
    progress.fileFound = [&](const QString &path) {
        control.proceed();
        control.item(finds++, JobItemOutcome::Ok, path);
    };
    progress.folderDone = [&](int done) {
        control.proceed();
        control.progress(done, counted);
    };
    FolderScanResult result = m_takenRunner(m_takenRequest, control.cancelFlag(), progress);
    control.post([this, result = std::move(result)] { m_result = result; });
}
