/*
 * Copies the found songs of a playlist to another folder and can write a new playlist of the
 * copies. A run takes one of two ways: file by file into folders built from the tags, or as a
 * single file operation into one folder. Both collect the resulting paths in row order, and that
 * list is what the playlist writer takes afterwards. The tag readers and the prompter are held by
 * reference and must outlive the copier.
 */
#include "playlists/playlistsongcopy.h"

#include "core/fileoperations.h"
#include "core/filewriteerror.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/songtemplate.h"
#include "metadata/readtags.h"
#include "metadata/soundfile.h"
#include "playlists/playlistformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr qint64 blockSize = 8192;

QStringList foundPaths(const QList<PlaylistContentRow> &rows) {
    QStringList paths;
    for (const PlaylistContentRow &row : rows)
        if (row.found)
            paths << row.path;
    return paths;
}
} // namespace

TPlaylistSongCopy::TPlaylistSongCopy(Prompter &prompter, TID3v1 &v1, TID3v2 &v2)
    : m_prompter(prompter), m_v1(v1), m_v2(v2) {}

// Both the number and the count of the template receive the row total, so with 12 rows each is
// "12" for every song and does not split the songs into different folders.
QString TPlaylistSongCopy::targetFolder(const QString &folder, const QString &folderTemplate,
                                        int rowCount, const QString &artist, const QString &album,
                                        const QString &genre, const QString &year) {
    const QString number = QString::number(rowCount);
    SongTemplateValues values = FolderTemplateValues(artist, album, year, genre);
    values.number = number;
    values.count = number;
    // The chosen folder is absolute, so the cleaning keeps the template's folders.
    return FillSongTemplate(
        withTrailingSlash(folder) + SubFolderTemplate(folderTemplate) + QLatin1Char('/'), values);
}

bool TPlaylistSongCopy::copyFileChecked(const QString &source, const QString &target,
                                        QString *error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    // The data goes to a temporary file that takes the target's name only in commit(). Until then
    // an existing target stays as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = FileWriteErrorText(errno, target);
        return false;
    }
    QByteArray block;
    while (!in.atEnd()) {
        block = in.read(blockSize);
        if (block.isEmpty()) {
            if (in.error() == QFileDevice::NoError)
                break; // the file ended early (it shrank while being read)
            if (error)
                *error = in.errorString();
            out.cancelWriting();
            return false;
        }
        // A short write counts as a failure too, for example when the disk fills up in the middle
        // of a block.
        if (out.write(block) != block.size()) {
            if (error)
                *error = FileWriteErrorText(errno, target);
            out.cancelWriting();
            return false;
        }
    }
    // Data still buffered is written here, so an error can first show up at this point.
    if (!out.commit()) {
        if (error)
            *error = FileWriteErrorText(errno, target);
        return false;
    }
    return true;
}

TPlaylistSongCopy::Result TPlaylistSongCopy::run(const Request &request, const Progress &progress) {
    Result result;
    result.complete = request.subFolders ? copyWithFolders(request, result, progress)
                                         : copyFlat(request, result, progress);
    return result;
}

// Stops at the first error after showing it and returns false. Copies made before that stay on the
// disk and in `result.copies`.
bool TPlaylistSongCopy::copyWithFolders(const Request &request, Result &result,
                                        const Progress &progress) {
    const int rowCount = int(request.rows.size());
    for (int r = 0; r < rowCount; ++r) {
        const PlaylistContentRow &row = request.rows.at(r);
        if (!row.found)
            continue;
        QString artist, album, genre, year;
        // Tags are read for MP3 files only. For other kinds the four values stay empty, and the
        // folder is built from the replacement texts.
        if (SoundFileKind(row.path) == Mp3File) {
            QString error;
            const TTagRecord tags = ReadTags(row.path, true, m_v1, m_v2, &error);
            // A kind of 255 is treated as a failed read. The run ends here, since without tags the
            // right folder is not known.
            if (tags.TagKind == 255) {
                m_prompter.showError(error);
                return false;
            }
            // A file with only an ID3v1 tag has its values in the V2 fields as well.
            artist = tags.V2Artist;
            album = tags.V2Album;
            genre = tags.V2Genre;
            year = tags.V2Year;
        }
        const QString folder = targetFolder(request.folder, request.folderTemplate, rowCount,
                                            artist, album, genre, year);
        // mkpath() also succeeds when the folder already exists, so songs sharing a folder need no
        // special case.
        if (!QDir().mkpath(folder)) {
            m_prompter.showError(QStringLiteral("Fehler beim erzeugen des Ordners \"%1\"")
                                     .arg(QDir::toNativeSeparators(folder)));
            return false;
        }
        const QString target = folder + QFileInfo(row.path).fileName();
        // Source and target are compared as absolute paths, so a song already in its place is
        // listed without being copied onto itself.
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(row.path).absoluteFilePath()) {
            result.copies << target; // the song is there already
        } else {
            QString error;
            if (!copyFileChecked(row.path, target, &error)) {
                m_prompter.showError(QStringLiteral("Fehler beim Lesen der Datei!\r") + error);
                return false;
            }
            result.copies << target;
        }
        if (progress)
            progress((r + 1) * 100 / rowCount);
    }
    return true;
}

bool TPlaylistSongCopy::copyFlat(const Request &request, Result &result, const Progress &progress) {
    const QStringList paths = foundPaths(request.rows);
    const FileOperationResult done =
        RunFileOperation({FileOperationKind::Copy, paths, withTrailingSlash(request.folder)},
                         nullptr, [&](int count) {
                             // The empty test also prevents a division by zero when no row was
                             // found.
                             if (progress && !paths.isEmpty())
                                 progress(count * 100 / int(paths.size()));
                         });
    // Empty targets are left out, so the list can be shorter than `paths` and its indexes need not
    // match.
    for (const QString &target : done.targets)
        if (!target.isEmpty())
            result.copies << target;
    return done.allArrived();
}

QString WriteCopiedSongsPlaylist(const QString &playlistFolder, const QString &name,
                                 const QStringList &copies, Prompter &prompter) {
    const QString base = QFileInfo(name.trimmed()).completeBaseName();
    const QString fileName = base + QStringLiteral(".zvt");
    // The typed name is checked as well as the built one, because QFileInfo has already dropped a
    // folder part: "x/Mix" would otherwise pass as "Mix.zvt".
    if (base.isEmpty() || !IsPlainFileName(name.trimmed()) || !IsPlainFileName(fileName)) {
        prompter.showError(
            QStringLiteral("\"%1\" ist kein gültiger Name für eine Playliste!").arg(name));
        return {};
    }
    const QString path = withTrailingSlash(playlistFolder) + fileName;
    if (QFileInfo::exists(path)) {
        prompter.showError(QStringLiteral("Eine Playliste unter diesen Namen existiert "
                                          "schon!\rBitte einen neuen Namen eingeben."));
        return {};
    }
    QList<PlaylistWriteItem> items;
    // The title of each item is the copy's file name without its extension; tags are not read
    // again.
    for (const QString &copy : copies)
        items << PlaylistWriteItem{copy, QFileInfo(copy).completeBaseName(), 0};
    QSaveFile file(path);
    // The steps run from left to right and stop at the first failure. The playlist appears under
    // its name only once commit() succeeds, so a failed write leaves no partial file there.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(PlaylistFormatFor(path).write(path, items, -1)) < 0 || !file.commit()) {
        prompter.showError(QStringLiteral("Playliste kann nicht gespeichert werden!\r\"%1\"\r%2")
                               .arg(path, FileWriteErrorText(errno, path)));
        return {};
    }
    return path;
}
