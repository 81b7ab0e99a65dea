/*
 * Runs the dialog that manages playlists: a tree of categories and playlists on the left, the
 * chosen playlist's files on the right. Tree items are turned into lists of texts, which the
 * operations object maps to paths; after an operation succeeds, the tree is adjusted to its
 * result. Selecting a node clears the table and fills it in chunks while window events keep
 * running, so a generation counter tells a fill when it is outdated. A building flag mutes the
 * tree's signals while code changes it. Actions are registered by name, and updateActions derives
 * most enabled states from the selection, the rows and the handlers.
 */
#include "playlists/ui/playlistmain.h"

#include "core/numberformat.h"
#include "core/prompter.h"
#include "core/settingsrecord.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "outside/uservaluestore.h"
#include "playlists/playlistfiles.h"
#include "playlists/playlistformat.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The root kind is 0, which is also what an unset KindRole reads as, so a new item needs its kind
// set before it is tested or sorted.
enum NodeKind { RootNode = 0, CategoryNode = 1, PlaylistNode = 2 };
constexpr int KindRole = Qt::UserRole;
constexpr int TextRole = Qt::UserRole + 1; // the text the file system knows
constexpr int RowRole = Qt::UserRole + 2;  // a table row's index in the playlist
// Set on the length cells only; a cell without it is compared by its text.
constexpr int SortRole = Qt::UserRole + 3;
// Must agree with the header labels, with the cells built in addRows and with the stored column
// order, which is rejected unless it has this many entries.
constexpr int ColumnCount = 8;
constexpr int FillChunk = 200; // rows read between two looks at the window's events
const QString columnOrderKey = QStringLiteral("PlayListenVerwaltung/Columns/ColSizes");

// "[..]" first, then by text ignoring case; equal texts by their exact spelling.
class NodeItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Used by the ascending sort of the tree. For "abba" and "Abba" the first comparison gives 0,
    // so the exact spelling decides and "Abba" comes first, which keeps the order of such pairs
    // stable between sorts.
    bool operator<(const QTreeWidgetItem &other) const override {
        if (data(0, KindRole).toInt() == RootNode)
            return true;
        if (other.data(0, KindRole).toInt() == RootNode)
            return false;
        const int c = text(0).compare(other.text(0), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : text(0) < other.text(0);
    }
};

// Sorts lengths by their seconds, the rest by text ignoring case.
class CellItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    // Seconds are needed because text would put "10:05" before "9:30". Both cells must carry a
    // number; otherwise the texts are compared.
    bool operator<(const QTableWidgetItem &other) const override {
        const QVariant mine = data(SortRole), theirs = other.data(SortRole);
        if (mine.isValid() && theirs.isValid())
            return mine.toLongLong() < theirs.toLongLong();
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

// Drops are the manager's moves: the tree never moves an item by itself.
class PlaylistTreeWidget : public QTreeWidget {
public:
    // Asked during the drag and again at the drop. Either item may be null, for instance when the
    // pointer is over the blank area below the tree. Without this hook no drop is taken.
    std::function<bool(QTreeWidgetItem *, QTreeWidgetItem *)> accepts;
    std::function<void(QTreeWidgetItem *, QTreeWidgetItem *)> dropped;
    std::function<void(const QString &)> dragging;

protected:
    void dragMoveEvent(QDragMoveEvent *event) override {
        // The current item stands for the dragged one. Drags that start in another widget are
        // refused, since their source would have nothing to do with this tree's current item.
        QTreeWidgetItem *source = currentItem();
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        if (event->source() == this && source && dragging)
            dragging(source->text(0));
        if (event->source() == this && accepts && accepts(source, target))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent *event) override {
        QTreeWidgetItem *source = currentItem();
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        // Ignoring the action keeps the view from removing the dragged row itself.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        // The target is checked afresh here, as the answer given during the move belonged to an
        // earlier pointer position.
        if (event->source() == this && accepts && accepts(source, target) && dropped)
            dropped(source, target);
    }
};

} // namespace

TPlayListMain::TPlayListMain(const Context &context, QWidget *parent)
    : QDialog(parent), m_folder(context.playlistFolder), m_settings(context.settings),
      m_files(context.files), m_prompter(context.prompter), m_userValues(context.userValues),
      m_operations(context.playlistFolder, &context.files.lastPlaylistName()) {
    // The tree reader gets the folder with its closing slash, whichever way the caller wrote it.
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
    setObjectName(QStringLiteral("PlayListMain"));
    setWindowTitle(QStringLiteral("Playlistenverwaltung"));
    setModal(true);
    setMinimumSize(320, 200);
    // An empty optional means cancelled, which keeps it apart from an empty text confirmed with
    // OK. The member is a function object, so the question can be answered without this dialog.
    m_askText = [this](const QString &title, const QString &prompt) -> std::optional<QString> {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, title, prompt, QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    // The order matters. The tool bar and menus look up actions that must exist, createMenus needs
    // the inner window and the favourites menu from createWidgets, and readOptions ticks options
    // that createMenus registers. updateActions comes last because it reads the tree, the table
    // and the actions.
    createActions();
    createWidgets();
    createMenus();
    readOptions();
    m_contents->setShowGrid(context.gridLines);
    updateActions();
}

TPlayListMain::~TPlayListMain() = default;

void TPlayListMain::createActions() {
    // Creates an action owned by the dialog and registers it under its object name, the key by
    // which the tool bar, the menus and updateActions find it. SP_CustomBase serves as the mark
    // for "no icon".
    const auto make = [this](const char *name, const QString &text, const QString &tip,
                             QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!tip.isEmpty())
            a->setToolTip(tip);
        if (icon != QStyle::SP_CustomBase)
            a->setIcon(style()->standardIcon(icon));
        m_actions.insert(a->objectName(), a);
        return a;
    };
    connect(make("acn_New", QStringLiteral("Neue Kategorie"), {}, QStyle::SP_FileDialogNewFolder),
            &QAction::triggered, this, &TPlayListMain::acn_NewExecute);
    connect(make("acn_Erase", QStringLiteral("Löschen"),
                 QStringLiteral("Kategorie/Playliste löschen"), QStyle::SP_TrashIcon),
            &QAction::triggered, this, &TPlayListMain::acn_EraseExecute);
    connect(make("acn_ExpandAll", QStringLiteral("Zweige auseinanderklappen"), {},
                 QStyle::SP_ToolBarVerticalExtensionButton),
            &QAction::triggered, this, [this] {
                showStatus(QStringLiteral("Playlisten/Kategorien expandiert."));
                m_tree->expandAll();
                showStatus(QString());
            });
    connect(make("acn_CollapseAll", QStringLiteral("Zweige zusammenklappen"), {},
                 QStyle::SP_ToolBarHorizontalExtensionButton),
            &QAction::triggered, this, [this] {
                showStatus(QStringLiteral("Playlisten/Kategorien Zusammengeklappt."));
                collapseAll();
                showStatus(QString());
            });
    connect(
        make("acn_Reload", QStringLiteral("Kategorien neu einlesen"), {}, QStyle::SP_BrowserReload),
        &QAction::triggered, this, &TPlayListMain::acn_ReloadExecute);
    connect(make("acn_LoadPlaylist", QStringLiteral("Öffnen..."),
                 QStringLiteral("Playlistenverwaltung schließen und aktuelle Playliste laden..."),
                 QStyle::SP_DialogOpenButton),
            &QAction::triggered, this, &TPlayListMain::acn_LoadPlaylistExecute);
    make("acn_CopyPlaylist", QStringLiteral("Kopieren"),
         QStringLiteral("Kopiert die Dateien der aktuelle Playliste an einem anderen "
                        "Ordner/Laufwerk. (z.Bsp USB Stick)"),
         QStyle::SP_DriveFDIcon);
    connect(make("acn_KlonPlaylist", QStringLiteral("Klonen"), {}, QStyle::SP_FileLinkIcon),
            &QAction::triggered, this, &TPlayListMain::acn_KlonPlaylistExecute);
    make("acn_Rescan", QStringLiteral("Rescan"), QStringLiteral("Playliste neu einlesen"),
         QStyle::SP_BrowserReload);
    make("acn_SearchSoundFile", QStringLiteral("Suche Sounddatei"),
         QStringLiteral("Sounddatei in Playliste suchen / Dateiname oder ID3 Tag"),
         QStyle::SP_FileDialogContentsView);
    make("acn_SearchSoundFileNext", QStringLiteral("Weitersuchen Sounddatei"), {},
         QStyle::SP_ArrowForward);
    make("acn_SearchPlaylist", QStringLiteral("Playliste suchen"), {},
         QStyle::SP_FileDialogDetailedView);
    make("acn_SearchPlaylistNext", QStringLiteral("Playliste weitersuchen"),
         QStringLiteral("Nach Playlisten weitersuchen"), QStyle::SP_ArrowForward);
    make("acn_SearchPlaylistsOnDrive", QStringLiteral("Playliste auf LW suchen"),
         QStringLiteral("Playlisten auf dem lokalen Laufwerk suchen"), QStyle::SP_DriveHDIcon);
    make("acn_AutoPlaylists", QStringLiteral("Automatisch Playlisten erzeugen"),
         QStringLiteral("Songs auf einem Laufwerk suchen und autom. Playlisten erzeugen"),
         QStyle::SP_FileDialogListView);
    make("acn_Help", QStringLiteral("Hilfe"), {}, QStyle::SP_DialogHelpButton);

    // The flag chooses between the focused row (false) and all rows of the playlist (true).
    connect(make("mi_RemoveReadOnly", QStringLiteral("Schreibschutz entfernen"), {}),
            &QAction::triggered, this, [this] { mi_RemoveReadOnlyExecute(false); });
    connect(make("mi_RemoveReadOnlyAll", QStringLiteral("Schreibschutz für alle entfernen"), {}),
            &QAction::triggered, this, [this] { mi_RemoveReadOnlyExecute(true); });
    make("mi_FindFile", QStringLiteral("Datei suchen"), {});
    make("mi_FindAllFiles", QStringLiteral("Alle Dateien suchen"), {});
    connect(make("mi_RemoveEntry", QStringLiteral("Datei aus Playliste entfernen"), {}),
            &QAction::triggered, this, &TPlayListMain::mi_RemoveEntryExecute);
    make("mi_FavoritesAdd", QStringLiteral("Favoriten hinzufügen"), {});
    make("mi_FavoritesDel", QStringLiteral("Favoriten löschen"), {});

    // The commands of other parts run through their handlers.
    for (const char *name :
         {"acn_CopyPlaylist", "acn_Rescan", "acn_SearchSoundFile", "acn_SearchSoundFileNext",
          "acn_SearchPlaylist", "acn_SearchPlaylistNext", "acn_SearchPlaylistsOnDrive",
          "acn_AutoPlaylists", "mi_FindFile", "mi_FindAllFiles", "mi_FavoritesAdd",
          "mi_FavoritesDel", "acn_Help"}) {
        // The name is stored as a QString and captured by value, and the handler is looked up at
        // the click. A handler registered or replaced after construction therefore works without a
        // new connection.
        const QString actionName = QLatin1String(name);
        connect(m_actions.value(actionName), &QAction::triggered, this,
                [this, actionName] { runTool(actionName); });
    }
    // The continuations are enabled by their searches.
    m_actions.value(QStringLiteral("acn_SearchPlaylistNext"))->setEnabled(false);
    m_actions.value(QStringLiteral("acn_SearchSoundFileNext"))->setEnabled(false);
}

void TPlayListMain::createWidgets() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new QMainWindow(this);
    // A main window is always made a window of its own; inside the dialog it is a child.
    m_frame->setWindowFlags(Qt::Widget);
    layout->addWidget(m_frame);

    // The local pointer keeps the concrete type, because the hooks set below are not members of
    // QTreeWidget.
    auto *tree = new PlaylistTreeWidget;
    m_tree = tree;
    m_tree->setObjectName(QStringLiteral("tv_PlayLists"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The root can receive nodes but not be moved, a playlist can be moved but not receive, and a
    // node is not dropped on itself. Whether the move works on disk is decided later by the
    // operation.
    tree->accepts = [this](QTreeWidgetItem *source, QTreeWidgetItem *target) {
        return source && target && !isRootItem(source) && !isPlaylistItem(target) &&
               source != target;
    };
    // Items are converted to text paths here, so a drop takes the same way as a direct call of
    // moveNode.
    tree->dropped = [this](QTreeWidgetItem *source, QTreeWidgetItem *target) {
        moveNode(nodeOf(source), nodeOf(target));
    };
    tree->dragging = [this](const QString &text) { showStatus(text); };
    // While m_building is set the tree is being changed by code. Without the test, each step of a
    // rebuild could read a playlist, and in the handler below a text set by code would be taken
    // for a rename by the user.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_building)
            nodeSelected();
    });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_building)
            nodeEdited(item);
    });

    m_contents = new QTableWidget(0, ColumnCount);
    m_contents->setObjectName(QStringLiteral("lb_PlayListsInhalt"));
    m_contents->setHorizontalHeaderLabels({QStringLiteral("Titel"), QStringLiteral("Interpret"),
                                           QStringLiteral("Album"), QStringLiteral("Genre"),
                                           QStringLiteral("Länge"), QStringLiteral("Dateiname"),
                                           QStringLiteral("ReadOnly"), QStringLiteral("Found")});
    m_contents->verticalHeader()->hide();
    m_contents->horizontalHeader()->setSectionsMovable(true);
    m_contents->horizontalHeader()->setSortIndicatorShown(true);
    m_contents->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_contents->setSelectionMode(QAbstractItemView::SingleSelection);
    m_contents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_contents->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_contents, &QTableWidget::currentCellChanged, this, [this] { rowFocused(); });
    // With sorting enabled the view already sorts on a header click, so only the other case is
    // handled here. That sort is made once and leaves sorting disabled, so rows added later are
    // not sorted in.
    connect(m_contents->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        // Without "Playliste Sortieren" the playlist's order stays until a click.
        if (!m_contents->isSortingEnabled())
            m_contents->sortByColumn(col, m_contents->horizontalHeader()->sortIndicatorOrder());
    });

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_contents, 1);
    auto *coverRow = new QHBoxLayout;
    m_coverPicture = new QLabel;
    m_coverPicture->setObjectName(QStringLiteral("CoverThumbnail"));
    m_coverPicture->setFixedSize(64, 64);
    m_coverPicture->setFrameShape(QFrame::StyledPanel);
    m_coverPicture->setAlignment(Qt::AlignCenter);
    m_coverCaption = new QLabel(QStringLiteral("kein Cover"));
    coverRow->addWidget(m_coverPicture);
    coverRow->addWidget(m_coverCaption, 1);
    rightLayout->addLayout(coverRow);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(right);
    // Extra width goes to the contents side; the tree keeps its width when the window grows.
    m_splitter->setStretchFactor(1, 1);
    m_frame->setCentralWidget(m_splitter);

    auto *status = new QStatusBar;
    status->setSizeGripEnabled(false);
    // Panel 0 stretches and carries the messages. Panels 1 to 3 hold the number of files, their
    // size and the playing time, and are addressed by these indexes elsewhere.
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        status->addWidget(label, i == 0 ? 1 : 0);
        m_panels << label;
    }
    m_frame->setStatusBar(status);

    m_toolBar = new QToolBar(QStringLiteral("Werkzeuge"));
    m_toolBar->setObjectName(QStringLiteral("PlaylistManagerToolBar"));
    // "-" stands for a separator. Other names must already be registered, because an unknown one
    // would look up a null action.
    for (const char *name :
         {"acn_New", "acn_Erase", "-", "acn_ExpandAll", "acn_CollapseAll", "acn_Reload", "-",
          "acn_LoadPlaylist", "acn_CopyPlaylist", "acn_KlonPlaylist", "acn_Rescan", "-",
          "acn_SearchSoundFile", "acn_SearchSoundFileNext", "acn_SearchPlaylist",
          "acn_SearchPlaylistNext", "acn_SearchPlaylistsOnDrive", "acn_AutoPlaylists", "-"}) {
        if (qstrcmp(name, "-") == 0)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(m_actions.value(QLatin1String(name)));
    }
    m_favoritesMenu = new QMenu(QStringLiteral("Favoriten"), this);
    m_favoritesMenu->setObjectName(QStringLiteral("FavoritesMenu"));
    // Filled anew at each opening, so it shows the main window's current favourites. QMenu::clear
    // deletes only actions that the menu owns and no other widget shows; the two commands belong
    // to the dialog and survive.
    connect(m_favoritesMenu, &QMenu::aboutToShow, this, [this] {
        m_favoritesMenu->clear();
        m_favoritesMenu->addAction(action(QStringLiteral("mi_FavoritesAdd")));
        m_favoritesMenu->addAction(action(QStringLiteral("mi_FavoritesDel")));
        // The favourites themselves stay the main window's: only shown here.
        if (m_favoritesList && !m_favoritesList->actions().isEmpty()) {
            m_favoritesMenu->addSeparator();
            m_favoritesMenu->addActions(m_favoritesList->actions());
        }
    });
    m_favoritesButton = new QToolButton;
    m_favoritesButton->setObjectName(QStringLiteral("FavoritenButton"));
    m_favoritesButton->setText(QStringLiteral("Favoriten"));
    m_favoritesButton->setIcon(style()->standardIcon(QStyle::SP_DirLinkIcon));
    m_favoritesButton->setMenu(m_favoritesMenu);
    m_favoritesButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(m_favoritesButton);
    m_toolBar->addAction(action(QStringLiteral("acn_Help")));
}

void TPlayListMain::createMenus() {
    QMenuBar *bar = m_frame->menuBar();
    QMenu *playlists = bar->addMenu(QStringLiteral("&Playlisten"));
    for (const char *name :
         {"acn_New", "acn_Erase", "-", "acn_ExpandAll", "acn_CollapseAll", "acn_Reload", "-",
          "acn_LoadPlaylist", "acn_CopyPlaylist", "acn_KlonPlaylist", "-", "acn_Rescan",
          "acn_SearchSoundFile", "acn_SearchSoundFileNext", "acn_SearchPlaylist",
          "acn_SearchPlaylistNext", "acn_SearchPlaylistsOnDrive", "acn_AutoPlaylists"}) {
        if (qstrcmp(name, "-") == 0)
            playlists->addSeparator();
        else
            playlists->addAction(m_actions.value(QLatin1String(name)));
    }
    // The same menu object serves the menu bar and the tool button, so the refill on opening
    // covers both.
    bar->addMenu(m_favoritesMenu);

    QMenu *options = bar->addMenu(QStringLiteral("&Optionen"));
    options->setObjectName(QStringLiteral("OptionsMenu"));
    // Creates a checkable entry and registers it, which lets readOptions and writeOptions reach it
    // by name.
    const auto option = [this, options](const char *name, const QString &text) {
        QAction *a = options->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        m_actions.insert(a->objectName(), a);
        return a;
    };
    option("mi_NoIDTagFilenameasTitel", QStringLiteral("Kein ID3-Tag, Dateiname = Titel"));
    option("mi_FindFullWord", QStringLiteral("Bei Playlistensuche nur \"ganze Wörter\" suchen"));
    // Switching on expands the present tree at once. Switching off leaves the branches as they are
    // and matters at the next rebuild.
    connect(option("mi_AutoFullExpand", QStringLiteral("Immer alle Zweige erweitern")),
            &QAction::toggled, this, [this](bool on) {
                if (on)
                    m_tree->expandAll();
            });
    connect(option("mi_PlaylistSort", QStringLiteral("Playliste Sortieren")), &QAction::toggled,
            this, &TPlayListMain::PlaylistSortSetSortMode);
    connect(option("mi_AutoColSize", QStringLiteral("Automatische Spaltenbreite")),
            &QAction::toggled, this, &TPlayListMain::AutoSpaltenbreiteSet);
    QMenu *rescan = options->addMenu(QStringLiteral("Automatisch Rescan"));
    m_autoRescanGroup = new QActionGroup(this);
    // ExclusiveOptional lets the user untick the chosen entry, so "no automatic rescan" needs no
    // third entry.
    m_autoRescanGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const auto &[name, text] :
         {std::pair{"mi_AutoRescan", QStringLiteral("Nur im Hauptordnern")},
          std::pair{"mi_AutoRescanwithSubOrdner", QStringLiteral("Im Haupt- und Subordnern")}}) {
        QAction *a = rescan->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        m_autoRescanGroup->addAction(a);
        m_actions.insert(a->objectName(), a);
    }
    options->addSeparator();
    option("mi_SavePlaylistwithRelativePath",
           QStringLiteral("Einträge in Playlisten relativ zum Arbeitsordner speichern"));
    bar->addMenu(QStringLiteral("&Hilfe"))->addAction(action(QStringLiteral("acn_Help")));

    m_entryMenu = new QMenu(this);
    m_entryMenu->setObjectName(QStringLiteral("EntryMenu"));
    for (const char *name : {"mi_RemoveReadOnly", "mi_RemoveReadOnlyAll", "-", "mi_FindFile",
                             "mi_FindAllFiles", "-", "mi_RemoveEntry"}) {
        if (qstrcmp(name, "-") == 0)
            m_entryMenu->addSeparator();
        else
            m_entryMenu->addAction(m_actions.value(QLatin1String(name)));
    }
    // Scroll areas report this position in coordinates of their viewport, so the viewport has to
    // do the mapping; the table itself would be off by the header's height.
    connect(m_contents, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        m_entryMenu->popup(m_contents->viewport()->mapToGlobal(pos));
    });
    m_treeMenu = new QMenu(this);
    auto *reload = new QAction(QStringLiteral("Reload Kategorien/Playlisten"), m_treeMenu);
    connect(reload, &QAction::triggered, this, &TPlayListMain::acn_ReloadExecute);
    m_treeMenu->addActions({action(QStringLiteral("acn_New")), action(QStringLiteral("acn_Erase")),
                            action(QStringLiteral("acn_KlonPlaylist"))});
    m_treeMenu->addSeparator();
    m_treeMenu->addAction(reload);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_treeMenu->popup(m_tree->viewport()->mapToGlobal(pos)); });
}

// --- options ---

void TPlayListMain::readOptions() {
    const TSettingsRecord::PlaylistManager &o = m_settings.playlistManager;
    action(QStringLiteral("mi_NoIDTagFilenameasTitel"))->setChecked(o.noIDTagFilenameasTitel);
    action(QStringLiteral("mi_FindFullWord"))->setChecked(o.findFullWord);
    action(QStringLiteral("mi_AutoFullExpand"))->setChecked(o.autoFullExpand);
    action(QStringLiteral("mi_PlaylistSort"))->setChecked(o.playlistSort);
    action(QStringLiteral("mi_AutoColSize"))->setChecked(o.autoColSize);
    // Both ticked in a hand-edited file: the first one wins.
    action(QStringLiteral("mi_AutoRescan"))->setChecked(o.autoRescan);
    action(QStringLiteral("mi_AutoRescanwithSubOrdner"))
        ->setChecked(o.autoRescanwithSubOrdner && !o.autoRescan);
    action(QStringLiteral("mi_SavePlaylistwithRelativePath"))
        ->setChecked(m_settings.options.savePlaylistwithRelativePath);
    // The toggled signal comes only when a tick changes. An option that was already in the wanted
    // state would not reach the table, so both settings are applied directly.
    PlaylistSortSetSortMode();
    AutoSpaltenbreiteSet(o.autoColSize);

    // The index is the stored side: 0 left, 1 right, 2 top, 3 bottom. The switch in writeOptions
    // maps back with the same numbers, so the two must be changed together.
    static const Qt::ToolBarArea areas[] = {Qt::LeftToolBarArea, Qt::RightToolBarArea,
                                            Qt::TopToolBarArea, Qt::BottomToolBarArea};
    // A stored value outside 1 to 3 falls back to 0, the left side, and so stays inside the array.
    const int side = (o.dockedPos >= 1 && o.dockedPos <= 3) ? o.dockedPos : 0;
    // A floating tool bar comes back docked on its side: floating is the user's drag.
    m_frame->addToolBar(areas[side], m_toolBar);
    m_toolBar->setOrientation(side <= 1 ? Qt::Vertical : Qt::Horizontal);

    // Without a primary screen a fixed rectangle stands in, which matters only when no window
    // width is stored.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    // A stored width of 0 or less means the full available width. With width 1000 and splitter 300
    // the sides get 300 and 700; with splitter 5 they get 20 and 995, so neither side starts out
    // invisible.
    const int width = o.windowWidth > 0 ? o.windowWidth : screen.width();
    resize(qMax(width, 320), qMax(o.windowHeight, 200));
    move(o.windowLeft, o.windowTop);
    m_splitter->setSizes({qMax(o.splitterPos, 20), qMax(width - o.splitterPos, 100)});
}

// Copies the window's state into the settings record in memory and stores the column order in the
// user values. It runs at every close through done, whether accepted or not.
void TPlayListMain::writeOptions() {
    TSettingsRecord::PlaylistManager &o = m_settings.playlistManager;
    o.noIDTagFilenameasTitel = fileNameAsTitle();
    o.findFullWord = findFullWord();
    o.autoFullExpand = action(QStringLiteral("mi_AutoFullExpand"))->isChecked();
    o.playlistSort = action(QStringLiteral("mi_PlaylistSort"))->isChecked();
    o.autoColSize = action(QStringLiteral("mi_AutoColSize"))->isChecked();
    o.autoRescan = action(QStringLiteral("mi_AutoRescan"))->isChecked();
    o.autoRescanwithSubOrdner = autoRescanSubFolders();
    // The old position serves as default in case the splitter reports no sizes.
    o.splitterPos = m_splitter->sizes().value(0, o.splitterPos);
    o.docked = !m_toolBar->isFloating();
    // While the bar floats, dockedPos keeps its last value, which is the side where the bar docks
    // at the next opening.
    if (o.docked) {
        switch (m_frame->toolBarArea(m_toolBar)) {
        case Qt::RightToolBarArea:
            o.dockedPos = 1;
            break;
        case Qt::TopToolBarArea:
            o.dockedPos = 2;
            break;
        case Qt::BottomToolBarArea:
            o.dockedPos = 3;
            break;
        default:
            o.dockedPos = 0;
            break;
        }
    }
    const QRect frame = geometry();
    o.windowLeft = frame.x();
    o.windowTop = frame.y();
    o.windowWidth = frame.width();
    o.windowHeight = frame.height();
    m_settings.options.savePlaylistwithRelativePath =
        action(QStringLiteral("mi_SavePlaylistwithRelativePath"))->isChecked();
    writeColumnOrder();
}

void TPlayListMain::readColumnOrder() {
    if (!m_userValues)
        return;
    const QStringList parts =
        m_userValues->value(columnOrderKey).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The text is accepted only as a complete permutation of 0 to 7: no gaps, no repeats, nothing
    // out of range. It is checked in full before a column moves, so a bad text cannot leave a
    // half-changed order. "5,0,1,2,3,4,6,7" puts the file name first.
    QList<int> order;
    for (const QString &part : parts) {
        bool ok = false;
        const int column = part.toInt(&ok);
        if (!ok || column < 0 || column >= ColumnCount || order.contains(column))
            return; // a damaged text keeps the built-in order
        order << column;
    }
    if (order.size() != ColumnCount)
        return;
    // Places are filled from left to right. The column wanted next is at its target or to the
    // right of it, so moving it does not disturb the places already filled.
    QHeaderView *header = m_contents->horizontalHeader();
    for (int visual = 0; visual < ColumnCount; ++visual)
        header->moveSection(header->visualIndex(order.at(visual)), visual);
}

void TPlayListMain::writeColumnOrder() {
    if (!m_userValues)
        return;
    // Lists the logical column at each visual place, the form that readColumnOrder expects.
    QStringList order;
    for (int visual = 0; visual < ColumnCount; ++visual)
        order << QString::number(m_contents->horizontalHeader()->logicalIndex(visual));
    m_userValues->setValue(columnOrderKey, order.join(QLatin1Char(',')));
    m_userValues->sync();
}

void TPlayListMain::PlaylistSortSetSortMode() {
    const bool sorted = action(QStringLiteral("mi_PlaylistSort"))->isChecked();
    // Switching on sorts at once by the header's current sort column. Switching off leaves the
    // rows in the order they have, since the playlist's order comes back only with a new fill.
    m_contents->setSortingEnabled(sorted);
}

void TPlayListMain::AutoSpaltenbreiteSet(bool on) {
    if (!on)
        return;
    // Covers title to file name; the ReadOnly and Found columns keep their width. The fit is made
    // once per call, so fillContents calls it again after a complete fill.
    for (int column = 0; column < 6; ++column)
        m_contents->resizeColumnToContents(column);
}

bool TPlayListMain::fileNameAsTitle() const {
    return action(QStringLiteral("mi_NoIDTagFilenameasTitel"))->isChecked();
}

bool TPlayListMain::findFullWord() const {
    return action(QStringLiteral("mi_FindFullWord"))->isChecked();
}

bool TPlayListMain::autoRescanSubFolders() const {
    return action(QStringLiteral("mi_AutoRescanwithSubOrdner"))->isChecked();
}

// --- opening and closing ---

void TPlayListMain::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A dialog gets further show events when it is hidden and shown again; the stored column order
    // and the tree are read for the first one only.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    readColumnOrder();
    // Read once the window is on screen: reading handles window events, which must not
    // run inside the show.
    QTimer::singleShot(0, this, &TPlayListMain::acn_ReloadExecute);
}

void TPlayListMain::done(int result) {
    // QDialog's accept and reject both end here, so the clean-up holds for each way of closing.
    // The flag makes the callback in buildTree stop the folder reading.
    m_closing = true;
    ++m_fillGeneration; // a fill still running stops
    writeOptions();
    // The receiver gets the tree as it stands at the close, before the dialog is finished.
    if (m_closedWithTree)
        m_closedWithTree(tree());
    QDialog::done(result);
}

// --- the tree ---

bool TPlayListMain::isRootItem(const QTreeWidgetItem *item) const {
    return item && item->data(0, KindRole).toInt() == RootNode;
}

bool TPlayListMain::isPlaylistItem(const QTreeWidgetItem *item) const {
    return item && item->data(0, KindRole).toInt() == PlaylistNode;
}

// Gives the texts from the top level down to the item, for example {"Rock", "Live"}. The root
// gives an empty list, but so does a null item, so callers that must tell them apart test the item
// themselves. The stored text is used, not the visible one, which may already hold an unconfirmed
// rename.
QStringList TPlayListMain::nodeOf(const QTreeWidgetItem *item) const {
    QStringList texts;
    if (isRootItem(item))
        return texts;
    for (; item; item = item->parent())
        texts.prepend(item->data(0, TextRole).toString());
    return texts;
}

// The reverse of nodeOf: an empty list gives the first top-level item, which is the root because
// it sorts to the front. Texts are compared exactly, including case, and one level without a match
// gives null for the whole path.
QTreeWidgetItem *TPlayListMain::itemOf(const QStringList &texts) const {
    if (texts.isEmpty())
        return m_tree->topLevelItemCount() > 0 ? m_tree->topLevelItem(0) : nullptr;
    QTreeWidgetItem *found = nullptr;
    for (const QString &text : texts) {
        const int count = found ? found->childCount() : m_tree->topLevelItemCount();
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem *child = found ? found->child(i) : m_tree->topLevelItem(i);
            if (!isRootItem(child) && child->data(0, TextRole).toString() == text)
                next = child;
        }
        if (!next)
            return nullptr;
        found = next;
    }
    return found;
}

QTreeWidgetItem *TPlayListMain::addNode(QTreeWidgetItem *parent, const QString &text,
                                        bool playlist) {
    // The former value is put back instead of false, because buildTree calls this with the flag
    // already set and must stay muted until its end.
    const bool wasBuilding = m_building;
    m_building = true;
    auto *item = new NodeItem;
    item->setText(0, text);
    // Kept beside the visible text, so that after an edit the old name is still there to find the
    // folder or file.
    item->setData(0, TextRole, text);
    item->setData(0, KindRole, playlist ? PlaylistNode : CategoryNode);
    item->setIcon(0, style()->standardIcon(playlist ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                   (playlist ? Qt::NoItemFlags : Qt::ItemIsDropEnabled));
    if (parent)
        parent->addChild(item);
    else
        m_tree->addTopLevelItem(item);
    m_building = wasBuilding;
    return item;
}

PlaylistTree TPlayListMain::tree() const {
    // A std::function rather than auto, since the lambda has to call itself for the children.
    std::function<PlaylistTreeNode(const QTreeWidgetItem *)> toNode =
        [&toNode, this](const QTreeWidgetItem *item) {
            PlaylistTreeNode node;
            node.text = item->data(0, TextRole).toString();
            node.playlist = isPlaylistItem(item);
            for (int i = 0; i < item->childCount(); ++i)
                node.children << toNode(item->child(i));
            return node;
        };
    PlaylistTree result;
    // The root is a sibling of the top-level categories and playlists, not their parent, so it is
    // skipped here and the result begins with the real nodes.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (!isRootItem(m_tree->topLevelItem(i)))
            result << toNode(m_tree->topLevelItem(i));
    return result;
}

void TPlayListMain::buildTree() {
    // Stays set until the end, so neither the clearing nor the filling selects a node. The caller
    // has to select one afterwards, as acn_ReloadExecute does.
    m_building = true;
    // The commands are locked because events are handled during the reading, and a second rebuild
    // would clear the tree under this one. acn_New is not released at the end; updateActions does
    // so according to the new selection.
    for (const char *name : {"acn_New", "acn_Reload", "acn_ExpandAll", "acn_CollapseAll"})
        action(QLatin1String(name))->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showStatus(QStringLiteral("Playlisten/Kategorien werden eingelesen..."));
    // Deletes all items, so item pointers from before a reload must not be used again.
    m_tree->clear();
    auto *root = new NodeItem;
    root->setText(0, PlaylistRootNodeText);
    root->setData(0, KindRole, RootNode);
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // The root takes drops, which move a node to the top level, but it cannot be renamed or
    // dragged.
    root->setFlags((root->flags() | Qt::ItemIsDropEnabled) & ~Qt::ItemIsEditable &
                   ~Qt::ItemIsDragEnabled);
    m_tree->addTopLevelItem(root);

    // Between folders the window stays responsive; closing it ends the reading.
    const PlaylistTree read = ReadPlaylistTree(m_folder, [this] {
        QApplication::processEvents();
        return !m_closing;
    });
    // Each item is created first and then becomes the parent for its children; a null parent means
    // the top level, beside the root.
    std::function<void(QTreeWidgetItem *, const PlaylistTree &)> add =
        [&add, this](QTreeWidgetItem *parent, const PlaylistTree &nodes) {
            for (const PlaylistTreeNode &node : nodes)
                add(addNode(parent, node.text, node.playlist), node.children);
        };
    add(nullptr, read);
    // Sorted once after all nodes are in, as addNode only appends.
    m_tree->sortItems(0, Qt::AscendingOrder);
    if (action(QStringLiteral("mi_AutoFullExpand"))->isChecked())
        m_tree->expandAll();
    for (const char *name : {"acn_Reload", "acn_ExpandAll", "acn_CollapseAll"})
        action(QLatin1String(name))->setEnabled(true);
    QApplication::restoreOverrideCursor();
    showStatus(QString());
    m_building = false;
}

void TPlayListMain::sortTree() {
    // Saved and restored for the same reason as in addNode: sorting may happen inside another
    // guarded change.
    const bool wasBuilding = m_building;
    m_building = true;
    m_tree->sortItems(0, Qt::AscendingOrder);
    m_building = wasBuilding;
}

void TPlayListMain::acn_ReloadExecute() {
    buildTree();
    // If the new root already became current while signals were muted, this call emits nothing.
    // The direct nodeSelected makes sure that the panels, the rows and the actions match the new
    // tree.
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    nodeSelected();
    m_tree->setFocus();
}

void TPlayListMain::collapseAll() {
    m_tree->collapseAll();
}

QStringList TPlayListMain::selectedNode() const {
    return nodeOf(m_tree->currentItem());
}

void TPlayListMain::selectNode(const QStringList &texts) {
    // A path that no longer exists in the tree leaves the selection as it is.
    QTreeWidgetItem *item = itemOf(texts);
    if (!item)
        return;
    if (item == m_tree->currentItem())
        nodeSelected(); // again: the contents are read anew
    else
        m_tree->setCurrentItem(item);
}

// --- the selected node and its contents ---

void TPlayListMain::nodeSelected() {
    // Event handling inside fillContents can lead back here while an older fill is still on the
    // stack. Raising the number tells that older fill to stop before it adds rows to the new
    // selection.
    ++m_fillGeneration;
    const int generation = m_fillGeneration;
    QTreeWidgetItem *item = m_tree->currentItem();
    m_panels.at(1)->setText(QStringLiteral("0 Dateien"));
    m_panels.at(2)->setText(QStringLiteral("0 KB"));
    m_panels.at(3)->setText(QStringLiteral("Spielzeit:"));
    // Must be set before the rows and the actions, because updateActions tests this path and not
    // the tree item.
    m_selectedPath = item ? m_operations.pathOf(nodeOf(item)) : QString();
    // Rows, sums and table are emptied together, also for categories and missing files, so nothing
    // of the previous playlist remains when no fill follows.
    m_rows.clear();
    m_totalBytes = m_totalSeconds = 0;
    m_contents->setRowCount(0);
    showCover(-1);
    // Only reported; the node stays in the tree until the categories are read again.
    if (item && !isRootItem(item) && !QFileInfo::exists(m_selectedPath))
        showStatus(QStringLiteral("\"%1\" gibt es nicht mehr! Bitte die Kategorien neu einlesen.")
                       .arg(item->text(0)));
    if (item && isPlaylistItem(item) && QFileInfo(m_selectedPath).isFile()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        fillContents(m_selectedPath);
        QApplication::restoreOverrideCursor();
        // The inner call has already set up rows, cover and actions for its own node, so the outer
        // one must not go on with its old item.
        if (generation != m_fillGeneration)
            return; // another node was chosen meanwhile
        updateActions();
        // Runs only when rows were read, a rescan hook is set and one of the two rescan options is
        // ticked.
        if (!m_rows.isEmpty() && m_autoRescan &&
            (action(QStringLiteral("mi_AutoRescan"))->isChecked() || autoRescanSubFolders()))
            m_autoRescan();
        // Index 0 is the first entry of the playlist, which need not be the top row of a sorted
        // table.
        if (!m_rows.isEmpty())
            showCover(0);
        return;
    }
    updateActions();
}

// Expects nodeSelected to have emptied the rows and raised the generation. It appends chunk by
// chunk, so a fill that is cut short leaves the totals unshown and the widths unfitted.
void TPlayListMain::fillContents(const QString &playlistPath) {
    const int generation = m_fillGeneration;
    PlaylistText::Status status = PlaylistText::Ok;
    const QStringList entries = ReadPlaylistEntries(playlistPath, &status);
    // On these two states the message stays in panel 0 and the table stays empty; with other
    // states the entries returned are shown.
    if (status == PlaylistText::TooLarge || status == PlaylistText::Unreadable) {
        showStatus(QStringLiteral("Playliste \"%1\" kann nicht gelesen werden!")
                       .arg(QFileInfo(playlistPath).fileName()));
        return;
    }
    // One pair of tag objects serves all rows of this fill.
    TID3v1 v1;
    TID3v2 v2;
    QList<PlaylistContentRow> chunk;
    // Long playlists come in chunks, so the window keeps answering while their files
    // are read; a newer selection or the close ends the reading.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        chunk << ReadPlaylistContentRow(entries.at(i), fileNameAsTitle(), m_prompter, v1, v2);
        // With 450 entries the rows go in at i = 199, 399 and 449. Events are handled after the
        // first two chunks but not after the last, where the normal end follows at once.
        if (chunk.size() < FillChunk && i + 1 < entries.size())
            continue;
        // Called before the chunk joins m_rows, so the size gives the index of its first row: 0,
        // 200, 400 in the example above. Swapping the two lines would shift each row's stored
        // index.
        addRows(chunk, int(m_rows.size()));
        m_rows << chunk;
        chunk.clear();
        if (i + 1 < entries.size()) {
            showStatus(QStringLiteral("Playliste wird eingelesen... %1 von %2")
                           .arg(i + 1)
                           .arg(entries.size()));
            QApplication::processEvents();
            // From here on the members may belong to another selection, so the function leaves
            // without touching the status or the totals.
            if (generation != m_fillGeneration)
                return;
        }
    }
    showStatus(QString());
    showTotals();
    AutoSpaltenbreiteSet(action(QStringLiteral("mi_AutoColSize"))->isChecked());
}

void TPlayListMain::addRows(const QList<PlaylistContentRow> &rows, int firstIndex) {
    // With sorting on, a row would jump as soon as its cell in the sort column is set, and its
    // remaining cells would land in a different row.
    const bool sorted = m_contents->isSortingEnabled();
    m_contents->setSortingEnabled(false); // rows go in whole, then sort
    const QColor background = palette().color(QPalette::Base);
    // New rows follow those already in the table, so repeated calls extend the contents.
    int tableRow = m_contents->rowCount();
    m_contents->setRowCount(tableRow + int(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i, ++tableRow) {
        const PlaylistContentRow &row = rows.at(i);
        m_totalBytes += row.size;
        m_totalSeconds += row.seconds;
        // The order is that of the header labels. Position 4 is the length, which gets a sort
        // value below, and position 6 is the write protection, which mi_RemoveReadOnlyExecute
        // rewrites by number.
        const QStringList cells{row.title,
                                row.artist,
                                row.album,
                                row.genre,
                                PlaylistLengthText(row.seconds),
                                row.path,
                                row.readOnly,
                                row.found ? QStringLiteral("Ja") : QStringLiteral("Nein")};
        // A missing file is red even if it is marked read-only; grey is used for files that are
        // present and write-protected.
        const QColor text = !row.found                            ? QColor(Qt::red)
                            : row.readOnly == QLatin1String("Ja") ? QColor(0xC0, 0xC0, 0xC0)
                                                                  : palette().color(QPalette::Text);
        for (int column = 0; column < ColumnCount; ++column) {
            auto *cell = new CellItem(cells.at(column));
            // Sorting moves rows, so each cell carries its index in m_rows. This link lets
            // focusedRow and selectRow translate between table and playlist.
            cell->setData(RowRole, int(firstIndex + i));
            if (column == 4)
                cell->setData(SortRole, row.seconds);
            cell->setBackground(background);
            cell->setForeground(text);
            m_contents->setItem(tableRow, column, cell);
        }
    }
    // Putting the old setting back also sorts the new rows in among the old ones when sorting was
    // on.
    m_contents->setSortingEnabled(sorted);
}

void TPlayListMain::showTotals() {
    m_panels.at(1)->setText(QString::number(m_rows.size()) + QStringLiteral(" Dateien"));
    // The division cuts the rest, so 2047 bytes show as 1 KB.
    m_panels.at(2)->setText(NumberFormat::integer(m_totalBytes / 1024) + QStringLiteral(" KB"));
    m_panels.at(3)->setText(QStringLiteral("Spielzeit: ") + PlaylistLengthText(m_totalSeconds));
}

void TPlayListMain::showRows(const QList<PlaylistContentRow> &rows) {
    // Ends a fill that may still be running, which would otherwise append its next chunk to these
    // rows.
    ++m_fillGeneration;
    m_rows.clear();
    m_totalBytes = m_totalSeconds = 0;
    m_contents->setRowCount(0);
    addRows(rows, 0);
    m_rows = rows;
    showTotals();
    updateActions();
}

int TPlayListMain::focusedRow() const {
    const int row = m_contents->currentRow();
    // The cell can be absent while addRows has enlarged the table but not yet filled it.
    if (row < 0 || !m_contents->item(row, 0))
        return -1;
    // Returns the index in the playlist, not the table position: if entry 7 is sorted to the top,
    // currentRow is 0 and the result is 7.
    return m_contents->item(row, 0)->data(RowRole).toInt();
}

void TPlayListMain::selectRow(int row) {
    // Searches for the stored index, because under sorting a playlist index says nothing about the
    // table position. An index that no row carries changes nothing.
    for (int tableRow = 0; tableRow < m_contents->rowCount(); ++tableRow) {
        if (m_contents->item(tableRow, 0)->data(RowRole).toInt() == row) {
            m_contents->setFocus();
            m_contents->setCurrentCell(tableRow, 0);
            m_contents->selectRow(tableRow);
            return;
        }
    }
}

void TPlayListMain::rowFocused() {
    updateActions();
    showCover(focusedRow());
}

void TPlayListMain::showCover(int row) {
    // The upper bound is needed because addRows puts rows into the table before m_rows grows. An
    // index of -1, an index too large or a missing file shows no cover.
    const bool valid = row >= 0 && row < m_rows.size() && m_rows.at(row).found;
    bool unchanged = false;
    const TCoverShown shown =
        valid ? m_coverView.coverFor(m_rows.at(row).path, &unchanged) : NoCover();
    m_coverCaption->setText(shown.title);
    if (unchanged)
        return;
    QImage image;
    // Bytes that cannot be decoded leave the image null, which gives an empty picture below just
    // as no bytes do.
    if (!shown.bytes.isEmpty())
        image.loadFromData(shown.bytes, shown.format.constData());
    m_coverPicture->setPixmap(image.isNull() ? QPixmap()
                                             : QPixmap::fromImage(image.scaled(
                                                   m_coverPicture->size(), Qt::KeepAspectRatio,
                                                   Qt::SmoothTransformation)));
}

QString TPlayListMain::coverTitle() const {
    return m_coverCaption->text();
}

// --- enabling ---

void TPlayListMain::setToolHandler(const QString &actionName, std::function<void()> handler) {
    // A second handler for the same name replaces the first. An empty function counts as no
    // handler, so it disables the commands that depend on one.
    m_toolHandlers.insert(actionName, std::move(handler));
    updateActions();
}

void TPlayListMain::runTool(const QString &name) {
    // Works on a copy, so the function stays alive even if it replaces its own entry in the map
    // while it runs.
    const std::function<void()> handler = m_toolHandlers.value(name);
    if (handler)
        handler();
    // The favourites commands hand the keyboard back to the tree, whether or not a handler was
    // set.
    if (name.startsWith(QLatin1String("mi_Favorites")))
        m_tree->setFocus();
}

void TPlayListMain::setFavoritesDeleteAllowed(bool on) {
    // One of two conditions for deleting favourites; the command also needs its handler.
    m_favoritesDeleteAllowed = on;
    updateActions();
}

void TPlayListMain::setToolEnabled(const QString &actionName, bool on) {
    // Lasting for the two "Next" actions, which updateActions never switches on. For the other
    // actions it manages, the next update overrides what is set here.
    if (QAction *a = action(actionName))
        a->setEnabled(on);
}

// Works out the states from scratch, so it can be called at any time after construction. Whatever
// changes the selection, the rows or a handler has to call it, since nothing is tracked
// automatically.
void TPlayListMain::updateActions() {
    QTreeWidgetItem *item = m_tree->currentItem();
    // The file is tested on disk again, so a playlist deleted by another program stops counting as
    // one at the next update.
    const bool playlist = isPlaylistItem(item) && QFileInfo(m_selectedPath).isFile();
    // The root counts as present without a disk test; other nodes need their file or folder.
    const bool present = item && (isRootItem(item) || QFileInfo::exists(m_selectedPath));
    // A playlist without rows, be it empty or unreadable, offers neither loading nor cloning.
    const bool open = playlist && !m_rows.isEmpty();
    const auto has = [this](const char *name) {
        // An unknown name yields an empty function, which converts to false.
        return bool(m_toolHandlers.value(QLatin1String(name)));
    };
    const auto set = [this](const char *name, bool on) {
        action(QLatin1String(name))->setEnabled(on);
    };
    set("acn_LoadPlaylist", open);
    set("acn_New", present && !playlist && !m_building);
    set("mi_FavoritesAdd", open && has("mi_FavoritesAdd"));
    set("mi_FavoritesDel", m_favoritesDeleteAllowed && has("mi_FavoritesDel"));
    set("acn_CopyPlaylist", open && has("acn_CopyPlaylist"));
    set("acn_KlonPlaylist", open);
    set("acn_Rescan", open && has("acn_Rescan"));
    set("acn_Erase", item && m_operations.mayDelete(nodeOf(item)) && present);
    // These depend on their handler alone and work without any selection.
    for (const char *name : {"acn_SearchSoundFile", "acn_SearchPlaylist",
                             "acn_SearchPlaylistsOnDrive", "acn_AutoPlaylists", "acn_Help"})
        set(name, has(name));
    // The continuations only after their search found something.
    for (const char *name : {"acn_SearchPlaylistNext", "acn_SearchSoundFileNext"})
        if (!has(name))
            set(name, false);

    const int row = focusedRow();
    // While a long playlist is filling, the focused row can lie beyond m_rows for a moment; it
    // then counts as no row.
    const bool rowValid = row >= 0 && row < m_rows.size();
    const bool readOnly = rowValid && m_rows.at(row).readOnly == QLatin1String("Ja");
    const bool missing = rowValid && !m_rows.at(row).found;
    set("mi_RemoveReadOnly", readOnly);
    set("mi_RemoveReadOnlyAll", readOnly);
    set("mi_FindFile", missing && has("mi_FindFile"));
    set("mi_FindAllFiles", missing && has("mi_FindAllFiles"));
    set("mi_RemoveEntry", rowValid && playlist);
}

QAction *TPlayListMain::action(const QString &name) const {
    // Gives null for a name that was not registered. Most callers use the result without a test,
    // so their names must match those given at creation.
    return m_actions.value(name);
}

QWidget *TPlayListMain::toolButton(const QString &actionName) const {
    QAction *found = action(actionName);
    // Null also for a registered action that is not on the tool bar.
    return found ? m_toolBar->widgetForAction(found) : nullptr;
}

QString TPlayListMain::statusText(int panel) const {
    return panel >= 0 && panel < m_panels.size() ? m_panels.at(panel)->text() : QString();
}

void TPlayListMain::showStatus(const QString &text) {
    m_panels.at(0)->setText(text);
}

// --- the commands ---

void TPlayListMain::acn_NewExecute() {
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || isPlaylistItem(item))
        return;
    // The question runs before anything is changed, so a cancel has nothing to undo.
    const std::optional<QString> answer =
        m_askText(QStringLiteral("Eingabe"), QStringLiteral("Neue Kateogrie"));
    if (!answer)
        return;
    const QStringList parent = nodeOf(item);
    const PlaylistOperationResult result = m_operations.newCategory(parent, *answer);
    if (!result.ok) {
        if (!result.error.isEmpty())
            m_prompter.showError(result.error);
        return;
    }
    // Top-level categories stand beside the root, so a null node means "look and add at the top
    // level".
    QTreeWidgetItem *node = isRootItem(item) ? nullptr : item;
    // The result can reach more than one level below the parent. With parent {"Rock"} and result
    // {"Rock", "Live", "1999"}, mid(1) leaves "Live" and "1999"; each level is reused if it is
    // there and created if not.
    for (const QString &part : result.node.mid(parent.size())) {
        QTreeWidgetItem *existing = nullptr;
        const int count = node ? node->childCount() : m_tree->topLevelItemCount();
        for (int i = 0; i < count && !existing; ++i) {
            QTreeWidgetItem *child = node ? node->child(i) : m_tree->topLevelItem(i);
            // Playlists are passed over, as one may carry the same text as a category.
            if (!isRootItem(child) && !isPlaylistItem(child) && child->text(0) == part)
                existing = child;
        }
        node = existing ? existing : addNode(node, part, false);
    }
    sortTree();
    // Signals are not muted here, so this also refreshes the contents and the actions for the new
    // category.
    m_tree->setCurrentItem(node);
}

void TPlayListMain::acn_EraseExecute() {
    QTreeWidgetItem *item = m_tree->currentItem();
    // A null item gives an empty path, the same as the root, hence the separate test of the item.
    const QStringList node = nodeOf(item);
    if (!item || !m_operations.mayDelete(node))
        return;
    // Copied because the item is deleted further down while the text is still needed for messages.
    const QString text = item->text(0);
    const bool playlist = isPlaylistItem(item);
    const QString what =
        playlist ? QStringLiteral("Playliste\r\"%1\"").arg(text)
                 : QStringLiteral("Kategorie\r\"%1\" und evtl. Unterkategorien mit Playlisten")
                       .arg(text);
    if (!m_prompter.askYesNo(QStringLiteral("Möchten Sie wirklich die %1 löschen?").arg(what)))
        return;
    // Asked for playlists only: m_rows holds the entries of the selected playlist, whereas for a
    // category no files have been read.
    if (playlist &&
        m_prompter.askYesNo(
            QStringLiteral("Möchten Sie die Sounddateien aus der Playliste \"%1\" auch löschen?")
                .arg(text))) {
        // Has to happen before the item is deleted, because the change of selection that follows
        // clears m_rows. Entries whose files were not found are left out.
        QStringList paths;
        for (const PlaylistContentRow &row : std::as_const(m_rows))
            if (row.found)
                paths << row.path;
        showStatus(TPlaylistOperations::removeSoundFiles(paths)
                       ? QStringLiteral("Sounddateien wurden gelöscht!")
                       : QStringLiteral("Fehler beim löschen der Sounddateien!"));
    }
    const PlaylistOperationResult result = m_operations.remove(node);
    if (result.ok) {
        showStatus(QStringLiteral("Playliste/Kategorie \"%1\" wurde gelöscht.").arg(text));
        delete item; // the current item changes and the next node shows
    } else if (!result.error.isEmpty()) {
        m_prompter.showError(result.error);
    }
    m_tree->setFocus();
}

void TPlayListMain::nodeEdited(QTreeWidgetItem *item) {
    const QString oldText = item->data(0, TextRole).toString();
    // The signal comes for changes of data other than the name too, so equal texts mean that there
    // is nothing to rename.
    const QString newText = item->text(0);
    if (isRootItem(item) || newText == oldText)
        return;
    const QStringList node = nodeOf(item); // still the old texts
    const PlaylistOperationResult result = m_operations.rename(node, newText);
    // Muted, because both setText calls below emit itemChanged and would lead straight back into
    // this function.
    m_building = true;
    if (result.ok) {
        // The name is taken from the result rather than from the edit, so the tree shows what the
        // operation reports. Children need no update: their paths are put together from the
        // parents' texts on demand.
        item->setText(0, result.node.last());
        item->setData(0, TextRole, result.node.last());
    } else {
        // A failed rename shows the old name again; the stored text was not touched, so both
        // agree.
        item->setText(0, oldText);
    }
    m_building = false;
    if (!result.ok && !result.error.isEmpty())
        m_prompter.showError(result.error);
    sortTree();
    // The rows stay as they are, since only the location changed. Without the new path,
    // updateActions would look for a file that no longer exists under the old one.
    if (result.ok && item == m_tree->currentItem())
        m_selectedPath = result.path;
}

// Returns false without touching the tree if either node is unknown, the root is to be moved, the
// target is a playlist or the operation fails.
bool TPlayListMain::moveNode(const QStringList &node, const QStringList &target) {
    QTreeWidgetItem *item = itemOf(node);
    QTreeWidgetItem *targetItem = itemOf(target);
    if (!item || !targetItem || isRootItem(item) || isPlaylistItem(targetItem))
        return false;
    // The files are moved first and the tree follows only on success, so a failure leaves tree and
    // disk in agreement.
    const PlaylistOperationResult result = m_operations.move(node, target);
    if (!result.ok) {
        if (!result.error.isEmpty())
            m_prompter.showError(result.error);
        return false;
    }
    m_building = true;
    // Detaching does not delete: the item stays valid and keeps its children, so a category moves
    // with its whole branch. A null parent means that it stood at the top level.
    QTreeWidgetItem *parent = item->parent();
    if (parent)
        parent->removeChild(item);
    else
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(item));
    // Dropping on the root puts the node beside it and not below it, in line with tree and itemOf.
    if (isRootItem(targetItem))
        m_tree->addTopLevelItem(item);
    else
        targetItem->addChild(item);
    m_building = false;
    sortTree();
    m_tree->setCurrentItem(item);
    // If the item is still current, setCurrentItem emits nothing, yet its path has changed. The
    // direct call makes sure that m_selectedPath and the rows are read from the new place.
    nodeSelected();
    // Comes after nodeSelected, because a completed fill clears the message panel.
    showStatus(QStringLiteral("Playliste/Kategorie wurde verschoben."));
    return true;
}

void TPlayListMain::acn_KlonPlaylistExecute() {
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!isPlaylistItem(item))
        return;
    const PlaylistOperationResult result = m_operations.clone(nodeOf(item));
    if (!result.ok) {
        if (!result.error.isEmpty())
            m_prompter.showError(result.error);
        return;
    }
    // The copy becomes a sibling of its original under the name from the result; a null parent
    // puts it at the top level.
    QTreeWidgetItem *clone = addNode(item->parent(), result.node.last(), true);
    sortTree();
    m_tree->setCurrentItem(clone);
    const QString message = QStringLiteral("Es wurde eine kopie der Playliste \"%1\" erstellt.")
                                .arg(result.node.last());
    // Set after the selection above, whose fill would otherwise wipe the message.
    showStatus(message);
    m_prompter.showInfo(message);
}

void TPlayListMain::acn_LoadPlaylistExecute() {
    if (m_rows.isEmpty() || !QFileInfo(m_selectedPath).isFile())
        return;
    // Taken before the dialog closes, so the load does not depend on members that closing may
    // change.
    const QString path = m_selectedPath;
    // The main window's list changes below: the window is out of the way first.
    accept();
    m_files.PlayList_Load_Import_Check(path, true, false, true);
}

void TPlayListMain::mi_RemoveReadOnlyExecute(bool allRows) {
    QList<int> rows;
    // The indexes refer to m_rows, so "all" means the whole playlist and not merely what is
    // visible or in sorted order.
    if (allRows) {
        for (int i = 0; i < m_rows.size(); ++i)
            rows << i;
    } else if (focusedRow() >= 0) {
        rows << focusedRow();
    }
    for (const int row : rows) {
        // Works on the row in place. The first failure ends the loop, so one message appears
        // instead of one per file; rows changed before it keep their new state.
        if (!ClearRowReadOnly(m_rows[row])) {
            m_prompter.showError(QStringLiteral("Schreibschutz konnte nicht entfernt werden!"));
            break;
        }
    }
    // Repaint the cells from the rows.
    for (int tableRow = 0; tableRow < m_contents->rowCount(); ++tableRow) {
        const int row = m_contents->item(tableRow, 0)->data(RowRole).toInt();
        m_contents->item(tableRow, 6)->setText(m_rows.at(row).readOnly);
        if (m_rows.at(row).found && m_rows.at(row).readOnly != QLatin1String("Ja"))
            for (int column = 0; column < ColumnCount; ++column)
                m_contents->item(tableRow, column)->setForeground(palette().color(QPalette::Text));
    }
    updateActions();
}

void TPlayListMain::mi_RemoveEntryExecute() {
    const int row = focusedRow();
    // The playlist file is tested again, because it may have gone since the selection.
    if (row < 0 || row >= m_rows.size() || !QFileInfo(m_selectedPath).isFile())
        return;
    // A copy is needed: rereading the node below assigns m_selectedPath anew while the messages
    // still use the path.
    const QString path = m_selectedPath;
    showStatus(QStringLiteral("Eintrag wird aus der Playliste \"%1\" gelöscht.").arg(path));
    switch (RemovePlaylistEntry(path, m_rows.at(row).path, int(m_rows.size()))) {
    case EntryRemoval::Removed:
        // Selecting the node that is already current makes selectNode read it again, which renews
        // rows, indexes and totals after the removal. The message follows, since the new fill
        // clears the panel.
        selectNode(selectedNode());
        showStatus(QStringLiteral("Playliste \"%1\" wurde geändert und gespeichert.")
                       .arg(QFileInfo(path).fileName()));
        break;
    // Here and in the two cases below the table stays as it is, because no changed playlist was
    // reported.
    case EntryRemoval::NotFound:
        showStatus(QStringLiteral("Der Eintrag wurde in der Playliste \"%1\" nicht gefunden.")
                       .arg(QFileInfo(path).fileName()));
        break;
    case EntryRemoval::Unreadable:
        m_prompter.showError(
            QStringLiteral("Playliste \"%1\" kann nicht gelesen werden!").arg(path));
        break;
    case EntryRemoval::WriteFailed:
        m_prompter.showError(
            QStringLiteral("Playliste \"%1\" konnte nicht gespeichert werden!").arg(path));
        break;
    }
}
