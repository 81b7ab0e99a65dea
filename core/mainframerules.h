#pragma once

#include "core/dockplacement.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <Qt>
#include <array>

// Which actions of the main window are enabled. An action is enabled when code that
// carries out its work is attached, the feature it belongs to allows it (plug-ins,
// sound output, player and CD state), and, for actions that work on rows, the file
// list is not empty. Some entries are never enabled.
class TActionEnabler {
public:
    TActionEnabler();

    void setRowCount(int rows);
    int rowCount() const { return m_rows; }

    void setHandled(const QString &name, bool handled);
    bool isHandled(const QString &name) const { return m_handled.contains(name); }
    // Feature state; every action starts allowed.
    void setAllowed(const QString &name, bool allowed);
    bool isAllowed(const QString &name) const { return !m_forbidden.contains(name); }

    bool isEnabled(const QString &name) const;

private:
    int m_rows = 0;
    QSet<QString> m_handled;
    QSet<QString> m_forbidden;
};

// How the main tool bar looks for a stored view number (settings key ToolbarViewAs).
struct ToolBarLook {
    bool visible = true;
    Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon;
};
// Values outside 0..4 fall back to view 0.
int normalisedToolBarView(int view);
ToolBarLook toolBarLookFor(int view);

// Window/Show: 1 maximised, 2 normal at the saved place, anything else the design place.
enum class WindowShowMode { Maximised, SavedPlace, DesignPlace };
WindowShowMode windowShowModeFor(int show);

// Dock sides as stored in DockPlacement::dockedPos; unknown values dock left.
Qt::DockWidgetArea dockAreaForSide(int side);
int sideForDockArea(Qt::DockWidgetArea area);

// The four status panels share the bar's width 64 : 13 : 13 : 10.
constexpr std::array<int, 4> kStatusPanelPercents{64, 13, 13, 10};
