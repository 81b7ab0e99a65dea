#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// Tandrel's one window: small, without border or task-bar entry, at the mouse pointer (on
// Wayland, where a program cannot learn that position, centred on the screen). It only
// shows what the work reports.
class TTandrelWindow : public QWidget {
    Q_OBJECT
public:
    explicit TTandrelWindow(QWidget *parent = nullptr);

    // Places the window and shows it.
    void showAtPointer();

public Q_SLOTS:
    void setCaption(const QString &text);
    void setFileName(const QString &text);
    void setProfileName(const QString &text);
    void setProgress(qint64 value, qint64 maximum);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showElidedFileName();

    QLabel *m_caption = nullptr;        // CaptionLabel
    QLabel *m_fileName = nullptr;       // lbl_FileName
    QLabel *m_profile = nullptr;        // lbl_Profilname
    QProgressBar *m_progress = nullptr; // ProgressBar1
    QString m_fullFileName;
};
