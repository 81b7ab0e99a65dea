#pragma once

#include "encoding/recordingsession.h"

#include <QDialog>

#include <functional>
#include <memory>

class AudioOutput;
class AudioPlayStream;
class Prompter;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QWidget;

// The window "Recording...": records from a capture device into MP3 (lame) or WAV, stops
// by itself after a time or when the drive runs short, starts numbered files at pauses,
// plays the last file back, discards it or hands the files to the file list. The rules
// live in TRecordingSession and encoding/recordingrules.h; this window shows them.
class TRecordForm : public QDialog {
    Q_OBJECT
public:
    struct Context {
        QString lamePath;
        QString lameSwitches; // the switch text of the current encoder settings
        QString myMusicFolder;
        Prompter &prompter;
        AudioOutput *audio = nullptr; // null without sound output: no playing back
        bool soundOutputAvailable = false;
        std::function<void(const QStringList &)> addToFileList;
    };
    // The save dialog: the chosen path (empty when cancelled) and the format of its type.
    using FileChooser = std::function<QString(const QString &folder, RecordingFormat &format)>;
    // The WAV format choice: 2 = stereo, 1 = mono, 0 = cancelled.
    using WavFormatChooser = std::function<int()>;

    explicit TRecordForm(const Context &context, QWidget *parent = nullptr);
    ~TRecordForm() override;

    // False when no capture device could be opened (the error was shown; the window
    // closes as soon as it is shown).
    bool deviceReady() const { return m_deviceReady; }
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setWavFormatChooser(WavFormatChooser chooser) { m_chooseWavFormat = std::move(chooser); }
    const TRecordingSession *session() const { return m_session.get(); }

    void bFileNameClick();
    void bRecordClick();
    void bPlayClick();
    void bEraseClick();
    void bApplyToListClick();
    void btnEnableDBMeterClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildWindow();
    void TimerTimer();
    void tbLevelChange(int position);
    void tbSchwellwertChange(int position);
    void cbInputClick(int index);
    void updateOptionFields();
    void setEditing(bool on);
    void recordingEnded(TRecordingSession::Event event);
    void stopRecording();
    void openPlayback();
    void freePlayback();
    void resetWindow();
    TRecordingSettings settingsFromFields(int wavChannels) const;

    Context m_context;
    FileChooser m_chooseFile;
    WavFormatChooser m_chooseWavFormat;
    bool m_deviceReady = false;
    RecordingFormat m_format = RecordingFormat::Mp3;
    QString m_fileName;
    QStringList m_recorded; // the files of the last recording
    bool m_recordedWithNewTracks = false;
    std::unique_ptr<TRecordingSession> m_session;
    std::unique_ptr<AudioPlayStream> m_playback;

    QTimer *m_timer;
    QLabel *m_inputLevel;
    QComboBox *m_cbInput;
    QGroupBox *m_volumeGroup;
    QSlider *m_tbLevel;
    QLabel *m_volumeLabel;
    QLineEdit *m_saveFilename;
    QPushButton *m_bFileName;
    QPushButton *m_bRecord;
    QPushButton *m_bPlay;
    QPushButton *m_bErase;
    QPushButton *m_bApplyToList;
    QCheckBox *m_cbAutoRecordStop;
    QSpinBox *m_seRStopH;
    QSpinBox *m_seRStopM;
    QSpinBox *m_seRStopS;
    QCheckBox *m_cbcheckSaveLW;
    QSpinBox *m_seMBStop;
    QCheckBox *m_cbNewTrack;
    QSpinBox *m_edPause;
    QSlider *m_tbSchwellwert;
    QLabel *m_lbPauseSchwellewert;
    QPushButton *m_btnEnableDBMeter;
    QWidget *m_meterColumn;
    QProgressBar *m_dbmeterL;
    QProgressBar *m_dbmeterR;
    QLabel *m_panels[4];
};
