/*
 * Connects the main window's playlist actions to the object that loads and saves playlists. Action
 * handlers get a path from a replaceable file dialog where one is needed and pass it on; signals
 * come back to set the title, the focus, the erase action and the recent menu. The recent menu is
 * rebuilt from the settings each time and its entries load their path directly.
 */
#include "playlists/ui/playlistcontroller.h"

#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "core/ui/mainframe.h"
#include "filelist/filelist.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>

namespace {

// Runs one modal dialog for opening or saving. An empty return means cancelled, and in that case
// filterIndex keeps its value.
QString runFileDialog(QWidget *parent, QFileDialog::AcceptMode mode, const QString &title,
                      const QString &start, const QStringList &filters, int &filterIndex) {
    QFileDialog dialog(parent, title, start);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::List);
    dialog.setDefaultSuffix(QStringLiteral("zvt"));
    dialog.setNameFilters(filters);
    // filterIndex counts from 1, so 2 selects filters.at(1). A value outside the list leaves the
    // dialog's own choice of filter.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(filterIndex - 1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Back to counting from 1; a filter text not in the list gives -1 + 1 = 0.
    filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().first();
}

} // namespace

PlaylistController::PlaylistController(MainFrame &frame, TFileList &list,
                                       TOrdnerVerwaltung &folders, TProgramFlags &flags,
                                       TSettingsRecord &settings, Prompter &prompter,
                                       QObject *parent)
    : QObject(parent), m_frame(frame), m_settings(settings), m_folders(folders),
      m_files(list, settings, folders, flags, prompter) {
    m_files.setStatusLine(&m_frame);
    // These are defaults that the setters can replace. They look up the frame widget when called,
    // not when the controller is built.
    m_openDialog = [this](const QString &title, const QString &start, const QStringList &filters,
                          int &index) {
        return runFileDialog(m_frame.frameWidget(), QFileDialog::AcceptOpen, title, start, filters,
                             index);
    };
    m_saveDialog = [this](const QString &title, const QString &start, const QStringList &filters,
                          int &index) {
        return runFileDialog(m_frame.frameWidget(), QFileDialog::AcceptSave, title, start, filters,
                             index);
    };

    // Wraps a command so that it does nothing while the list is still adding files; the click is
    // dropped, not queued. The list is held by reference and must outlive the handlers, while fn
    // is copied because the parameter ends with this call.
    auto bind = [this, &list](const char *name, std::function<void()> fn) {
        m_frame.setHandler(QString::fromLatin1(name), [&list, fn] {
            if (!list.isAdding())
                fn();
        });
    };
    bind("PlaylistNew", [this] { PlaylistNewExecute(); });
    bind("PlaylistLoad", [this] { PlaylistLoadExecute(); });
    bind("PlaylistSave", [this] { PlaylistSaveExecute(); });
    bind("PlaylistSaveAs", [this] { PlaylistSaveAsExecute(); });
    bind("PlaylistErase", [this] { PlaylistEraseExecute(); });

    connect(&m_files.lastPlaylistName(), &TLastPlaylistName::nameSet, this,
            &PlaylistController::updateTitle);
    // The frame is asked for its list widget at each close of a playlist, and may have none.
    connect(&m_files.lastPlaylistName(), &TLastPlaylistName::playlistClosed, this, [this] {
        if (QWidget *fileList = m_frame.fileListWidget())
            fileList->setFocus();
    });
    connect(&m_files, &TPlaylistFiles::selectedPlaylistChanged, this, [this](const QString &path) {
        m_frame.setActionAllowed(QStringLiteral("PlaylistErase"), !path.isEmpty());
    });
    connect(&m_files, &TPlaylistFiles::recentListChanged, this,
            &PlaylistController::refreshRecentMenu);
    // The signals above report later changes only, so the starting state of the erase action, the
    // title and the menu is set by hand.
    m_frame.setActionAllowed(QStringLiteral("PlaylistErase"), false);
    updateTitle(m_files.lastPlaylistName().windowTitle());
    refreshRecentMenu();
}

QStringList PlaylistController::openFilters() {
    // The position in this list, counted from 1, is the index remembered between openings and
    // given to the file object, so reordering the entries changes what a stored index selects.
    return {QStringLiteral("Zelvanore PlayListe (*.zvt *.ZVT)"),
            QStringLiteral("Playliste M3U Format (*.m3u *.M3U)"),
            QStringLiteral("Playliste PLS Format (*.pls *.PLS)"),
            QStringLiteral("Playliste CSV Format (*.csv *.CSV)"),
            QStringLiteral("Alle Dateien (ImportScan *)")};
}

QStringList PlaylistController::saveFilters() {
    return {QStringLiteral("Zelvanore Playliste (*.zvt *.ZVT)"),
            QStringLiteral("Playliste M3U Format (*.m3u *.M3U)"),
            QStringLiteral("Playliste PLS Format (*.pls *.PLS)"),
            QStringLiteral("Playliste CSV Format (*.csv *.CSV)")};
}

void PlaylistController::updateTitle(const QString &title) {
    m_frame.setFrameTitle(title);
}

// Qt keeps override cursors on a stack, so nested calls are fine as long as each set has its
// restore. The work runs synchronously, which lets callers capture locals by reference.
void PlaylistController::withWaitCursor(const std::function<void()> &work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    work();
    QApplication::restoreOverrideCursor();
}

QString PlaylistController::askSavePath() {
    // Starts at the first filter each time; unlike the open dialog, the chosen filter is not
    // remembered.
    int index = 1;
    return m_saveDialog ? m_saveDialog(QStringLiteral("Playliste speichern unter..."),
                                       m_folders.lastPlaylistFolder, saveFilters(), index)
                        : QString();
}

void PlaylistController::PlaylistNewExecute() {
    // The question is handed over as a callback, so the dialog opens only if the callee calls it.
    // An empty answer stands for a cancel.
    m_files.PlaylistNewExecute([this] { return askSavePath(); });
}

void PlaylistController::PlaylistLoadExecute() {
    if (!m_openDialog)
        return;
    // A local copy takes the dialog's change, so a cancelled dialog leaves the remembered filter
    // alone.
    int index = m_openFilterIndex;
    const QString path = m_openDialog(QStringLiteral("Playliste öffnen"),
                                      m_folders.lastPlaylistFolder, openFilters(), index);
    if (path.isEmpty())
        return;
    m_openFilterIndex = index;
    m_files.setLastFilterIndex(index);
    withWaitCursor([&] { m_files.PlayList_Load_Import_Check(path, true, true, true); });
}

void PlaylistController::PlaylistSaveExecute() {
    m_files.PlaylistSaveExecute([this] { return askSavePath(); });
}

void PlaylistController::PlaylistSaveAsExecute() {
    m_files.PlaylistSaveAsExecute([this] { return askSavePath(); });
}

void PlaylistController::PlaylistEraseExecute() {
    m_files.PlaylistEraseExecute();
}

void PlaylistController::PlayList_MRUClick(const QString &path) {
    withWaitCursor([&] { m_files.PlayList_MRUClick(path); });
}

bool PlaylistController::openCommandLine(const QStringList &arguments) {
    // The settings are loaded by now: their recent list and playlist folder count.
    refreshRecentMenu();
    updateTitle(m_files.lastPlaylistName().windowTitle());
    bool loaded = false;
    withWaitCursor([&] { loaded = m_files.openCommandLine(arguments); });
    return loaded;
}

void PlaylistController::loadDroppedPlaylist(const QString &path) {
    withWaitCursor([&] { m_files.loadDropped(path); });
}

void PlaylistController::setCdMode(bool on) {
    // The flag only matters to the menu's enabled state, which the refresh works out again.
    m_cdMode = on;
    refreshRecentMenu();
}

void PlaylistController::refreshRecentMenu() {
    QMenu *menu = m_frame.menu(QStringLiteral("MM_LastPlaylists"));
    // A frame without this menu is accepted and leaves nothing to do.
    if (!menu)
        return;
    // The entry that was clicked may be the one that goes: delete it once its signal is done.
    for (QAction *old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    int n = 0;
    for (const QString &path : std::as_const(m_settings.lastOpenPlayLists)) {
        ++n;
        // "&&" shows a literal "&" of the path instead of taking it for an accelerator.
        QString text = path;
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The number goes in first and the path last, so a "%1" inside a path is not taken for a
        // placeholder.
        QAction *entry = menu->addAction(QStringLiteral("&%1 %2").arg(n).arg(text));
        // The entry keeps the path as stored; the doubled "&" exists in the caption only and would
        // name another file.
        connect(entry, &QAction::triggered, this, [this, path] { PlayList_MRUClick(path); });
    }
    // An empty recent list disables the menu even outside CD mode.
    menu->setEnabled(!m_cdMode && n > 0);
}
