#pragma once

#include "core/dockplacement.h"
#include "core/mainframerules.h"
#include "core/ui/mainframe.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QRect>
#include <functional>

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class Prompter;
class TProzessAVI;
struct TOrdnerVerwaltung;

// The main window frame: tool bars, file-list region, the three dockable panels, the
// status bar, the main menu and the pop-up menus. Every entry is bound to a named action
// from ActionCatalog; what an action does is attached later with setHandler().
class TForm1 : public QMainWindow, public MainFrame, public FolderChooser, public WorkingWindow {
    Q_OBJECT
public:
    enum class Panel { Editor, OptionView, Cover };

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // --- actions ---
    QAction *action(const QString &name) const override;
    QList<QAction *> actionList() const { return m_actionList; }
    // Runs `handler` when the action is triggered; an empty function detaches. An action
    // without a handler stays disabled.
    void setHandler(const QString &name, std::function<void()> handler) override;
    // Feature state (plug-in installed, sound output, player or CD state): a disallowed
    // action is disabled whatever else holds.
    void setActionAllowed(const QString &name, bool allowed) override;
    // A tool or device found or missing: the actions that need it follow, and while it is
    // missing their tips say why they are disabled.
    void setPartAvailable(OutsidePart part, bool available);
    // The file list reports its row count; actions that need rows follow it.
    void setRowCount(int rows) override;
    int rowCount() const { return m_enabler.rowCount(); }
    // True once something is attached to the action.
    bool hasHandler(const QString &name) const { return m_enabler.isHandled(name); }

    QWidget *frameWidget() override { return this; }
    void setFrameTitle(const QString &title) override { setWindowTitle(title); }

    // --- regions ---
    // Replaces the file-list placeholder; the window takes ownership. The file list pop-up
    // menu opens on right clicks in it.
    void setFileListWidget(QWidget *widget);
    QWidget *fileListWidget() const override { return m_fileList; }
    // Puts the playlist tree box in place of its placeholder in the splitter left of the
    // favourites button; the window takes ownership.
    void setPlaylistTreeBox(QWidget *box);
    QDockWidget *panel(Panel which) const;
    // Puts the panel's content in place of its placeholder (ownership passes).
    void setPanelWidget(Panel which, QWidget *widget);
    QToolBar *toolBar(const QString &objectName) const;
    QToolButton *toolButton(const QString &objectName) const override;
    QMenu *menu(const QString &objectName) const override;
    QMenu *trayMenu() const { return m_trayMenu; }
    QMenu *fileListMenu() const { return m_fileListMenu; }
    QMenu *coverMenu() const { return m_coverMenu; }

    // --- modes and views ---
    void setCDMode(bool on);
    bool cdMode() const { return m_cdMode; }
    void setPlayMode(bool on);
    bool playMode() const { return m_playMode; }
    // 0 captions under, 1 captions right, 2 icons only, 3 captions only, 4 hidden.
    void applyToolBarView(int view);
    int toolBarView() const { return m_toolBarView; }
    // Sets one of the "A&nsicht" switches (MM_TagEditor, MM_OptionView, MM_CoverView,
    // MM_GridLines, MM_StatusBar) and applies it.
    void setViewSwitch(const QString &name, bool on);
    bool viewSwitch(const QString &name) const;

    // --- placement ---
    void applyDockPlacement(Panel which, const DockPlacement &placement);
    DockPlacement dockPlacement(Panel which) const;
    // Window/Show: 1 maximised, 2 normal at `saved`, other values the design place.
    void applyWindowPlacement(int show, const QRect &saved);
    // The normal (not maximised) geometry, for Window/Left, Top, Width, Heigth.
    QRect windowGeometryForSaving() const;

    // --- status bar ---
    // Shows the text in panel 0 and paints it at once, even while work blocks the loop.
    void ShowStatus(const QString &text) override;
    void setStatusPanelText(int panel, const QString &text) override;
    QLabel *statusPanel(int panel) const;

    // --- routines other windows call ---
    // Messages of the window go through this prompter (set once at start).
    void setPrompter(Prompter *prompter) { m_prompter = prompter; }
    void setFolders(TOrdnerVerwaltung *folders) { m_folders = folders; }
    // The confirmation window "Bestätigung"; see Prompter::messageDlgPL.
    quint32 MessageDlgPL(const QString &message, const QString &button1,
                         const QString &checkBoxText, const QString &button4,
                         const QString &button3, const QString &button2);
    // True when the main window is the active window.
    bool isZelvanoreWindowAktiv() const;
    // Shows the "Working..." window with one of its animations; hides it for -1.
    void ActivateAVI(int animation) override;
    TProzessAVI *prozessAVI() const override { return m_prozessAVI; }
    // Lets the user choose a folder; with `mustBeWritable` a folder that cannot be written
    // to is refused. Returns the folder with "/" or an empty text; the result is also in
    // `chosen` and is remembered as the last chosen folder.
    QString GetOrdner(const QString &startFolder, const QString &prompt, QString &chosen,
                      bool mustBeWritable, int dialogMode) override;
    // The folder dialog; replaceable so the folder search window and tests can take over.
    using FolderDialog =
        std::function<QString(const QString &start, const QString &prompt, int dialogMode)>;
    void setFolderDialog(FolderDialog dialog) { m_folderDialog = std::move(dialog); }
    // Asked before the window closes (unsaved work of a panel); false keeps it open.
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

Q_SIGNALS:
    // Emitted from closeEvent before the window closes, once the close guard agreed.
    void aboutToClose();
    // The user chose a tool-bar view in the menu.
    void toolBarViewChosen(int view);
    // The user toggled one of the "A&nsicht" switches.
    void viewSwitchToggled(const QString &name, bool on);
    // Files or folders from outside were dropped on the window (its tool bars, panels or
    // status bar; the file list reports its own drops) at `globalPos`.
    void pathsDropped(const QStringList &paths, const QPoint &globalPos);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createActions();
    void createToolBars();
    void createRegions();
    void createMenus();
    void createStatusBar();
    void attachBuiltInHandlers();
    void updateActionStates();
    void applyViewSwitch(const QString &name, bool on);
    // Drag and drop of outside files on the window or a floating panel; true when handled.
    bool handleFileDrag(QEvent *event, QWidget *target);
    void orderDock(Qt::DockWidgetArea area);
    QDockWidget *&dockRef(Panel which);
    DockPlacement &placementRef(Panel which);
    QMenu *addMenu(QMenu *parent, const QString &objectName, const QString &title);
    void addEntries(QMenu *menu, const QStringList &names);
    QToolButton *addToolAction(QToolBar *bar, const QString &actionName, const QString &buttonName,
                               QMenu *dropDown = nullptr);

    TActionEnabler m_enabler;
    QList<QAction *> m_actionList;
    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    QActionGroup *m_toolBarViewGroup = nullptr;
    QActionGroup *m_ripKindGroup = nullptr;

    QToolBar *m_mainBar = nullptr;
    QToolBar *m_ripBar = nullptr;
    QToolBar *m_playBar = nullptr;
    QWidget *m_fileList = nullptr;
    QDockWidget *m_editorDock = nullptr;
    QDockWidget *m_optionDock = nullptr;
    QDockWidget *m_coverDock = nullptr;
    DockPlacement m_editorPlacement;
    DockPlacement m_optionPlacement;
    DockPlacement m_coverPlacement;
    QLabel *m_statusPanels[4] = {};

    QMenu *m_fileListMenu = nullptr;
    QMenu *m_coverMenu = nullptr;
    QMenu *m_trayMenu = nullptr;
    QMenu *m_findMenu = nullptr;
    QMenu *m_encodeMenu = nullptr;
    QMenu *m_decodeMenu = nullptr;
    QMenu *m_playlistsMenu = nullptr;
    QMenu *m_ripMenu = nullptr;
    QMenu *m_driveMenu = nullptr;
    QMenu *m_freeDBMenu = nullptr;
    QMenu *m_favoritesListMenu = nullptr;

    Prompter *m_prompter = nullptr;
    TOrdnerVerwaltung *m_folders = nullptr;
    TProzessAVI *m_prozessAVI = nullptr;
    FolderDialog m_folderDialog;
    std::function<bool()> m_closeGuard;

    bool m_cdMode = false;
    bool m_playMode = false;
    int m_toolBarView = 0;
};
