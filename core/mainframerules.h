#pragma once

#include "core/dockplacement.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <Qt>
#include <array>

// Something outside the program that some actions cannot work without.
enum class OutsidePart { Lame, Mp3Gain, Mp3Val, SoundOutput, CdDrive };

// The actions that cannot work without `part`.
QStringList ActionsNeeding(OutsidePart part);
// Why such an action is disabled while `part` is missing: what is missing and what helps.
QString MissingPartText(OutsidePart part);

// What an action shows when the pointer rests on it: in the status line and as tool tip.
struct ActionTips {
    QString statusTip;
    QString toolTip;
};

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
    // A tool or device the program looked for; every action that needs it follows. All
    // parts count as there until told otherwise.
    void setPartAvailable(OutsidePart part, bool available);
    // Why `name` is disabled by a missing part; empty when all it needs is there.
    QString missingReason(const QString &name) const;

    bool isEnabled(const QString &name) const;
    // The action's hint; while a part it needs is missing, the reason instead.
    ActionTips tips(const QString &name) const;

private:
    int m_rows = 0;
    QSet<QString> m_handled;
    QSet<QString> m_forbidden;
    unsigned m_missing = 0; // one bit per OutsidePart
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
