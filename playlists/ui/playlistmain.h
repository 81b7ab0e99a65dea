#pragma once

#include "metadata/coverview.h"
#include "playlists/playlistoperations.h"
#include "playlists/ui/playlistmanageraccess.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QMainWindow;
class QMenu;
class QSplitter;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class Prompter;
class TPlaylistFiles;
class UserValueStore;
struct TSettingsRecord;

// "Playlistenverwaltung": the playlist folder as a tree of categories and playlists, the
// selected playlist's entries with what the disk says about them, and the commands on
// both. The searches and maintenance tools, the song copy and the favourites are attached
// from outside (setToolHandler); the window only enables and calls them.
class TPlayListMain : public QDialog, public PlaylistManagerAccess {
    Q_OBJECT
public:
    struct Context {
        QString playlistFolder;    // ends with "/"
        TSettingsRecord &settings; // `PlayList Optionen` and the relative-path option
        TPlaylistFiles &files;     // "Öffnen..." and the loaded playlist's name
        Prompter &prompter;
        UserValueStore *userValues = nullptr; // the contents list's column order
        bool gridLines = false;               // as the main file list
    };
    // Text input ("Eingabe"): the answer, or nothing when cancelled.
    using AskText =
        std::function<std::optional<QString>(const QString &title, const QString &prompt)>;

    explicit TPlayListMain(const Context &context, QWidget *parent = nullptr);
    ~TPlayListMain() override;

    // The command behind an action of another part: "acn_CopyPlaylist", the tools
    // ("acn_Rescan", "acn_SearchSoundFile", "acn_SearchSoundFileNext",
    // "acn_SearchPlaylist", "acn_SearchPlaylistNext", "acn_SearchPlaylistsOnDrive",
    // "acn_AutoPlaylists", "mi_FindFile", "mi_FindAllFiles"), the favourites
    // ("mi_FavoritesAdd", "mi_FavoritesDel") and "acn_Help". An action without one stays
    // disabled.
    void setToolHandler(const QString &actionName, std::function<void()> handler);
    // Runs when a playlist with entries is selected while an automatic rescan is ticked.
    void setAutoRescan(std::function<void()> rescan) { m_autoRescan = std::move(rescan); }
    // The favourites list's entries, shown in the favourites button's menu while open.
    void setFavoritesMenu(QMenu *menu) { m_favoritesList = menu; }
    // "Favoriten löschen" needs favourites.
    void setFavoritesDeleteAllowed(bool on);
    void setTextInput(AskText ask) { m_askText = std::move(ask); }
    // Runs when the window closes, with the tree as shown (without "[..]") for the tool
    // bar's tree box. (A function, not a signal: the recursive tree is no meta type.)
    void setClosedWithTree(std::function<void(const PlaylistTree &)> closed) {
        m_closedWithTree = std::move(closed);
    }

    QAction *action(const QString &name) const;
    // The tool bar's button of an action (pop-ups open below it), or null.
    QWidget *toolButton(const QString &actionName) const;
    QTreeWidget *treeWidget() const { return m_tree; }
    QTableWidget *contentsWidget() const { return m_contents; }
    QString statusText(int panel) const;
    // The cover thumbnail's title ("kein Cover" without one).
    QString coverTitle() const;

    // --- the commands, callable directly ---
    void acn_NewExecute();
    void acn_EraseExecute();
    void acn_ReloadExecute();
    void acn_LoadPlaylistExecute();
    void acn_KlonPlaylistExecute();
    void mi_RemoveReadOnlyExecute(bool allRows);
    void mi_RemoveEntryExecute();
    // The end of a drag: `node` into the category `target` (empty: the playlist folder).
    bool moveNode(const QStringList &node, const QStringList &target);

    // --- PlaylistManagerAccess ---
    QWidget *window() override { return this; }
    QString playlistFolder() const override { return m_folder; }
    PlaylistTree tree() const override;
    QStringList selectedNode() const override;
    QString selectedPath() const override { return m_selectedPath; }
    QList<PlaylistContentRow> rows() const override { return m_rows; }
    int focusedRow() const override;
    void selectNode(const QStringList &texts) override;
    void showRows(const QList<PlaylistContentRow> &rows) override;
    void selectRow(int row) override;
    void collapseAll() override;
    void rebuildTree() override { acn_ReloadExecute(); }
    void showStatus(const QString &text) override;
    void setToolEnabled(const QString &actionName, bool on) override;
    bool fileNameAsTitle() const override;
    bool findFullWord() const override;
    bool autoRescanSubFolders() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void createActions();
    void createMenus();
    void createWidgets();
    void readOptions();
    void writeOptions();
    void buildTree();
    void nodeSelected();
    void fillContents(const QString &playlistPath);
    void addRows(const QList<PlaylistContentRow> &rows, int firstIndex);
    void showTotals();
    void rowFocused();
    void showCover(int row);
    void updateActions();
    void sortTree();
    void nodeEdited(QTreeWidgetItem *item);
    void PlaylistSortSetSortMode();
    void AutoSpaltenbreiteSet(bool on);
    void readColumnOrder();
    void writeColumnOrder();
    QStringList nodeOf(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *itemOf(const QStringList &texts) const;
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &text, bool playlist);
    bool isPlaylistItem(const QTreeWidgetItem *item) const;
    bool isRootItem(const QTreeWidgetItem *item) const;
    void runTool(const QString &name);

    QString m_folder;
    TSettingsRecord &m_settings;
    TPlaylistFiles &m_files;
    Prompter &m_prompter;
    UserValueStore *m_userValues;
    TPlaylistOperations m_operations;
    AskText m_askText;
    std::function<void()> m_autoRescan;
    std::function<void(const PlaylistTree &)> m_closedWithTree;
    QHash<QString, std::function<void()>> m_toolHandlers;
    QHash<QString, QAction *> m_actions;
    QMenu *m_favoritesList = nullptr;
    bool m_favoritesDeleteAllowed = false;

    QMainWindow *m_frame = nullptr; // gives the tool bar its docks
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_favoritesButton = nullptr;
    QSplitter *m_splitter = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTableWidget *m_contents = nullptr;
    QMenu *m_entryMenu = nullptr;
    QMenu *m_treeMenu = nullptr;
    QMenu *m_favoritesMenu = nullptr;
    QList<QLabel *> m_panels;
    QLabel *m_coverPicture = nullptr;
    QLabel *m_coverCaption = nullptr;
    TCoverView m_coverView;
    QActionGroup *m_autoRescanGroup = nullptr;

    QString m_selectedPath;
    QList<PlaylistContentRow> m_rows; // in the playlist's order
    qint64 m_totalBytes = 0;
    qint64 m_totalSeconds = 0;
    int m_fillGeneration = 0; // a newer selection ends an older fill
    bool m_building = false;  // no selection handling and no rename while the tree fills
    bool m_shownOnce = false;
    bool m_closing = false;
};
