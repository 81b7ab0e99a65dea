#pragma once

// Where a dockable panel (tag editor, options overview, cover) sits and how big it is.
// The settings file keeps one of these per panel; the main window applies and reports it.
struct DockPlacement {
    enum Side { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    bool show = true;
    int dockedPos = Left; // one of Side
    int dockedWidth = 200;
    int dockedHeigth = 130;
    int dockedSHeigth = 100;
    int dockedSWidth = 0;
    int dockedPosInDock = 0;
    int unDockPosX = 0;
    int unDockPosY = 0;
    int unDockHeight = 380;
    int unDockWidth = 200;
    bool floating = false; // stored as "Docked": true when the panel floats
};
