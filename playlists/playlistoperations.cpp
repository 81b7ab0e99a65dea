/*
 * Carries out changes to a tree of playlist files and category folders, and takes single entries
 * out of playlist files. Node operations turn a list of node texts into a path, check it, act on
 * the disk and return a result holding the new node and path. An empty result without an error
 * means nothing was done and nothing needs reporting. Renaming and moving also update the shared
 * record of the loaded playlist, after the disk change has succeeded. Entry removal works on raw
 * bytes beside decoded text, so lines it does not touch are written back exactly as they were.
 */
#include "playlists/playlistoperations.h"

#include "core/fileoperations.h"
#include "playlists/lastplaylistname.h"
#include "playlists/playlistcontents.h"
#include "playlists/playlistformat.h"
#include "playlists/playlisttree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>

namespace {

// Drops one trailing slash but leaves a lone "/" alone: "/p/" gives "/p", while "/" stays "/".
QString withoutSlash(const QString &path) {
    return path.endsWith(QLatin1Char('/')) && path.size() > 1 ? path.chopped(1) : path;
}

// QFileInfo::exists() follows links and is false for a link whose target is gone. Such a link
// still occupies the name, so it is counted here as well.
bool exists(const QString &path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

PlaylistOperationResult failed(const QString &error) {
    PlaylistOperationResult result;
    result.error = error;
    return result;
}

} // namespace

// `loaded` may be null, in which case no playlist is protected from deletion or followed. The
// pointer is kept and never deleted by this class, so the object must outlive it.
TPlaylistOperations::TPlaylistOperations(const QString &playlistFolder, TLastPlaylistName *loaded)
    : m_folder(playlistFolder.endsWith(QLatin1Char('/')) ? playlistFolder
                                                         : playlistFolder + QLatin1Char('/')),
      m_loaded(loaded) {}

// The root comes back without its final slash because callers add their own "/" before appending a
// name.
QString TPlaylistOperations::pathOf(const QStringList &node) const {
    return node.isEmpty() ? withoutSlash(m_folder) : PlaylistNodePath(m_folder, node);
}

PlaylistOperationResult TPlaylistOperations::newCategory(const QStringList &parent,
                                                         const QString &answer) const {
    if (answer.isEmpty() || answer == PlaylistRootNodeText)
        return {};
    QStringList parts;
    // Empty parts are skipped, so "/Rock//Live/" gives "Rock" and "Live". One unsuitable part
    // refuses the whole answer before any folder is made.
    for (const QString &part : answer.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!IsPlainFileName(part))
            return {};
        parts << part;
    }
    // Reached with an answer made of slashes only, such as "/", which leaves no part to create.
    if (parts.isEmpty())
        return {};
    const QString folder = pathOf(parent) + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    // Only the deepest folder must be new. With "Rock" present, "Rock/Live" is accepted and
    // mkpath() adds just "Live".
    if (exists(folder))
        return failed(QStringLiteral("Kategorie existiert schon!\rBitte neu Eingeben oder "
                                     "andere Kategorie wählen!"));
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("Kategorie konnte nicht erzeugt werden!"));
    PlaylistOperationResult result;
    result.ok = true;
    result.node = parent + parts;
    result.path = folder;
    return result;
}

bool TPlaylistOperations::mayDelete(const QStringList &node) const {
    if (node.isEmpty())
        return false;
    // The comparison ignores case, so a loaded path that differs from the node's path only in case
    // still blocks the deletion.
    return !m_loaded || m_loaded->isUnnamed() ||
           pathOf(node).compare(m_loaded->path(), Qt::CaseInsensitive) != 0;
}

PlaylistOperationResult TPlaylistOperations::remove(const QStringList &node) const {
    if (!mayDelete(node))
        return {};
    const QString path = pathOf(node);
    const FileOperationResult trashed = RunFileOperation({FileOperationKind::Trash, {path}, {}});
    // Success needs both signs: the path is gone from the disk and the operation reports that
    // everything arrived. If either is missing, the user gets the error.
    if (!exists(path) && trashed.allArrived()) {
        PlaylistOperationResult result;
        result.ok = true;
        result.node = node;
        result.path = path;
        return result;
    }
    return failed(QStringLiteral("\"%1\" konnte nicht gelöscht werden!").arg(node.last()));
}

bool TPlaylistOperations::removeSoundFiles(const QStringList &paths) {
    QStringList files;
    for (const QString &path : paths)
        if (QFileInfo(path).isFile())
            files << path;
    // The trash operation comes first in the condition, so the files that exist are moved even
    // when others are missing. The count then turns the result false: of three paths with one
    // missing, two are trashed and false is returned.
    return RunFileOperation({FileOperationKind::Trash, files, {}}).allArrived() &&
           files.size() == paths.size();
}

// Works out the final name first, by different rules for a folder and a file, then renames once
// and lets the loaded playlist follow. The returned node carries the name really used, which can
// differ from `newText`, so callers should go on with that one.
PlaylistOperationResult TPlaylistOperations::rename(const QStringList &node,
                                                    const QString &newText) const {
    if (node.isEmpty())
        return {};
    const QString oldText = node.last();
    const QString oldPath = pathOf(node);
    const QFileInfo info(oldPath);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    QString name = newText;
    QString error;
    if (!IsPlainFileName(newText))
        return failed(
            info.isDir()
                ? QStringLiteral("Kategorie \"%1\" konnte nicht umbenannt werden!").arg(oldText)
                : QStringLiteral("Datei \"%1\" konnte nicht umbenannt werden!").arg(oldText));
    if (info.isDir()) {
        error = QStringLiteral("Kategorie \"%1\" konnte nicht umbenannt werden!").arg(oldText);
        if (!IsPlainFileName(name) || name == PlaylistRootNodeText)
            return failed(error);
        // An unchanged name must skip the search for a free one. The category's own folder
        // occupies that name and would count as a collision with itself.
        if (name != oldText)
            name = CollisionFreeName(folder, name);
    } else {
        error = QStringLiteral("Datei \"%1\" konnte nicht umbenannt werden!").arg(oldText);
        // The extension is compared without case, so "Pop.ZVT" for "Rock.zvt" is taken as typed.
        // With any other suffix, or none, the name is rebuilt from the old one's extension.
        if (QFileInfo(name).suffix().compare(info.suffix(), Qt::CaseInsensitive) != 0)
            name = NameKeepingExtension(oldText, name);
        // The name is checked again because it may have been rebuilt just above. A bare ".zvt" has
        // the right suffix but an empty base name, and is refused here.
        if (!IsPlainFileName(name) || !info.isFile() ||
            QFileInfo(name).completeBaseName().isEmpty())
            return failed(error);
    }
    const QString newPath = folder + name;
    // An unchanged name skips the rename and still counts as success.
    if (name != oldText && RenameNoReplace(oldPath, newPath) != 0)
        return failed(error);
    followLoaded(oldPath, newPath);
    PlaylistOperationResult result;
    result.ok = true;
    // Only the last text changes: {"Rock", "Old.zvt"} becomes {"Rock", "New.zvt"}.
    result.node = node.mid(0, node.size() - 1) << name;
    result.path = newPath;
    return result;
}

PlaylistOperationResult TPlaylistOperations::move(const QStringList &node,
                                                  const QStringList &target) const {
    if (node.isEmpty())
        return {};
    const QString source = pathOf(node);
    const QString targetFolder = pathOf(target);
    const QString name = node.last();
    // Compares the node's parent with the target. This comes before the other checks, so dropping
    // a node where it already is stays silent.
    if (node.mid(0, node.size() - 1) == target)
        return {}; // already there
    // True when the target is the node itself or lies below it: for node {"A"} and target {"A",
    // "B"} the first text of the target equals the node. A target shorter than the node can never
    // match.
    if (target.mid(0, node.size()) == node)
        return failed(
            QStringLiteral("Eine Kategorie kann nicht in sich selbst verschoben werden!"));
    if (!QFileInfo(targetFolder).isDir())
        return failed(QStringLiteral("Kategorie \"%1\" nicht gefunden!").arg(targetFolder));
    const QString newPath = targetFolder + QLatin1Char('/') + name;
    // Whether the name is taken is learned from the rename's own error code, not from an earlier
    // look at the folder, so EEXIST gets its own message and other errors share the general one.
    const int error = RenameNoReplace(source, newPath);
    if (error == EEXIST)
        return failed(
            QStringLiteral("\"%1\" existiert in \"%2\" schon!\rEs wurde nichts verschoben.")
                .arg(name, targetFolder));
    if (error != 0)
        return failed(QStringLiteral("\"%1\" konnte nicht verschoben werden!").arg(name));
    followLoaded(source, newPath);
    PlaylistOperationResult result;
    result.ok = true;
    result.node = target;
    result.node << name;
    result.path = newPath;
    return result;
}

PlaylistOperationResult TPlaylistOperations::clone(const QStringList &node) const {
    const QString source = pathOf(node);
    if (node.isEmpty() || !QFileInfo(source).isFile())
        return {};
    const QString folder = QFileInfo(source).absolutePath() + QLatin1Char('/');
    // Tries the numbers upwards from 1. If "Kopie (1) von X" is taken, the copy becomes "Kopie (2)
    // von X". A failed copy ends the loop instead of trying the next number, and both that and
    // running out of numbers lead to the error below.
    for (int n = 1; n < 100000; ++n) {
        const QString name = QStringLiteral("Kopie (%1) von %2").arg(n).arg(node.last());
        if (exists(folder + name))
            continue;
        // QFile::copy never replaces a file that appeared meanwhile.
        if (!QFile::copy(source, folder + name))
            break;
        PlaylistOperationResult result;
        result.ok = true;
        result.node = node.mid(0, node.size() - 1) << name;
        result.path = folder + name;
        return result;
    }
    return failed(QStringLiteral("Playliste \"%1\" konnte nicht geklont werden!").arg(node.last()));
}

// Must be called after the rename has succeeded, since it records the new path without looking at
// the disk. It does nothing when no named playlist is loaded or the loaded one is not affected.
void TPlaylistOperations::followLoaded(const QString &oldPath, const QString &newPath) const {
    if (!m_loaded || m_loaded->isUnnamed())
        return;
    const QString loaded = m_loaded->path();
    QString moved;
    // The loaded playlist may be the renamed item itself or lie somewhere below it. When "/p/Rock"
    // becomes "/p/Pop", "/p/Rock/a.zvt" becomes "/p/Pop/a.zvt". The slash added to the old path
    // keeps "/p/Rock2/a.zvt" from matching.
    if (loaded.compare(oldPath, Qt::CaseInsensitive) == 0)
        moved = newPath;
    else if (loaded.startsWith(oldPath + QLatin1Char('/'), Qt::CaseInsensitive))
        moved = newPath + loaded.mid(oldPath.size()); // inside a moved category
    if (moved.isEmpty())
        return;
    // The file list still differs from the file when it did before.
    if (m_loaded->isChanged())
        moved += QLatin1Char('*');
    m_loaded->LastPlaylistName_Add_and_Set(moved, TLastPlaylistName::Keep);
}

namespace {

// Text and line end are kept apart so that a line can be matched or replaced without losing its
// own kind of line end.
struct RawLine {
    QByteArray text; // without its line end
    QByteArray end;  // "\r\n", "\n" or empty for a last line without one
};

// "a\r\nb" gives "a" with "\r\n" and "b" with an empty end. Joining text and end of all lines
// restores the input. A final line end adds no extra empty line, and empty input gives an empty
// list.
QList<RawLine> splitRawLines(const QByteArray &bytes) {
    QList<RawLine> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            lines.append({bytes.mid(start), {}});
            break;
        }
        qsizetype textEnd = nl;
        // The test against `start` keeps an empty first line from reading the byte at index -1.
        if (textEnd > start && bytes.at(textEnd - 1) == '\r')
            --textEnd;
        lines.append({bytes.mid(start, textEnd - start), bytes.mid(textEnd, nl + 1 - textEnd)});
        start = nl + 1;
    }
    return lines;
}

bool startsWithWord(const QString &line, const char *word) {
    return line.trimmed().startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

// The name stands on its own: after a folder separator, "=", a quote, a field separator or
// at the start, and followed by the end, a quote, a field separator or a blank. So
// "a.mp3" does not match the line of "Ska.mp3".
bool namesFile(const QString &line, const QString &name) {
    const QString separatorsBefore = QStringLiteral("/\\=\";,");
    const QString separatorsAfter = QStringLiteral("\";,");
    // A rejected hit does not end the search. In "Ska.mp3;a.mp3" the first hit for "a.mp3" follows
    // a "k" and fails, while the second follows ";" and counts.
    for (qsizetype at = line.indexOf(name); at >= 0; at = line.indexOf(name, at + 1)) {
        const qsizetype after = at + name.size();
        const bool startOk = at == 0 || separatorsBefore.contains(line.at(at - 1));
        // The end of the line is tested first, because reading the character at `after` is only
        // valid before it.
        const bool endOk = after == line.size() || separatorsAfter.contains(line.at(after)) ||
                           line.at(after).isSpace();
        if (startOk && endOk)
            return true;
    }
    return false;
}

} // namespace

EntryRemoval RemovePlaylistEntry(const QString &playlistPath, const QString &entryPath,
                                 int rowCount) {
    QFile file(playlistPath);
    // The size limit is checked before opening, so an oversized file is never read into memory.
    if (file.size() > MaxPlaylistBytes || !file.open(QIODevice::ReadOnly))
        return EntryRemoval::Unreadable;
    const QByteArray bytes = file.readAll();
    file.close();
    QList<RawLine> raw = splitRawLines(bytes);

    // The lines decoded as the readers do: UTF-8, else Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes);
    const bool isUtf8 = !utf8.hasError() && !decoded.isNull();
    QStringList lines;
    // `lines` has one entry for each entry of `raw`, at the same index. The code below searches
    // `lines` but changes and writes `raw`, so the two must stay in step.
    for (const RawLine &line : raw)
        lines << (isUtf8 ? QString::fromUtf8(line.text) : QString::fromLatin1(line.text));

    // Entries may be written with either separator.
    const qsizetype cut =
        qMax(entryPath.lastIndexOf(QLatin1Char('/')), entryPath.lastIndexOf(QLatin1Char('\\')));
    // Without a separator `cut` is -1 and the whole entry is the name. Only the file name is
    // compared, so the folder written in the playlist does not matter.
    const QString name = entryPath.mid(cut + 1);
    if (name.isEmpty())
        return EntryRemoval::NotFound;
    qsizetype found = -1;
    for (qsizetype i = 0; i < lines.size() && found < 0; ++i)
        if (!startsWithWord(lines.at(i), "#EXTINF") && namesFile(lines.at(i), name))
            found = i;
    if (found < 0)
        return EntryRemoval::NotFound;

    const QString ext = QFileInfo(playlistPath).suffix().toUpper();
    // Lines to leave out are only collected here. Nothing is taken out of `raw`, so the indexes
    // stay valid until the output is built.
    QList<qsizetype> drop{found};
    if (ext == QLatin1String("M3U") && found > 0 && startsWithWord(lines.at(found - 1), "#EXTINF"))
        drop << found - 1;
    if (ext == QLatin1String("PLS") && found + 2 < lines.size()) {
        // Looks at the two lines after the entry and accepts title and length in either order.
        for (const char *word : {"LENGTH", "TITLE"})
            for (qsizetype i = found + 1; i <= found + 2; ++i)
                if (startsWithWord(lines.at(i), word) && !drop.contains(i))
                    drop << i;
        // The count line is searched from the top because it may stand before or after the
        // entries. Only its text is replaced; its line end stays.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (startsWithWord(lines.at(i), "NUMBEROFENTRIES")) {
                // With 5 rows the new count is 4. The lower bound keeps a row count of 0 from
                // giving -1.
                raw[i].text = "NumberOfEntries=" + QByteArray::number(qMax(0, rowCount - 1));
                break;
            }
        }
    }

    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < raw.size(); ++i)
        if (!drop.contains(i))
            out += raw.at(i).text + raw.at(i).end;
    // QSaveFile writes to a temporary file and replaces the playlist only in commit(). If an
    // earlier step fails, the playlist keeps its old content.
    QSaveFile save(playlistPath);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit())
        return EntryRemoval::WriteFailed;
    return EntryRemoval::Removed;
}

bool ClearRowReadOnly(PlaylistContentRow &row) {
    // A missing file or one not marked "Ja" needs no work, which counts as success.
    if (!row.found || row.readOnly != QLatin1String("Ja"))
        return true;
    // The attribute is read again after clearing, and the cell changes only when the file is
    // really writable by that test.
    if (!ClearReadOnly(row.path) || IsReadOnlyFile(row.path))
        return false;
    row.readOnly = QStringLiteral("Nein");
    return true;
}
