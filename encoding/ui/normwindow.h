#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TNormJob;
struct TNormDisplay;

// The window "Normalisieren": shows a normalising run and forwards its button. The run
// starts when the window is shown. "Abbrechen" (and the close box) asks the run to stop;
// once the run is over the button reads "OK". A cancelled run closes the window at once,
// and so does a finished one that belongs to an encode or decode job (`closeWhenDone`);
// after a run from the menu the window stays open with its log until "OK".
class TNorm : public QDialog {
    Q_OBJECT
public:
    TNorm(TNormJob &job, bool closeWhenDone, QWidget *parent = nullptr);

    QLabel *label(const QString &objectName) const;
    QPushButton *button() const { return m_button; }
    QPlainTextEdit *logMemo() const { return m_log; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void showDisplay(const TNormDisplay &display);
    void buttonClicked();

    TNormJob &m_job;
    bool m_closeWhenDone;
    bool m_started = false;
    bool m_finished = false; // the run's end has come (its thread may still be winding down)
    QLabel *m_status;
    QLabel *m_parameter;
    QLabel *m_counter;
    QLabel *m_folder;
    QLabel *m_fileName;
    QProgressBar *m_bar;
    QLabel *m_percent;
    QLabel *m_estimate;
    QLabel *m_elapsed;
    QPlainTextEdit *m_log;
    QPushButton *m_button;
};
