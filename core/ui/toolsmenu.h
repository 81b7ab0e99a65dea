#pragma once

#include "core/toolstable.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class Prompter;
class QAction;
class QKeySequence;
class QMenu;

// The registered tools in the main menu "&Tools" (after its first two items) and in the
// file list's pop-up "Tools", each with Ctrl + its slot's digit. A click starts the program
// as it is, without a shell and without arguments.
class TToolsMenu : public QObject {
    Q_OBJECT
public:
    // Hands a path that is no program to the desktop; false when nothing opened it.
    using OpenDocument = std::function<bool(const QString &path)>;

    TToolsMenu(QMenu &toolsMenu, QMenu &popupMenu, const TToolTable &tools, Prompter &prompter,
               QObject *parent = nullptr);

    // The desktop's opener by default.
    void setOpenDocument(OpenDocument open) { m_openDocument = std::move(open); }

    // Rebuilds both menus from the table; a slot without a caption has no item.
    void AddToolMenuItem();
    // Starts the tool of the clicked item; the slot is the digit of its shortcut.
    void ToolMenuItemClick(QObject *sender);
    // Starts slot 1..9; a failure is reported through the prompter.
    void startTool(int slot);

    // The slot a shortcut Ctrl+1 .. Ctrl+9 stands for; 0 for any other key.
    static int slotOfShortcut(const QKeySequence &shortcut);

private:
    QAction *makeItem(const QString &caption, const QKeySequence &shortcut, const QString &name);

    QMenu &m_toolsMenu;
    QMenu &m_popupMenu;
    const TToolTable &m_tools;
    Prompter &m_prompter;
    OpenDocument m_openDocument;
};
