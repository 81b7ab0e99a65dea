#pragma once

#include "core/soundkind.h"

#include <QString>

// What the player needs of the list it plays: the file list in the window, a plain list
// in the tests. Rows are 0-based; every call copes with rows that vanished meanwhile.
class PlayerList {
public:
    virtual ~PlayerList() = default;
    virtual int rowCount() const = 0;
    // The current row; -1 when none.
    virtual int selectedRow() const = 0;
    // Makes `row` the current and only selected row.
    virtual void selectRow(int row) = 0;
    virtual QString fullPath(int row) const = 0;
    virtual SoundKind kind(int row) const = 0;
    // One of the list's display columns (file name, length, size, ...), for the tray info.
    virtual QString columnText(int row, int column) const = 0;
    // The rows are the tracks of an audio CD; row n is track n + 1.
    virtual bool cdMode() const = 0;
};
