#include "core/ui/progressbreakdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TProgressBreakDlg::TProgressBreakDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TProgressBreakDlg"));
    setWindowTitle(QStringLiteral("Suche in Ordner"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_searchLabel = new QLabel(QStringLiteral("Suche Ordner. Bitte warten..."), this);
    m_searchLabel->setObjectName(QStringLiteral("lbl_Search"));
    layout->addWidget(m_searchLabel);
    auto *countRow = new QHBoxLayout;
    auto *countCaption = new QLabel(QStringLiteral("Ordner gefunden:"), this);
    m_countLabel = new QLabel(QStringLiteral("0"), this);
    m_countLabel->setObjectName(QStringLiteral("lbl_Count"));
    countRow->addWidget(countCaption);
    countRow->addWidget(m_countLabel, 1);
    layout->addLayout(countRow);
    m_pathLabel = new QLabel(this);
    m_pathLabel->setObjectName(QStringLiteral("lbl_Path"));
    m_pathLabel->setMinimumWidth(420);
    m_pathLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_pathLabel);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 0); // busy until the folders are counted
    layout->addWidget(m_bar);
    m_break = new QPushButton(QStringLiteral("Abbruch"), this);
    m_break->setObjectName(QStringLiteral("btn_Break"));
    connect(m_break, &QPushButton::clicked, this, &TProgressBreakDlg::reject);
    layout->addWidget(m_break, 0, Qt::AlignHCenter);

    m_blink = new QTimer(this);
    m_blink->setInterval(500);
    connect(m_blink, &QTimer::timeout, this,
            [this] { m_searchLabel->setVisible(!m_searchLabel->isVisible()); });

    connect(&m_job, &FolderScanJob::foldersCounted, this,
            [this](int count) { m_countLabel->setText(QString::number(count)); });
    connect(&m_job, &BackgroundJob::itemFinished, this,
            [this](const JobItemResult &find) { m_pathLabel->setText(find.message); });
    connect(&m_job, &BackgroundJob::progressChanged, this, &TProgressBreakDlg::showProgress);
    connect(&m_job, &BackgroundJob::finished, this, [this] { done(QDialog::Accepted); });
}

void TProgressBreakDlg::setTaskList(TaskList *tasks) {
    m_job.setTaskList(tasks, QStringLiteral("Suche in Ordner"));
}

void TProgressBreakDlg::reject() {
    // The window closes when the job has ended; the walk stops between entries.
    if (m_job.isRunning()) {
        m_job.cancel();
        m_break->setEnabled(false);
        return;
    }
    QDialog::reject();
}

void TProgressBreakDlg::showProgress(const JobProgress &progress) {
    // The first folder collected ends the count: the bar gets its steps.
    if (m_bar->maximum() == 0) {
        m_blink->stop();
        m_searchLabel->hide();
        m_bar->setRange(0, qMax(int(progress.total), 1));
    }
    m_bar->setValue(int(progress.done));
}

bool TProgressBreakDlg::RecursivSuchen(const QString &folder, const QString &patternOverride,
                                       QStringList &list) {
    m_break->setEnabled(true);
    m_countLabel->setText(QStringLiteral("0"));
    m_pathLabel->clear();
    m_bar->setRange(0, 0);
    m_searchLabel->show();
    m_blink->start();

    m_job.setRequest(FolderScanRequest{folder, m_kindNames, patternOverride, m_subFolders});
    m_job.start();
    exec(); // the job's end closes the window
    m_blink->stop();

    list << m_job.result().found;
    return !m_job.cancelRequested();
}

SoundFolderScanner MakeSoundFolderScanner(QWidget *parent, const bool *subFolderSwitch,
                                          TaskList *tasks) {
    return [parent, subFolderSwitch, tasks](const QString &folder, const QList<SoundKind> &kinds,
                                            bool &cancelled) {
        TProgressBreakDlg dialog(parent);
        dialog.setTaskList(tasks);
        dialog.setKindNames(SoundKindScanNames(kinds));
        dialog.setSubFolders(subFolderSwitch ? *subFolderSwitch : true);
        QStringList found;
        cancelled = !dialog.RecursivSuchen(folder, QString(), found);
        return found;
    };
}
