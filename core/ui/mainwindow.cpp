#include "core/ui/mainwindow.h"

#include "core/actioncatalog.h"
#include "core/folderchoice.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/settingsrecord.h"
#include "core/ui/filedrop.h"
#include "core/ui/hintduration.h"
#include "core/ui/prozessavi.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace {

const QRect kDesignGeometry(40, 40, 1024, 700);

QIcon themedIcon(const QString &name) {
    static const QIcon appIcon(QStringLiteral(":/zelvanore/zelvanore.svg"));
    if (name.isEmpty())
        return QIcon();
    return QIcon::fromTheme(name, appIcon);
}

QWidget *placeholder(const QString &objectName, const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    return label;
}

// Right clicks on a scroll area arrive in viewport coordinates.
QPoint globalMenuPos(QWidget *widget, const QPoint &pos) {
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        return area->viewport()->mapToGlobal(pos);
    return widget->mapToGlobal(pos);
}

void hookContextMenu(QObject *context, QWidget *widget, QMenu *menu) {
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        widget, &QWidget::customContextMenuRequested, context,
        [widget, menu](const QPoint &pos) { menu->popup(globalMenuPos(widget, pos)); });
}

const QStringList kViewSwitches = {QStringLiteral("MM_TagEditor"), QStringLiteral("MM_OptionView"),
                                   QStringLiteral("MM_CoverView"), QStringLiteral("MM_GridLines"),
                                   QStringLiteral("MM_StatusBar")};

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
    // Without a desktop theme the freedesktop names still resolve through Adwaita.
    if (QIcon::fallbackThemeName().isEmpty() ||
        QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zelvanore"));
    setWindowIcon(QIcon(QStringLiteral(":/zelvanore/zelvanore.svg")));
    // The tool bars and panels are switched through "A&nsicht", not a frame context menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);

    createActions();
    createRegions();
    createMenus();
    createToolBars();
    createStatusBar();
    attachBuiltInHandlers();

    m_editorPlacement = SettingsDefaults::editWindow();
    m_optionPlacement = SettingsDefaults::optionView();
    m_coverPlacement = SettingsDefaults::coverView();
    applyDockPlacement(Panel::Editor, m_editorPlacement);
    applyDockPlacement(Panel::OptionView, m_optionPlacement);
    applyDockPlacement(Panel::Cover, m_coverPlacement);
    setViewSwitch(QStringLiteral("MM_GridLines"), true);
    setViewSwitch(QStringLiteral("MM_StatusBar"), true);

    applyToolBarView(0);
    setCDMode(false);
    setPlayMode(false);
    setGeometry(kDesignGeometry);
    updateActionStates();

    // Outside files may land anywhere on the window; children that take no drops pass
    // them up to here. Floating panels are windows of their own and forward theirs.
    setAcceptDrops(true);
    for (QDockWidget *dock : {m_editorDock, m_optionDock, m_coverDock})
        dock->setAcceptDrops(true);
    new THintDuration(this);

    m_prozessAVI = new TProzessAVI(this);
    m_folderDialog = [this](const QString &start, const QString &prompt, int) {
        return QFileDialog::getExistingDirectory(this, prompt, start);
    };
}

TForm1::~TForm1() = default;

// ---------------------------------------------------------------- actions

void TForm1::createActions() {
    for (const ActionSpec &entry : ActionCatalog::all()) {
        auto *a = new QAction(entry.caption, this);
        a->setObjectName(entry.name);
        a->setProperty("category", entry.category);
        if (!entry.iconText.isEmpty())
            a->setIconText(entry.iconText);
        if (!entry.shortcut.isEmpty())
            a->setShortcut(QKeySequence::fromString(entry.shortcut, QKeySequence::PortableText));
        a->setCheckable(entry.checkable);
        a->setIcon(themedIcon(entry.iconName));
        a->setIconVisibleInMenu(false);
        a->setEnabled(false);
        const QString name = entry.name;
        connect(a, &QAction::triggered, this, [this, name] {
            const auto it = m_handlers.constFind(name);
            if (it != m_handlers.constEnd() && *it)
                (*it)();
        });
        m_actions.insert(entry.name, a);
        m_actionList << a;
    }
    // Shortcuts of entries that live only in pop-up menus (or nowhere) work window-wide.
    addActions(m_actionList);

    m_toolBarViewGroup = new QActionGroup(this);
    for (const QString &name : ActionCatalog::toolBarViewActions())
        m_toolBarViewGroup->addAction(action(name));

    m_ripKindGroup = new QActionGroup(this);
    for (const char *name : {"MM_RipNur", "MM_RipListe", "MM_RipEncode"})
        m_ripKindGroup->addAction(action(QString::fromLatin1(name)));
    action(QStringLiteral("MM_RipEncode"))->setChecked(true);
}

QAction *TForm1::action(const QString &name) const {
    return m_actions.value(name, nullptr);
}

void TForm1::setHandler(const QString &name, std::function<void()> handler) {
    if (!m_actions.contains(name))
        return;
    m_enabler.setHandled(name, bool(handler));
    if (handler)
        m_handlers.insert(name, std::move(handler));
    else
        m_handlers.remove(name);
    updateActionStates();
}

void TForm1::setActionAllowed(const QString &name, bool allowed) {
    m_enabler.setAllowed(name, allowed);
    updateActionStates();
}

void TForm1::setPartAvailable(OutsidePart part, bool available) {
    m_enabler.setPartAvailable(part, available);
    updateActionStates();
}

void TForm1::setRowCount(int rows) {
    m_enabler.setRowCount(rows);
    updateActionStates();
}

void TForm1::updateActionStates() {
    for (QAction *a : std::as_const(m_actionList)) {
        a->setEnabled(m_enabler.isEnabled(a->objectName()));
        // A missing tool or device says so where the action's hint would be.
        const ActionTips tips = m_enabler.tips(a->objectName());
        a->setStatusTip(tips.statusTip);
        a->setToolTip(tips.toolTip);
    }
}

void TForm1::attachBuiltInHandlers() {
    // MM_ToolBarView_Click: one handler for the five views, told apart by the action.
    const QStringList views = ActionCatalog::toolBarViewActions();
    for (int i = 0; i < views.size(); ++i) {
        setHandler(views.at(i), [this, i] {
            applyToolBarView(i);
            Q_EMIT toolBarViewChosen(i);
        });
    }
    for (const QString &name : kViewSwitches) {
        setHandler(name, [this, name] {
            const bool on = action(name)->isChecked();
            applyViewSwitch(name, on);
            Q_EMIT viewSwitchToggled(name, on);
        });
    }
}

// ---------------------------------------------------------------- regions

void TForm1::createRegions() {
    auto *view = new QTableView;
    auto *model = new QStandardItemModel(0, 7, view);
    model->setHorizontalHeaderLabels({QStringLiteral("Ordner"), QStringLiteral("File"),
                                      QStringLiteral("Grösse (kByte)"), QStringLiteral("Bitrate"),
                                      QStringLiteral("Samplingrate (Hz)"), QStringLiteral("Mode"),
                                      QStringLiteral("Länge (min)")});
    view->setModel(model);
    view->setObjectName(QStringLiteral("FileList"));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->resizeColumnsToContents();
    m_fileList = view;
    setCentralWidget(view);

    auto makeDock = [this](const QString &name, const QString &title, QWidget *content) {
        auto *dock = new QDockWidget(title, this);
        dock->setObjectName(name);
        dock->setWidget(content);
        dock->installEventFilter(this);
        addDockWidget(Qt::LeftDockWidgetArea, dock);
        return dock;
    };
    m_editorDock = makeDock(QStringLiteral("MP3InfoGroupBox"), QStringLiteral("Editor"),
                            placeholder(QStringLiteral("EditMP3InfoView"), QString()));
    m_optionDock = makeDock(QStringLiteral("OptionViewPanel"), QStringLiteral("Optionen-Übersicht"),
                            placeholder(QStringLiteral("lb_OptionView"), QString()));
    m_coverDock = makeDock(QStringLiteral("CoverPanel"), QStringLiteral("Cover"),
                           placeholder(QStringLiteral("CoverImage"), QStringLiteral("kein Cover")));
}

void TForm1::setFileListWidget(QWidget *widget) {
    if (!widget)
        return;
    m_fileList = widget;
    setCentralWidget(widget); // deletes the previous one
    if (m_fileListMenu)
        hookContextMenu(this, widget, m_fileListMenu);
    applyViewSwitch(QStringLiteral("MM_GridLines"), viewSwitch(QStringLiteral("MM_GridLines")));
}

QDockWidget *&TForm1::dockRef(Panel which) {
    switch (which) {
    case Panel::OptionView:
        return m_optionDock;
    case Panel::Cover:
        return m_coverDock;
    default:
        return m_editorDock;
    }
}

DockPlacement &TForm1::placementRef(Panel which) {
    switch (which) {
    case Panel::OptionView:
        return m_optionPlacement;
    case Panel::Cover:
        return m_coverPlacement;
    default:
        return m_editorPlacement;
    }
}

QDockWidget *TForm1::panel(Panel which) const {
    return const_cast<TForm1 *>(this)->dockRef(which);
}

void TForm1::setPanelWidget(Panel which, QWidget *widget) {
    QDockWidget *dock = dockRef(which);
    if (!widget || !dock)
        return;
    QWidget *old = dock->widget();
    dock->setWidget(widget);
    delete old;
    if (which == Panel::Cover)
        hookContextMenu(this, widget, m_coverMenu);
}

QToolBar *TForm1::toolBar(const QString &objectName) const {
    return findChild<QToolBar *>(objectName);
}

QToolButton *TForm1::toolButton(const QString &objectName) const {
    return findChild<QToolButton *>(objectName);
}

QMenu *TForm1::menu(const QString &objectName) const {
    return findChild<QMenu *>(objectName);
}

// ---------------------------------------------------------------- menus

QMenu *TForm1::addMenu(QMenu *parent, const QString &objectName, const QString &title) {
    QMenu *m = parent ? parent->addMenu(title) : menuBar()->addMenu(title);
    m->setObjectName(objectName);
    return m;
}

void TForm1::addEntries(QMenu *menu, const QStringList &names) {
    for (const QString &name : names) {
        if (name == QLatin1String("-"))
            menu->addSeparator();
        else
            menu->addAction(action(name));
    }
}

void TForm1::createMenus() {
    using L = QStringList;
    const L markKinds = {"WAV_Mark", "MP3_Mark", "OGG_Mark", "WMA_Mark", "AAC_Mark", "MP4_Mark"};

    QMenu *datei = addMenu(nullptr, "MM_Datei", "&Datei");
    addEntries(datei, {"PlaylistNew", "PlaylistLoad", "PlaylistSave", "PlaylistSaveAs", "-",
                       "Playlistenverwaltung", "-", "Profilladen", "Profilspeichern", "-",
                       "Optionen", "-"});
    addMenu(datei, "MM_LastPlaylists", "Zuletzt geöffnete Playlisten");
    addEntries(datei, {"-", "Beenden"});

    QMenu *edit = addMenu(nullptr, "MM_Bearbeiten", "&Bearbeiten");
    addEntries(edit, {"InsertFiles", "-", "RenamTool", "-", "FileRename", "FileCopy", "FileMove",
                      "DeleteFiles", "ClearList", "DeleteKorb", "-", "AllMark", "UnMarkAll",
                      "UmkehrMark"});
    addEntries(addMenu(edit, "MM_SoundTypMark", "Soundtypen markieren"), markKinds);
    addEntries(edit, {"Def_Mark", "-"});
    addEntries(
        addMenu(edit, "MM_FileNameCase", "Schreibweise Dateinamen ändern "),
        {"act_OneCharBig", "act_OneCarWordBig", "act_ExtSmall", "act_allSmall", "act_allBig"});

    QMenu *view = addMenu(nullptr, "MM_Ansicht", "A&nsicht");
    addEntries(addMenu(view, "MM_ToolBarView", "Toolbar "), ActionCatalog::toolBarViewActions());
    addEntries(view, {"MM_Filter", "-", "MM_TagEditor", "MM_OptionView", "MM_CoverView", "-",
                      "MM_GridLines", "MM_StatusBar"});

    addEntries(addMenu(nullptr, "MM_ID3Tag", "&ID3-Tag"),
               {"ID3Tag", "-", "act_EditUserGenre", "-", "act_SearchID3TaginC",
                "act_SearchLocalFreeDB", "act_FreeDBInternetsuche", "-", "MM_CreateFreeDBIndex"});

    addEntries(addMenu(nullptr, "MM_Player", "Player"),
               {"PlayModeOnOff", "-", "MM_RandomPlay", "MM_RepeatPlay", "-", "acn_VolumeControl"});

    QMenu *extras = addMenu(nullptr, "MM_Extras", "E&xtras");
    addEntries(extras, {"RipOnOff", "act_OpenCdImage", "-", "MM_WAVNormalisieren",
                        "MM_MP3Normalisieren", "act_MP3Val", "-", "ReEncodeFile"});
    addEntries(addMenu(extras, "MM_ToWAV", "Umwandeln in WAV"),
               {"DecodeFile", "act_OGGtoWAV", "act_WMAtoWAV", "act_M4AtoWAV", "act_AACtoWAV"});
    addEntries(addMenu(extras, "MM_ToMP3", "Umwandeln in MP3"),
               {"EncodeFile", "act_OGGtoMP3", "act_WMAtoMP3", "act_M4AtoMP3", "act_AACtoMP3"});
    addEntries(extras, {"-", "acn_CoverLoad", "-", "MM_FindDub", "-", "MM_RecordFile"});

    // The configured tools follow the separator (Ctrl+1 ... Ctrl+9).
    addEntries(addMenu(nullptr, "MM_Tools", "&Tools"), {"MM_ToolAppend", "-"});
    // The favourite playlists follow the separator.
    addEntries(addMenu(nullptr, "MM_Favoriten", "Favoriten"),
               {"mm_FavoritesAdd", "mm_FavoritesDel", "-"});

    addEntries(addMenu(nullptr, "MM_Hilfe", "&Hilfe"),
               {"acn_Help", "NewVersion", "-", "MM_Spenden", "-", "LameHomepage",
                "ZelvanoreHomepage", "-", "MM_Info"});

    // Pop-up menus.
    auto popup = [this](const QString &name, const L &entries) {
        auto *m = new QMenu(this);
        m->setObjectName(name);
        addEntries(m, entries);
        return m;
    };
    m_fileListMenu = popup("PopupMenu_FileList",
                           {"InsertFiles", "-", "FileRename", "FileCopy", "FileMove", "DeleteFiles",
                            "ClearList", "DeleteKorb", "-", "AllMark", "UnMarkAll", "UmkehrMark"});
    addEntries(addMenu(m_fileListMenu, "PUP_SoundTypMark", "Soundtypen markieren"), markKinds);
    addEntries(m_fileListMenu, {"Def_Mark", "-"});
    addEntries(addMenu(m_fileListMenu, "PUP_OpenFolderMenu", "Ordner der Datei im Fenster ..."),
               {"PUP_OpenFolder", "PUP_OpenExplore"});
    addEntries(m_fileListMenu, {"-", "PlayOneSong", "acn_CoverLoad", "-"});
    addMenu(m_fileListMenu, "PUP_Tools", "Tools");
    addEntries(m_fileListMenu, {"-", "Eigenschaften"});
    hookContextMenu(this, m_fileList, m_fileListMenu);

    m_findMenu = popup("FindMenu",
                       {"act_SearchID3TaginC", "act_SearchLocalFreeDB", "act_FreeDBInternetsuche"});
    m_encodeMenu = popup("EncodeMenu", {"ReEncodeFile", "act_OGGtoMP3", "act_WMAtoMP3",
                                        "act_M4AtoMP3", "act_AACtoMP3"});
    m_decodeMenu =
        popup("DecodeMenu", {"act_OGGtoWAV", "act_WMAtoWAV", "act_M4AtoWAV", "act_AACtoWAV"});
    m_playlistsMenu = popup("PlaylistsMenu", {"Playlistenverwaltung", "-", "PlaylistNew",
                                              "PlaylistLoad", "PlaylistSave", "PlaylistSaveAs"});
    m_ripMenu = popup("RipPopup", {"MM_RipNur", "MM_RipListe", "MM_RipEncode"});
    // The CD drive entries are added by the CD drive code.
    m_driveMenu = popup("DriveMenu", {});
    m_freeDBMenu = popup("FreeDBMenu", {"MM_FreeDBSenden"});
    m_coverMenu = popup("CoverPopup", {"acn_CoverLoad", "-", "POP_Erase", "POP_WriteCovertToOrdner",
                                       "POP_WriteCoverToMP3"});
    hookContextMenu(this, m_coverDock->widget(), m_coverMenu);
    m_trayMenu = popup("TrayMenu", {"PlayerPlay", "PlayerNext", "PlayerBefor", "PlayerPause",
                                    "PlayerStop", "-", "Beenden"});
    // Shared by the favourites button; the favourites code fills it.
    m_favoritesListMenu = popup("PlayListFavoritesMRU", {});
}

// ---------------------------------------------------------------- tool bars

QToolButton *TForm1::addToolAction(QToolBar *bar, const QString &actionName,
                                   const QString &buttonName, QMenu *dropDown) {
    QAction *a = action(actionName);
    bar->addAction(a);
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
    if (!button)
        return nullptr;
    button->setObjectName(buttonName);
    if (dropDown) {
        button->setMenu(dropDown);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return button;
}

void TForm1::createToolBars() {
    auto makeBar = [this](const QString &name, const QString &title) {
        auto *bar = new QToolBar(title, this);
        bar->setObjectName(name);
        bar->setMovable(false);
        bar->setFloatable(false);
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };

    m_mainBar = makeBar("ToolBar1", "Toolbar");
    m_mainBar->setIconSize(QSize(32, 32));
    const struct {
        const char *action;
        const char *button;
        QMenu *menu;
        bool separatorBefore;
    } mainButtons[] = {
        {"Beenden", "BeendenToolButton", nullptr, false},
        {"OrdnerSuche", "OrdnerToolbutton", m_findMenu, true},
        {"InsertFiles", "InsertToolButton", nullptr, false},
        {"DeleteFiles", "DeleteToolButton", nullptr, false},
        {"ClearList", "ClearListToolButton", nullptr, false},
        {"ID3Tag", "ID3TagToolButton", nullptr, true},
        {"EncodeFile", "EncodeToolButton", m_encodeMenu, false},
        {"DecodeFile", "DecodeToolButton", m_decodeMenu, false},
        {"RipOnOff", "RippToolButton", nullptr, true},
        {"PlayModeOnOff", "PlayerToolButton", nullptr, false},
        {"Playlistenverwaltung", "PLVerwaltungToolButton", m_playlistsMenu, false},
        {"acn_CoverLoad", "CoverToolButton", nullptr, false},
        {"Optionen", "OptionenToolButton", nullptr, true},
        {"acn_Help", "HelpToolButton", nullptr, false},
    };
    for (const auto &b : mainButtons) {
        if (b.separatorBefore)
            m_mainBar->addSeparator();
        addToolAction(m_mainBar, QString::fromLatin1(b.action), QString::fromLatin1(b.button),
                      b.menu);
    }

    addToolBarBreak();
    m_ripBar = makeBar("RipToolBar", "CD-ROM");
    m_ripBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_ripBar->setIconSize(QSize(24, 24));
    addToolAction(m_ripBar, "RipCD", "btn_RuntoRip", m_ripMenu);
    addToolAction(m_ripBar, "CDReLoad", "AktualCDToolButton", m_driveMenu);
    addToolAction(m_ripBar, "FreeDB", "FreeDBToolButton", m_freeDBMenu);
    addToolAction(m_ripBar, "acn_Eject", "EjectToolButton");
    m_ripBar->addSeparator();
    addToolAction(m_ripBar, "acn_RipTo", "RipToToolButton");

    addToolBarBreak();
    m_playBar = makeBar("PlayToolBar", "Player");
    m_playBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_playBar->setIconSize(QSize(24, 24));
    addToolAction(m_playBar, "PlayerPlay", "PlayToolButton");
    addToolAction(m_playBar, "PlayerStop", "StopToolButton");
    addToolAction(m_playBar, "PlayerPause", "PauseToolButton");
    addToolAction(m_playBar, "PlayerBefor", "BeforToolButton");
    addToolAction(m_playBar, "PlayerNext", "NextToolButton");

    auto *posPanel = new QWidget;
    posPanel->setObjectName("PlayPosPanel");
    posPanel->setToolTip("no Play");
    auto *posLayout = new QHBoxLayout(posPanel);
    posLayout->setContentsMargins(6, 0, 6, 0);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName("SliderPlayPos");
    slider->setRange(1, 1);
    slider->setMinimumWidth(200);
    auto *timeLabel = new QLabel("00:00:00");
    timeLabel->setObjectName("PlayTimeLabel");
    posLayout->addWidget(slider);
    posLayout->addWidget(timeLabel);
    m_playBar->addWidget(posPanel);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName("PlaylistSplitter");
    splitter->setChildrenCollapsible(false);
    auto *tree = new QComboBox;
    tree->setObjectName("PlaylistTreeView");
    tree->setMinimumWidth(220);
    splitter->addWidget(tree);
    splitter->addWidget(new QWidget);
    m_playBar->addWidget(splitter);

    auto *favorites = new QToolButton;
    favorites->setObjectName("FavoritenButton");
    favorites->setText("Favoriten");
    favorites->setToolTip("Favoriten");
    favorites->setIcon(themedIcon("emblem-favorite"));
    favorites->setMenu(m_favoritesListMenu);
    favorites->setPopupMode(QToolButton::InstantPopup);
    m_playBar->addWidget(favorites);

    addToolAction(m_playBar, "PlaylistSave", "PlayListSaveToolButton");
    addToolAction(m_playBar, "PlaylistLoad", "PlayListLoadToolButton");
    addToolAction(m_playBar, "PlaylistErase", "ErasePlaylistToolButton");
}

void TForm1::setPlaylistTreeBox(QWidget *box) {
    auto *splitter = findChild<QSplitter *>(QStringLiteral("PlaylistSplitter"));
    if (!splitter || !box)
        return;
    delete splitter->replaceWidget(0, box);
}

// ---------------------------------------------------------------- modes and views

void TForm1::setCDMode(bool on) {
    m_cdMode = on;
    m_ripBar->setVisible(on);
    action("RipOnOff")->setChecked(on);
}

void TForm1::setPlayMode(bool on) {
    m_playMode = on;
    m_playBar->setVisible(on);
    action("PlayModeOnOff")->setChecked(on);
}

void TForm1::applyToolBarView(int view) {
    m_toolBarView = normalisedToolBarView(view);
    const ToolBarLook look = toolBarLookFor(m_toolBarView);
    m_mainBar->setToolButtonStyle(look.style);
    // The main buttons share one least size, but never less than their caption needs: a
    // narrow window moves buttons into the bar's overflow menu instead of cutting captions.
    for (QToolButton *button : m_mainBar->findChildren<QToolButton *>()) {
        if (!button->defaultAction())
            continue; // the bar's own overflow button
        button->setMinimumSize(0, 0);
        button->setMinimumSize(button->sizeHint().expandedTo(QSize(75, 50)));
    }
    m_mainBar->setVisible(look.visible);
    action(ActionCatalog::toolBarViewActions().at(m_toolBarView))->setChecked(true);
}

void TForm1::setViewSwitch(const QString &name, bool on) {
    if (!kViewSwitches.contains(name))
        return;
    action(name)->setChecked(on);
    applyViewSwitch(name, on);
}

bool TForm1::viewSwitch(const QString &name) const {
    const QAction *a = action(name);
    return a && a->isChecked();
}

void TForm1::applyViewSwitch(const QString &name, bool on) {
    if (name == QLatin1String("MM_TagEditor")) {
        m_editorDock->setVisible(on);
    } else if (name == QLatin1String("MM_OptionView")) {
        m_optionDock->setVisible(on);
    } else if (name == QLatin1String("MM_CoverView")) {
        m_coverDock->setVisible(on);
    } else if (name == QLatin1String("MM_StatusBar")) {
        statusBar()->setVisible(on);
    } else if (name == QLatin1String("MM_GridLines")) {
        // Any file list that offers the property follows, the placeholder table included.
        if (m_fileList && m_fileList->metaObject()->indexOfProperty("showGrid") >= 0)
            m_fileList->setProperty("showGrid", on);
    }
}

bool TForm1::handleFileDrag(QEvent *event, QWidget *target) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (DroppedLocalPaths(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = DroppedLocalPaths(drop->mimeData());
        if (paths.isEmpty())
            return false;
        drop->acceptProposedAction();
        Q_EMIT pathsDropped(paths, target->mapToGlobal(drop->position().toPoint()));
        return true;
    }
    default:
        return false;
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent *event) {
    if (!handleFileDrag(event, this))
        QMainWindow::dragEnterEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent *event) {
    if (!handleFileDrag(event, this))
        QMainWindow::dragMoveEvent(event);
}

void TForm1::dropEvent(QDropEvent *event) {
    if (!handleFileDrag(event, this))
        QMainWindow::dropEvent(event);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    auto *dock = qobject_cast<QDockWidget *>(watched);
    if (dock && (dock == m_editorDock || dock == m_optionDock || dock == m_coverDock) &&
        handleFileDrag(event, dock))
        return true;
    // A panel closed by its own close button switches its menu mark off.
    if (event->type() == QEvent::Close) {
        const char *name = watched == m_editorDock   ? "MM_TagEditor"
                           : watched == m_optionDock ? "MM_OptionView"
                           : watched == m_coverDock  ? "MM_CoverView"
                                                     : nullptr;
        if (name && action(QString::fromLatin1(name))->isChecked()) {
            action(QString::fromLatin1(name))->setChecked(false);
            Q_EMIT viewSwitchToggled(QString::fromLatin1(name), false);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- placement

void TForm1::orderDock(Qt::DockWidgetArea area) {
    struct Entry {
        QDockWidget *dock;
        int pos;
        bool visible;
    };
    QList<Entry> entries;
    for (Panel p : {Panel::Editor, Panel::OptionView, Panel::Cover}) {
        const DockPlacement &pl = placementRef(p);
        QDockWidget *d = dockRef(p);
        if (!pl.floating && dockAreaForSide(pl.dockedPos) == area)
            entries.append({d, pl.dockedPosInDock, !d->isHidden()});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.pos < b.pos; });
    const Qt::Orientation stacking =
        (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) ? Qt::Vertical
                                                                            : Qt::Horizontal;
    for (const Entry &e : entries) {
        removeDockWidget(e.dock);
        addDockWidget(area, e.dock, stacking);
        e.dock->setVisible(e.visible);
    }
}

void TForm1::applyDockPlacement(Panel which, const DockPlacement &placement) {
    QDockWidget *dock = dockRef(which);
    placementRef(which) = placement;
    const Qt::DockWidgetArea area = dockAreaForSide(placement.dockedPos);

    dock->setFloating(false);
    if (dockWidgetArea(dock) != area)
        addDockWidget(area, dock);
    dock->setVisible(placement.show);
    orderDock(area);
    if (placement.floating) {
        dock->setFloating(true);
        dock->setGeometry(placement.unDockPosX, placement.unDockPosY, placement.unDockWidth,
                          placement.unDockHeight);
    } else {
        resizeDocks({dock}, {placement.dockedWidth}, Qt::Horizontal);
        resizeDocks({dock}, {placement.dockedHeigth}, Qt::Vertical);
    }
    const char *switchName = which == Panel::Editor       ? "MM_TagEditor"
                             : which == Panel::OptionView ? "MM_OptionView"
                                                          : "MM_CoverView";
    action(QString::fromLatin1(switchName))->setChecked(placement.show);
}

DockPlacement TForm1::dockPlacement(Panel which) const {
    auto *self = const_cast<TForm1 *>(this);
    const QDockWidget *dock = self->dockRef(which);
    DockPlacement p = self->placementRef(which);
    p.show = !dock->isHidden();
    p.floating = dock->isFloating();
    if (p.floating) {
        const QRect g = dock->geometry();
        p.unDockPosX = g.x();
        p.unDockPosY = g.y();
        p.unDockWidth = g.width();
        p.unDockHeight = g.height();
    } else if (p.show) {
        const Qt::DockWidgetArea area = dockWidgetArea(const_cast<QDockWidget *>(dock));
        p.dockedPos = sideForDockArea(area);
        p.dockedWidth = dock->width();
        p.dockedHeigth = dock->height();
        p.dockedPosInDock = (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea)
                                ? dock->y()
                                : dock->x();
    }
    return p;
}

void TForm1::applyWindowPlacement(int show, const QRect &saved) {
    switch (windowShowModeFor(show)) {
    case WindowShowMode::Maximised:
        if (QScreen *s = screen())
            setGeometry(s->availableGeometry());
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    case WindowShowMode::SavedPlace:
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        if (saved.isValid())
            setGeometry(saved);
        break;
    case WindowShowMode::DesignPlace:
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        setGeometry(kDesignGeometry);
        break;
    }
}

QRect TForm1::windowGeometryForSaving() const {
    return isMaximized() || isMinimized() ? normalGeometry() : geometry();
}

// ---------------------------------------------------------------- status bar

void TForm1::createStatusBar() {
    QStatusBar *bar = statusBar();
    bar->setObjectName("StatusBar");
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Ignored size hints let the stretch factors alone decide the widths, so the
        // panels keep their shares whenever the window is resized.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(label, kStatusPanelPercents[i]);
        m_statusPanels[i] = label;
    }
}

void TForm1::ShowStatus(const QString &text) {
    m_statusPanels[0]->setText(text);
    m_statusPanels[0]->repaint();
}

void TForm1::setStatusPanelText(int panel, const QString &text) {
    if (QLabel *label = statusPanel(panel))
        label->setText(text);
}

QLabel *TForm1::statusPanel(int panel) const {
    return panel >= 0 && panel < 4 ? m_statusPanels[panel] : nullptr;
}

// ---------------------------------------------------------------- closing

void TForm1::closeEvent(QCloseEvent *event) {
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    Q_EMIT aboutToClose();
    event->accept();
}

// ---------------------------------------------------------------- routines for other windows

quint32 TForm1::MessageDlgPL(const QString &message, const QString &button1,
                             const QString &checkBoxText, const QString &button4,
                             const QString &button3, const QString &button2) {
    if (!m_prompter)
        return messageDlgPLResult(1, false);
    return m_prompter->messageDlgPL(message, button1, checkBoxText, button4, button3, button2);
}

bool TForm1::isZelvanoreWindowAktiv() const {
    return isActiveWindow();
}

void TForm1::ActivateAVI(int animation) {
    if (animation < 0) {
        m_prozessAVI->hide();
        return;
    }
    m_prozessAVI->setAnimation(animation);
    m_prozessAVI->show();
    m_prozessAVI->raise();
}

QString TForm1::GetOrdner(const QString &startFolder, const QString &prompt, QString &chosen,
                          bool mustBeWritable, int dialogMode) {
    chosen.clear();
    if (!m_prompter || !m_folders || !m_folderDialog)
        return chosen;
    chosen = acceptChosenFolder(m_folderDialog(startFolder, prompt, dialogMode), mustBeWritable,
                                *m_folders, *m_prompter);
    return chosen;
}
