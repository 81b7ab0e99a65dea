/*
 * Drives the playlist tree box together with the quick access object, the playlist controller and
 * the file list, and checks that they stay in step when playlists are found, loaded, saved and
 * erased. One sound file is written at the start; init then builds a new playlist folder and
 * window before each test or data row, and cleanup destroys the window. Tests act on the box, the
 * quick access object or the controller's file part, then read the effect from the box, the erase
 * action, the settings, the list or the disk. The objects in the window build on one another, so
 * the order of their creation matters.
 */
#include "core/numberformat.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "core/ui/mainwindow.h"
#include "filelist/filelist.h"
#include "filelist/ui/filelistview.h"
#include "playlists/ui/playlistcontroller.h"
#include "playlists/ui/playlistquickaccess.h"
#include "playlists/ui/playlisttreebox.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QAction>
#include <QDir>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <memory>

// The tool bar's playlist tree box in a real main window, over a real playlist folder:
//   Listen/Best.zvt, Listen/Rock/Best.zvt, Listen/Rock/Live/Tour.m3u, Listen/Pop/ (empty)
class TestPlaylistTreeBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void findItem_data();
    void findItem();
    void saveItemOutsideFolder();
    void categoryClearsTextAndDisablesErase();
    void dropUpLoads();
    void eraseDropsTheNode();
    void managerTreeSelectsCurrentPlaylist();
    void cdModeDisablesQuickAccess();
    void splitterRefusesGrowthAtWindowEdge_data();
    void splitterRefusesGrowthAtWindowEdge();
    void splitterDragWidensBox();

private:
    QTemporaryDir m_dir;
    // The folder ends with a slash, so relative names can be appended directly; the song is an
    // absolute path.
    QString m_folder, m_song;

    // Members are destroyed from the bottom up: first the quick access, then the controller, the
    // form and the list, and last the plain values that were passed to them. Moving a member up or
    // down changes this order.
    struct Window {
        RecordingPrompter prompter;
        TSettingsRecord settings;
        TOrdnerVerwaltung folders;
        TProgramFlags flags;
        std::unique_ptr<TFileList> list;
        std::unique_ptr<TForm1> form;
        std::unique_ptr<PlaylistController> playlists;
        std::unique_ptr<TPlaylistQuickAccess> quick;
        // Valid only once init has created the quick access object.
        TPlaylistTreeBox *box() const { return quick->treeBox(); }
        bool eraseEnabled() const { return form->action("PlaylistErase")->isEnabled(); }
    };
    std::unique_ptr<Window> m_w;
};

void TestPlaylistTreeBox::initTestCase() {
    NumberFormat::installProcessDefault();
    QVERIFY(m_dir.isValid());
    m_song = m_dir.filePath("Lied.wav");
    QVERIFY(AudioFixtures::writeSineWav(m_song, 0.2, 8000, 1));
}

void TestPlaylistTreeBox::init() {
    // A fresh folder each time: some tests delete or add playlists.
    m_folder = m_dir.filePath(QString("Listen-%1").arg(QTest::currentTestFunction())) + "/";
    QDir(m_folder).removeRecursively();
    QDir().mkpath(m_folder + "Rock/Live");
    QDir().mkpath(m_folder + "Pop");
    // Both playlists called Best.zvt get the same bytes, so only their paths tell them apart.
    const QByteArray own = (m_song + "\n1\n").toUtf8();
    QVERIFY(AudioFixtures::writeAll(m_folder + "Best.zvt", own));
    QVERIFY(AudioFixtures::writeAll(m_folder + "Rock/Best.zvt", own));
    QVERIFY(AudioFixtures::writeAll(m_folder + "Rock/Live/Tour.m3u", (m_song + "\n").toUtf8()));

    m_w = std::make_unique<Window>();
    Window &w = *m_w;
    // Both folders are set before the controller and the quick access object are given the record.
    w.folders.playlistFolder = m_folder;
    w.folders.lastPlaylistFolder = m_folder;
    w.list = std::make_unique<TFileList>(w.prompter, w.settings.options);
    w.form = std::make_unique<TForm1>();
    // Questions go to the recording prompter, which takes its answers from a queue filled by the
    // test; no dialog waits for a user.
    w.form->setPrompter(&w.prompter);
    w.form->setFileListWidget(new FileListView(*w.list));
    w.playlists = std::make_unique<PlaylistController>(*w.form, *w.list, w.folders, w.flags,
                                                       w.settings, w.prompter);
    // Needs the controller's file part, so the controller must exist by now.
    w.quick = std::make_unique<TPlaylistQuickAccess>(*w.form, w.playlists->files(), w.settings,
                                                     w.folders);
    w.form->setPlaylistTreeBox(w.quick->treeBox());
    w.form->setPlayMode(true); // the tool bar that holds the box
    w.form->show();
    // Comes after the playlists are written and the box is in place; the tree then starts with
    // Best.zvt, Pop and Rock at the top.
    w.quick->fillPlaylistTree();
}

void TestPlaylistTreeBox::cleanup() {
    // Ends the old window before init builds the next. Without it, the assignment in init would
    // create the new window while the old one is still alive.
    m_w.reset();
}

void TestPlaylistTreeBox::findItem_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QStringList>("node");

    QTest::newRow("below a category") << "Rock/Best.zvt" << QStringList{"Rock", "Best.zvt"};
    QTest::newRow("same name on top") << "Best.zvt" << QStringList{"Best.zvt"};
    QTest::newRow("two levels") << "Rock/Live/Tour.m3u" << QStringList{"Rock", "Live", "Tour.m3u"};
    // The node comes back in the tree's spelling, whatever the case of the path.
    QTest::newRow("other case") << "rock/live/TOUR.M3U" << QStringList{"Rock", "Live", "Tour.m3u"};
    // The two dots are only a marker: findItem turns the row into a path directly in the temporary
    // folder, above the playlist folder.
    QTest::newRow("outside the folder") << "../Best.zvt" << QStringList{};
    // Pop exists but is empty; a Best.zvt elsewhere in the tree must not be found in its place.
    QTest::newRow("not in the tree") << "Pop/Best.zvt" << QStringList{};
}

void TestPlaylistTreeBox::findItem() {
    QFETCH(QString, relative);
    QFETCH(QStringList, node);
    Window &w = *m_w;
    // A selection before, which a failed find leaves alone.
    QCOMPARE(w.quick->PlaylistTreeViewFindItem(m_folder + "Rock/Live/Tour.m3u"),
             (QStringList{"Rock", "Live", "Tour.m3u"}));
    const QString path =
        relative.startsWith("..") ? m_dir.filePath("Best.zvt") : m_folder + relative;
    QCOMPARE(w.quick->PlaylistTreeViewFindItem(path), node);
    // A failed find returns an empty list, yet the box must still show Tour.m3u from the find
    // before.
    const QStringList expected = node.isEmpty() ? QStringList{"Rock", "Live", "Tour.m3u"} : node;
    QCOMPARE(w.box()->selectedNode(), expected);
    QCOMPARE(w.box()->text(), expected.last());
    // The pop-up's tree shows the same node as current.
    QModelIndex current = w.box()->treeView()->currentIndex();
    QStringList shown;
    // Climbs from the current entry to the top level, whose parent is the invalid index that ends
    // the loop. Prepending turns the climb round, giving Rock, Live, Tour.m3u.
    for (; current.isValid(); current = current.parent())
        shown.prepend(current.data().toString());
    QCOMPARE(shown, expected);
}

void TestPlaylistTreeBox::saveItemOutsideFolder() {
    Window &w = *m_w;
    // Loading a playlist the tree does not hold shows none rather than a stale one.
    const QString elsewhere = m_dir.filePath("Fremd.zvt");
    QVERIFY(AudioFixtures::writeAll(elsewhere, (m_song + "\n1\n").toUtf8()));
    // Something must be selected first, or the empty text after the load would prove nothing.
    w.box()->selectNode({"Rock", "Best.zvt"});
    QVERIFY(w.playlists->files().PlayList_Load_Import_Check(elsewhere, true, false, true));
    QCOMPARE(w.box()->text(), QString());
    QVERIFY(w.box()->selectedNode().isEmpty());
    // The list is set to one known song before it is saved.
    w.list->FileListClear();
    w.list->AddFilesToFileList({m_song});
    const QString outside = m_dir.filePath("Anderswo.zvt");
    QVERIFY(w.playlists->files().PlayListToSave(outside));
    // Not below the playlist folder, yet the box shows it as a top-level node, selected;
    // saved again, it keeps that one node.
    QVERIFY(w.playlists->files().PlayListToSave(outside));
    QCOMPARE(w.box()->selectedNode(), QStringList{"Anderswo.zvt"});
    QCOMPARE(w.box()->text(), QString("Anderswo.zvt"));
    QStringList top;
    // The complete top level is compared, so a second Anderswo.zvt from the repeated save would be
    // noticed, as would a node added out of order.
    for (const PlaylistTreeNode &n : w.box()->tree())
        top << n.text;
    QCOMPARE(top, (QStringList{"Anderswo.zvt", "Best.zvt", "Pop", "Rock"}));
    QVERIFY(w.eraseEnabled());

    // Saving a playlist the tree holds adds nothing.
    QVERIFY(w.playlists->files().PlayListToSave(m_folder + "Rock/Best.zvt"));
    QCOMPARE(w.box()->selectedNode(), (QStringList{"Rock", "Best.zvt"}));
    // Counts the top level only: the same four nodes as before.
    QCOMPARE(w.box()->tree().size(), 4);
}

void TestPlaylistTreeBox::categoryClearsTextAndDisablesErase() {
    Window &w = *m_w;
    // Nothing is selected yet, so there is nothing to erase.
    QVERIFY(!w.eraseEnabled());
    w.box()->selectNode({"Rock", "Best.zvt"});
    QCOMPARE(w.box()->text(), QString("Best.zvt"));
    QVERIFY(w.eraseEnabled());
    // The controller turns the selected node into a full path: folder, category and name.
    QCOMPARE(w.playlists->files().selectedPlaylist(), m_folder + "Rock/Best.zvt");

    w.box()->selectNode({"Rock", "Live"});
    QCOMPARE(w.box()->text(), QString());
    QVERIFY(!w.eraseEnabled());
    // For a category the path is empty, not that of the playlist selected before.
    QCOMPARE(w.playlists->files().selectedPlaylist(), QString());

    // A playlist that vanished while shown counts as nothing to delete.
    QVERIFY(QFile::remove(m_folder + "Best.zvt"));
    // The tree was read before the file was removed, so the node is still there to select; the box
    // must notice that the file is gone.
    w.box()->selectNode({"Best.zvt"});
    QCOMPARE(w.box()->text(), QString());
    QVERIFY(!w.eraseEnabled());
}

void TestPlaylistTreeBox::dropUpLoads() {
    Window &w = *m_w;
    w.box()->showPopup();
    QVERIFY(w.box()->popupVisible());
    // The tree view's parent is the pop-up, which opens at its default size.
    QCOMPARE(w.box()->treeView()->parentWidget()->size(),
             QSize(TPlaylistTreeBox::defaultPopupWidth, TPlaylistTreeBox::popupHeight));
    // Selecting only marks a node. Closing the pop-up is what loads it, and only if it is a
    // playlist.
    w.box()->selectNode({"Rock", "Live"});
    w.box()->hidePopup(); // a category: nothing loaded
    QCOMPARE(w.list->rowCount(), 0);
    QCOMPARE(w.box()->text(), QString());

    w.box()->showPopup();
    w.box()->selectNode({"Rock", "Live", "Tour.m3u"});
    w.box()->hidePopup();
    QCOMPARE(w.list->rowCount(), 1);
    // The row holds the song named inside Tour.m3u, so the playlist was really read.
    QCOMPARE(w.list->fullPath(0), m_song);
    QCOMPARE(w.playlists->files().lastPlaylistName().name(), m_folder + "Rock/Live/Tour.m3u");
    QCOMPARE(w.settings.lastOpenPlayLists, QStringList{m_folder + "Rock/Live/Tour.m3u"});
    QVERIFY(w.prompter.questions().isEmpty()); // no import question
    QCOMPARE(w.box()->text(), QString("Tour.m3u"));
}

void TestPlaylistTreeBox::eraseDropsTheNode() {
    Window &w = *m_w;
    w.box()->selectNode({"Rock", "Best.zvt"});
    // The answer must be queued before the action is triggered, since the erase asks within that
    // call.
    w.prompter.yesNoAnswers << true;
    w.form->action("PlaylistErase")->trigger();
    QVERIFY(!QFile::exists(m_folder + "Rock/Best.zvt"));
    QCOMPARE(w.box()->text(), QString());
    QVERIFY(w.box()->selectedNode().isEmpty());
    QCOMPARE(FindPlaylistNode(w.box()->tree(), m_folder, m_folder + "Rock/Best.zvt"),
             QStringList());
    // The other Best.zvt at the top keeps its node: the erased one is dropped by its path, not by
    // its name.
    QCOMPARE(FindPlaylistNode(w.box()->tree(), m_folder, m_folder + "Best.zvt"),
             QStringList{"Best.zvt"});
}

void TestPlaylistTreeBox::managerTreeSelectsCurrentPlaylist() {
    Window &w = *m_w;
    // Loaded through the controller, with no selection made in the box.
    QVERIFY(w.playlists->files().PlayList_Load_Import_Check(m_folder + "Rock/Best.zvt", true, false,
                                                            true));
    w.list->AddFilesToFileList({m_song}); // the title gets its "*"
    QVERIFY(w.playlists->files().lastPlaylistName().isChanged());
    // The manager hands over its tree, here with one more playlist.
    QVERIFY(AudioFixtures::writeAll(m_folder + "Rock/Neu.zvt", "1\n"));
    // The new tree replaces the old one entirely, so the selection has to be found again from the
    // loaded playlist. Its changed state must not keep it from being found.
    w.quick->setTree(ReadPlaylistTree(m_folder));
    QCOMPARE(w.box()->selectedNode(), (QStringList{"Rock", "Best.zvt"}));
    QCOMPARE(w.box()->text(), QString("Best.zvt"));
    QCOMPARE(FindPlaylistNode(w.box()->tree(), m_folder, m_folder + "Rock/Neu.zvt"),
             (QStringList{"Rock", "Neu.zvt"}));
}

void TestPlaylistTreeBox::cdModeDisablesQuickAccess() {
    Window &w = *m_w;
    QToolButton *favorites = w.form->toolButton("FavoritenButton");
    QVERIFY(favorites);
    QAction *manager = w.form->action("Playlistenverwaltung");
    // With an empty handler the action starts enabled, so its later change comes from the CD mode.
    w.form->setHandler("Playlistenverwaltung", [] {});
    QVERIFY(manager->isEnabled());
    // On first, then off: the second round shows that all three controls come back.
    for (bool on : {true, false}) {
        w.quick->setCdMode(on);
        QCOMPARE(w.box()->isEnabled(), !on);
        QCOMPARE(favorites->isEnabled(), !on);
        QCOMPARE(manager->isEnabled(), !on);
    }
}

void TestPlaylistTreeBox::splitterRefusesGrowthAtWindowEdge_data() {
    QTest::addColumn<int>("oldWidth");
    QTest::addColumn<int>("newWidth");
    QTest::addColumn<int>("eraseRight");
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("room left") << 200 << 260 << 700 << 800 << true;
    // Growing needs more than 20 pixels between the erase button and the window's edge; here 800 -
    // 781 leaves 19.
    QTest::newRow("button near the edge") << 200 << 260 << 781 << 800 << false;
    // 800 - 780 is exactly 20, which is still too little, even to grow by one pixel.
    QTest::newRow("button exactly 20 short") << 200 << 201 << 780 << 800 << false;
    // Only 10 pixels are left, but shrinking needs none.
    QTest::newRow("shrinking at the edge") << 260 << 200 << 790 << 800 << true;
}

void TestPlaylistTreeBox::splitterRefusesGrowthAtWindowEdge() {
    QFETCH(int, oldWidth);
    QFETCH(int, newWidth);
    QFETCH(int, eraseRight);
    QFETCH(int, clientWidth);
    QFETCH(bool, allowed);
    QCOMPARE(TPlaylistQuickAccess::QuickLoadBoxSplitterCanResize(oldWidth, newWidth, eraseRight,
                                                                 clientWidth),
             allowed);
    // The box width from the settings: never below 195, written back.
    Window &w = *m_w;
    w.quick->applyBoxWidth(120);
    QCOMPARE(w.settings.options.quickLoadBoxWidth, 195);
    w.quick->applyBoxWidth(newWidth);
    QCOMPARE(w.settings.options.quickLoadBoxWidth, std::max(newWidth, 195));
    // The box sits directly in the splitter; the cast fails if another widget comes between them.
    auto *splitter = qobject_cast<QSplitter *>(w.box()->parentWidget());
    QVERIFY(splitter);
    // The layout may settle only when events are processed, hence the waiting comparison.
    QTRY_COMPARE(w.box()->width(), std::max(newWidth, 195));
}

void TestPlaylistTreeBox::splitterDragWidensBox() {
    Window &w = *m_w;
    // A wide window, so that the box has room to grow twice.
    w.form->resize(1400, 700);
    auto *splitter = qobject_cast<QSplitter *>(w.box()->parentWidget());
    QVERIFY(splitter);
    QTRY_COMPARE(w.box()->width(), 195);
    // The handle dragged right, twice: the box grows each time (the tool bar gives the
    // splitter more room), its pop-up and the stored width follow.
    int before = 195;
    for (int step = 1; step <= 2; ++step) {
        // Setting sizes from code does not emit the splitter's moved signal, so the slot is called
        // by hand below.
        splitter->setSizes({before + 10, 0}); // as far as the room right of the handle goes
        // The splitter fits the sizes to its own width, so the result is read back instead of
        // taken as 205.
        const int wanted = splitter->sizes().value(0);
        QVERIFY(wanted > before);
        before = wanted;
        w.quick->QuickLoadBoxSplitterMoved();
        QTRY_COMPARE(w.box()->width(), wanted);
        QCOMPARE(w.settings.options.quickLoadBoxWidth, wanted);
        QCOMPARE(w.box()->popupWidth(), wanted);
        QTRY_VERIFY(splitter->sizes().value(1) > 0); // room for the next drag
        // Checked again after the wait, as a late layout pass could have changed the width.
        QCOMPARE(w.box()->width(), wanted);
    }
    // Below the least width it springs back.
    splitter->setSizes({150, 100});
    w.quick->QuickLoadBoxSplitterMoved();
    QTRY_COMPARE(w.box()->width(), 195);
}

QTEST_MAIN(TestPlaylistTreeBox)
#include "tst_playlisttreebox.moc"
