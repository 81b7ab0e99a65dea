#pragma once

#include "metadata/readtags.h"
#include "metadata/soundfilerows.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

class Prompter;
class TID3v1;
class TID3v2;
class TUserGenres;

// How the tag editor writes a file ("EditorWriteTagFormat").
enum TEditorWriteMode : int {
    EditorWritesV1 = 0,
    EditorWritesV1DeletesV2 = 1,
    EditorWritesV2 = 2,
    EditorWritesV2DeletesV1 = 3,
    EditorWritesV1AndV2 = 4,
    EditorWritesAuto = 5,
};

// Values for a tag write. A field left empty (std::nullopt) keeps what the file holds.
// Composer, encoder, copyright, language and link exist only in ID3v2.
struct TTagChanges {
    std::optional<QString> title, artist, album, track, year, genre, comment;
    std::optional<QString> composer, encoder, copyright, language, link;
};

// What a tag write did.
struct TTagWriteResult {
    // Tag kind the file had before: 0 none, 1 ID3v1, 2 ID3v2, 3 both; 255 when the file
    // is not an MP3 file or could not be read (nothing was written then).
    quint8 kindBefore = 255;
    bool wroteV1 = false, wroteV2 = false;
    bool removedV1 = false, removedV2 = false;
    // Every step the mode asked for succeeded.
    bool ok = false;
    // "ID3-Tag V1 gespeichert. " and the like, for the steps that succeeded.
    QString statusText;
    // Message for the error box when the file could not be read or a write step failed
    // (with the reason); else empty.
    QString errorText;
};

// Writes tag fields into one MP3 file, the routine behind the tag editor's save button and
// the command line's "tags --set FIELD=VALUE [--v1] [--v2]".
//
// `writeMode` is a TEditorWriteMode: 0 ID3v1; 1 ID3v1, then the ID3v2 tag removed; 2 ID3v2;
// 3 ID3v2, then the ID3v1 tag removed; 4 both; 5 what the file had (ID3v1 for no tag or
// ID3v1 only, ID3v2 for ID3v2 only, both for both). For "--v1" pass 0, "--v2" 2, both 4,
// neither 5.
//
// Only the fields set in `changes` change; every other value, unknown ID3v2 frames,
// pictures, a Lyrics3 block and the audio stay byte for byte. A new ID3v1 tag starts from
// the file's ID3v2 values. Track: empty keeps the stored number, a text that is no number
// in range gives 1. Genre: ID3v1 stores the standard genre number (255 for any other
// text), ID3v2 the text. Texts longer than ID3v1 holds are cut there (the Lyrics3 rules of
// TID3v1 apply). Each tag is replaced atomically: a failed step leaves the file as the
// previous step made it. `v1` and `v2` are the program's shared tag objects; they hold the
// written values afterwards.
TTagWriteResult WriteTagFields(const QString &path, const TTagChanges &changes, int writeMode,
                               TID3v1 &v1, TID3v2 &v2);

// The editor's text fields.
struct TEditorFields {
    QString fileName; // with extension
    QString title, artist, album, track, year, genre, comment;
    bool operator==(const TEditorFields &) const = default;
};

// Fields kept while the user moves between files when "Feldinhalte [I,A,J,G,K] einrasten"
// is ticked: `shown` takes `loaded` except artist, album, year, genre and comment.
void EditorApplyLoaded(TEditorFields &shown, const TEditorFields &loaded, bool fixFields);

// What the editor shows for one file.
struct TEditorLoad {
    // 0..3 as TTagRecord::TagKind; 255 for a file that is not an MP3 file.
    quint8 kind = 255;
    // The file's tag could not be read: `errorText` holds the message, nothing else is set.
    bool readError = false;
    QString errorText;
    QString versionText;
    bool fieldsEnabled = false;
    bool previewEnabled = false;
    TEditorFields fields;
};
// Reads the file's tags through the shared objects.
TEditorLoad LoadEditorTag(const QString &path, TID3v1 &v1, TID3v2 &v2);

// "<Kein ID3-Tag>", "<Kein MP3-File>", "1", "2", "1 + 2" for a tag kind (255 = no MP3 file).
QString EditorVersionText(quint8 kind);
// The version text after a successful save in `writeMode` of a file of `kindBefore`.
QString EditorVersionTextAfterSave(int writeMode, quint8 kindBefore);
// The save button's caption without the "*": "Save [V1]", "Save [v1Lv2]", ...
QString EditorSaveCaption(int writeMode);
// Whether the ID3v1 character counters are shown in the mode.
bool EditorShowsCharCounters(int writeMode);

// The counter beside title, artist, album and comment: characters left for ID3v1.
struct TEditorCharsLeft {
    QString label; // "(30)" .. "(0)"
    enum class Status { Keep, Clear, Warn } status = Status::Keep;
};
TEditorCharsLeft EditorCharsLeft(qsizetype length);
// "Achtung: Für ID3 Tag V1 sind die 30 Zeichen überschritten!"
QString EditorCharsExceededText();

// File name to title: the name field without its extension; in a mode that writes ID3v1
// (0, 1, 4, or 5 for a file with an ID3v1 tag, see EditorEffectiveMode) a text over 30
// characters is cut and `cut` set, so the caller shows EditorTitleCutText().
QString EditorFileNameToTitle(const QString &fileNameField, int effectiveMode, bool *cut);
// Mode 5 acts as mode 0 for a file with an ID3v1 tag (kind 1 or 3).
int EditorEffectiveMode(int writeMode, quint8 kind);
QString EditorTitleCutText();

// Title to file name ("EditorButtonCopyToFilenameAs" 0..4, separator at most 10
// characters): 0 title, 1 title S artist, 2 title S artist S album, 3 artist S title,
// 4 album S artist S title; the old name's extension appended and the name cleaned.
QString EditorCopyToFileName(int copyAs, const QString &separator, const TEditorFields &fields,
                             const QString &oldFileName);

// The name a file gets when the name field was changed: the field with the old name's
// extension and every character a file name cannot hold turned into "-". Empty when the
// field names no file (empty, or nothing but an extension).
QString EditorRenameTarget(const QString &oldFileName, const QString &field);
// "Fehler beim umbennenen der Datei!"
// The message of a failed tag save, with the reason the writer gave.
QString EditorTagSaveErrorText(const QString &path, const QString &reason);
QString EditorRenameErrorText();

// The separator of the title-to-file-name button as stored: at most 10 characters, every
// character a file name cannot hold turned into "-".
QString EditorCopySeparator(const QString &typed);
// The separator field's hint: Trennzeichen beim kopieren: "<separator>".
QString EditorCopySeparatorHint(const QString &separator);

// The preview grid of both tags: rows "Titel" .. "Kommentar" with both values, then
// "Encoder", "Komponist", "Sprache", "Copyright", "Link" with "-" under version 1.
struct TEditorPreviewRow {
    QString name, v1, v2;
};
QList<TEditorPreviewRow> EditorPreviewRows(const TTagRecord &tags);

// What the editor needs of the disc's track list in CD mode; the CD part provides it.
class TEditorCdTracks {
public:
    virtual ~TEditorCdTracks() = default;
    // File name, title, track and comment of the track in row `row`.
    virtual TEditorFields trackFields(int row) const = 0;
    // Stores the fields for the track (the row's name is already set).
    virtual void storeTrackFields(int row, const TEditorFields &fields) = 0;
};

// The editor's work on the rows of the file list: showing a row's tag and saving the fields back,
// renaming the file when the name field changed. No window: the panel forwards to it.
class TTagEditor {
public:
    TTagEditor(SoundFileRows &rows, TID3v1 &v1, TID3v2 &v2, TUserGenres &userGenres,
               Prompter &prompter);

    // In CD mode rows are disc tracks and go through `tracks` (may be null outside it).
    void setCdTracks(TEditorCdTracks *tracks) { m_cdTracks = tracks; }

    // The row's tag for the panel; a read error goes to the prompter.
    TEditorLoad show(int row) const;
    // Both tags of the row's file for the preview; a read error goes to the prompter and
    // gives TagKind 255.
    TTagRecord preview(int row) const;

    // The copy buttons. File name to title: the name field without extension, cut to 30
    // characters with the information box when the mode writes ID3v1 (mode 5 reads the
    // file's tags for that). Title to file name: nullopt when the title is empty outside
    // CD mode; the file is renamed only by save().
    QString fileNameToTitle(int row, const QString &fileNameField, int writeMode) const;
    std::optional<QString> titleToFileName(int row, const TEditorFields &fields, int copyAs,
                                           const QString &separator) const;

    struct SaveResult {
        bool tagWritten = false;     // every tag step succeeded
        bool renamed = false;        // the file (or track) got the name in `fileName`
        QString statusText;          // for the status line; empty when nothing was saved
        QString versionText;         // empty: keep the shown one
        QString fileName;            // what the name field shows afterwards
        bool userGenreAdded = false; // the genre text joined the user genres
    };
    // Writes the fields into the row's file by `writeMode`, then renames it when the name
    // field differs from the row's name. A read error or a failed rename goes to the
    // prompter.
    SaveResult save(int row, const TEditorFields &fields, int writeMode);

    // The fields as the panel shows them right after loading or saving its row: what the
    // user's edits are measured against.
    void setShownFields(const TEditorFields &shown) { m_shown = shown; }
    const TEditorFields &shownFields() const { return m_shown; }
    // Whether `current` holds edits that leaving the row would lose. With `fixFields` artist,
    // album, year, genre and comment go along to the next row, so they do not count.
    bool hasUnsavedEdits(const TEditorFields &current, bool fixFields) const;

    struct LeaveResult {
        bool proceed = true;             // false: the user chose to stay with the edits
        std::optional<SaveResult> saved; // set when the edits were saved first
    };
    // Before the panel leaves `row` (another row selected, the list emptied, the program
    // closed): with unsaved edits asks "Die Änderungen am ID3-Tag von "<name>" speichern?"
    // with Ja, Nein and Abbrechen. Ja saves by `writeMode` and proceeds, Nein drops the
    // edits and proceeds, Abbrechen (or closing the question) stays.
    LeaveResult leaveRow(int row, const TEditorFields &current, bool fixFields, int writeMode);

private:
    SaveResult saveCdTrack(int row, const TEditorFields &fields);
    void renameIfChanged(int row, const QString &field, SaveResult &result);

    SoundFileRows &m_rows;
    TID3v1 &m_v1;
    TID3v2 &m_v2;
    TUserGenres &m_userGenres;
    Prompter &m_prompter;
    TEditorCdTracks *m_cdTracks = nullptr;
    TEditorFields m_shown;
};
