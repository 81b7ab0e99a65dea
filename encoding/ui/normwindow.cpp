#include "encoding/ui/normwindow.h"

#include "encoding/normjob.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel *valueLabel(const QString &objectName, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
} // namespace

TNorm::TNorm(TNormJob &job, bool closeWhenDone, QWidget *parent)
    : QDialog(parent), m_job(job), m_closeWhenDone(closeWhenDone) {
    setObjectName(QStringLiteral("TNorm"));
    setWindowTitle(QStringLiteral("Normalisieren"));
    auto *layout = new QVBoxLayout(this);
    m_status = valueLabel(QStringLiteral("lbl_Status"), this);
    m_parameter = valueLabel(QStringLiteral("lbl_Parameter"), this);
    layout->addWidget(m_status);
    layout->addWidget(m_parameter);

    auto *grid = new QGridLayout;
    m_counter = valueLabel(QStringLiteral("lbl_Counter"), this);
    m_folder = valueLabel(QStringLiteral("lbl_Folder"), this);
    m_fileName = valueLabel(QStringLiteral("lbl_FileName"), this);
    m_estimate = valueLabel(QStringLiteral("lbl_Estimate"), this);
    m_elapsed = valueLabel(QStringLiteral("lbl_Elapsed"), this);
    m_percent = valueLabel(QStringLiteral("lbl_Percent"), this);
    grid->addWidget(new QLabel(QStringLiteral("Datei:"), this), 0, 0);
    grid->addWidget(m_counter, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ordner:"), this), 1, 0);
    grid->addWidget(m_folder, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Name:"), this), 2, 0);
    grid->addWidget(m_fileName, 2, 1);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    grid->addWidget(m_bar, 3, 0, 1, 2);
    grid->addWidget(m_percent, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Geschätzte Zeit:"), this), 4, 0);
    grid->addWidget(m_estimate, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vergangene Zeit:"), this), 5, 0);
    grid->addWidget(m_elapsed, 5, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("NormMemo"));
    m_log->setReadOnly(true);
    m_log->setMinimumSize(520, 220);
    layout->addWidget(m_log, 1);
    m_button = new QPushButton(QStringLiteral("Abbrechen"), this);
    layout->addWidget(m_button, 0, Qt::AlignRight);

    connect(m_button, &QPushButton::clicked, this, &TNorm::buttonClicked);
    connect(&job, &TNormJob::displayChanged, this, &TNorm::showDisplay);
    connect(&job, &TNormJob::logAdded, this, [this](const QStringList &lines) {
        for (const QString &line : lines)
            m_log->appendPlainText(line);
    });
    connect(&job, &TNormJob::normFinished, this, [this](const TNormResult &result) {
        m_finished = true;
        if (result.cancelled)
            done(QDialog::Rejected);
        else if (m_closeWhenDone)
            done(QDialog::Accepted);
    });
    showDisplay(job.display());
}

QLabel *TNorm::label(const QString &objectName) const {
    return findChild<QLabel *>(objectName);
}

void TNorm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        m_job.start();
    }
}

void TNorm::reject() {
    if (m_started && !m_finished)
        m_job.requestCancel();
    else
        QDialog::reject();
}

void TNorm::buttonClicked() {
    if (m_started && !m_finished)
        m_job.requestCancel();
    else
        done(m_job.result().cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void TNorm::showDisplay(const TNormDisplay &d) {
    setWindowTitle(d.caption);
    m_status->setText(d.status);
    m_status->setStyleSheet(d.statusRed ? QStringLiteral("color: red;") : QString());
    m_parameter->setText(d.parameter);
    m_counter->setText(d.counter);
    m_folder->setText(d.folder);
    m_fileName->setText(d.fileName);
    m_bar->setValue(d.bar);
    m_percent->setText(d.percentText);
    m_estimate->setText(d.estimate);
    m_elapsed->setText(d.elapsed);
    m_button->setText(d.done ? QStringLiteral("OK") : QStringLiteral("Abbrechen"));
}
