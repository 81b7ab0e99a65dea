#pragma once

#include "cd/freedbassignment.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

class Prompter;
class TID3v1;
class TID3v2;

// The search window's tag write modes: 0 both tags, 1 ID3v1 keeping ID3v2, 2 ID3v1
// removing ID3v2, 3 ID3v2 keeping ID3v1, 4 ID3v2 removing ID3v1, 5 what the file has.
QStringList FreeDBWriteModeTexts();
// The tag editor's write mode (TEditorWriteMode) of a window mode, and the window mode the
// editor's setting starts the window with.
int FreeDBWriteModeToEditor(int windowMode);
int FreeDBWriteModeFromEditor(int editorMode);

// The disc's fields of the assignment page.
struct TFreeDBTagFields {
    QString artist, album, year, genre, comment;
};

// A file renamed by the run.
struct TFreeDBRename {
    QString oldPath, newPath;
    bool operator==(const TFreeDBRename &) const = default;
};

struct TFreeDBTagRun {
    int done = 0; // files written (and renamed) without an error
    QList<TFreeDBRename> renames;
};

// "ID3-Tags schreiben": writes every pair's file by the mode, title and track from the
// pair, the rest from the disc's fields (the other ID3v2 text fields emptied), and with
// `createFileName` renames it by the track template (FreeDB/CreateSongName) + ".mp3" in
// its folder; an existing file of that name is never replaced. Each file's errors are told
// on their own, then the count; the pairs get their files' new paths.
class TFreeDBTagWriter {
public:
    TFreeDBTagWriter(TID3v1 &v1, TID3v2 &v2, Prompter &prompter, const TSettingsRecord &settings,
                     const TOrdnerVerwaltung &folders);

    TFreeDBTagRun write(TFreeDBAssignment &assignment, const TFreeDBTagFields &fields,
                        int windowMode, bool createFileName);

    static QString doneText(int count);

private:
    QString newName(const TFreeDBPair &pair, const TFreeDBTagFields &fields, int trackCount) const;

    TID3v1 &m_v1;
    TID3v2 &m_v2;
    Prompter &m_prompter;
    const TSettingsRecord &m_settings;
    const TOrdnerVerwaltung &m_folders;
};
