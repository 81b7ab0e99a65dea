#include "core/mainframerules.h"

#include "core/actioncatalog.h"

TActionEnabler::TActionEnabler() = default;

void TActionEnabler::setRowCount(int rows) {
    m_rows = rows < 0 ? 0 : rows;
}

void TActionEnabler::setHandled(const QString &name, bool handled) {
    if (handled)
        m_handled.insert(name);
    else
        m_handled.remove(name);
}

void TActionEnabler::setAllowed(const QString &name, bool allowed) {
    if (allowed)
        m_forbidden.remove(name);
    else
        m_forbidden.insert(name);
}

bool TActionEnabler::isEnabled(const QString &name) const {
    const ActionSpec *entry = ActionCatalog::find(name);
    if (!entry || entry->neverEnabled)
        return false;
    if (!isHandled(name) || !isAllowed(name))
        return false;
    return !entry->needsRows || m_rows > 0;
}

int normalisedToolBarView(int view) {
    return view >= 0 && view <= 4 ? view : 0;
}

ToolBarLook toolBarLookFor(int view) {
    switch (normalisedToolBarView(view)) {
    case 1:
        return {true, Qt::ToolButtonTextBesideIcon};
    case 2:
        return {true, Qt::ToolButtonIconOnly};
    case 3:
        return {true, Qt::ToolButtonTextOnly};
    case 4:
        // Hidden; the style stays the default so that showing it again looks as before.
        return {false, Qt::ToolButtonTextUnderIcon};
    default:
        return {true, Qt::ToolButtonTextUnderIcon};
    }
}

WindowShowMode windowShowModeFor(int show) {
    if (show == 1)
        return WindowShowMode::Maximised;
    if (show == 2)
        return WindowShowMode::SavedPlace;
    return WindowShowMode::DesignPlace;
}

Qt::DockWidgetArea dockAreaForSide(int side) {
    switch (side) {
    case DockPlacement::Right:
        return Qt::RightDockWidgetArea;
    case DockPlacement::Top:
        return Qt::TopDockWidgetArea;
    case DockPlacement::Bottom:
        return Qt::BottomDockWidgetArea;
    default:
        return Qt::LeftDockWidgetArea;
    }
}

int sideForDockArea(Qt::DockWidgetArea area) {
    switch (area) {
    case Qt::RightDockWidgetArea:
        return DockPlacement::Right;
    case Qt::TopDockWidgetArea:
        return DockPlacement::Top;
    case Qt::BottomDockWidgetArea:
        return DockPlacement::Bottom;
    default:
        return DockPlacement::Left;
    }
}
