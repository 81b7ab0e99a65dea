/*
 * Renames files on disk and then, when the settings and the user agree, carries the new names into
 * the playlists. `run` leads through the steps: `renameRows` finds a free name for each row,
 * renames the file and collects the pair of paths, and `renameInPlaylists` applies those pairs to
 * the playlists it finds. The text work is done by `RenameInPlaylistBytes`, line by line, and a
 * playlist is saved only when an entry changed. All steps add to one log, which is written last so
 * that it covers the playlists too. A dry run only works out names and touches no file.
 */
#include "playlists/renamerun.h"
#include "core/bulogfile.h"

#include "core/fileoperations.h"
#include "core/folderscan.h"
#include "core/prompter.h"
#include "filelist/filelist.h"
#include "metadata/replacefile.h"
#include "playlists/playlistformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QTime>

#include <cerrno>
#include <cstring>

namespace {
// Linux takes at most this many bytes for one name.
constexpr int MaxNameBytes = 255;

// A stretch of a line, counted in QString positions, so that an entry can be replaced in place.
struct Field {
    int start = 0;
    int length = 0;
};

// Where an entry can stand in a line: the whole line, the text behind the first "=" (PLS),
// and every text in double quotes (CSV); each without surrounding blanks.
QList<Field> entryFields(const QString &line) {
    QList<Field> fields;
    const auto add = [&](int start, int end) {
        while (start < end && line[start].isSpace())
            ++start;
        while (end > start && line[end - 1].isSpace())
            --end;
        // A stretch of nothing but blanks is dropped, so an entry is never empty.
        if (end > start)
            fields.append({start, end - start});
    };
    add(0, int(line.size()));
    // "File1=a.mp3" gives the whole line and then "a.mp3" at start 6 with length 5.
    const int eq = int(line.indexOf(QLatin1Char('=')));
    if (eq >= 0)
        add(eq + 1, int(line.size()));
    int open = int(line.indexOf(QLatin1Char('"')));
    while (open >= 0) {
        const int close = int(line.indexOf(QLatin1Char('"'), open + 1));
        // An opening quote without a partner yields no field.
        if (close < 0)
            break;
        add(open + 1, close);
        // The search resumes behind the closing quote, so in "a.mp3","b.mp3" the comma between the
        // fields is not taken for an entry.
        open = int(line.indexOf(QLatin1Char('"'), close + 1));
    }
    return fields;
}

// The full path an entry names, or empty when it names none that could be ours.
QString entryTarget(const QString &entry, const QString &playlistFolder) {
    if (entry.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(entry);
    if (IsWindowsStyleEntry(entry) || entry.contains(QChar(0)))
        return {};
    // The entry "../Musik/a.mp3" in the folder "/m/lists" becomes "/m/Musik/a.mp3". Lines that are
    // no entries become paths as well, which then simply match nothing.
    return QDir::cleanPath(playlistFolder + QLatin1Char('/') + entry);
}

// Paths compare exactly; a playlist written elsewhere may differ in letter case, which
// counts unless the entry as written is another file that exists.
bool namesPath(const QString &target, const QString &path) {
    if (target == path)
        return true;
    // The disk is asked only after the names agree apart from case, which spares a file access for
    // all other entries.
    return target.compare(path, Qt::CaseInsensitive) == 0 && !QFileInfo::exists(target);
}

// Replaces the first entry of `line` that names `rename.oldPath`; false when none does.
bool renameEntry(QString &line, const QString &playlistFolder, const TRenamedPath &rename) {
    const QString oldName = QFileInfo(rename.oldPath).fileName();
    // A cheap test first: without the old file name in the line no entry can match, and the path
    // work is saved.
    if (!line.contains(oldName, Qt::CaseInsensitive))
        return false;
    for (const Field &f : entryFields(line)) {
        const QString entry = line.mid(f.start, f.length);
        if (!namesPath(entryTarget(entry, playlistFolder), rename.oldPath))
            continue;
        // The file stayed in its folder: the entry keeps its way of naming the folder
        // (absolute or relative) and gets the new name.
        const int slash = int(entry.lastIndexOf(QLatin1Char('/')));
        // Without a slash the index is -1 and left(0) is empty, so "a.mp3" becomes "b.mp3", while
        // "../Musik/a.mp3" becomes "../Musik/b.mp3".
        line.replace(f.start, f.length,
                     entry.left(slash + 1) + QFileInfo(rename.newPath).fileName());
        // The fields were measured on the old text, and the replacement may have shifted them, so
        // the loop must not go on.
        return true;
    }
    return false;
}

// toLatin1() loses characters above U+00FF, so this has to be asked before converting: "ü"
// (U+00FC) fits, "€" (U+20AC) does not.
bool fitsLatin1(const QString &text) {
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// exists() follows links and says false for a dangling one, although its name is occupied;
// isSymLink() covers that case.
bool isTaken(const QString &path) {
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

QString timeText() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}
} // namespace

QList<TRenamedPath> RenameInPlaylistBytes(QByteArray &bytes, const QString &playlistFolder,
                                          const QList<TRenamedPath> &renames) {
    QList<TRenamedPath> applied;
    QStringDecoder check(QStringDecoder::Utf8);
    (void)check.decode(bytes);
    const bool utf8 = !check.hasError();

    QByteArray out;
    out.reserve(bytes.size());
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        // The content ends before the line end, whose bytes are copied as they are. For
        // "a.mp3\r\n" at the start, `end` is 6, `next` is 7 and `contentEnd` is 5.
        qsizetype contentEnd = end;
        if (contentEnd > from && bytes.at(contentEnd - 1) == '\r')
            --contentEnd;
        const QByteArray raw = bytes.mid(from, contentEnd - from);
        QString line = utf8 ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
        QList<TRenamedPath> lineApplied;
        // The order of the renames matters, as each works on the line the one before left. With b
        // to c carried out first and then a to b, the entry "a.mp3" ends as "b.mp3"; in reverse
        // order it would run on to "c.mp3".
        for (const TRenamedPath &rename : renames)
            if (renameEntry(line, playlistFolder, rename))
                lineApplied.append(rename);
        // A Latin-1 list cannot take a name beyond Latin-1; such a line stays as it was.
        if (!lineApplied.isEmpty() && (utf8 || fitsLatin1(line))) {
            out += utf8 ? line.toUtf8() : line.toLatin1();
            out += bytes.mid(contentEnd, next - contentEnd);
            // Counted only here, so a rename whose line could not be encoded is not reported as
            // applied.
            applied += lineApplied;
        } else {
            out += bytes.mid(from, next - from);
        }
        from = next;
    }
    if (!applied.isEmpty())
        bytes = out;
    return applied;
}

QString RenameLogFileName(const QString &logFolder, const QDateTime &when) {
    return LogFileNameFor(logFolder, QStringLiteral("Zelvanore_MP3_Rename_LogFile"), when);
}

QString CollisionFreeRenamePath(const QString &oldPath, const QString &newPath,
                                const std::function<bool(const QString &)> &taken,
                                const std::function<void(const QString &, int)> &collision) {
    QString path = newPath;
    // The number goes onto the name of the round before, and each result is tested again. Renaming
    // "A.mp3" to "a.mp3" therefore ends at "a_1.mp3" even if nothing else is in the way.
    for (int n = 1; taken(path) || path.compare(oldPath, Qt::CaseInsensitive) == 0; ++n) {
        if (collision)
            collision(path, n);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        // The dot must stand behind the first character of the name. "/m/a.mp3" splits into "/m/a"
        // and ".mp3", but "/m/.mp3" has no extension and becomes "/m/.mp3_1"; a dot in a folder
        // name does not count either.
        const QString base = dot > slash + 1 ? path.left(dot) : path;
        const QString ext = path.mid(base.size());
        path = base + QLatin1Char('_') + QString::number(n) + ext;
    }
    return path;
}

QString RenameNameProblem(const QString &newName) {
    if (!IsPlainFileName(newName))
        return QStringLiteral("Der neue Name \"%1\" ist kein gültiger Dateiname!").arg(newName);
    // The limit is in UTF-8 bytes, not letters: 128 times "ü" makes 256 bytes and is refused.
    if (newName.toUtf8().size() > MaxNameBytes)
        return QStringLiteral("Der neue Name \"%1\" ist zu lang (höchstens %2 Byte)!")
            .arg(newName)
            .arg(MaxNameBytes);
    return {};
}

QList<TFileListStr> RenameRowsOfMarked(const TFileList &list) {
    QList<TFileListStr> rows;
    // The new name stays empty, and `renameRows` passes over such a row until one is filled in.
    for (int r : list.markedRows())
        rows.append({list.fileName(r), QString(), list.folder(r), r});
    return rows;
}

TRenameValues RenameValuesOfRow(const TFileList &list, int row, TID3v1 &v1, TID3v2 &v2,
                                QString *errorText) {
    TRenameValues values;
    ReadRenameValues(list.fullPath(row), values, v1, v2, errorText);
    // These four come from the list's columns and are set after the tags are read, so the text of
    // the list is what counts.
    values.bitrateText = list.columnText(row, ColBitrate);
    values.samplerateText = list.columnText(row, ColSamplerate);
    values.modeText = list.columnText(row, ColMode);
    values.lengthText = list.columnText(row, ColLength);
    return values;
}

TRenameRun::TRenameRun(const Settings &settings, Prompter &prompter)
    : m_settings(settings), m_prompter(prompter) {}

void TRenameRun::logEntry(const QString &title, const QString &description) {
    m_log.add(timeText(), title, description);
}

// Puts a problem into the log as well as before the user, so the saved log also holds the messages
// shown.
void TRenameRun::error(const QString &text) {
    logEntry(QString(), text);
    m_prompter.showError(text);
}

void TRenameRun::progress(int done, int total) {
    if (m_progress)
        m_progress(done, total);
}

TRenameRun::Result TRenameRun::run(const QList<TFileListStr> &rows) {
    Result result;
    result.rows = int(rows.size());
    // Pairs from an earlier run of this object must not reach the playlists again. The log is not
    // cleared and keeps growing over several runs.
    m_renamed.clear();
    logEntry(QStringLiteral("Rename Sounddateien"),
             QStringLiteral("Start Umbenennung der Sounddateien"));
    renameRows(rows, result);
    if (m_list && !m_settings.dryRun)
        m_list->rowsEdited();
    const QString summary = QStringLiteral("Es wurden %1 von %2 Dateien umbenannt.")
                                .arg(result.renamed)
                                .arg(result.rows);
    logEntry(QString(), summary);
    m_prompter.showInfo(summary);

    // Nothing renamed leaves nothing to carry into the playlists.
    if (m_settings.renameInPlaylists && !m_settings.dryRun && !m_renamed.isEmpty())
        renameInPlaylists(result);

    // Saved after the playlist step, whose lines belong in the same file.
    if (m_settings.writeLog && !m_settings.dryRun) {
        const QString name = RenameLogFileName(m_settings.logFolder, QDateTime::currentDateTime());
        QDir().mkpath(QFileInfo(name).absolutePath());
        QString why;
        if (m_log.saveToFile(name, &why))
            result.logFile = name;
        else
            m_prompter.showError(
                QStringLiteral("Log-Datei \"%1\" kann nicht gespeichert werden!\r%2")
                    .arg(name, why));
    }
    return result;
}

void TRenameRun::renameRows(const QList<TFileListStr> &rows, Result &result) {
    // A dry run keeps track of the names it would have used and given up.
    QSet<QString> planned;
    QSet<QString> freed;
    // On a real run the disk shows the effect of earlier rows; in a dry run the two sets stand in
    // for it. After b to c, the name b is freed and a may take it; a third row that wants b then
    // finds it in `planned` and gets "b_1".
    const auto taken = [&](const QString &path) {
        if (!m_settings.dryRun)
            return isTaken(path);
        return planned.contains(path) || (isTaken(path) && !freed.contains(path));
    };
    const auto collision = [&](const QString &path, int n) {
        error(QStringLiteral("Dateiname \"%1\" existiert schon!\rErweitere mit \"_%2\".")
                  .arg(path)
                  .arg(n));
    };

    for (int i = 0; i < rows.size(); ++i) {
        const TFileListStr &row = rows.at(i);
        // A row without a new name leaves no outcome, yet still counts in the progress.
        if (!row.newName.isEmpty()) {
            Outcome outcome;
            outcome.oldPath = row.oldPath();
            // Checked before the search for a free name, so a refused name causes no collision
            // messages.
            outcome.error = RenameNameProblem(row.newName);
            if (outcome.error.isEmpty())
                outcome.newPath =
                    CollisionFreeRenamePath(outcome.oldPath, row.newPath(), taken, collision);
            if (!outcome.error.isEmpty()) {
                error(outcome.error);
            } else if (m_settings.dryRun) {
                // `renamed` stays false and the counter stays as it is, since no file was moved.
                planned.insert(outcome.newPath);
                freed.insert(outcome.oldPath);
            } else if (const int err = RenameNoReplace(outcome.oldPath, outcome.newPath);
                       err != 0) {
                // EEXIST is possible although `taken` found the name free, because another program
                // can create the file between the check and the rename.
                outcome.error =
                    err == EEXIST
                        ? QStringLiteral("Datei \"%1\" existiert schon!").arg(outcome.newPath)
                        : QStringLiteral("Datei \"%1\" kann nicht umbenannt werden!\r%2")
                              .arg(outcome.oldPath, QString::fromLocal8Bit(std::strerror(err)));
                error(outcome.error);
            } else {
                outcome.renamed = true;
                ++result.renamed;
                if (m_list)
                    m_list->fileMoved(outcome.oldPath, outcome.newPath);
                logEntry(QString(), QStringLiteral("Alter Name: \"%1\" -> Neuer Name : \"%2\"")
                                        .arg(outcome.oldPath, outcome.newPath));
                // Only renames that took place are collected, so the playlists never get a name
                // that failed.
                if (m_settings.renameInPlaylists)
                    m_renamed.append({outcome.oldPath, outcome.newPath});
            }
            // Covers refused names and failed renames alike.
            if (!outcome.error.isEmpty())
                ++result.failed;
            result.outcomes.append(outcome);
        }
        progress(i + 1, int(rows.size()));
    }
}

void TRenameRun::renameInPlaylists(Result &result) {
    result.playlistsAsked = true;
    if (!m_prompter.askYesNo(QStringLiteral(
            "Sollen nun alle umbenannten Titel auch in den Playlisten umbenannt werden?\r"
            "Achtung, bei vielen Playlisten -> lange Verarbeitungszeit!"))) {
        // The files already have their new names at this point; a No leaves only the playlists as
        // they were.
        result.playlistsDeclined = true;
        return;
    }
    FolderScanRequest request;
    request.startFolders = m_settings.playlistFolder;
    request.kindNames = {QStringLiteral("ZVT"), QStringLiteral("M3U"), QStringLiteral("PLS"),
                         QStringLiteral("CSV")};
    FolderScanProgress scanProgress;
    // A total of 0 is passed because the number of playlists is unknown while the search runs.
    scanProgress.folderDone = [this](int done) { progress(done, 0); };
    const FolderScanResult scan = CollectScanFiles(request, m_cancel, scanProgress);
    result.playlistScanCancelled = scan.cancelled;
    result.playlistsFound = int(scan.found.size());
    logEntry(QStringLiteral("Rename in Playlisten"),
             QStringLiteral("Gefundene Playlisten: ") + QString::number(scan.found.size()));

    for (int i = 0; i < scan.found.size(); ++i) {
        // Looked at between two playlists, so none is left half processed; those already rewritten
        // stay rewritten.
        if (m_cancel && m_cancel->load()) {
            result.playlistScanCancelled = true;
            break;
        }
        const QString &path = scan.found.at(i);
        logEntry(QString(), QStringLiteral("Untersuche Playlisten: ") + path);
        progress(i + 1, int(scan.found.size()));
        QFile file(path);
        // A playlist that is too large or cannot be opened is reported and skipped, and the rest
        // are still handled.
        if (QFileInfo(path).size() > MaxPlaylistBytes || !file.open(QIODevice::ReadOnly)) {
            error(QStringLiteral("Playlist \"%1\" kann nicht gelesen werden!").arg(path));
            continue;
        }
        QByteArray bytes = file.read(MaxPlaylistBytes + 1);
        file.close();
        // Relative entries are resolved against the folder of this playlist, which may be a
        // sub-folder of the one in the settings.
        const QList<TRenamedPath> applied =
            RenameInPlaylistBytes(bytes, QFileInfo(path).absolutePath(), m_renamed);
        if (applied.isEmpty()) {
            logEntry(QString(), QStringLiteral("Keine Datei zum Umbenennen gefunden!"));
            continue;
        }
        TReplaceFile replace(path);
        // The steps run in this order and the first failure ends them, so commit() is reached only
        // after a complete write.
        if (!replace.open() || !replace.write(bytes) || !replace.commit()) {
            error(QStringLiteral("Playlist \"%1\" kann nicht gespeichert werden!\r%2")
                      .arg(path, QString::fromLocal8Bit(std::strerror(replace.error()))));
            continue;
        }
        // Logged only after the commit, so the log claims no change that was not saved.
        for (const TRenamedPath &r : applied)
            logEntry(QString(),
                     QStringLiteral("Alter Dateiname: \"%1\" -> Neuer Dateiname: \"%2\".")
                         .arg(r.oldPath, r.newPath));
        ++result.playlistsChanged;
    }
    m_prompter.showInfo(QStringLiteral("Es konnte in %1 Playlisten Umbenennungen durchgeführt "
                                       "werden. Siehe Log-File!")
                            .arg(result.playlistsChanged));
}
