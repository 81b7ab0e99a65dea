#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>

class QMainWindow;
class QMenu;
class QWidget;

// Minimising the main window with the tray option on hides it in the notification area;
// a left click on the icon brings it back together with the job windows that were open.
// Where the desktop has no notification area the window simply minimises.
class TrayController : public QObject {
    Q_OBJECT
public:
    TrayController(QMainWindow *window, QMenu *trayMenu, QObject *parent = nullptr);

    void setTrayOption(bool on) { m_trayOption = on; }
    // Text after "Zelvanore - " in the icon's hint: the current playlist's path.
    void setPlaylistPathSource(std::function<QString()> source) {
        m_playlistPath = std::move(source);
    }
    // In play mode the player owns the hint.
    void setPlayMode(bool on) { m_playMode = on; }
    // Job windows (encode progress, rip, recording) that come back with the main window.
    void setJobWindowsSource(std::function<QList<QWidget *>()> source) {
        m_jobWindows = std::move(source);
    }

    bool isInTray() const { return m_inTray; }
    QSystemTrayIcon *icon() const { return m_icon; }

    // Minimises the whole program the way the minimise button does (used by job windows).
    void minimizeProgram();
    // Shows and restores the main window and the running job windows.
    void restoreProgram();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void goToTray();

    QPointer<QMainWindow> m_window;
    QSystemTrayIcon *m_icon = nullptr;
    std::function<QString()> m_playlistPath;
    std::function<QList<QWidget *>()> m_jobWindows;
    QList<QPointer<QWidget>> m_hiddenJobWindows;
    bool m_trayOption = false;
    bool m_playMode = false;
    bool m_inTray = false;
};
