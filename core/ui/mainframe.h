#pragma once

#include "core/statusline.h"

#include <QString>
#include <functional>

class QAction;
class QMenu;
class QToolButton;
class QWidget;
class TProzessAVI;

// What the subsystems' controllers need of the main window: its named actions, menus and
// tool buttons, the status panels and the title. The main window implements it; a
// controller never needs the window class itself.
class MainFrame : public StatusLine {
public:
    // The window itself, as the parent of dialogs and pop-ups.
    virtual QWidget *frameWidget() = 0;
    virtual QAction *action(const QString &name) const = 0;
    // Runs `handler` when the action is triggered; an action without a handler stays
    // disabled.
    virtual void setHandler(const QString &name, std::function<void()> handler) = 0;
    // A disallowed action is disabled whatever else holds (tool or device missing).
    virtual void setActionAllowed(const QString &name, bool allowed) = 0;
    // Actions that need rows follow the file list's row count.
    virtual void setRowCount(int rows) = 0;
    virtual QMenu *menu(const QString &objectName) const = 0;
    virtual QToolButton *toolButton(const QString &objectName) const = 0;
    virtual QWidget *fileListWidget() const = 0;
    // Panels 1..3 of the status bar; panel 0 is ShowStatus's.
    virtual void setStatusPanelText(int panel, const QString &text) = 0;
    virtual void setFrameTitle(const QString &title) = 0;

protected:
    ~MainFrame() override = default;
};

// Lets the user choose a folder (the program's folder window); see TForm1::GetOrdner.
class FolderChooser {
public:
    virtual QString GetOrdner(const QString &startFolder, const QString &prompt, QString &chosen,
                              bool mustBeWritable, int dialogMode) = 0;

protected:
    ~FolderChooser() = default;
};

// The small "Working..." window shown while the list is filled or files are handled.
class WorkingWindow {
public:
    // Shows the window with one of its animations; hides it for -1.
    virtual void ActivateAVI(int animation) = 0;
    virtual TProzessAVI *prozessAVI() const = 0;

protected:
    ~WorkingWindow() = default;
};
