#include "core/ui/toolsmenu.h"

#include "core/prompter.h"

#include <QAction>
#include <QDesktopServices>
#include <QKeySequence>
#include <QMenu>
#include <QProcess>
#include <QUrl>

namespace {
// "&Tools" keeps "Tool bearbeiten" and its separator in front of the tools.
constexpr int fixedToolsItems = 2;

bool openWithDesktop(const QString &path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void removeItems(QMenu &menu, int keep, QObject *owner) {
    const QList<QAction *> items = menu.actions();
    for (qsizetype i = keep; i < items.size(); ++i) {
        menu.removeAction(items.at(i));
        if (items.at(i)->parent() == owner)
            delete items.at(i);
    }
}
} // namespace

TToolsMenu::TToolsMenu(QMenu &toolsMenu, QMenu &popupMenu, const TToolTable &tools,
                       Prompter &prompter, QObject *parent)
    : QObject(parent), m_toolsMenu(toolsMenu), m_popupMenu(popupMenu), m_tools(tools),
      m_prompter(prompter), m_openDocument(openWithDesktop) {}

QAction *TToolsMenu::makeItem(const QString &caption, const QKeySequence &shortcut,
                              const QString &name) {
    auto *item = new QAction(caption, this);
    item->setObjectName(name);
    item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, [this, item] { ToolMenuItemClick(item); });
    return item;
}

void TToolsMenu::AddToolMenuItem() {
    removeItems(m_toolsMenu, fixedToolsItems, this);
    removeItems(m_popupMenu, 0, this);
    for (int slot = 1; slot <= toolSlotCount; ++slot) {
        const QString &caption = m_tools[std::size_t(slot - 1)].caption;
        if (caption.isEmpty())
            continue;
        m_toolsMenu.addAction(makeItem(
            caption, QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_0 + slot))),
            QStringLiteral("MM_Tool%1").arg(slot)));
    }
    const QList<QAction *> items = m_toolsMenu.actions();
    for (qsizetype i = fixedToolsItems; i < items.size(); ++i) {
        const QAction *item = items.at(i);
        QAction *copy =
            makeItem(item->text(), item->shortcut(), item->objectName() + QStringLiteral("Copy"));
        copy->setCheckable(item->isCheckable());
        copy->setChecked(item->isChecked());
        copy->setEnabled(item->isEnabled());
        // The main menu's item answers the shortcut; the copy only shows it.
        copy->setShortcutContext(Qt::WidgetShortcut);
        m_popupMenu.addAction(copy);
    }
}

void TToolsMenu::ToolMenuItemClick(QObject *sender) {
    const auto *item = qobject_cast<const QAction *>(sender);
    if (!item)
        return;
    if (const int slot = slotOfShortcut(item->shortcut()))
        startTool(slot);
}

void TToolsMenu::startTool(int slot) {
    if (slot < 1 || slot > toolSlotCount)
        return;
    const TToolRec &tool = m_tools[std::size_t(slot - 1)];
    // The start modes "Minimiert" and "Maximiert" are kept for the editor: a program's
    // window is its own window manager's business here.
    bool started = false;
    switch (ToolsTable::targetOf(tool.programPath)) {
    case ToolsTable::ToolTarget::Program:
        started = QProcess::startDetached(tool.programPath, {});
        break;
    case ToolsTable::ToolTarget::Document:
        started = m_openDocument && m_openDocument(tool.programPath);
        break;
    case ToolsTable::ToolTarget::Missing:
        break;
    }
    if (!started)
        m_prompter.showError(QStringLiteral("Das Tool \"%1\" konnte nicht gestartet werden!\r%2")
                                 .arg(tool.caption, tool.programPath));
}

int TToolsMenu::slotOfShortcut(const QKeySequence &shortcut) {
    if (shortcut.count() != 1)
        return 0;
    const QKeyCombination combination = shortcut[0];
    const int key = combination.key();
    if (combination.keyboardModifiers() != Qt::ControlModifier || key < Qt::Key_1 ||
        key > Qt::Key_9)
        return 0;
    return key - Qt::Key_0;
}
