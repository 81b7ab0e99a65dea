#include "encoding/ui/progresswindow.h"

#include "encoding/prozessvar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QProgressBar *MakePercentBar(const QString &objectName) {
    auto *bar = new QProgressBar;
    bar->setObjectName(objectName);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

TProgress::TProgress(TEncodeJob &job, QWidget *parent) : QDialog(parent), m_job(job) {
    setObjectName(QStringLiteral("TProgress"));
    setWindowTitle(QStringLiteral("Encoding"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setModal(true);

    auto *layout = new QVBoxLayout(this);

    auto *total = new QGroupBox(QStringLiteral("Gesamt Info"));
    auto *totalGrid = new QGridLayout(total);
    m_totalBar = MakePercentBar(QStringLiteral("ProgressBar1"));
    totalGrid->addWidget(m_totalBar, 0, 0, 1, 4);
    addValue(totalGrid, 1, 0, QStringLiteral("Gesamt:"), QStringLiteral("LabelGes"), 3);
    addValue(totalGrid, 2, 0, QStringLiteral("Geschätzte Zeit:"), QStringLiteral("Label10"));
    addValue(totalGrid, 2, 2, QStringLiteral("Vergangene Zeit:"), QStringLiteral("Label11"));
    layout->addWidget(total);

    auto *file = new QGroupBox(QStringLiteral("File Info"));
    auto *fileGrid = new QGridLayout(file);
    m_fileBar = MakePercentBar(QStringLiteral("ProgressBar2"));
    fileGrid->addWidget(m_fileBar, 0, 0, 1, 4);
    addValue(fileGrid, 1, 0, QStringLiteral("Datei:"), QStringLiteral("LabelFile"));
    addValue(fileGrid, 1, 2, QStringLiteral("Nr.:"), QStringLiteral("Label22"));
    addValue(fileGrid, 2, 0, QStringLiteral("Geschätzte Zeit:"), QStringLiteral("Label20"));
    addValue(fileGrid, 2, 2, QStringLiteral("Vergangene Zeit:"), QStringLiteral("Label21"));
    addValue(fileGrid, 3, 0, QStringLiteral("Name:"), QStringLiteral("Label23"), 3);
    addValue(fileGrid, 4, 0, QStringLiteral("Speichern in:"), QStringLiteral("Label24"), 3);
    layout->addWidget(file);

    if (m_job.Settings().encoderCount > 1) {
        // Several files run at once: the file part above follows the one started last,
        // these lines show each of them.
        auto *running = new QGroupBox(QStringLiteral("Laufende Dateien"));
        running->setObjectName(QStringLiteral("RunningFilesBox"));
        auto *runningLayout = new QVBoxLayout(running);
        m_running = new QLabel;
        m_running->setObjectName(QStringLiteral("RunningFiles"));
        m_running->setTextFormat(Qt::PlainText);
        m_running->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        runningLayout->addWidget(m_running);
        layout->addWidget(running);
        connect(&m_job, &TEncodeJob::runningFilesChanged, this, &TProgress::showRunningFiles);
    }

    auto *lame = new QGroupBox(QStringLiteral("Lame Info"));
    auto *lameGrid = new QGridLayout(lame);
    addValue(lameGrid, 0, 0, QStringLiteral("Version:"), QStringLiteral("Label30"), 3);
    addValue(lameGrid, 1, 0, QStringLiteral("CPU Info:"), QStringLiteral("Label31"), 3);
    addValue(lameGrid, 2, 0, QStringLiteral("Filter:"), QStringLiteral("Label32"), 3);
    addValue(lameGrid, 3, 0, m_job.CodingCaption(), QStringLiteral("Label33"), 3);
    layout->addWidget(lame);
    lame->findChild<QLabel *>(QStringLiteral("Label33Caption"))
        ->setObjectName(QStringLiteral("Label303"));

    m_shutdown = new QCheckBox(QStringLiteral("Nach Verarbeitung Rechner herunterfahren"));
    m_shutdown->setObjectName(QStringLiteral("CheckBox1"));
    m_erase = new QCheckBox(QStringLiteral("Dateien nach dem Konvertieren &löschen"));
    m_erase->setObjectName(QStringLiteral("chk_Enc_EraseAfterEncode"));
    layout->addWidget(m_shutdown);
    layout->addWidget(m_erase);

    auto *bottom = new QHBoxLayout;
    m_priority = new QComboBox;
    m_priority->setObjectName(QStringLiteral("ComboBox1"));
    m_priority->addItems({QStringLiteral("Zelvanore Priorität -> niedrig"),
                          QStringLiteral("Zelvanore Priorität -> normal"),
                          QStringLiteral("Zelvanore Priorität -> hoch"),
                          QStringLiteral("Zelvanore Priorität -> höchste/Real")});
    m_priority->setCurrentIndex(1);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    bottom->addWidget(m_priority, 1);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    connect(cancel, &QPushButton::clicked, this, &TProgress::reject);
    connect(m_priority, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_job.SetPriority(index); });
    connect(m_erase, &QCheckBox::toggled, this, [this](bool on) { m_job.SetEraseAfterEncode(on); });
    connect(m_shutdown, &QCheckBox::toggled, this,
            [this](bool on) { m_job.SetShutdownAfterJob(on); });
    connect(&m_job, &TEncodeJob::fileStarted, this, &TProgress::fileStarted);
    connect(&m_job, &TEncodeJob::displayChanged, this, &TProgress::showDisplay);
    connect(&m_job, &TEncodeJob::jobFinished, this, [this] {
        m_finished = true;
        accept();
    });
    setMinimumWidth(520);
}

QLabel *TProgress::addValue(QGridLayout *grid, int row, int column, const QString &caption,
                            const QString &objectName, int span) {
    auto *captionLabel = new QLabel(caption);
    captionLabel->setObjectName(objectName + QStringLiteral("Caption"));
    grid->addWidget(captionLabel, row, column);
    auto *value = new QLabel;
    value->setObjectName(objectName);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long paths must not widen the window beyond the screen.
    value->setMinimumWidth(80);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    value->setWordWrap(span > 1);
    grid->addWidget(value, row, column + 1, 1, span);
    return value;
}

QLabel *TProgress::label(const QString &objectName) const {
    return findChild<QLabel *>(objectName);
}

void TProgress::setPriority(int index) {
    m_priority->setCurrentIndex(qBound(0, index, 3));
}

int TProgress::priority() const {
    return m_priority->currentIndex();
}

void TProgress::setEraseAfterEncode(bool on) {
    m_erase->setChecked(on);
    m_job.SetEraseAfterEncode(on);
}

bool TProgress::eraseAfterEncode() const {
    return m_erase->isChecked();
}

void TProgress::setShutdownAfterJob(bool on) {
    m_shutdown->setChecked(on);
    m_job.SetShutdownAfterJob(on);
}

void TProgress::fileStarted(int number, int count, const QString &input, const QString &output) {
    label(QStringLiteral("Label22"))
        ->setText(QString::number(number) + QLatin1Char('/') + QString::number(count));
    label(QStringLiteral("Label23"))->setText(QFileInfo(input).fileName());
    label(QStringLiteral("Label24"))
        ->setText(QDir::toNativeSeparators(QFileInfo(output).absolutePath() + QLatin1Char('/')));
    growToFitTexts();
}

void TProgress::showDisplay(const TLameDisplay &d) {
    const std::pair<const char *, const QString *> texts[] = {
        {"Label30", &d.version},      {"Label31", &d.cpuInfo},      {"Label32", &d.filter},
        {"Label33", &d.codingInfo},   {"Label11", &d.totalElapsed}, {"Label21", &d.fileElapsed},
        {"Label20", &d.fileEstimate}, {"Label10", &d.totalEstimate}};
    for (const auto &[name, text] : texts)
        if (!text->isEmpty())
            label(QString::fromLatin1(name))->setText(*text);
    showPercent(QStringLiteral("LabelFile"), m_fileBar, d.filePercentText, d.fileBar);
    showPercent(QStringLiteral("LabelGes"), m_totalBar, d.totalPercentText, d.totalBar);
    if (!d.title.isEmpty())
        Q_EMIT titleChanged(d.title);
    growToFitTexts();
}

void TProgress::showRunningFiles() {
    QStringList lines;
    const QList<TRunningFile> files = m_job.RunningFiles();
    for (const TRunningFile &file : files)
        lines << QStringLiteral("%1  %2  %3%")
                     .arg(file.number)
                     .arg(QFileInfo(file.input).fileName())
                     .arg(file.percent);
    m_running->setText(lines.join(QLatin1Char('\n')));
    growToFitTexts();
}

// Wrapped texts (lame's two filter lines, long paths) take more lines than the window had
// room for when it opened; a window does not follow its layout's height-for-width by
// itself. It grows, and never shrinks, so it does not jump from file to file.
void TProgress::growToFitTexts() {
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

void TProgress::showPercent(const QString &labelName, QProgressBar *bar, const QString &text,
                            int value) {
    // A bar moves only together with its percentage, so the two never disagree.
    if (text.isEmpty())
        return;
    label(labelName)->setText(text);
    bar->setValue(qBound(0, value, 100));
    // QProgressBar leaves out repaints of steps narrower than one of its chunks; the text
    // beside it has changed, so the bar is painted along with it.
    bar->update();
}

void TProgress::reject() {
    if (m_finished) {
        QDialog::reject();
        return;
    }
    // The job closes the window through jobFinished once the encoder has stopped.
    m_job.RequestCancel();
}

void TProgress::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        Q_EMIT minimiseRequested();
    }
}
