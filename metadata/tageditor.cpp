#include "metadata/tageditor.h"

#include "core/cleanfilename.h"
#include "core/fileoperations.h"
#include "core/prompter.h"
#include "metadata/genres.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"
#include "metadata/soundfile.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// The track number of a track field: nullopt for an empty field (the stored number
// stays), 1 for text that is no number up to `max`.
std::optional<uint> trackNumber(const std::optional<QString> &field, uint max) {
    if (!field || field->trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint n = field->trimmed().toUInt(&ok);
    return ok && n <= max ? n : 1u;
}

// An ID3v1 tag written into a file that had none starts from its ID3v2 values, so that
// a write of single fields does not leave the others empty.
void seedV1FromV2(TID3v1 &v1, const TID3v2 &v2) {
    v1.setTitle(v2.Title());
    v1.setArtist(v2.Artist());
    v1.setAlbum(v2.Album());
    v1.setYear(v2.Year());
    v1.setComment(v2.Comment());
    v1.setTrack(v2.Track() <= 255 ? quint8(v2.Track()) : quint8(0));
    v1.setGenreID(quint8(GenreIndexOf(v2.Genre())));
}

void applyV1(TID3v1 &v1, const TTagChanges &c) {
    if (c.title)
        v1.setTitle(*c.title);
    if (c.artist)
        v1.setArtist(*c.artist);
    if (c.album)
        v1.setAlbum(*c.album);
    if (const auto n = trackNumber(c.track, 255))
        v1.setTrack(quint8(*n));
    if (c.year)
        v1.setYear(*c.year);
    if (c.genre)
        v1.setGenreID(quint8(GenreIndexOf(c.genre->trimmed())));
    if (c.comment)
        v1.setComment(c.comment->trimmed());
}

void applyV2(TID3v2 &v2, const TTagChanges &c) {
    if (c.title)
        v2.SetTitle(*c.title);
    if (c.artist)
        v2.SetArtist(*c.artist);
    if (c.album)
        v2.SetAlbum(*c.album);
    if (const auto n = trackNumber(c.track, 0xFFFF))
        v2.SetTrack(quint16(*n));
    if (c.year)
        v2.SetYear(*c.year);
    if (c.genre)
        v2.SetGenre(*c.genre);
    if (c.comment)
        v2.SetComment(c.comment->trimmed());
    if (c.composer)
        v2.SetComposer(*c.composer);
    if (c.encoder)
        v2.SetEncoder(*c.encoder);
    if (c.copyright)
        v2.SetCopyright(*c.copyright);
    if (c.language)
        v2.SetLanguage(*c.language);
    if (c.link)
        v2.SetLink(*c.link);
}

bool writesV1(int mode, quint8 kind) {
    switch (mode) {
    case EditorWritesV1:
    case EditorWritesV1DeletesV2:
    case EditorWritesV1AndV2:
        return true;
    case EditorWritesAuto:
        return kind != 2;
    default:
        return false;
    }
}

bool writesV2(int mode, quint8 kind) {
    switch (mode) {
    case EditorWritesV2:
    case EditorWritesV2DeletesV1:
    case EditorWritesV1AndV2:
        return true;
    case EditorWritesAuto:
        return kind == 2 || kind == 3;
    default:
        return false;
    }
}

QString withoutExtension(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString extensionOf(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot) : QString();
}

// The name field holds a name, never a path: "/" goes before the path-aware cleaning.
QString cleanedName(QString name) {
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return CleanFileName(name);
}

} // namespace

TTagWriteResult WriteTagFields(const QString &path, const TTagChanges &changes, int writeMode,
                               TID3v1 &v1, TID3v2 &v2) {
    TTagWriteResult res;
    if (SoundFileKind(path) != Mp3File || writeMode < EditorWritesV1 ||
        writeMode > EditorWritesAuto)
        return res;
    QString error;
    const TTagRecord rec = ReadTags(path, true, v1, v2, &error);
    if (rec.TagKind == 255) {
        res.errorText = error;
        return res;
    }
    res.kindBefore = rec.TagKind;
    const bool v1Wanted = writesV1(writeMode, rec.TagKind);
    const bool v2Wanted = writesV2(writeMode, rec.TagKind);
    bool ok = true;

    if (v1Wanted) {
        if (!v1.exists() && v2.Exists)
            seedV1FromV2(v1, v2);
        applyV1(v1, changes);
        res.wroteV1 = v1.SaveToFile(path);
        ok = ok && res.wroteV1;
        if (res.wroteV1) {
            res.statusText += QStringLiteral("ID3-Tag V1 gespeichert. ");
            if (writeMode == EditorWritesV1DeletesV2) {
                res.removedV2 = v2.RemoveFromFile(path);
                ok = ok && res.removedV2;
                if (res.removedV2)
                    res.statusText += QStringLiteral("ID3-Tag V2 gelöscht.");
            }
        }
    }
    if (v2Wanted) {
        applyV2(v2, changes);
        res.wroteV2 = v2.SaveToFile(path);
        ok = ok && res.wroteV2;
        if (res.wroteV2) {
            res.statusText += QStringLiteral("ID3-Tag V2 gespeichert. ");
            if (writeMode == EditorWritesV2DeletesV1) {
                res.removedV1 = v1.RemoveFromFile(path);
                ok = ok && res.removedV1;
                if (res.removedV1)
                    res.statusText += QStringLiteral("ID3-Tag V1 gelöscht.");
            }
        }
    }
    res.ok = ok;
    if (!ok) {
        // The first step that failed says why.
        QString reason;
        if (v1Wanted && !res.wroteV1)
            reason = v1.lastErrorText();
        else if (v1Wanted && writeMode == EditorWritesV1DeletesV2 && !res.removedV2)
            reason = v2.LastErrorText();
        else if (v2Wanted && !res.wroteV2)
            reason = v2.LastErrorText();
        else
            reason = v1.lastErrorText();
        res.errorText = EditorTagSaveErrorText(path, reason);
    }
    return res;
}

void EditorApplyLoaded(TEditorFields &shown, const TEditorFields &loaded, bool fixFields) {
    shown.fileName = loaded.fileName;
    shown.title = loaded.title;
    shown.track = loaded.track;
    if (fixFields)
        return;
    shown.artist = loaded.artist;
    shown.album = loaded.album;
    shown.year = loaded.year;
    shown.genre = loaded.genre;
    shown.comment = loaded.comment;
}

TEditorLoad LoadEditorTag(const QString &path, TID3v1 &v1, TID3v2 &v2) {
    TEditorLoad load;
    load.fields.fileName = QFileInfo(path).fileName();
    if (SoundFileKind(path) != Mp3File) {
        load.versionText = EditorVersionText(255);
        return load;
    }
    QString error;
    const TTagRecord rec = ReadTags(path, true, v1, v2, &error);
    if (rec.TagKind == 255) {
        load.readError = true;
        load.errorText = error;
        return load;
    }
    load.kind = rec.TagKind;
    load.versionText = EditorVersionText(rec.TagKind);
    load.fieldsEnabled = true;
    load.previewEnabled = rec.TagKind == 3;
    // The shared ID3v2 object holds the ID3v1 values when the file has only those.
    TEditorFields &f = load.fields;
    f.title = v2.Title();
    f.track = v2.Track() ? QString::number(v2.Track()) : QString();
    f.artist = v2.Artist();
    f.album = v2.Album();
    f.year = v2.Year();
    f.genre = v2.Genre();
    f.comment = v2.Comment().trimmed();
    return load;
}

QString EditorVersionText(quint8 kind) {
    switch (kind) {
    case 1:
        return QStringLiteral("1");
    case 2:
        return QStringLiteral("2");
    case 3:
        return QStringLiteral("1 + 2");
    case 255:
        return QStringLiteral("<Kein MP3-File>");
    default:
        return QStringLiteral("<Kein ID3-Tag>");
    }
}

QString EditorVersionTextAfterSave(int writeMode, quint8 kindBefore) {
    switch (writeMode) {
    case EditorWritesV1:
    case EditorWritesV1DeletesV2:
        return EditorVersionText(1);
    case EditorWritesV2:
    case EditorWritesV2DeletesV1:
        return EditorVersionText(2);
    case EditorWritesV1AndV2:
        return EditorVersionText(3);
    default:
        return EditorVersionText(kindBefore == 0 ? 1 : kindBefore);
    }
}

QString EditorSaveCaption(int writeMode) {
    static const char *const captions[] = {"Save [V1]",    "Save [v1Lv2]", "Save [V2]",
                                           "Save [v2Lv1]", "Save [V1+V2]", "Save [Auto]"};
    return writeMode >= 0 && writeMode <= 5 ? QString::fromLatin1(captions[writeMode]) : QString();
}

bool EditorShowsCharCounters(int writeMode) {
    return writeMode != EditorWritesV2 && writeMode != EditorWritesV2DeletesV1;
}

TEditorCharsLeft EditorCharsLeft(qsizetype length) {
    constexpr qsizetype limit = TID3v1::FieldLength;
    TEditorCharsLeft out;
    if (length > limit) {
        out.label = QStringLiteral("(0)");
        out.status = TEditorCharsLeft::Status::Warn;
        return out;
    }
    out.label = QStringLiteral("(%1)").arg(limit - length);
    out.status = length == limit ? TEditorCharsLeft::Status::Clear : TEditorCharsLeft::Status::Keep;
    return out;
}

QString EditorCharsExceededText() {
    return QStringLiteral("Achtung: Für ID3 Tag V1 sind die 30 Zeichen überschritten!");
}

QString EditorFileNameToTitle(const QString &fileNameField, int effectiveMode, bool *cut) {
    QString title = withoutExtension(fileNameField);
    const bool v1Limit = effectiveMode == EditorWritesV1 ||
                         effectiveMode == EditorWritesV1DeletesV2 ||
                         effectiveMode == EditorWritesV1AndV2;
    const bool tooLong = v1Limit && title.size() > TID3v1::FieldLength;
    if (tooLong)
        title.truncate(TID3v1::FieldLength);
    if (cut)
        *cut = tooLong;
    return title;
}

int EditorEffectiveMode(int writeMode, quint8 kind) {
    if (writeMode == EditorWritesAuto && (kind == 1 || kind == 3))
        return EditorWritesV1;
    return writeMode;
}

QString EditorTitleCutText() {
    return QStringLiteral("Information ist länger als 30 Zeichen.\rID3-Tag V1 unterstützt nur "
                          "max. 30 Zeichen!\rEs werden nicht alle Informationen übernommen.");
}

QString EditorCopyToFileName(int copyAs, const QString &separator, const TEditorFields &fields,
                             const QString &oldFileName) {
    const QString s = separator.left(10);
    QString base;
    switch (copyAs) {
    case 1:
        base = fields.title + s + fields.artist;
        break;
    case 2:
        base = fields.title + s + fields.artist + s + fields.album;
        break;
    case 3:
        base = fields.artist + s + fields.title;
        break;
    case 4:
        base = fields.album + s + fields.artist + s + fields.title;
        break;
    default:
        base = fields.title;
        break;
    }
    return cleanedName(base + extensionOf(oldFileName));
}

QString EditorRenameTarget(const QString &oldFileName, const QString &field) {
    const QString cleaned = cleanedName(field);
    // A field of blanks or an extension alone would give a hidden or nameless file.
    const qsizetype dot = cleaned.lastIndexOf(QLatin1Char('.'));
    if ((dot >= 0 ? cleaned.left(dot) : cleaned).trimmed().isEmpty())
        return {};
    return NameKeepingExtension(oldFileName, cleaned);
}

QString EditorTagSaveErrorText(const QString &path, const QString &reason) {
    return QStringLiteral("Die Tags von \"%1\" konnten nicht gespeichert werden:\r%2")
        .arg(path, reason);
}

QString EditorRenameErrorText() {
    return QStringLiteral("Fehler beim umbennenen der Datei!");
}

QString EditorCopySeparator(const QString &typed) {
    return cleanedName(typed.left(10));
}

QString EditorCopySeparatorHint(const QString &separator) {
    return QStringLiteral("Trennzeichen beim kopieren: \"%1\"").arg(separator);
}

QList<TEditorPreviewRow> EditorPreviewRows(const TTagRecord &t) {
    const QString none = QStringLiteral("-");
    return {
        {QStringLiteral("Titel"), t.V1Title, t.V2Title},
        {QStringLiteral("Interpret"), t.V1Artist, t.V2Artist},
        {QStringLiteral("Album"), t.V1Album, t.V2Album},
        {QStringLiteral("Track"), t.V1Track, t.V2Track},
        {QStringLiteral("Jahr"), t.V1Year, t.V2Year},
        {QStringLiteral("Genre"), t.V1Genre, t.V2Genre},
        {QStringLiteral("Kommentar"), t.V1Comment, t.V2Comment},
        {QStringLiteral("Encoder"), none, t.V2Encoder},
        {QStringLiteral("Komponist"), none, t.V2Composer},
        {QStringLiteral("Sprache"), none, t.V2Language},
        {QStringLiteral("Copyright"), none, t.V2Copyright},
        {QStringLiteral("Link"), none, t.V2Link},
    };
}

TTagEditor::TTagEditor(SoundFileRows &rows, TID3v1 &v1, TID3v2 &v2, TUserGenres &userGenres,
                       Prompter &prompter)
    : m_rows(rows), m_v1(v1), m_v2(v2), m_userGenres(userGenres), m_prompter(prompter) {}

TEditorLoad TTagEditor::show(int row) const {
    if (!m_rows.cdMode()) {
        TEditorLoad load = LoadEditorTag(m_rows.fullPath(row), m_v1, m_v2);
        if (load.readError)
            m_prompter.showError(load.errorText);
        return load;
    }
    TEditorLoad load;
    load.kind = 0;
    load.versionText = EditorVersionText(0);
    load.fieldsEnabled = true;
    if (m_cdTracks)
        load.fields = m_cdTracks->trackFields(row);
    else
        load.fields.fileName = m_rows.fileName(row);
    return load;
}

TTagRecord TTagEditor::preview(int row) const {
    QString error;
    TTagRecord rec = ReadTags(m_rows.fullPath(row), true, m_v1, m_v2, &error);
    if (rec.TagKind == 255)
        m_prompter.showError(error);
    return rec;
}

QString TTagEditor::fileNameToTitle(int row, const QString &fileNameField, int writeMode) const {
    quint8 kind = 0;
    if (writeMode == EditorWritesAuto && !m_rows.cdMode() && m_rows.kind(row) == Mp3File)
        kind = ReadTags(m_rows.fullPath(row), false, m_v1, m_v2).TagKind;
    bool cut = false;
    const QString title =
        EditorFileNameToTitle(fileNameField, EditorEffectiveMode(writeMode, kind), &cut);
    if (cut)
        m_prompter.showInfo(EditorTitleCutText());
    return title;
}

std::optional<QString> TTagEditor::titleToFileName(int row, const TEditorFields &fields, int copyAs,
                                                   const QString &separator) const {
    if (fields.title.isEmpty() && !m_rows.cdMode())
        return std::nullopt;
    return EditorCopyToFileName(copyAs, separator, fields, m_rows.fileName(row));
}

TTagEditor::SaveResult TTagEditor::save(int row, const TEditorFields &fields, int writeMode) {
    if (m_rows.cdMode())
        return saveCdTrack(row, fields);
    SaveResult result;
    result.userGenreAdded = m_userGenres.AddUserGenre(fields.genre.trimmed());
    if (m_rows.kind(row) == Mp3File) {
        TTagChanges c;
        c.title = fields.title;
        c.artist = fields.artist;
        c.album = fields.album;
        c.track = fields.track;
        c.year = fields.year;
        c.genre = fields.genre;
        c.comment = fields.comment;
        const TTagWriteResult w = WriteTagFields(m_rows.fullPath(row), c, writeMode, m_v1, m_v2);
        if (!w.errorText.isEmpty())
            m_prompter.showError(w.errorText);
        result.tagWritten = w.ok;
        result.statusText = w.statusText;
        if (w.ok)
            result.versionText = EditorVersionTextAfterSave(writeMode, w.kindBefore);
    }
    renameIfChanged(row, fields.fileName, result);
    return result;
}

TTagEditor::SaveResult TTagEditor::saveCdTrack(int row, const TEditorFields &fields) {
    SaveResult result;
    const QString oldName = m_rows.fileName(row);
    const QString target = EditorRenameTarget(oldName, fields.fileName);
    if (!target.isEmpty() && target != oldName)
        result.renamed = m_rows.renameRow(row, target);
    result.fileName = m_rows.fileName(row);
    if (m_cdTracks) {
        TEditorFields stored = fields;
        stored.fileName = result.fileName;
        stored.track = fields.track.left(4);
        stored.year = fields.year.left(4);
        stored.comment = fields.comment.trimmed();
        m_cdTracks->storeTrackFields(row, stored);
    }
    result.tagWritten = true;
    result.statusText = QStringLiteral("Tag im CD-ROM InfoArray gespeichert.");
    return result;
}

void TTagEditor::renameIfChanged(int row, const QString &field, SaveResult &result) {
    const QString oldName = m_rows.fileName(row);
    result.fileName = oldName;
    if (field == oldName)
        return;
    const QString target = EditorRenameTarget(oldName, field);
    if (target == oldName)
        return;
    if (target.isEmpty() || !m_rows.renameRow(row, target)) {
        m_prompter.showError(EditorRenameErrorText());
        result.fileName = target.isEmpty() ? field : target;
        return;
    }
    result.renamed = true;
    result.fileName = target;
    m_rows.rowsEdited();
}

bool TTagEditor::hasUnsavedEdits(const TEditorFields &current, bool fixFields) const {
    if (fixFields)
        return current.fileName != m_shown.fileName || current.title != m_shown.title ||
               current.track != m_shown.track;
    return current != m_shown;
}

TTagEditor::LeaveResult TTagEditor::leaveRow(int row, const TEditorFields &current, bool fixFields,
                                             int writeMode) {
    LeaveResult result;
    if (row < 0 || !hasUnsavedEdits(current, fixFields))
        return result;
    const QString question =
        QStringLiteral("Die Änderungen am ID3-Tag von \"%1\" speichern?").arg(m_rows.fileName(row));
    // Closing the question counts as its last button, Abbrechen.
    const int answer = messageDlgPLButton(
        m_prompter.messageDlgPL(question, QStringLiteral("Ja"), QString(), QString(),
                                QStringLiteral("Abbrechen"), QStringLiteral("Nein")));
    if (answer == 1) {
        result.saved = save(row, current, writeMode);
    } else if (answer != 2) {
        result.proceed = false;
        return result;
    }
    m_shown = current;
    return result;
}
