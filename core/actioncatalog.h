#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One command of the main window: every menu entry, tool button and keyboard shortcut
// of the frame is bound to one of these by its name.
struct ActionSpec {
    QString name;     // the action's name; the QAction's objectName
    QString caption;  // menu caption ("&" marks the access key, "&&" is a plain "&")
    QString iconText; // caption on tool buttons; empty means the caption
    QString hint;     // status tip and tool tip; "\r" and "\r\n" are line breaks
    // Portable key text such as "Ctrl+Alt+W"; numeric-pad keys carry the "Num+"
    // modifier ("Num++" is the pad's plus key). Empty means no shortcut.
    QString shortcut;
    QString category; // "Datei", "Edit", "Working", "Ripping", "Player", "ID3Tag", "Hilfe"
    QString iconName; // freedesktop icon name; empty for entries shown without picture
    bool checkable = false;
    bool needsRows = false;    // disabled while the file list is empty
    bool neverEnabled = false; // shown, but no state of the program enables it
    bool hidden = false;       // reachable by its shortcut only, no menu entry
};

namespace ActionCatalog {

// Every action of the main window, grouped by category.
const std::vector<ActionSpec> &all();
// nullptr when no action has that name.
const ActionSpec *find(const QString &name);
// The seven categories in their order.
QStringList categories();

// The five entries of the tool-bar view sub-menu, in the order of the view numbers 0..4.
QStringList toolBarViewActions();

} // namespace ActionCatalog
