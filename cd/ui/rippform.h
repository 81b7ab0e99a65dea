#pragma once

#include "cd/ripjob.h"

#include <QDialog>

class QLabel;
class QProgressBar;

// The rip window: shows what the running rip reports and hands its button to the job.
// It starts the job when shown, closes itself when the rip is over, and closing it
// earlier (Esc, the close box) asks the job to cancel.
class TRippForm : public QDialog {
    Q_OBJECT
public:
    TRippForm(TRipJob &job, QWidget *parent = nullptr);

    QLabel *label(const QString &objectName) const;

Q_SIGNALS:
    // The program's title and the tray hint follow the total percentage; "Zelvanore" at the end.
    void titleChanged(const QString &title);
    // The window's minimise button minimises the whole program.
    void minimiseRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    void changeEvent(QEvent *event) override;

private:
    void showDisplay(const TRipDisplay &d);
    QLabel *addLabel(class QGridLayout *grid, int row, int column, const QString &caption,
                     const QString &objectName, int span = 1);

    TRipJob &m_job;
    QProgressBar *m_fileBar = nullptr;
    QProgressBar *m_totalBar = nullptr;
    bool m_started = false;
    bool m_finished = false;
};
