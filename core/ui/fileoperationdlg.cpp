#include "core/ui/fileoperationdlg.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <limits>

TFileOperationDlg::TFileOperationDlg(QWidget *parent) : QProgressDialog(parent) {
    setObjectName(QStringLiteral("FileOperationDlg"));
    setCancelButtonText(QStringLiteral("Abbrechen"));
    setWindowModality(Qt::ApplicationModal);
    setAutoClose(false);
    setAutoReset(false);
    // run() decides when the window opens, never QProgressDialog's own timer.
    setMinimumDuration(std::numeric_limits<int>::max());
    reset();
    setMinimumWidth(420);
    connect(this, &QProgressDialog::canceled, &m_job, &BackgroundJob::cancel);
    connect(&m_job, &BackgroundJob::progressChanged, this, [this](const JobProgress &progress) {
        setMaximum(int(progress.total));
        setValue(int(progress.done));
        setLabelText(textFor(m_kind) + QLatin1Char('\n') + QFileInfo(progress.text).fileName());
    });
}

QString TFileOperationDlg::titleFor(FileOperationKind kind) {
    switch (kind) {
    case FileOperationKind::Trash:
        return QStringLiteral("Lösche Dateien...");
    case FileOperationKind::Copy:
        return QStringLiteral("Dateien werden Kopiert...");
    case FileOperationKind::Move:
        return QStringLiteral("Dateien werden Verschoben...");
    }
    return QString();
}

QString TFileOperationDlg::textFor(FileOperationKind kind) {
    return kind == FileOperationKind::Trash ? QStringLiteral("Dateien werden gelöscht...")
                                            : titleFor(kind);
}

void TFileOperationDlg::setTaskList(TaskList *tasks) {
    m_job.setTaskList(tasks, QStringLiteral("Dateioperation"));
}

FileOperationResult TFileOperationDlg::run(const FileOperationRequest &request) {
    m_kind = request.kind;
    setWindowTitle(titleFor(request.kind));
    setLabelText(textFor(request.kind));
    reset();
    setRange(0, int(request.paths.size()));
    setValue(0);
    m_job.setRequest(request);
    if (!m_job.start())
        return {};

    QEventLoop loop;
    connect(&m_job, &BackgroundJob::finished, &loop, &QEventLoop::quit);
    // A short run ends under the busy cursor alone; input waits until it has ended.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer::singleShot(m_showDelayMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QGuiApplication::restoreOverrideCursor();
    if (m_job.isRunning()) {
        // A long run: the window with its "Abbrechen"; it is the only window taking input.
        show();
        loop.exec();
        hide();
    }
    return m_job.result();
}
