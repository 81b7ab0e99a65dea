#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// One outside program of the Tools menu: caption, program and how its window should open.
struct TToolRec {
    QString caption;     // menu caption, the editor's "Programmname"
    QString programPath; // the editor's "Programmordner"
    QString startMode;   // "Normal", "Maximiert" or "Minimiert"; at most 9 characters

    // No program, no caption and no mode: the slot is unused.
    bool isEmpty() const {
        return caption.isEmpty() && programPath.isEmpty() && startMode.isEmpty();
    }
    bool operator==(const TToolRec &) const = default;
};

constexpr int toolSlotCount = 9;
// Slots 1..9 live at indexes 0..8; slot i has the shortcut Ctrl+i.
using TToolTable = std::array<TToolRec, toolSlotCount>;

namespace ToolsTable {
constexpr int maxStartModeLength = 9;

// The editor's choices for "Programmstart", the first one preselected.
QStringList startModes();

// Reads a value of the settings file: caption + "<|" + path + "|>" + mode. The caption
// ends at the first "<|", the path at the first "|>" after it; of the mode at most 15
// characters are taken and cut to 9. An empty value leaves `previous`.
TToolRec parse(const QString &value, const TToolRec &previous = {});
// The stored form; an unused slot is written as the bare markers "<||>", which read back
// as unused.
QString format(const TToolRec &tool);

// "Übernehmen": every editor row with a program becomes the next slot, counting from 1
// without gaps; the slots after the last filled one are emptied.
TToolTable fromEditorRows(const QList<TToolRec> &rows);

// How a tool starts: an executable file runs as a program, anything else that exists
// (a document, a folder) is opened by the desktop.
enum class ToolTarget { Program, Document, Missing };
ToolTarget targetOf(const QString &programPath);

// The caption proposed for a chosen program: its file name without the folder, cut before
// the first ".", first letter upper case.
QString captionForProgram(const QString &programPath);
} // namespace ToolsTable
