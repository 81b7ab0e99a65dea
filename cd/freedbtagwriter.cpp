#include "cd/freedbtagwriter.h"

#include "cd/cdrominfo.h"
#include "cd/ripnaming.h"
#include "core/prompter.h"
#include "metadata/tageditor.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

// Window mode -> TEditorWriteMode.
constexpr std::array<int, 6> editorModes{EditorWritesV1AndV2,     EditorWritesV1,
                                         EditorWritesV1DeletesV2, EditorWritesV2,
                                         EditorWritesV2DeletesV1, EditorWritesAuto};

bool writesV1(int editorMode, quint8 kindBefore) {
    switch (editorMode) {
    case EditorWritesV1:
    case EditorWritesV1DeletesV2:
    case EditorWritesV1AndV2:
        return true;
    case EditorWritesAuto:
        return kindBefore != 2; // ID3v1, both, or no tag at all
    default:
        return false;
    }
}

bool writesV2(int editorMode, quint8 kindBefore) {
    switch (editorMode) {
    case EditorWritesV2:
    case EditorWritesV2DeletesV1:
    case EditorWritesV1AndV2:
        return true;
    case EditorWritesAuto:
        return kindBefore == 2 || kindBefore == 3;
    default:
        return false;
    }
}

} // namespace

QStringList FreeDBWriteModeTexts() {
    return {QStringLiteral("Schreibe ID3Tag 1 und ID3Tag 2"),
            QStringLiteral("Schreibe ID3Tag 1 / behalte ID3Tag 2"),
            QStringLiteral("Schreibe ID3Tag 1 / lösche ID3Tag 2"),
            QStringLiteral("Schreibe ID3Tag 2 / behalte ID3Tag 1"),
            QStringLiteral("Schreibe ID3Tag 2 / lösche ID3Tag 1"),
            QStringLiteral("Automatisch")};
}

int FreeDBWriteModeToEditor(int windowMode) {
    return editorModes.at(size_t(qBound(0, windowMode, 5)));
}

int FreeDBWriteModeFromEditor(int editorMode) {
    for (size_t i = 0; i < editorModes.size(); ++i)
        if (editorModes[i] == editorMode)
            return int(i);
    return 0;
}

TFreeDBTagWriter::TFreeDBTagWriter(TID3v1 &v1, TID3v2 &v2, Prompter &prompter,
                                   const TSettingsRecord &settings,
                                   const TOrdnerVerwaltung &folders)
    : m_v1(v1), m_v2(v2), m_prompter(prompter), m_settings(settings), m_folders(folders) {}

QString TFreeDBTagWriter::doneText(int count) {
    return QStringLiteral("Es wurden %1 Dateien geschrieben bzw. umbenannt.").arg(count);
}

QString TFreeDBTagWriter::newName(const TFreeDBPair &pair, const TFreeDBTagFields &fields,
                                  int trackCount) const {
    // A scratch disc record: the naming only reads its track count ("%C").
    TCDROMInfo scratch;
    scratch.TrackCount = trackCount;
    TCdNaming naming(scratch, m_settings, m_folders);
    return naming.ReplaceRipSongString(pair.track.toInt(), fields.artist, fields.album, pair.title,
                                       fields.year, fields.genre,
                                       m_settings.freeDB.createSongName) +
           QStringLiteral(".mp3");
}

TFreeDBTagRun TFreeDBTagWriter::write(TFreeDBAssignment &assignment, const TFreeDBTagFields &fields,
                                      int windowMode, bool createFileName) {
    TFreeDBTagRun run;
    const int editorMode = FreeDBWriteModeToEditor(windowMode);
    const int count = int(assignment.pairs().size());
    for (int i = 0; i < count; ++i) {
        const TFreeDBPair pair = assignment.pairs().at(i);
        if (!QFileInfo::exists(pair.path)) {
            m_prompter.showError(QStringLiteral("Datei existiert nicht: ") + pair.path);
            continue;
        }
        bool numeric = false;
        pair.track.toInt(&numeric);
        TTagChanges changes;
        changes.title = pair.title;
        changes.artist = fields.artist;
        changes.album = fields.album;
        changes.year = fields.year;
        changes.track = numeric ? pair.track : QStringLiteral("1");
        changes.genre = fields.genre;
        changes.comment = fields.comment;
        changes.composer = changes.encoder = changes.copyright = changes.language = changes.link =
            QString();
        const TTagWriteResult result = WriteTagFields(pair.path, changes, editorMode, m_v1, m_v2);

        QString errors;
        if (!result.ok) {
            if (writesV1(editorMode, result.kindBefore) && !result.wroteV1)
                errors += QStringLiteral("Konnte ID3-Tag V1 nicht speichern. Datei: ") + pair.path +
                          QStringLiteral("\r\r");
            if ((writesV2(editorMode, result.kindBefore) && !result.wroteV2) || errors.isEmpty())
                errors += QStringLiteral("Konnte ID3-Tag V2 nicht speichern. Datei: ") + pair.path +
                          QStringLiteral("\r\r");
        }
        if (createFileName) {
            const QString folder = QFileInfo(pair.path).path() + QLatin1Char('/');
            const QString target = folder + newName(pair, fields, count);
            if (target != pair.path) {
                // QFile::rename never replaces an existing file.
                if (QFile::rename(pair.path, target)) {
                    assignment.setPath(i, target);
                    run.renames.append({pair.path, target});
                } else {
                    errors += QStringLiteral("Konnte Datei nicht umbenennen!\r") + pair.path;
                }
            }
        }
        if (errors.isEmpty())
            ++run.done;
        else
            m_prompter.showError(errors);
    }
    m_prompter.showInfo(doneText(run.done));
    return run;
}
