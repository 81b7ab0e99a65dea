#include "cd/ui/freedbindexform.h"

#include "cd/freedbindex.h"
#include "core/backgroundjob.h"
#include "core/statusline.h"

#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFreeDBIndexForm::TFreeDBIndexForm(const QString &folder, TSettingsRecord::FreeDB &settings,
                                   Prompter &prompter, StatusLine *status, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_settings(settings), m_prompter(prompter), m_status(status),
      m_job(CreateFreeDBIndexJob(folder, FreeDBLayoutOf(settings))), m_bar(new QProgressBar) {
    setObjectName(QStringLiteral("FreeDBIndexForm"));
    setWindowTitle(QStringLiteral("Erzeuge FreeDB Indizes..."));
    setModal(true);
    auto *cancel = new QPushButton(QStringLiteral("&Abbruch"));
    cancel->setObjectName(QStringLiteral("btn_Abbruch"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(cancel);
    resize(180, 100);
    connect(cancel, &QPushButton::clicked, this, &TFreeDBIndexForm::reject);
    connect(m_job.get(), &BackgroundJob::progressChanged, this, [this](const JobProgress &p) {
        m_bar->setRange(0, int(qMin<qint64>(p.total, INT_MAX)));
        m_bar->setValue(int(qMin<qint64>(p.done, INT_MAX)));
        if (m_status && !p.text.isEmpty())
            m_status->ShowStatus(p.text);
    });
    connect(m_job.get(), &BackgroundJob::finished, this, [this](bool cancelled) {
        m_complete = FinishFreeDBIndexJob(*m_job, cancelled, m_settings, m_prompter, m_status);
        done(m_complete ? Accepted : Rejected);
    });
}

TFreeDBIndexForm::~TFreeDBIndexForm() = default;

void TFreeDBIndexForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!m_job->isRunning() && m_job->itemResults().isEmpty())
        m_job->start();
}

void TFreeDBIndexForm::reject() {
    // The window closes once the build has stopped and its temporary files are gone.
    if (m_job->isRunning())
        m_job->cancel();
    else
        QDialog::reject();
}

bool TFreeDBIndexForm::MM_CreateFreeDBIndexClick(const QString &folder,
                                                 TSettingsRecord::FreeDB &settings,
                                                 Prompter &prompter, StatusLine *status,
                                                 QWidget *parent) {
    if (!CanCreateFreeDBIndex(folder, prompter))
        return false;
    TFreeDBIndexForm form(folder, settings, prompter, status, parent);
    form.exec();
    return form.indexComplete();
}
