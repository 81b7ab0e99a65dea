#include "core/ui/progressbreakdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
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
}

TProgressBreakDlg::~TProgressBreakDlg() {
    if (m_worker) {
        m_cancel = true;
        m_worker->wait();
    }
}

void TProgressBreakDlg::reject() {
    // The window closes when the worker has ended; it reads the flag between entries.
    m_cancel = true;
    m_break->setEnabled(false);
    if (!m_worker)
        QDialog::reject();
}

bool TProgressBreakDlg::RecursivSuchen(const QString &folder, const QString &patternOverride,
                                       QStringList &list) {
    m_cancel = false;
    m_break->setEnabled(true);
    m_countLabel->setText(QStringLiteral("0"));
    m_pathLabel->clear();
    m_bar->setRange(0, 0);
    m_searchLabel->show();
    m_blink->start();

    const FolderScanRequest request{folder, m_kindNames, patternOverride, m_subFolders};
    QPointer<TProgressBreakDlg> self(this);
    // Progress crosses to the window's thread as queued calls; the worker never touches
    // a widget.
    FolderScanProgress progress;
    progress.folderCounted = [self](int count) {
        QMetaObject::invokeMethod(
            self,
            [self, count] {
                if (self)
                    self->m_countLabel->setText(QString::number(count));
            },
            Qt::QueuedConnection);
    };
    progress.fileFound = [self](const QString &path) {
        QMetaObject::invokeMethod(
            self,
            [self, path] {
                if (self)
                    self->m_pathLabel->setText(path);
            },
            Qt::QueuedConnection);
    };
    progress.folderDone = [self](int done) {
        QMetaObject::invokeMethod(
            self,
            [self, done] {
                if (!self)
                    return;
                // The first folder collected ends the count: the bar gets its steps.
                if (self->m_bar->maximum() == 0) {
                    self->m_blink->stop();
                    self->m_searchLabel->hide();
                    self->m_bar->setRange(0, qMax(self->m_countLabel->text().toInt(), 1));
                }
                self->m_bar->setValue(done);
            },
            Qt::QueuedConnection);
    };

    FolderScanResult result;
    const ScanRunner runner = m_runner ? m_runner : ScanRunner(RunFolderScan);
    m_worker = QThread::create([this, request, progress, &result, runner] {
        result = runner(request, &m_cancel, progress);
    });
    connect(m_worker, &QThread::finished, this, [this] { done(QDialog::Accepted); });
    m_worker->start();
    exec();
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    m_blink->stop();

    list << result.found;
    return !m_cancel.load();
}

SoundFolderScanner MakeSoundFolderScanner(QWidget *parent, const bool *subFolderSwitch) {
    return [parent, subFolderSwitch](const QString &folder, const QList<SoundKind> &kinds,
                                     bool &cancelled) {
        TProgressBreakDlg dialog(parent);
        dialog.setKindNames(SoundKindScanNames(kinds));
        dialog.setSubFolders(subFolderSwitch ? *subFolderSwitch : true);
        QStringList found;
        cancelled = !dialog.RecursivSuchen(folder, QString(), found);
        return found;
    };
}
