/*
 * Moves playlists between disk and the file list and keeps the playlist name, its changed mark,
 * the selected playlist and the recent list in step. Loads go through PlayList_Load_Import_Check,
 * which asks about rows already listed and then takes ZVT files through PlayListToLoad and other
 * files through the import scanner. Saves of the list end in PlayListToSave, which updates name
 * and selection only after the file was written. While a load runs, m_busy silences listChanged,
 * and the load sets the name itself at its end.
 */
#include "playlists/playlistfiles.h"

#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/settingsrecord.h"
#include "core/statusline.h"
#include "filelist/filelist.h"
#include "metadata/replacefile.h"
#include "playlists/recentplaylists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

namespace {

// Holds the list's change reports back while a playlist is loaded.
struct BusyScope {
    explicit BusyScope(int &counter) : m_counter(counter) { ++m_counter; }
    // Runs on every way out of the scope, early returns included. A counter instead of a flag lets
    // scopes nest without the inner one ending the outer.
    ~BusyScope() { --m_counter; }
    int &m_counter;
};

// Relative paths are taken from the current working folder, and "." and ".." steps are resolved as
// text: "/m/a/../b.zvt" becomes "/m/b.zvt".
QString absoluteClean(const QString &path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

// The list, settings, folders, flags and prompter are kept as references and must outlive this
// object.
TPlaylistFiles::TPlaylistFiles(TFileList &list, TSettingsRecord &settings,
                               TOrdnerVerwaltung &folders, TProgramFlags &flags, Prompter &prompter,
                               QObject *parent)
    : QObject(parent), m_list(list), m_settings(settings), m_folders(folders), m_flags(flags),
      m_prompter(prompter), m_name(folders.playlistFolder) {
    connect(&m_list, &TFileList::playlistChanged, this, &TPlaylistFiles::listChanged);
    // When the name object reports its playlist closed, the selection goes too, so
    // PlaylistEraseExecute has no file left to delete.
    connect(&m_name, &TLastPlaylistName::playlistClosed, this,
            [this] { setSelectedPlaylist(QString()); });
}

QString TPlaylistFiles::autoListPath() const {
    return withTrailingSlash(m_folders.playlistFolder) + QStringLiteral("Zelvanore.zvt");
}

QString TPlaylistFiles::commandLineListPath() const {
    return withTrailingSlash(m_folders.playlistFolder) + QStringLiteral("Temp Playlist.zvt");
}

// Setting the same path again emits nothing, so a listener that answers the signal by calling this
// setter does not start a loop.
void TPlaylistFiles::setSelectedPlaylist(const QString &path) {
    if (m_selected == path)
        return;
    m_selected = path;
    Q_EMIT selectedPlaylistChanged(path);
}

// The status line is optional; without one the text is dropped.
void TPlaylistFiles::status(const QString &text) {
    if (m_status)
        m_status->ShowStatus(text);
}

// Hidden rows count as content: with no visible and 5 hidden rows the list is marked as changed,
// not treated as cleared.
void TPlaylistFiles::listChanged() {
    if (m_busy)
        return;
    // Clearing the list ends the playlist; every other change marks it.
    if (m_list.rowCount() == 0 && m_list.hiddenCount() == 0)
        m_name.LastPlaylistName_Add_and_Set(QString(), TLastPlaylistName::NoPlaylist);
    else
        m_name.markChanged();
}

void TPlaylistFiles::addRecent(const QString &path) {
    RecentPlaylists::add(m_settings.lastOpenPlayLists, path, TSettingsRecord::maxLastOpenPlayLists);
    Q_EMIT recentListChanged();
}

// Turns the read status into a message. A result other than Ok shows one error here, so callers
// just return false without reporting again.
bool TPlaylistFiles::readText(const QString &path, PlaylistText &text) {
    text = ReadPlaylistText(path);
    switch (text.status) {
    case PlaylistText::Ok:
        return true;
    case PlaylistText::Missing:
        m_prompter.showError(QStringLiteral("Datei \"%1\" nicht gefunden!").arg(path));
        return false;
    case PlaylistText::TooLarge:
        m_prompter.showError(
            QStringLiteral("Datei \"%1\" ist zu groß für eine Playliste (mehr als %2 MB)!")
                .arg(path)
                .arg(MaxPlaylistBytes / (1024 * 1024)));
        return false;
    // Leaves the switch for the general message below it.
    case PlaylistText::Unreadable:
        break;
    }
    m_prompter.showError(QStringLiteral("Datei \"%1\" kann nicht gelesen werden!").arg(path));
    return false;
}

// `list` and the remembered folder are changed only after a successful read; on failure both keep
// their old values. The folder is stored with a trailing slash.
bool TPlaylistFiles::PlayListLoadFromFile(const QString &path, QStringList &list,
                                          bool dropIndexLine, int *index) {
    const QString full = absoluteClean(path);
    PlaylistText text;
    if (!readText(full, text))
        return false;
    m_folders.lastPlaylistFolder = withTrailingSlash(QFileInfo(full).absolutePath());
    list = OwnPlaylistEntries(text.lines, dropIndexLine, index);
    return true;
}

// Unlike PlayListLoadFromFile this leaves the remembered playlist folder alone. Relative entries
// are resolved against the folder of the scanned file, and the suffix CSV in either case switches
// the scanner to field-wise reading.
bool TPlaylistFiles::GetPlaylistImport(const QString &path, QStringList &list) {
    const QString full = absoluteClean(path);
    PlaylistText text;
    if (!readText(full, text))
        return false;
    list = ScanPlaylistLines(text.lines, QFileInfo(full).absolutePath(),
                             QFileInfo(full).suffix().toUpper() == QLatin1String("CSV"));
    return true;
}

// True means the list was empty or has been cleared. False covers both the user's "No" and a clear
// that FileListClear refused; it does not cancel, as the callers go on and add to the rows that
// stayed.
bool TPlaylistFiles::FilesInListErase_Question() {
    if (m_list.rowCount() + m_list.hiddenCount() == 0)
        return true;
    if (!m_prompter.askYesNo(
            QStringLiteral("Es sind schon Einträge in der Dateiliste vorhanden!\rSollen die "
                           "vorhanden Einträge entfernt werden?\r\r(Klicken Sie auf [Nein] um "
                           "die neuen Einträge hinzuzufügen.)")))
        return false;
    // Kept rows (the tag editor's edits were not to be dropped) take the new entries.
    return m_list.FileListClear();
}

void TPlaylistFiles::addFilesAsked(const QStringList &paths) {
    FilesInListErase_Question();
    // Counted after the question because clearing changes the number: with 10 old rows cleared and
    // 10 added, a count taken before would show no difference.
    const int rowsBefore = m_list.rowCount();
    m_list.AddFilesToFileList(paths);
    if (m_list.rowCount() != rowsBefore)
        m_name.markChanged();
}

// Expects a full path, since relative entries are resolved against its folder. `missing` is set
// only once entries are added, so the caller has to initialize it.
bool TPlaylistFiles::PlayListToLoad(const QString &path, bool addToRecent, bool reportEmpty,
                                    bool &missing) {
    QStringList lines;
    int index = -1;
    if (!PlayListLoadFromFile(path, lines, true, &index))
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    QStringList entries;
    for (const QString &line : std::as_const(lines)) {
        // Blank lines and lines with a NUL character resolve to an empty string and are left out.
        const QString entry = ResolvePlaylistEntry(line, folder);
        if (!entry.isEmpty())
            entries << entry;
    }
    if (entries.isEmpty()) {
        if (reportEmpty)
            m_prompter.showInfo(QStringLiteral("Playliste enthält keine Daten!"));
        return false;
    }
    const int before = m_list.rowCount();
    // A result other than 0 is passed on as missing entries; the caller then marks the playlist as
    // changed.
    missing = m_list.AddFilesToFileList(entries) != 0;
    // The index counts from the first added row: with 10 rows already listed, index 2 is row 12.
    const int target = before + index;
    // The index is tested as well as the target. Without an index line it is -1, and with 10 old
    // rows the target would be 9, a valid row that does not come from this playlist.
    if (index >= 0 && target >= 0 && target < m_list.rowCount()) {
        m_list.unmarkAll();
        m_list.setMarked(target, true);
    }
    if (addToRecent)
        addRecent(path);
    return true;
}

// Scans a file of another format for paths and adds them. False means unreadable or without any
// entry. The "nothing found" text stays in the status line, while the other ways out clear it.
bool TPlaylistFiles::PlaylistImportExecute(const QString &path, bool addToRecent,
                                           bool askBeforeImport) {
    status(QStringLiteral("Öffen Datei \"%1\".").arg(path));
    status(QStringLiteral("Datei %1 wird analysiert...").arg(path));
    QStringList entries;
    if (!GetPlaylistImport(path, entries)) {
        status(QString());
        return false;
    }
    if (entries.isEmpty()) {
        status(QStringLiteral("Analyse beendet. Keine Dateiangaben gefunden!"));
        return false;
    }
    // Declining returns true: the file was readable and held entries, so a caller that drops a
    // list entry on false keeps this one.
    if (askBeforeImport &&
        !m_prompter.askYesNo(QString::number(entries.size()) +
                             QStringLiteral(" Dateien gefunden!\rJetzt hinzufügen?"))) {
        status(QString());
        return true;
    }
    m_list.AddFilesToFileList(entries);
    // With the "all files" filter any kind of file may have been scanned, and such a file is not
    // put among the recent playlists.
    if (addToRecent && m_lastFilterIndex != allFilesFilter)
        addRecent(path);
    status(QString());
    return true;
}

// The steps depend on their order: check the file, ask about the old rows, load, then settle the
// name. A missing file is reported before the question, so the present rows are not given up for a
// load that cannot happen.
bool TPlaylistFiles::PlayList_Load_Import_Check(const QString &path, bool addToRecent,
                                                bool askBeforeImport, bool reportEmpty) {
    const QString full = absoluteClean(path);
    if (!QFileInfo(full).isFile()) {
        // The automatic list is simply absent on a first start.
        if (!path.contains(QLatin1String("Zelvanore.zvt")))
            m_prompter.showError(QStringLiteral("Datei \"%1\" nicht gefunden!").arg(full));
        return false;
    }
    // Includes hidden rows, so that clearing a list with only hidden rows also ends its playlist.
    const int rowsAtStart = m_list.rowCount() + m_list.hiddenCount();
    // Raised before the question, so that neither the clearing nor the adding reaches listChanged.
    // The name is set explicitly below instead.
    BusyScope busy(m_busy);
    const bool fresh = FilesInListErase_Question();
    const bool own = QFileInfo(full).suffix().toUpper() == QLatin1String("ZVT");
    // Taken after the question, so the comparison below sees only what the load itself added.
    const int rowsBefore = m_list.rowCount();
    bool missing = false;
    const bool loaded = own ? PlayListToLoad(full, addToRecent, reportEmpty, missing)
                            : PlaylistImportExecute(full, addToRecent, askBeforeImport);
    if (m_list.rowCount() == rowsBefore) {
        // Nothing came in: the name stays, so a later save cannot put an empty list over
        // the file. A list the question cleared has no playlist any more.
        if (fresh && rowsAtStart > 0)
            m_name.LastPlaylistName_Add_and_Set(QString(), TLastPlaylistName::NoPlaylist);
        return loaded;
    }
    // Only a list that started empty and came from a known playlist kind stands for that file and
    // takes its name. It is marked as changed at once when entries of a ZVT file were missing,
    // since the list then differs from the file. Rows added to 10 kept ones, or found in a
    // "notes.txt", are a mixture that belongs to no file, so nothing is selected.
    if (fresh && IsPlaylistKind(full)) {
        m_name.LastPlaylistName_Add_and_Set(full, own && missing ? TLastPlaylistName::MarkChanged
                                                                 : TLastPlaylistName::Keep);
        setSelectedPlaylist(full);
    } else {
        m_name.markChanged();
        setSelectedPlaylist(QString());
    }
    return loaded;
}

// The steps stop at the first failure, so commit, which puts the new file in place, is reached
// only after the complete write.
bool WritePlaylistBytes(const QString &path, const QByteArray &bytes, Prompter &prompter) {
    TReplaceFile file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    // The error number is turned into text before the message is built, because later calls may
    // overwrite it.
    const QString reason = qt_error_string(errno);
    prompter.showError(
        QStringLiteral("Playliste kann nicht gespeichert werden!\r\"%1\"\r%2").arg(path, reason));
    return false;
}

bool SavePlaylistRows(const QList<PlaylistRow> &rows, int selectedIndex, const QString &path,
                      bool relative, Prompter &prompter) {
    // Made absolute first, because the folder part is the base for relative entries and is also
    // what gets checked.
    const QString full = absoluteClean(path);
    const QString folder = QFileInfo(full).absolutePath();
    // Checked before writing so that the message can name the folder itself.
    if (!QFileInfo(folder).isDir()) {
        prompter.showError(
            QStringLiteral(
                "Playliste kann nicht gespeichert werden!\rOrdner \"%1\" nicht gefunden.")
                .arg(withTrailingSlash(folder)));
        return false;
    }
    const QList<PlaylistWriteItem> items = PlaylistWriteItems(rows, folder, relative);
    // The full path picks the format and is handed to it again, as the PLS format takes its
    // playlist name from it.
    return WritePlaylistBytes(full, PlaylistFormatFor(full).write(full, items, selectedIndex),
                              prompter);
}

bool TPlaylistFiles::writeFile(const QString &path, const QByteArray &bytes) {
    return WritePlaylistBytes(path, bytes, m_prompter);
}

// Adds the user's setting for relative entries to SavePlaylistRows. Name, selection and recent
// list are not touched here.
bool TPlaylistFiles::PlayListSaveasFiletyp(const QList<PlaylistRow> &rows, int selectedIndex,
                                           const QString &path) {
    return SavePlaylistRows(rows, selectedIndex, path,
                            m_settings.options.savePlaylistwithRelativePath, m_prompter);
}

// Name, selection and signal follow only after a successful write, so a failed save leaves the
// mark and the current playlist as they were.
bool TPlaylistFiles::PlayListToSave(const QString &path) {
    QList<PlaylistRow> rows;
    rows.reserve(m_list.rowCount());
    for (int r = 0; r < m_list.rowCount(); ++r)
        rows << PlaylistRow{m_list.fullPath(r), m_list.lengthSeconds(r)};
    // The first marked row becomes the selected index; -1 stands for no marked row.
    const QList<int> marked = m_list.markedRows();
    const QString full = absoluteClean(path);
    if (!PlayListSaveasFiletyp(rows, marked.isEmpty() ? -1 : marked.first(), full))
        return false;
    m_name.LastPlaylistName_Add_and_Set(full, TLastPlaylistName::MarkSaved);
    setSelectedPlaylist(full);
    // Emitted last, so a listener already finds the new name and selection.
    Q_EMIT playlistSaved(full);
    return true;
}

// A missing function counts like a cancelled dialog. The chosen folder is remembered before the
// save, so it is kept even when writing fails.
bool TPlaylistFiles::PlaylistSaveAsExecute(const AskSavePath &askPath) {
    const QString chosen = askPath ? askPath() : QString();
    if (chosen.isEmpty())
        return false;
    const QString full = absoluteClean(chosen);
    m_folders.lastPlaylistFolder = withTrailingSlash(QFileInfo(full).absolutePath());
    return PlayListToSave(full);
}

// A list without a name goes through the Save As dialog, whose cancel comes back as false.
bool TPlaylistFiles::PlaylistSaveExecute(const AskSavePath &askPath) {
    // The "*" goes only once the file is written: a failed save keeps the mark.
    if (m_name.isUnnamed())
        return PlaylistSaveAsExecute(askPath);
    const QString path = m_name.path();
    if (!PlayListToSave(path))
        return false;
    status(QStringLiteral("\"%1\" wurde gespeichert.").arg(path));
    return true;
}

// The list is cleared when it was unchanged, when the user declines saving, or when the save
// succeeded. Due to the order of the conditions, nothing is asked for an unchanged list and
// nothing is saved after a "No".
void TPlaylistFiles::PlaylistNewExecute(const AskSavePath &askPath) {
    if (m_name.isChanged() &&
        m_prompter.askYesNo(QStringLiteral(
            "Aktuelle Playliste wurde geändert!\rSoll diese nun noch gespeichert werden?")) &&
        !PlaylistSaveExecute(askPath))
        return; // the user wanted the list kept and it was not saved
    // When the list refuses to be cleared, its rows and the playlist name stay together.
    if (!m_list.FileListClear())
        return;
    m_name.LastPlaylistName_Add_and_Set(QString(), TLastPlaylistName::NoPlaylist);
}

bool TPlaylistFiles::PlaylistEraseExecute() {
    if (m_selected.isEmpty())
        return false;
    if (!m_prompter.askYesNo(QStringLiteral("Playliste \"%1\" wirklich löschen?")
                                 .arg(QFileInfo(m_selected).fileName())))
        return false;
    // If the file cannot be removed, name and selection stay. After a removal only the name is
    // dropped; the rows remain in the file list.
    if (!QFile::remove(m_selected))
        return false;
    m_name.LastPlaylistName_Add_and_Set(QString(), TLastPlaylistName::NoPlaylist);
    return true;
}

// Loads without adding the path to the recent list again. The signal is sent only if an entry was
// really removed.
bool TPlaylistFiles::PlayList_MRUClick(const QString &path) {
    if (PlayList_Load_Import_Check(path, false, false, true))
        return true;
    if (RecentPlaylists::remove(m_settings.lastOpenPlayLists, path))
        Q_EMIT recentListChanged();
    return false;
}

bool TPlaylistFiles::loadDropped(const QString &path) {
    return PlayList_Load_Import_Check(path, true, false, true);
}

// The option is switched off before the CD mode check, so that happens in CD mode too. Saving also
// makes the automatic list the current playlist name, which is why this belongs to closing.
void TPlaylistFiles::saveAutoList() {
    m_settings.options.savePlaylistwithRelativePath = false;
    if (m_flags.cdMode)
        return;
    PlayListToSave(autoListPath());
}

// An empty automatic list is passed over silently.
void TPlaylistFiles::loadAutoListAtStart() {
    if (m_settings.options.fileListonRunLoad)
        PlayList_Load_Import_Check(autoListPath(), false, false, false);
}

// Only the first argument decides: if it is a playlist, the remaining arguments are not looked at.
bool TPlaylistFiles::openCommandLine(const QStringList &arguments) {
    if (arguments.isEmpty()) {
        loadAutoListAtStart();
        return false;
    }
    if (IsPlaylistKind(arguments.first())) {
        PlayList_Load_Import_Check(arguments.first(), true, false, true);
        return true;
    }
    // Paths are made full here: the list resolves entries against the playlist's folder,
    // not against the folder the program was started in. The index line "0" keeps a short
    // last path from being taken for one.
    QStringList lines;
    // Example: started in "/home/u/m" with "a.mp3" and "../b.mp3", the lines become
    // "/home/u/m/a.mp3" and "/home/u/b.mp3".
    for (const QString &argument : arguments)
        lines << absoluteClean(argument);
    lines << QStringLiteral("0");
    const QString temp = commandLineListPath();
    if (!writeFile(temp, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()))
        return false;
    // Goes the normal way of a load, including the question about present rows, but stays out of
    // the recent list because the file is deleted next.
    PlayList_Load_Import_Check(temp, false, false, true);
    QFile::remove(temp);
    // The temporary file is gone: the rows form a new, unsaved list.
    m_name.LastPlaylistName_Add_and_Set(QString(), TLastPlaylistName::NoPlaylist);
    // Marked after the name was dropped. With no rows there is nothing to save, so an empty list
    // stays unmarked.
    if (m_list.rowCount() > 0)
        m_name.markChanged();
    return true;
}
