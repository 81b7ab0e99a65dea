#pragma once

#include "playlists/playlistfavorites.h"
#include "playlists/playlisttree.h"
#include "playlists/ui/playlisttreebox.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class MainFrame;
class QAction;
class QSplitter;
class TPlaylistFiles;
struct TOrdnerVerwaltung;
struct TSettingsRecord;

// The tool bar's quick ways to a playlist: the tree box with its splitter, and the
// favourites (menu "Favoriten", the drop-down of `FavoritenButton`). Keeps the box and the
// playlist the main window's `PlaylistErase` deletes in step.
class TPlaylistQuickAccess : public QObject {
    Q_OBJECT
public:
    // "Favoriten löschen": one flag per favourite, set for those to remove.
    using FavoritesDelDialog = std::function<QList<bool>(const QStringList &favorites)>;

    static constexpr int minBoxWidth = 195;

    TPlaylistQuickAccess(MainFrame &frame, TPlaylistFiles &files, TSettingsRecord &settings,
                         const TOrdnerVerwaltung &folders, QObject *parent = nullptr);
    ~TPlaylistQuickAccess() override;

    // The box; the caller puts it into the window (TForm1::setPlaylistTreeBox), which then
    // owns it.
    TPlaylistTreeBox *treeBox() const { return m_box; }

    // --- tree box ---
    // At start, once the settings are loaded: the box's width, and its tree read from the
    // playlist folder.
    void fillPlaylistTree();
    // When the manager closes: its tree (without "[..]"); the box then selects the current
    // playlist.
    void setTree(const PlaylistTree &tree);
    QStringList PlaylistTreeViewFindItem(const QString &path);
    void PlaylistTreeSaveItem(const QString &path);
    void PlaylistTreeViewChange();
    void PlaylistTreeViewDropUp();

    // The splitter right of the box may not widen it while the erase button's right edge
    // plus 20 already reaches the window's client width.
    static bool QuickLoadBoxSplitterCanResize(int oldWidth, int newWidth, int eraseButtonRight,
                                              int clientWidth);
    void QuickLoadBoxSplitterMoved();
    // Sets the box (and its pop-up) to `width`, at least 195.
    void applyBoxWidth(int width);

    // --- favourites ---
    const TPlaylistFavorites &favorites() const { return m_favorites; }
    void FavoritesAdd(const QString &path);
    void mm_FavoritesAddClick();
    void mm_FavoritesDelClick();
    // Loads a favourite; one that cannot be loaded leaves the list. False then.
    bool PlayListFavoritesMRUClick(const QString &path);
    // Replaces the real "Favoriten löschen" window (tests).
    void setFavoritesDelDialog(FavoritesDelDialog dialog) { m_delDialog = std::move(dialog); }

    // While a CD is shown: the box, the favourites button and the manager's action are
    // out of reach (the recent menu follows PlaylistController::setCdMode).
    void setCdMode(bool on);

Q_SIGNALS:
    // The favourites changed; the manager's "Favoriten löschen" follows `any`.
    void favoritesChanged(bool any);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitSplitter(QSplitter *splitter);
    void favoritesUpdated();
    void followSelectedPlaylist(const QString &path);

    MainFrame &m_frame;
    TPlaylistFiles &m_files;
    TSettingsRecord &m_settings;
    const TOrdnerVerwaltung &m_folders;
    TPlaylistFavorites m_favorites;
    QPointer<TPlaylistTreeBox> m_box;
    QList<QAction *> m_favoriteActions;
    FavoritesDelDialog m_delDialog;
    int m_boxWidth;
};
