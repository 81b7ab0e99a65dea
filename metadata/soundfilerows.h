#pragma once

#include "metadata/soundfile.h"

#include <QString>

// Rows of sound files as the tag tools see them: the file list's rows, or the tracks of
// the disc in CD mode. Row numbers are 0-based.
class SoundFileRows {
public:
    virtual bool cdMode() const = 0;
    virtual QString fullPath(int row) const = 0;
    // The name column (with extension); a track's name in CD mode.
    virtual QString fileName(int row) const = 0;
    virtual SoundKind kind(int row) const = 0;
    // Renames the row's file (or track) to `entered`, keeping the extension; false when
    // the rename failed.
    virtual bool renameRow(int row, const QString &entered) = 0;
    // Something the rows show changed outside the rows' own operations.
    virtual void rowsEdited() = 0;

protected:
    ~SoundFileRows() = default;
};
