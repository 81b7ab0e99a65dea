/*
 * Takes the selected playlist's songs from the first question to the finished copies. The folder,
 * the confirmation and the copy options are asked first, so leaving at the folder or the
 * confirmation changes nothing. TPlaylistSongCopy then works through the manager's rows while the
 * working window, if there is one, shows the percentage. The list of copies in its result finally
 * feeds the optional new playlist, which the manager's tree then shows as selected.
 */
#include "playlists/ui/playlistsongcopyrun.h"

#include "core/prompter.h"
#include "core/ui/mainframe.h"
#include "core/ui/prozessavi.h"
#include "playlists/playlistsongcopy.h"
#include "playlists/ui/playlistmanageraccess.h"

#include <QApplication>
#include <QFileInfo>

void PlaylistSongCopyExecute(const PlaylistSongCopyContext &context) {
    PlaylistManagerAccess &manager = context.manager;
    Prompter &prompter = context.prompter;
    const QStringList node = manager.selectedNode();
    if (node.isEmpty() || !context.chooseFolder)
        return; // "[..]" has no songs
    const QString folder =
        context.chooseFolder(QStringLiteral("Dateien der Playliste kopieren in"));
    if (folder.isEmpty())
        return;
    const QString nodeText = node.last();
    if (!prompter.askYesNo(
            QStringLiteral("Möchten Sie die Songs der Playliste \"%1\" nach \"%2\" kopieren?")
                .arg(nodeText, folder)))
        return;
    const quint32 answer = prompter.messageDlgPL(
        QStringLiteral("Wenn in den zu kopierenden Dateien \"MP3-Dateien\" enthalten sind, soll "
                       "für diese die Schalter-Option zum erzeugen von Subordnern verwendet "
                       "werden?"),
        QStringLiteral("Nein"), QStringLiteral("Neue Playliste für die kopierten Dateien anlegen."),
        QString(), QString(), QStringLiteral("Ja"));
    // One answer carries both the button and the check box. Button 2 counts as "Ja"; the tick for
    // a new playlist is read independently of it.
    const bool subFolders = messageDlgPLButton(answer) == 2;
    const bool newPlaylist = messageDlgPLChecked(answer);

    TPlaylistSongCopy::Result result;
    const QList<PlaylistContentRow> rows = manager.rows();
    // A category's path is a folder, so it is skipped here; the result then stays without copies
    // and the function ends below.
    if (QFileInfo(manager.selectedPath()).isFile() && !rows.isEmpty()) {
        TProzessAVI *avi = context.working ? context.working->prozessAVI() : nullptr;
        if (context.working)
            context.working->ActivateAVI(TProzessAVI::FileCopy);
        TPlaylistSongCopy copy(prompter, context.v1, context.v2);
        result = copy.run({rows, folder, subFolders, context.folderTemplate}, [avi](int percent) {
            if (avi)
                avi->ProzessUpdate(percent);
            // Lets the windows repaint during the copy, while clicks and keys wait, so no second
            // action can start inside this one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        if (context.working)
            context.working->ActivateAVI(-1);
        // The messages need a complete run, but a partial one can still go on to a new playlist of
        // the songs it did copy.
        if (result.complete) {
            const QString done =
                QStringLiteral("Songs der Playliste \"%1\" wurden kopiert.").arg(nodeText);
            manager.showStatus(done);
            prompter.showInfo(done);
        }
    }

    if (!newPlaylist || result.copies.isEmpty() || !context.askText)
        return;
    manager.selectNode({});
    const QString name = context.askText(QStringLiteral("Speichern in: [..]"),
                                         QStringLiteral("Name der Playliste "));
    if (name.trimmed().isEmpty())
        return;
    const QString written =
        WriteCopiedSongsPlaylist(manager.playlistFolder(), name, result.copies, prompter);
    if (written.isEmpty())
        return;
    // The node of the new file exists after the rebuild, so selecting it has to come second.
    manager.rebuildTree();
    manager.selectNode({QFileInfo(written).fileName()});
}
