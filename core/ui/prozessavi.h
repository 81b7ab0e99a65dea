#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The small "Working..." window shown while the program adds many files or scans
// folders: a moving bar and, where the work knows it, the percentage done.
class TProzessAVI : public QDialog {
    Q_OBJECT
public:
    // The animations the work can choose from; each has its own caption.
    enum Animation { FileCopy = 0, FindFolder = 1, FindFile = 2 };

    explicit TProzessAVI(QWidget *parent = nullptr);

    void setAnimation(int animation);
    // Shows the percentage, e.g. "42%".
    void ProzessUpdate(int percent);
    QString text() const;

private:
    QLabel *m_caption = nullptr;
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
};
