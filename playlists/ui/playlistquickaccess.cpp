#include "playlists/ui/playlistquickaccess.h"

#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "core/ui/mainframe.h"
#include "playlists/playlistfiles.h"
#include "playlists/ui/favoritesdel.h"
#include "playlists/ui/playlisttreebox.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>

namespace {
const QString favoritesMenuName = QStringLiteral("PlayListFavoritesMRU");
const QString mainFavoritesMenuName = QStringLiteral("MM_Favoriten");
const QString favoritesDelAction = QStringLiteral("mm_FavoritesDel");
// The room right of the splitter's handle, which a drag takes to widen the box.
constexpr int splitterSlack = 12;
class SplitterSlack final : public QWidget {
public:
    QSize sizeHint() const override { return {splitterSlack, 0}; }
};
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
    // The play bar's position slider takes the room it is offered, which pushes the erase
    // button to the window's edge; where the button would end with every item of its bar
    // at its wished width is what tells whether the box may still grow.
    int eraseRight = 0;
    if (QToolButton *erase = m_frame.toolButton(QStringLiteral("ErasePlaylistToolButton"))) {
        QWidget *bar = erase->parentWidget();
        eraseRight = bar->mapTo(bar->window(), QPoint(0, 0)).x() + bar->sizeHint().width();
    }
    const int clientWidth = m_frame.frameWidget() ? m_frame.frameWidget()->width() : 0;
    const bool allowed = QuickLoadBoxSplitterCanResize(m_boxWidth, wanted, eraseRight, clientWidth);
    applyBoxWidth(allowed ? wanted : m_boxWidth);
    m_box->setPopupWidth(m_boxWidth);
}

void TPlaylistQuickAccess::applyBoxWidth(int width) {
    m_boxWidth = std::max(width, minBoxWidth);
    m_settings.options.quickLoadBoxWidth = m_boxWidth;
    m_box->setMinimumWidth(minBoxWidth);
    m_box->setPreferredWidth(m_boxWidth);
    auto *splitter = qobject_cast<QSplitter *>(m_box->parentWidget());
    if (!splitter)
        return;
    if (splitter->property("quickLoadBoxSplitter").isNull()) {
        splitter->setProperty("quickLoadBoxSplitter", true);
        // A splitter would take all the tool bar's spare room; this one is as wide as
        // the box wants, plus a little room right of the handle for the next drag.
        splitter->setSizePolicy(QSizePolicy::Fixed, splitter->sizePolicy().verticalPolicy());
        delete splitter->replaceWidget(1, new SplitterSlack);
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 0);
        splitter->installEventFilter(this);
        connect(splitter, &QSplitter::splitterMoved, this,
                &TPlaylistQuickAccess::QuickLoadBoxSplitterMoved);
    }
    splitter->updateGeometry();
    fitSplitter(splitter);
}

void TPlaylistQuickAccess::fitSplitter(QSplitter *splitter) {
    const QSignalBlocker quiet(splitter);
    splitter->setSizes(
        {m_boxWidth, std::max(0, splitter->width() - m_boxWidth - splitter->handleWidth())});
}

bool TPlaylistQuickAccess::eventFilter(QObject *watched, QEvent *event) {
    // The tool bar sized the splitter anew: the box keeps its width, the slack the rest.
    if (event->type() == QEvent::Resize && m_box && watched == m_box->parentWidget())
        fitSplitter(static_cast<QSplitter *>(watched));
    return QObject::eventFilter(watched, event);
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
