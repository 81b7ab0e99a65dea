#include "core/ui/traycontroller.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QWindowStateChangeEvent>

TrayController::TrayController(QMainWindow *window, QMenu *trayMenu, QObject *parent)
    : QObject(parent), m_window(window) {
    m_icon = new QSystemTrayIcon(window->windowIcon(), this);
    m_icon->setToolTip(QStringLiteral("Zelvanore"));
    if (trayMenu)
        m_icon->setContextMenu(trayMenu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            restoreProgram();
    });
    window->installEventFilter(this);
}

bool TrayController::eventFilter(QObject *watched, QEvent *event) {
    // Type first: while the window is being destroyed (child events) it is no main window
    // any more, and comparing through the main-window pointer would cast it.
    if (event->type() == QEvent::WindowStateChange && watched == m_window.get()) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        const bool nowMinimized = m_window->windowState() & Qt::WindowMinimized;
        const bool wasMinimized = change->oldState() & Qt::WindowMinimized;
        // Hiding from inside the state change confuses some window managers; do it next.
        if (nowMinimized && !wasMinimized && m_trayOption && !m_inTray)
            QTimer::singleShot(0, this, &TrayController::goToTray);
        else if (!nowMinimized && wasMinimized && !m_inTray)
            restoreProgram();
    }
    return QObject::eventFilter(watched, event);
}

void TrayController::minimizeProgram() {
    if (!m_window)
        return;
    if (m_trayOption)
        goToTray();
    else
        m_window->showMinimized();
}

void TrayController::goToTray() {
    // Without a notification area a hidden window could not be brought back.
    if (!m_window || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!m_playMode) {
        const QString path = m_playlistPath ? m_playlistPath() : QString();
        m_icon->setToolTip(QStringLiteral("Zelvanore - ") + path);
    }
    m_hiddenJobWindows.clear();
    if (m_jobWindows) {
        for (QWidget *w : m_jobWindows()) {
            if (w && w->isVisible()) {
                m_hiddenJobWindows.append(w);
                w->hide();
            }
        }
    }
    m_window->hide();
    m_icon->show();
    m_inTray = true;
}

void TrayController::restoreProgram() {
    if (!m_window)
        return;
    m_icon->hide();
    m_inTray = false;
    // Back to the state before minimising, so a maximised window comes back maximised.
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (m_jobWindows)
        for (QWidget *w : m_jobWindows())
            if (w && w->isHidden() && m_hiddenJobWindows.contains(w))
                w->show();
    m_hiddenJobWindows.clear();
}
