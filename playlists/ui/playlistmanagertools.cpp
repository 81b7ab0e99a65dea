/*
 * Connects the playlist manager window to the rescan, locate, search, collect and auto-playlist
 * functions. The tools that scan or rewrite ask for their input, build a request or argument list
 * from the window and the settings, and pass it on with a fresh run object that carries prompter,
 * folder scan, status output and log. Afterwards the log is saved where the tool keeps one, and
 * the window is refreshed. The two searches walk the tree in display order instead and share one
 * stored term. Their continuation starts from the node selected at that moment, so no position is
 * kept between calls.
 */
#include "playlists/ui/playlistmanagertools.h"

#include "core/bulogfile.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/settingsrecord.h"
#include "core/ui/progressbreakdlg.h"
#include "playlists/autoplaylists.h"
#include "playlists/playlistcollect.h"
#include "playlists/playlistnamesearch.h"
#include "playlists/playlistrescan.h"
#include "playlists/ui/playlistmanageraccess.h"

#include <QInputDialog>
#include <QProgressDialog>

// The context holds references to the manager, prompter, settings and folders, so those objects
// must outlive this one.
TPlaylistManagerTools::TPlaylistManagerTools(TPlaylistManagerToolsContext context)
    : m_context(std::move(context)) {}

// Every tool call gets its own run, so log lines of an earlier call cannot end up in a later file.
// The lambda's captured reference is bound to the manager object itself, not to the local name,
// and stays usable after this method returns.
PlaylistToolRun TPlaylistManagerTools::startRun() {
    PlaylistManagerAccess &manager = m_context.manager;
    return PlaylistToolRun{m_context.prompter,
                           m_context.scan,
                           [&manager](const QString &text) { manager.showStatus(text); },
                           {}};
}

// Writes nothing when logging is switched off or the run logged nothing; the status text then
// stays as the tool left it.
void TPlaylistManagerTools::finishLog(const PlaylistToolRun &run, const QString &baseName,
                                      const QString &saved) {
    if (!m_context.settings.options.protokoll || run.log.isEmpty())
        return;
    const QString file = SavePlaylistToolLog(run.log, m_context.folders.logFolder, baseName,
                                             QDateTime::currentDateTime());
    // An empty name returned from saving means failure; only a saved file puts the `saved` text in
    // the status.
    if (file.isEmpty())
        m_context.prompter.showError(
            QStringLiteral("Log-Datei \"%1\" kann nicht gespeichert werden!")
                .arg(LogFileNameFor(m_context.folders.logFolder, baseName,
                                    QDateTime::currentDateTime())));
    else
        m_context.manager.showStatus(saved);
}

// Collects the window's state into a request before the rescan starts and shows the new list
// afterwards.
void TPlaylistManagerTools::RescanExecute(bool automatic) {
    PlaylistManagerAccess &manager = m_context.manager;
    const QList<PlaylistContentRow> rows = manager.rows();
    const QStringList node = manager.selectedNode();
    // An empty node is the root, which is no playlist. The check also protects `node.last()` and
    // `rows.first()` below, which need a non-empty list.
    if (rows.isEmpty() || node.isEmpty())
        return;
    PlaylistRescanRequest request;
    request.playlistPath = manager.selectedPath();
    request.nodeText = node.last();
    request.firstRowPath = rows.first().path;
    request.rowsBefore = int(rows.size());
    request.automatic = automatic;
    request.automaticSubFolders = manager.autoRescanSubFolders();
    request.relativeEntries = m_context.settings.options.savePlaylistwithRelativePath;
    request.fileNameAsTitle = manager.fileNameAsTitle();
    PlaylistToolRun run = startRun();
    const PlaylistRescanResult result = RescanPlaylist(request, run);
    // With any other outcome the list on display stays as it is.
    if (result.outcome == PlaylistRescanResult::Rewritten)
        manager.showRows(result.rows);
    // A rescan that rewrote nothing can still have logged something, so just the missing folder
    // skips the log.
    if (result.outcome != PlaylistRescanResult::FolderMissing)
        finishLog(run, PlaylistRescanLogName, QStringLiteral("Logfile wurde gespeichert."));
}

// Looks for the files of the focused row, or of all rows, in folders the user picks. An unset
// chooser counts as a cancelled one.
void TPlaylistManagerTools::findFiles(bool allRows) {
    PlaylistManagerAccess &manager = m_context.manager;
    const QString folders = m_context.chooseFolders
                                ? m_context.chooseFolders(QStringLiteral("Datei suchen in Ordner?"))
                                : QString();
    if (folders.isEmpty())
        return;
    PlaylistLocateRequest request;
    request.playlistPath = manager.selectedPath();
    request.rows = manager.rows();
    request.focusedRow = manager.focusedRow();
    request.allRows = allRows;
    request.startFolders = folders;
    request.subFolders = m_context.settings.options.searchSubOrdner;
    PlaylistToolRun run = startRun();
    const PlaylistLocateResult result = LocateMissingFiles(request, run, m_context.chooseFoundPath);
    // Selecting the same node again makes the window reload its contents, so the found paths
    // become visible.
    if (result.found > 0)
        manager.selectNode(manager.selectedNode());
}

// Returns false on an empty answer and leaves tree and term alone. Otherwise the tree is collapsed
// and the root selected, so a new search starts from a neutral view. The term is stored in upper
// case: "Rock" becomes "ROCK".
bool TPlaylistManagerTools::askTerm(const QString &title, const QString &prompt) {
    const QString answer = m_context.inputBox ? m_context.inputBox(title, prompt) : QString();
    if (answer.isEmpty())
        return false;
    m_context.manager.collapseAll();
    m_context.manager.selectNode({});
    m_term = answer.toUpper();
    return true;
}

// Term and continuation are reset before the prompt, so after a cancelled input the "next" command
// finds an empty term and does nothing.
void TPlaylistManagerTools::searchPlaylist() {
    m_term.clear();
    m_context.manager.setToolEnabled(QStringLiteral("acn_SearchPlaylistNext"), false);
    if (askTerm(QStringLiteral("Playliste suchen..."), QStringLiteral("Name der Playliste ")))
        nameSearch(true);
}

void TPlaylistManagerTools::searchPlaylistNext() {
    if (!m_term.isEmpty())
        nameSearch(false);
}

// Searches from the first step, or from the step that follows the selected node. Selecting another
// node by hand therefore moves the point where the search continues.
void TPlaylistManagerTools::nameSearch(bool fromStart) {
    PlaylistManagerAccess &manager = m_context.manager;
    const QList<PlaylistTreeStep> steps = PlaylistTreeInOrder(manager.tree());
    const int from = fromStart ? 0 : PlaylistStepAfter(steps, manager.selectedNode());
    const int hit = FindPlaylistByName(steps, from, m_term, manager.findFullWord());
    const QString action = QStringLiteral("acn_SearchPlaylistNext");
    // Without a hit the selection stays put and the continuation is disabled, but the term is
    // kept.
    if (hit < 0) {
        manager.setToolEnabled(action, false);
        m_context.prompter.showInfo(
            (fromStart ? QStringLiteral("Keine Playliste mit \"%1\" gefunden!")
                       : QStringLiteral("Keine weitere Playliste mit \"%1\" gefunden!"))
                .arg(m_term));
        return;
    }
    manager.selectNode(steps.at(hit).texts);
    manager.showStatus(QStringLiteral("Found: ") + steps.at(hit).texts.last());
    manager.setToolEnabled(action, true);
}

void TPlaylistManagerTools::searchSoundFile() {
    m_term.clear();
    m_context.manager.setToolEnabled(QStringLiteral("acn_SearchSoundFileNext"), false);
    if (askTerm(QStringLiteral("Sounddatei suchen..."), QStringLiteral("Suchbegriff")))
        soundFileSearch(true);
}

void TPlaylistManagerTools::searchSoundFileNext() {
    if (!m_term.isEmpty())
        soundFileSearch(false);
}

// Works like the name search but looks inside the playlists. The hit's row is not remembered, so a
// continuation resumes by tree step and not by entry.
void TPlaylistManagerTools::soundFileSearch(bool fromStart) {
    PlaylistManagerAccess &manager = m_context.manager;
    const QList<PlaylistTreeStep> steps = PlaylistTreeInOrder(manager.tree());
    const int from = fromStart ? 0 : PlaylistStepAfter(steps, manager.selectedNode());
    // Only playlists count towards the progress range, and only from the starting step on: with
    // category, playlist, playlist, category, playlist and a start at index 2, the total is 2.
    int total = 0;
    for (int i = from; i < steps.size(); ++i)
        total += steps.at(i).playlist ? 1 : 0;

    // Reading the tags of many playlists takes a while: a progress window with "Abbruch"
    // appears when it does, and the window's events are handled between playlists.
    QProgressDialog progress(QStringLiteral("Sounddatei wird gesucht..."),
                             QStringLiteral("Abbruch"), 0, std::max(total, 1), manager.window());
    progress.setWindowTitle(QStringLiteral("Suche Sounddatei"));
    // `setValue()` handles pending events only for a modal dialog; without this a click on
    // "Abbruch" would not reach `wasCanceled()` during the search.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    // The callback reports the progress and returns false to stop the search once the user has
    // cancelled.
    const SoundFileHit hit =
        FindSoundFile(steps, from, manager.playlistFolder(), m_term, manager.findFullWord(),
                      m_context.prompter, [&progress](int done) {
                          progress.setValue(done);
                          return !progress.wasCanceled();
                      });
    // Closes the progress window before a message box or the new selection appears. The
    // cancellation is read from `hit.stopped`, so the reset does not lose it.
    progress.reset();
    // A stopped search shows no message and leaves the continuation as it was: disabled after a
    // new search, still enabled after a continued one.
    if (hit.stopped)
        return;
    const QString action = QStringLiteral("acn_SearchSoundFileNext");
    if (hit.step < 0) {
        manager.setToolEnabled(action, false);
        m_context.prompter.showInfo(
            (fromStart ? QStringLiteral("Keine Sounddatei mit \"%1\" gefunden!")
                       : QStringLiteral("Keine weitere Sounddatei mit \"%1\" gefunden!"))
                .arg(m_term));
        return;
    }
    // The node has to be selected first, because the row index refers to the contents of that
    // playlist.
    manager.selectNode(steps.at(hit.step).texts);
    manager.selectRow(hit.entry);
    manager.showStatus(QStringLiteral("Found: ") + steps.at(hit.step).texts.last());
    manager.setToolEnabled(action, true);
}

// When the search reports false, neither the log is saved nor the tree rebuilt.
void TPlaylistManagerTools::searchPlaylistsOnDrive() {
    const QString folders = m_context.chooseFolders
                                ? m_context.chooseFolders(QStringLiteral("Playlisten suchen in"))
                                : QString();
    if (folders.isEmpty())
        return;
    PlaylistToolRun run = startRun();
    if (!SearchPlaylistsOnDrive(folders, m_context.settings.options.searchSubOrdner,
                                m_context.manager.playlistFolder(), run))
        return;
    finishLog(run, PlaylistCollectLogName, QStringLiteral("LogFile wurde gespeichert."));
    // The tree is read anew so that playlists added to the folder show up.
    m_context.manager.rebuildTree();
}

// The kinds are asked first because the folder prompt quotes them; cancelling either question ends
// the command before a run starts.
void TPlaylistManagerTools::createAutoPlaylists() {
    const QString kinds = m_context.chooseKinds ? m_context.chooseKinds() : QString();
    if (kinds.isEmpty())
        return;
    const QString folders =
        m_context.chooseFolders
            ? m_context.chooseFolders(QStringLiteral("Automatisch Playlisten erzeugen für \"") +
                                      kinds + QStringLiteral("\""))
            : QString();
    if (folders.isEmpty())
        return;
    PlaylistToolRun run = startRun();
    if (!CreateAutoPlaylists(kinds, folders, m_context.settings.options.searchSubOrdner,
                             m_context.manager.playlistFolder(), run))
        return;
    finishLog(run, AutoPlaylistsLogName, QStringLiteral("Logfile wurde gespeichert."));
    m_context.manager.rebuildTree();
}

// The returned function keeps both pointers, so parent and task list must live as long as it can
// be called. Each scan opens a new dialog, and a false result from it is passed on as `cancelled`.
PlaylistFolderScan TPlaylistManagerTools::MakeDialogFolderScan(QWidget *parent, TaskList *tasks) {
    return [parent, tasks](const FolderScanRequest &request) {
        TProgressBreakDlg dialog(parent);
        dialog.setTaskList(tasks);
        dialog.setKindNames(request.kindNames);
        dialog.setSubFolders(request.subFolders);
        FolderScanResult result;
        result.cancelled =
            !dialog.RecursivSuchen(request.startFolders, request.patternOverride, result.found);
        return result;
    };
}

// Cancelling and confirming an empty field both give an empty string, which `askTerm` treats as no
// search. The parent must outlive the returned function.
std::function<QString(const QString &, const QString &)>
TPlaylistManagerTools::MakeInputBox(QWidget *parent) {
    return [parent](const QString &title, const QString &prompt) {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, QString(), &ok);
        return ok ? answer : QString();
    };
}
