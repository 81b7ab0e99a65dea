/*
 * Shows the progress of a conversion job in a modal dialog and starts that job once the dialog is
 * visible. The constructor builds the widgets and connects the job's signals; from then on the job
 * pushes its state in through showDisplay() and the log slots. Value labels are found again by
 * object name, so the names given in the constructor and those used in showDisplay() have to
 * agree. m_started keeps the batch from starting twice, and m_over decides whether the button
 * cancels the job or closes the window.
 */
#include "encoding/ui/conversionwindow.h"

#include "encoding/ui/progresswindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Adds a value label and, if caption is not empty, a caption label in front of it. The caption
// then takes the given column and the value the next one: column 2 in row 5 puts the caption in 2
// and the time in 3. Without a caption the value sits in the given column itself.
QLabel *addLabel(QGridLayout *grid, int row, int column, const QString &caption,
                 const QString &objectName, const QString &text = QString()) {
    if (!caption.isEmpty())
        grid->addWidget(new QLabel(caption), row, column++);
    auto *value = new QLabel(text);
    value->setObjectName(objectName);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(value, row, column);
    return value;
}
} // namespace

TConversionMain::TConversionMain(TConversionJob &job, QWidget *parent)
    : QDialog(parent), m_job(job) {
    const TConversionTexts texts = ConversionTexts(job.settings().kind);
    setObjectName(texts.windowClass);
    setWindowTitle(texts.caption);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_totalBar = MakePercentBar(QStringLiteral("ProgressBarTotal"));
    grid->addWidget(new QLabel(QStringLiteral("Gesamt:")), 0, 0);
    grid->addWidget(m_totalBar, 0, 1, 1, 3);
    addLabel(grid, 0, 4, QString(), QStringLiteral("lbl_TotalPercent"), QStringLiteral("0%"));
    m_fileBar = MakePercentBar(QStringLiteral("ProgressBarFile"));
    grid->addWidget(new QLabel(QStringLiteral("Datei:")), 1, 0);
    grid->addWidget(m_fileBar, 1, 1, 1, 3);
    addLabel(grid, 1, 4, QString(), QStringLiteral("lbl_FilePercent"), QStringLiteral("0%"));
    addLabel(grid, 2, 0, QStringLiteral("Datei Nr.:"), QStringLiteral("lbl_Counter"),
             QStringLiteral("0/0"));
    addLabel(grid, 3, 0, QStringLiteral("Ordner:"), QStringLiteral("lbl_Folder"));
    addLabel(grid, 4, 0, QStringLiteral("Dateiname:"), QStringLiteral("lbl_File"));
    addLabel(grid, 5, 0, QStringLiteral("Geschätzte Zeit:"), QStringLiteral("lbl_Estimate"),
             QStringLiteral("00:00:00"));
    addLabel(grid, 5, 2, QStringLiteral("Vergangene Zeit:"), QStringLiteral("lbl_Elapsed"),
             QStringLiteral("00:00:00"));
    grid->setColumnStretch(3, 1);
    // Makes the dialog the parent of the widgets placed in the grid; findChild() in label()
    // depends on that.
    layout->addLayout(grid);
    // One line per file while several convert at once.
    m_running = new QLabel;
    m_running->setObjectName(QStringLiteral("lbl_Running"));
    m_running->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_running->hide();
    layout->addWidget(m_running);

    m_log = new QPlainTextEdit;
    m_log->setObjectName(QStringLiteral("Memo1"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_log, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_button = new QPushButton(QStringLiteral("&Abbrechen"));
    m_button->setObjectName(QStringLiteral("btn_Cancel"));
    // Escape and the close box end up in reject() as well, so all three ways out follow the same
    // rule.
    connect(m_button, &QPushButton::clicked, this, &TConversionMain::reject);
    bottom->addWidget(m_button);
    layout->addLayout(bottom);

    // Connected before the job starts, so its first signals already reach the window.
    connect(&m_job, &TConversionJob::displayChanged, this, &TConversionMain::showDisplay);
    connect(&m_job, &TConversionJob::logCleared, m_log, &QPlainTextEdit::clear);
    connect(&m_job, &TConversionJob::logAppended, this, [this](const QStringList &lines) {
        for (const QString &line : lines)
            m_log->appendPlainText(line);
    });
    connect(&m_job, &TConversionJob::conversionFinished, this, [this] {
        // From here on reject() closes the window. It stays open until the user does so, which
        // leaves the log readable.
        m_over = true;
        m_button->setText(QStringLiteral("OK"));
        m_button->setDefault(true);
        Q_EMIT batchFinished();
    });
    const int chars = fontMetrics().averageCharWidth();
    // Both sides are measured in character widths: at 8 pixels per character the window is 720 by
    // 480.
    resize(chars * 90, chars * 60);
}

// Null when no label has that name.
QLabel *TConversionMain::label(const QString &objectName) const {
    return findChild<QLabel *>(objectName);
}

void TConversionMain::showDisplay(const TConversionDisplay &d) {
    m_totalBar->setValue(d.totalBar);
    m_fileBar->setValue(d.fileBar);
    label(QStringLiteral("lbl_TotalPercent"))->setText(d.totalPercentText);
    label(QStringLiteral("lbl_FilePercent"))->setText(d.filePercentText);
    label(QStringLiteral("lbl_Counter"))->setText(d.counterText);
    label(QStringLiteral("lbl_Folder"))->setText(d.folderText);
    label(QStringLiteral("lbl_File"))->setText(d.fileText);
    label(QStringLiteral("lbl_Estimate"))->setText(d.estimateText);
    label(QStringLiteral("lbl_Elapsed"))->setText(d.elapsedText);
    QStringList lines;
    // With one file the lines stay empty and the label is hidden, since the file bar already shows
    // that file.
    if (d.runningFiles.size() > 1) {
        for (const TConversionRunningFile &file : d.runningFiles)
            lines << QStringLiteral("%1  %2%").arg(file.fileText).arg(file.percent);
    }
    m_running->setText(lines.join(QLatin1Char('\n')));
    m_running->setVisible(!lines.isEmpty());
}

void TConversionMain::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A dialog can be shown again, for example after being hidden; the batch must start on the
    // first show alone.
    if (m_started)
        return;
    m_started = true;
    // The batch starts once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        // When the job does not start, the window closes at once, and exec() returns to the caller
        // as after a normal end.
        if (!m_job.start()) {
            m_over = true;
            accept();
        }
    });
}

void TConversionMain::reject() {
    // "OK" after the batch; before, the button and the close box ask the job to cancel,
    // and the window stays until the batch is over.
    if (m_over || !m_job.isRunning()) {
        // Accepts after a cancelled batch too, so the dialog code does not tell how the batch
        // ended; that is in the job's result.
        QDialog::accept();
        return;
    }
    m_job.requestCancel();
}
