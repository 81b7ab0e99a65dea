#include "playlists/ui/playlistquickaccess.h"

#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "core/ui/mainframe.h"
#include "playlists/playlistfiles.h"
#include "playlists/ui/favoritesdel.h"
#include "playlists/ui/playlisttreebox.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>

namespace {
const QString favoritesMenuName = QStringLiteral("PlayListFavoritesMRU");
const QString mainFavoritesMenuName = QStringLiteral("MM_Favoriten");
const QString favoritesDelAction = QStringLiteral("mm_FavoritesDel");
// Room the splitter keeps right of its handle, so the box can be dragged wider.
constexpr int splitterSlack = 24;
} // namespace

TPlaylistQuickAccess::TPlaylistQuickAccess(MainFrame &frame, TPlaylistFiles &files,
                                           TSettingsRecord &settings,
                                           const TOrdnerVerwaltung &folders, QObject *parent)
    : QObject(parent), m_frame(frame), m_files(files), m_settings(settings), m_folders(folders),
      m_favorites(settings.favorites), m_box(new TPlaylistTreeBox),
      m_boxWidth(settings.options.quickLoadBoxWidth) {
    m_box->setToolTip(QStringLiteral("Playliste schnell laden"));
    connect(m_box, &TPlaylistTreeBox::selectionChanged, this,
            &TPlaylistQuickAccess::PlaylistTreeViewChange);
    connect(m_box, &TPlaylistTreeBox::droppedUp, this,
            &TPlaylistQuickAccess::PlaylistTreeViewDropUp);
    connect(&m_files, &TPlaylistFiles::selectedPlaylistChanged, this,
            &TPlaylistQuickAccess::followSelectedPlaylist);
    connect(&m_files, &TPlaylistFiles::playlistSaved, this, [this](const QString &path) {
        if (PlaylistTreeViewFindItem(path).isEmpty())
            PlaylistTreeSaveItem(path);
    });

    m_frame.setHandler(QStringLiteral("mm_FavoritesAdd"), [this] { mm_FavoritesAddClick(); });
    m_frame.setHandler(favoritesDelAction, [this] { mm_FavoritesDelClick(); });
    favoritesUpdated();
}

TPlaylistQuickAccess::~TPlaylistQuickAccess() {
    // A box no window took is still ours.
    if (m_box && !m_box->parent())
        delete m_box;
}

// ---------------------------------------------------------------- tree box

void TPlaylistQuickAccess::fillPlaylistTree() {
    applyBoxWidth(m_settings.options.quickLoadBoxWidth);
    m_box->setPlaylistFolder(m_folders.playlistFolder);
    m_box->setTree(ReadPlaylistTree(m_folders.playlistFolder, [] {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }));
    followSelectedPlaylist(m_files.selectedPlaylist());
    favoritesUpdated(); // the settings brought the list
}

void TPlaylistQuickAccess::setTree(const PlaylistTree &tree) {
    m_box->setPlaylistFolder(m_folders.playlistFolder);
    m_box->setTree(tree);
    PlaylistTreeViewFindItem(m_files.lastPlaylistName().path());
}

QStringList TPlaylistQuickAccess::PlaylistTreeViewFindItem(const QString &path) {
    return m_box->PlaylistTreeViewFindItem(path);
}

void TPlaylistQuickAccess::PlaylistTreeSaveItem(const QString &path) {
    m_box->PlaylistTreeSaveItem(path);
}

void TPlaylistQuickAccess::PlaylistTreeViewChange() {
    const QString path = m_box->selectedPath();
    const bool playlist = !path.isEmpty() && QFileInfo(path).isFile();
    if (!playlist)
        m_box->setText(QString()); // categories cannot be deleted from here
    m_files.setSelectedPlaylist(playlist ? path : QString());
    m_frame.setActionAllowed(QStringLiteral("PlaylistErase"), playlist);
}

void TPlaylistQuickAccess::PlaylistTreeViewDropUp() {
    const QString path = m_box->selectedPath();
    if (!path.isEmpty()) {
        if (QFileInfo(path).isFile())
            m_files.PlayList_Load_Import_Check(path, true, false, true);
        else
            m_box->setText(QString());
    }
    if (QWidget *list = m_frame.fileListWidget())
        list->setFocus();
}

void TPlaylistQuickAccess::followSelectedPlaylist(const QString &path) {
    if (path.isEmpty()) {
        // After a deletion the node of the file that went goes too.
        const QStringList node = m_box->selectedNode();
        const QString nodePath = m_box->selectedPath();
        m_box->clearSelection();
        if (!node.isEmpty() && !QFileInfo::exists(nodePath)) {
            PlaylistTree tree = m_box->tree();
            PlaylistTree *level = &tree;
            for (int i = 0; level && i < node.size(); ++i) {
                const auto it = std::find_if(level->begin(), level->end(),
                                             [&](const auto &n) { return n.text == node.at(i); });
                if (it == level->end())
                    break;
                if (i + 1 == node.size())
                    level->erase(it);
                else
                    level = &it->children;
            }
            m_box->setTree(tree);
        }
        return;
    }
    // A playlist the tree does not hold (outside the folder, say) leaves the box empty
    // rather than showing another one.
    if (m_box->selectedPath() != path && PlaylistTreeViewFindItem(path).isEmpty())
        m_box->clearSelection();
}

bool TPlaylistQuickAccess::QuickLoadBoxSplitterCanResize(int oldWidth, int newWidth,
                                                         int eraseButtonRight, int clientWidth) {
    return newWidth <= oldWidth || eraseButtonRight + 20 < clientWidth;
}

void TPlaylistQuickAccess::QuickLoadBoxSplitterMoved() {
    auto *splitter = qobject_cast<QSplitter *>(m_box->parentWidget());
    if (!splitter)
        return;
    const int wanted = splitter->sizes().value(0, m_boxWidth);
    int eraseRight = 0;
    if (QToolButton *erase = m_frame.toolButton(QStringLiteral("ErasePlaylistToolButton")))
        eraseRight = erase->mapTo(erase->window(), QPoint(erase->width(), 0)).x();
    const int clientWidth = m_frame.frameWidget() ? m_frame.frameWidget()->width() : 0;
    const bool allowed = QuickLoadBoxSplitterCanResize(m_boxWidth, wanted, eraseRight, clientWidth);
    applyBoxWidth(allowed ? wanted : m_boxWidth);
    m_box->setPopupWidth(m_boxWidth);
}

void TPlaylistQuickAccess::applyBoxWidth(int width) {
    m_boxWidth = std::max(width, minBoxWidth);
    m_settings.options.quickLoadBoxWidth = m_boxWidth;
    m_box->setMinimumWidth(minBoxWidth);
    auto *splitter = qobject_cast<QSplitter *>(m_box->parentWidget());
    if (!splitter) {
        m_box->resize(m_boxWidth, m_box->height());
        return;
    }
    if (splitter->property("quickLoadBoxSplitter").isNull()) {
        splitter->setProperty("quickLoadBoxSplitter", true);
        connect(splitter, &QSplitter::splitterMoved, this,
                &TPlaylistQuickAccess::QuickLoadBoxSplitterMoved);
    }
    // The splitter in the tool bar is as wide as it is told; the slack right of the handle
    // lets the next drag widen the box.
    const QSignalBlocker quiet(splitter);
    splitter->setFixedWidth(m_boxWidth + splitter->handleWidth() + splitterSlack);
    splitter->setSizes({m_boxWidth, splitterSlack});
}

// ---------------------------------------------------------------- favourites

void TPlaylistQuickAccess::FavoritesAdd(const QString &path) {
    if (m_favorites.FavoritesAdd(path))
        favoritesUpdated();
}

void TPlaylistQuickAccess::mm_FavoritesAddClick() {
    FavoritesAdd(m_files.lastPlaylistName().path());
    if (QWidget *list = m_frame.fileListWidget())
        list->setFocus();
}

void TPlaylistQuickAccess::mm_FavoritesDelClick() {
    const QStringList entries = m_favorites.entries();
    const QList<bool> ticked =
        m_delDialog ? m_delDialog(entries) : TFavoritesDel::ask(entries, m_frame.frameWidget());
    if (!ticked.contains(true))
        return;
    m_favorites.removeTicked(ticked);
    favoritesUpdated();
}

bool TPlaylistQuickAccess::PlayListFavoritesMRUClick(const QString &path) {
    if (m_files.PlayList_Load_Import_Check(path, true, false, true))
        return true;
    if (m_favorites.remove(path))
        favoritesUpdated();
    return false;
}

void TPlaylistQuickAccess::favoritesUpdated() {
    QMenu *list = m_frame.menu(favoritesMenuName);
    QMenu *main = m_frame.menu(mainFavoritesMenuName);
    // The entry that was clicked may be the one that goes: delete it once its signal is done.
    for (QAction *old : std::as_const(m_favoriteActions)) {
        if (list)
            list->removeAction(old);
        if (main)
            main->removeAction(old);
        old->deleteLater();
    }
    m_favoriteActions.clear();
    const QStringList &entries = m_favorites.entries();
    for (int i = 0; i < entries.size(); ++i) {
        auto *entry = new QAction(TPlaylistFavorites::menuText(i, entries.at(i)), this);
        entry->setToolTip(entries.at(i));
        entry->setStatusTip(entries.at(i));
        const QString path = entries.at(i);
        connect(entry, &QAction::triggered, this,
                [this, path] { PlayListFavoritesMRUClick(path); });
        // The main menu lists the favourites after its separator, the button's menu alone.
        if (list)
            list->addAction(entry);
        if (main)
            main->addAction(entry);
        m_favoriteActions << entry;
    }
    m_frame.setActionAllowed(favoritesDelAction, !m_favorites.isEmpty());
    Q_EMIT favoritesChanged(!m_favorites.isEmpty());
}

void TPlaylistQuickAccess::setCdMode(bool on) {
    m_box->setEnabled(!on);
    if (QToolButton *button = m_frame.toolButton(QStringLiteral("FavoritenButton")))
        button->setEnabled(!on);
    m_frame.setActionAllowed(QStringLiteral("Playlistenverwaltung"), !on);
}
