#pragma once

#include "encoding/conversionjob.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The window of the conversions ("OGG Vorbis zu WAV Konverter" and its five siblings, one
// class: its object name is the kind's window class, TOGGToWAVMain ... TM4AToMP3Main). It
// starts the job when shown and shows what it reports; its button "&Abbrechen" asks the job
// to cancel and becomes "OK", which closes the window, once the batch is over.
class TConversionMain : public QDialog {
    Q_OBJECT
public:
    TConversionMain(TConversionJob &job, QWidget *parent = nullptr);

    QLabel *label(const QString &objectName) const;
    QPushButton *button() const { return m_button; }
    QPlainTextEdit *logMemo() const { return m_log; }
    bool batchOver() const { return m_over; }

Q_SIGNALS:
    // The batch is over; the button reads "OK".
    void batchFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void showDisplay(const TConversionDisplay &d);

    TConversionJob &m_job;
    QProgressBar *m_totalBar = nullptr;
    QProgressBar *m_fileBar = nullptr;
    QLabel *m_running = nullptr; // the files converting at once, when more than one
    QPlainTextEdit *m_log = nullptr;
    QPushButton *m_button = nullptr;
    bool m_started = false;
    bool m_over = false;
};
