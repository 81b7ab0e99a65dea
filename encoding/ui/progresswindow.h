#pragma once

#include "encoding/encodejob.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;

// A bar of 0..100 percent without text, as the job windows show their progress.
QProgressBar *MakePercentBar(const QString &objectName);

// The encode progress window "Encoding": shows what the running job reports and hands
// its buttons to the job. It closes itself when the job is over; closing it earlier asks
// the job to cancel.
class TProgress : public QDialog {
    Q_OBJECT
public:
    TProgress(TEncodeJob &job, QWidget *parent = nullptr);

    // The priority list (0 low .. 3 highest), the erase box and the shut-down box.
    void setPriority(int index);
    int priority() const;
    void setEraseAfterEncode(bool on);
    bool eraseAfterEncode() const;
    void setShutdownAfterJob(bool on);

    QLabel *label(const QString &objectName) const;

Q_SIGNALS:
    // The program's title and the tray hint follow the total percentage.
    void titleChanged(const QString &title);
    // The window's minimise button minimises the whole program.
    void minimiseRequested();

protected:
    void reject() override;
    void changeEvent(QEvent *event) override;

private:
    void showDisplay(const TLameDisplay &d);
    void showRunningFiles();
    void fileStarted(int number, int count, const QString &input, const QString &output);
    void showPercent(const QString &labelName, QProgressBar *bar, const QString &text, int value);
    void growToFitTexts();
    QLabel *addValue(class QGridLayout *grid, int row, int column, const QString &caption,
                     const QString &objectName, int span = 1);

    TEncodeJob &m_job;
    QProgressBar *m_totalBar = nullptr; // ProgressBar1
    QProgressBar *m_fileBar = nullptr;  // ProgressBar2
    QCheckBox *m_shutdown = nullptr;    // CheckBox1
    QCheckBox *m_erase = nullptr;       // chk_Enc_EraseAfterEncode
    QComboBox *m_priority = nullptr;    // ComboBox1
    QLabel *m_running = nullptr;        // one line per running file; with several encoders
    bool m_finished = false;
};
