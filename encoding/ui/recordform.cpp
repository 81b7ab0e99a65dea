#include "encoding/ui/recordform.h"

#include "core/basserrortext.h"
#include "core/prompter.h"
#include "outside/audioplaystream.h"
#include "outside/audiorecorder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString mp3Filter = QStringLiteral("Lame MP3 (*.mp3)");
const QString wavFilter = QStringLiteral("WAV (*.wav)");
// What a capture device is cannot be told through SDL; the window names it like an input
// of unknown type.
const QString inputKind = QStringLiteral("Unbekannt");

QString timeText(qint64 ms) {
    return QTime::fromMSecsSinceStartOfDay(int(ms % (24 * 3600 * 1000)))
        .toString(QStringLiteral("HH:mm:ss"));
}

QSpinBox *spinBox(const QString &name, int min, int max, int value, int step = 1) {
    auto *box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}
} // namespace

TRecordForm::TRecordForm(const Context &context, QWidget *parent)
    : QDialog(parent), m_context(context) {
    setWindowTitle(QStringLiteral("Recording..."));
    setObjectName(QStringLiteral("TRecordForm"));
    buildWindow();
    m_chooseFile = [this](const QString &folder, RecordingFormat &format) {
        QFileDialog dialog(this, QStringLiteral("Datei speichern als ..."), folder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({mp3Filter, wavFilter});
        dialog.setDefaultSuffix(QStringLiteral("mp3"));
        // The type chosen while the dialog is open sets the extension that is added.
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &f) {
            dialog.setDefaultSuffix(f == wavFilter ? QStringLiteral("wav") : QStringLiteral("mp3"));
        });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        format =
            dialog.selectedNameFilter() == wavFilter ? RecordingFormat::Wav : RecordingFormat::Mp3;
        return dialog.selectedFiles().first();
    };
    m_chooseWavFormat = [this] {
        const QStringList formats{QStringLiteral("PCM 44.100 Hz, 16 Bit, Stereo"),
                                  QStringLiteral("PCM 44.100 Hz, 16 Bit, Mono")};
        bool ok = false;
        const QString chosen =
            QInputDialog::getItem(this, QStringLiteral("Wählen Sie ein Ausgabeformat"),
                                  QStringLiteral("Format:"), formats, 0, false, &ok);
        if (!ok)
            return 0;
        return chosen == formats.at(1) ? 1 : 2;
    };

    // FormCreate: the window can only record when a capture device opens.
    const QStringList devices = AudioRecorder::deviceNames();
    int error = 0;
    m_deviceReady = m_context.soundOutputAvailable && !devices.isEmpty() &&
                    AudioRecorder::open(-1, 44100, 2, &error) != nullptr;
    if (!m_deviceReady) {
        m_context.prompter.showError(QStringLiteral("Kann Aufnahmegerät nicht initialisieren!"));
        return;
    }
    m_cbInput->addItems(devices);
    m_cbInput->setCurrentIndex(0);
    cbInputClick(0);
    m_timer->start(150);
}

TRecordForm::~TRecordForm() {
    m_timer->stop();
    if (m_session)
        m_session->stop();
    freePlayback();
}

void TRecordForm::buildWindow() {
    auto *heading = new QLabel(QStringLiteral("Aufnahme Songs"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    heading->setFont(headingFont);

    m_inputLevel = new QLabel;
    m_inputLevel->setObjectName(QStringLiteral("InputLevel"));
    m_cbInput = new QComboBox;
    m_cbInput->setObjectName(QStringLiteral("cbInput"));
    connect(m_cbInput, &QComboBox::activated, this, &TRecordForm::cbInputClick);
    m_volumeGroup = new QGroupBox;
    m_tbLevel = new QSlider(Qt::Horizontal);
    m_tbLevel->setObjectName(QStringLiteral("tbLevel"));
    m_tbLevel->setRange(0, 100);
    m_tbLevel->setValue(100);
    m_volumeLabel = new QLabel(QStringLiteral("Volume: 100"));
    connect(m_tbLevel, &QSlider::valueChanged, this, &TRecordForm::tbLevelChange);
    auto *volume = new QHBoxLayout(m_volumeGroup);
    volume->addWidget(m_tbLevel, 1);
    volume->addWidget(m_volumeLabel);

    m_saveFilename = new QLineEdit;
    m_saveFilename->setObjectName(QStringLiteral("SaveFilename"));
    m_saveFilename->setReadOnly(true);
    m_bFileName = new QPushButton(QStringLiteral("..."));
    m_bFileName->setObjectName(QStringLiteral("bFileName"));
    m_bFileName->setToolTip(QStringLiteral("Datei speichern als ..."));
    connect(m_bFileName, &QPushButton::clicked, this, &TRecordForm::bFileNameClick);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_saveFilename, 1);
    fileRow->addWidget(m_bFileName);

    const auto button = [this](const QString &name, const QString &text, const QString &hint,
                               void (TRecordForm::*slot)()) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setEnabled(false);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_bRecord = button(QStringLiteral("bRecord"), QStringLiteral("Record"),
                       QStringLiteral("Aufnahme starten/stoppen"), &TRecordForm::bRecordClick);
    m_bPlay =
        button(QStringLiteral("bPlay"), QStringLiteral("Play"),
               QStringLiteral("Spielt zuletzt aufgenommenen Song ab"), &TRecordForm::bPlayClick);
    m_bErase = button(QStringLiteral("bErase"), QStringLiteral("Verwerfen"),
                      QStringLiteral("Aufnahme löschen"), &TRecordForm::bEraseClick);
    m_bApplyToList = button(QStringLiteral("bApplyToList"), QStringLiteral("Übernehmen"),
                            QStringLiteral("Übernimmt den Record-Song in die Zelvanore Dateiliste"),
                            &TRecordForm::bApplyToListClick);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_bRecord, m_bPlay, m_bErase, m_bApplyToList})
        buttons->addWidget(b);

    m_cbAutoRecordStop = new QCheckBox(QStringLiteral("Automatisch die Aufnahme beenden nach"));
    m_cbAutoRecordStop->setObjectName(QStringLiteral("cbAutoRecordStop"));
    m_seRStopH = spinBox(QStringLiteral("seRStopH"), 0, 24, 0);
    m_seRStopM = spinBox(QStringLiteral("seRStopM"), 0, 59, 0);
    m_seRStopS = spinBox(QStringLiteral("seRStopS"), 0, 59, 0);
    m_cbcheckSaveLW =
        new QCheckBox(QStringLiteral("Aufnahme stoppen wenn auf dem Laufwerk weniger als"));
    m_cbcheckSaveLW->setObjectName(QStringLiteral("cbcheckSaveLW"));
    m_seMBStop = spinBox(QStringLiteral("seMBStop"), 50, 5000, 100, 50);
    m_seMBStop->setSuffix(QStringLiteral(" MB"));
    m_cbNewTrack =
        new QCheckBox(QStringLiteral("Automatisch einen neuen Track beginnen wenn Pause"));
    m_cbNewTrack->setObjectName(QStringLiteral("cbNewTrack"));
    m_edPause = spinBox(QStringLiteral("edPause"), 1, 9, 2);
    m_edPause->setSuffix(QStringLiteral(" sek."));
    m_tbSchwellwert = new QSlider(Qt::Horizontal);
    m_tbSchwellwert->setObjectName(QStringLiteral("tbSchwellwert"));
    m_tbSchwellwert->setRange(0, 20);
    m_tbSchwellwert->setValue(10);
    m_lbPauseSchwellewert = new QLabel;
    m_lbPauseSchwellewert->setObjectName(QStringLiteral("lbPauseSchwellewert"));
    connect(m_tbSchwellwert, &QSlider::valueChanged, this, &TRecordForm::tbSchwellwertChange);
    tbSchwellwertChange(10);
    for (QCheckBox *box : {m_cbAutoRecordStop, m_cbcheckSaveLW, m_cbNewTrack})
        connect(box, &QCheckBox::toggled, this, &TRecordForm::updateOptionFields);

    auto *options = new QGroupBox(QStringLiteral("Optionen"));
    auto *grid = new QGridLayout(options);
    grid->addWidget(m_cbAutoRecordStop, 0, 0);
    auto *stopTime = new QHBoxLayout;
    for (QSpinBox *box : {m_seRStopH, m_seRStopM, m_seRStopS}) {
        if (box != m_seRStopH)
            stopTime->addWidget(new QLabel(QStringLiteral(":")));
        stopTime->addWidget(box);
    }
    grid->addLayout(stopTime, 0, 1);
    grid->addWidget(m_cbcheckSaveLW, 1, 0);
    grid->addWidget(m_seMBStop, 1, 1);
    grid->addWidget(m_cbNewTrack, 2, 0);
    grid->addWidget(m_edPause, 2, 1);
    auto *threshold = new QHBoxLayout;
    threshold->addWidget(new QLabel(QStringLiteral("Pausen-Schwellwert:")));
    threshold->addWidget(m_tbSchwellwert, 1);
    threshold->addWidget(m_lbPauseSchwellewert);
    grid->addLayout(threshold, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    m_btnEnableDBMeter = new QPushButton(QStringLiteral("Pegel >>"));
    m_btnEnableDBMeter->setObjectName(QStringLiteral("btnEnableDBMeter"));
    m_btnEnableDBMeter->setToolTip(QStringLiteral("Pegelanzeige ein-/ausblenden"));
    m_btnEnableDBMeter->setAutoDefault(false);
    connect(m_btnEnableDBMeter, &QPushButton::clicked, this, &TRecordForm::btnEnableDBMeterClick);
    buttons->addStretch(1);
    buttons->addWidget(m_btnEnableDBMeter);

    m_meterColumn = new QWidget;
    auto *meters = new QGridLayout(m_meterColumn);
    const auto meter = [](const QString &name) {
        auto *bar = new QProgressBar;
        bar->setObjectName(name);
        bar->setOrientation(Qt::Vertical);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    };
    m_dbmeterL = meter(QStringLiteral("dbmeterL"));
    m_dbmeterR = meter(QStringLiteral("dbmeterR"));
    meters->addWidget(m_dbmeterL, 0, 0, Qt::AlignHCenter);
    meters->addWidget(m_dbmeterR, 0, 1, Qt::AlignHCenter);
    meters->addWidget(new QLabel(QStringLiteral("L")), 1, 0, Qt::AlignHCenter);
    meters->addWidget(new QLabel(QStringLiteral("R")), 1, 1, Qt::AlignHCenter);
    m_meterColumn->hide();

    auto *statusBar = new QStatusBar;
    statusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel;
        m_panels[i]->setObjectName(QStringLiteral("panel%1").arg(i));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 ")));
        statusBar->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }

    auto *left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(m_inputLevel);
    left->addWidget(m_cbInput);
    left->addWidget(m_volumeGroup);
    left->addLayout(fileRow);
    left->addLayout(buttons);
    left->addWidget(options);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(m_meterColumn);
    auto *main = new QVBoxLayout(this);
    main->addLayout(columns, 1);
    main->addWidget(statusBar);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TRecordForm::TimerTimer);
    updateOptionFields();
}

void TRecordForm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!m_deviceReady)
        QTimer::singleShot(0, this, &QDialog::reject);
}

void TRecordForm::cbInputClick(int index) {
    Q_UNUSED(index)
    m_inputLevel->setText(QStringLiteral("Aufname von: %1").arg(inputKind));
    m_volumeGroup->setTitle(QStringLiteral("Lautstärke für \"%1\"").arg(inputKind));
}

void TRecordForm::tbLevelChange(int position) {
    m_volumeLabel->setText(QStringLiteral("Volume: ") + QString::number(position));
    if (m_session)
        m_session->setGain(position);
}

void TRecordForm::tbSchwellwertChange(int position) {
    m_tbSchwellwert->setToolTip(RecordingThresholdHint(position, m_tbSchwellwert->toolTip()));
    m_lbPauseSchwellewert->setText(QString::number(RecordingThresholdLevel(position)));
}

void TRecordForm::updateOptionFields() {
    const bool editing = !(m_session && m_session->isRecording());
    for (QSpinBox *box : {m_seRStopH, m_seRStopM, m_seRStopS})
        box->setEnabled(editing && m_cbAutoRecordStop->isChecked());
    // The session takes the options when it starts, so they are fixed while it runs.
    m_cbcheckSaveLW->setEnabled(editing);
    m_cbNewTrack->setEnabled(editing);
    m_seMBStop->setEnabled(editing && m_cbcheckSaveLW->isChecked());
    m_edPause->setEnabled(editing && m_cbNewTrack->isChecked());
    m_tbSchwellwert->setEnabled(editing && m_cbNewTrack->isChecked());
}

void TRecordForm::btnEnableDBMeterClick() {
    const bool show = !m_meterColumn->isVisible();
    m_meterColumn->setVisible(show);
    m_btnEnableDBMeter->setText(show ? QStringLiteral("Pegel <<") : QStringLiteral("Pegel >>"));
    // Widening or narrowing the window keeps the rest where it was.
    const int width = m_meterColumn->sizeHint().width() + layout()->spacing();
    resize(this->width() + (show ? width : -width), height());
}

void TRecordForm::bFileNameClick() {
    RecordingFormat format = m_format;
    // A fresh account may not have its music folder yet; the dialog would open elsewhere.
    if (!m_context.myMusicFolder.isEmpty())
        QDir().mkpath(m_context.myMusicFolder);
    const QString chosen = m_chooseFile(m_context.myMusicFolder, format);
    if (chosen.isEmpty())
        return;
    m_format = format;
    m_fileName = chosen;
    m_saveFilename->setText(chosen);
    m_saveFilename->setToolTip(chosen);
    m_bRecord->setEnabled(true);
}

void TRecordForm::setEditing(bool on) {
    // The volume stays free: it follows while recording.
    m_cbInput->setEnabled(on);
    m_bFileName->setEnabled(on);
    m_cbAutoRecordStop->setEnabled(on);
    updateOptionFields();
}

TRecordingSettings TRecordForm::settingsFromFields(int wavChannels) const {
    TRecordingSettings s;
    s.format = m_format;
    s.lamePath = m_context.lamePath;
    s.lameSwitches = m_context.lameSwitches;
    s.wavChannels = wavChannels;
    s.device = m_cbInput->currentIndex() + 1;
    s.gain = m_tbLevel->value();
    s.newTrack = m_cbNewTrack->isChecked();
    s.pauseSeconds = m_edPause->value();
    s.threshold = m_tbSchwellwert->value();
    s.autoStop = m_cbAutoRecordStop->isChecked();
    s.stopSeconds =
        RecordingStopSeconds(m_seRStopH->value(), m_seRStopM->value(), m_seRStopS->value());
    s.driveCheck = m_cbcheckSaveLW->isChecked();
    s.mbStop = m_seMBStop->value();
    return s;
}

void TRecordForm::bRecordClick() {
    if (m_session && m_session->isRecording()) {
        stopRecording();
        return;
    }
    const TRecordingSettings check = settingsFromFields(2);
    if (!RecordingStopTimeAccepted(check.autoStop, check.stopSeconds)) {
        m_context.prompter.showError(RecordingStopTimeTooShortText());
        return;
    }
    int channels = 2;
    if (m_format == RecordingFormat::Wav) {
        channels = m_chooseWavFormat();
        if (channels == 0)
            return;
    }
    freePlayback();
    m_bPlay->setEnabled(false);
    m_bApplyToList->setEnabled(false);
    m_bErase->setEnabled(false);
    m_session = std::make_unique<TRecordingSession>(settingsFromFields(channels));
    if (!m_session->start(m_fileName)) {
        m_context.prompter.showError(m_session->errorText());
        m_session.reset();
        return;
    }
    m_recordedWithNewTracks = check.newTrack;
    setEditing(false);
    m_bRecord->setText(QStringLiteral("Stop"));
    for (int i = 1; i < 4; ++i)
        m_panels[i]->clear();
}

void TRecordForm::stopRecording() {
    if (!m_session->stop())
        m_context.prompter.showError(m_session->errorText());
    recordingEnded(TRecordingSession::Event::None);
}

void TRecordForm::recordingEnded(TRecordingSession::Event event) {
    if (event == TRecordingSession::Event::DeviceLost ||
        event == TRecordingSession::Event::EncoderFailed)
        m_context.prompter.showError(m_session->errorText());
    m_recorded = m_session->files();
    m_session.reset();
    m_bRecord->setText(QStringLiteral("Record"));
    m_dbmeterL->setValue(0);
    m_dbmeterR->setValue(0);
    setEditing(true);
    const bool any = !m_recorded.isEmpty();
    m_bApplyToList->setEnabled(any);
    // Numbered files are a series: discarding one file of it is not offered.
    m_bErase->setEnabled(any && !m_recordedWithNewTracks);
    openPlayback();
}

void TRecordForm::TimerTimer() {
    if (m_session && m_session->isRecording()) {
        const auto event = m_session->tick();
        m_panels[0]->setText(timeText(m_session->recordedMs()));
        const AudioPeakLevels levels = m_session->levels();
        m_dbmeterL->setValue(levels.left * 100 / 32768);
        m_dbmeterR->setValue(levels.right * 100 / 32768);
        m_panels[3]->setText(QStringLiteral("%1 / %2").arg(levels.left).arg(levels.right));
        if (event == TRecordingSession::Event::NewTrack)
            m_panels[2]->setText(QStringLiteral("New Track ") +
                                 QString::number(m_session->counter()));
        if (!m_session->isRecording())
            recordingEnded(event);
        return;
    }
    if (!m_playback)
        return;
    if (m_playback->activity() == AudioActivity::Playing) {
        m_panels[0]->setText(
            timeText(qint64(m_playback->bytesToSeconds(m_playback->position()) * 1000)));
        m_panels[1]->setText(
            timeText(qint64(m_playback->bytesToSeconds(m_playback->lengthBytes()) * 1000)));
    } else if (m_bPlay->text() != QLatin1String("Play")) {
        m_bPlay->setText(QStringLiteral("Play"));
    }
}

void TRecordForm::openPlayback() {
    freePlayback();
    if (!m_context.audio || m_recorded.isEmpty())
        return;
    int error = 0;
    m_playback = AudioPlayStream::open(*m_context.audio, m_recorded.last(), &error);
    m_bPlay->setEnabled(m_playback != nullptr);
}

void TRecordForm::freePlayback() {
    if (m_playback)
        m_playback->stop();
    m_playback.reset();
    if (m_bPlay) {
        m_bPlay->setText(QStringLiteral("Play"));
        m_bPlay->setEnabled(false);
    }
}

void TRecordForm::bPlayClick() {
    if (!m_playback)
        return;
    if (m_playback->activity() == AudioActivity::Playing) {
        m_playback->stop();
        m_panels[1]->clear();
        m_bPlay->setText(QStringLiteral("Play"));
        return;
    }
    if (!m_playback->play(true)) {
        m_context.prompter.showError(BassErrorText(m_playback->errorGetCode()));
        return;
    }
    m_bPlay->setText(QStringLiteral("Stop"));
}

void TRecordForm::resetWindow() {
    freePlayback();
    m_recorded.clear();
    m_fileName.clear();
    m_saveFilename->clear();
    m_saveFilename->setToolTip(QString());
    setEditing(true);
    m_bRecord->setEnabled(false);
    m_bApplyToList->setEnabled(false);
    m_bErase->setEnabled(false);
}

void TRecordForm::bEraseClick() {
    if (m_recorded.isEmpty() ||
        !m_context.prompter.askYesNo(QStringLiteral("Aktuelle Aufnahme wirklich löschen?")))
        return;
    freePlayback();
    const QString file = m_recorded.last();
    // The trash needs its data folder to exist.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (!QFile::moveToTrash(file) && !QFile::remove(file))
        m_context.prompter.showError(
            QStringLiteral("Aufnahme \"%1\" konnte nicht gelöscht werden!").arg(file));
    resetWindow();
}

void TRecordForm::bApplyToListClick() {
    if (m_recorded.isEmpty())
        return;
    freePlayback();
    if (m_context.addToFileList)
        m_context.addToFileList(m_recorded);
    m_context.prompter.showInfo(
        QStringLiteral("Soundfile \"%1\" wurde in die Dateiliste übernommen.")
            .arg(m_recorded.last()));
    resetWindow();
}

void TRecordForm::closeEvent(QCloseEvent *event) {
    if (m_session && m_session->isRecording())
        stopRecording();
    freePlayback();
    m_timer->stop();
    QDialog::closeEvent(event);
}

void TRecordForm::reject() {
    // Esc and the close box: a running recording is finished cleanly first.
    if (m_session && m_session->isRecording())
        stopRecording();
    freePlayback();
    m_timer->stop();
    QDialog::reject();
}
