#include "cd/ui/rippform.h"

#include "encoding/ui/progresswindow.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TRippForm::TRippForm(TRipJob &job, QWidget *parent) : QDialog(parent), m_job(job) {
    setObjectName(QStringLiteral("TRippForm"));
    QString caption = job.caption();
    setWindowTitle(caption.remove(QLatin1Char('&')));
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *file = new QGroupBox(QStringLiteral("Track"));
    auto *fileGrid = new QGridLayout(file);
    addLabel(fileGrid, 0, 0, QStringLiteral("Ordner:"), QStringLiteral("lbl_Folder"), 3);
    addLabel(fileGrid, 1, 0, QStringLiteral("Datei:"), QStringLiteral("lbl_File"), 3);
    m_fileBar = MakePercentBar(QStringLiteral("ProgressBar2"));
    fileGrid->addWidget(m_fileBar, 2, 0, 1, 3);
    addLabel(fileGrid, 2, 3, QString(), QStringLiteral("lbl_FilePercent"));
    addLabel(fileGrid, 3, 0, QStringLiteral("Track:"), QStringLiteral("lbl_Position"));
    layout->addWidget(file);

    auto *total = new QGroupBox(QStringLiteral("Gesamt"));
    auto *totalGrid = new QGridLayout(total);
    m_totalBar = MakePercentBar(QStringLiteral("ProgressBar1"));
    totalGrid->addWidget(m_totalBar, 0, 0, 1, 3);
    addLabel(totalGrid, 0, 3, QString(), QStringLiteral("lbl_TotalPercent"));
    addLabel(totalGrid, 1, 0, QStringLiteral("Vergangene Zeit:"), QStringLiteral("lbl_Elapsed"));
    addLabel(totalGrid, 2, 0, QStringLiteral("Geschätzte Zeit:"), QStringLiteral("lbl_Estimate"));
    layout->addWidget(total);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Abbruch"));
    cancel->setObjectName(QStringLiteral("Button1"));
    connect(cancel, &QPushButton::clicked, this, &TRippForm::reject);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    connect(&m_job, &TRipJob::displayChanged, this, &TRippForm::showDisplay);
    connect(&m_job, &TRipJob::ripFinished, this, [this] {
        m_finished = true;
        Q_EMIT titleChanged(QStringLiteral("Zelvanore"));
        // Closed once the loop is back, so a question of the job's end is never cut short.
        QTimer::singleShot(0, this, &QDialog::accept);
    });
    showDisplay(m_job.display());
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);
}

QLabel *TRippForm::addLabel(QGridLayout *grid, int row, int column, const QString &caption,
                            const QString &objectName, int span) {
    int at = column;
    if (!caption.isEmpty())
        grid->addWidget(new QLabel(caption), row, at++);
    auto *value = new QLabel;
    value->setObjectName(objectName);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(value, row, at, 1, span);
    return value;
}

QLabel *TRippForm::label(const QString &objectName) const {
    return findChild<QLabel *>(objectName);
}

void TRippForm::showDisplay(const TRipDisplay &d) {
    m_fileBar->setValue(d.fileBar);
    m_totalBar->setValue(d.totalBar);
    label(QStringLiteral("lbl_FilePercent"))->setText(d.filePercentText);
    label(QStringLiteral("lbl_TotalPercent"))->setText(d.totalPercentText);
    label(QStringLiteral("lbl_Elapsed"))->setText(d.elapsedText);
    label(QStringLiteral("lbl_Estimate"))->setText(d.estimateText);
    label(QStringLiteral("lbl_Position"))->setText(d.positionText);
    label(QStringLiteral("lbl_Folder"))->setText(d.folderText);
    QLabel *name = label(QStringLiteral("lbl_File"));
    name->setText(d.fileText);
    name->setToolTip(d.fileHint);
    if (!d.applicationTitle.isEmpty())
        Q_EMIT titleChanged(d.applicationTitle);
}

void TRippForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The rip starts once the window is on screen, as the user expects to see it begin.
    QTimer::singleShot(0, this, [this] {
        if (!m_job.start())
            accept();
    });
}

void TRippForm::reject() {
    if (m_finished || !m_job.isRunning()) {
        QDialog::reject();
        return;
    }
    // The job asks "CD-Rippen Abbrechen?"; the window closes when the job has ended.
    m_job.requestCancel();
}

void TRippForm::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        Q_EMIT minimiseRequested();
    }
}
