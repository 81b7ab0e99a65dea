// The playlist manager window, offscreen, over a generated playlist folder.
#include "core/numberformat.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "filelist/filelist.h"
#include "outside/uservaluestore.h"
#include "playlists/playlistfiles.h"
#include "playlists/ui/playlistmain.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

using AudioFixtures::readAll;
using AudioFixtures::writeAll;

namespace {
// Only the top level is listed, in display order. Children of a category have to be checked
// through its item.
QStringList childTexts(const QTreeWidget *tree) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}
} // namespace

// Every test function, and every data row, gets a new playlist folder, file list and window from
// init, which cleanup takes down again. The prompter, settings and folders are members that live
// for the whole run, so init resets what the tests rely on.
class TestPlaylistMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void treeShape();
    void selectionFillsRowsAndStatus();
    void enablingRules_data();
    void enablingRules();
    void renameByEditing();
    void newCategoryAndMove();
    void vanishedCategory();
    void removeEntryRefills();
    void optionsWrittenBack();

private:
    std::unique_ptr<TPlayListMain> open();
    // A node is named by the texts on the way down from the root, for example {"Rock", "x.zvt"}.
    // An empty list means the root node "[..]".
    void select(const QStringList &node) { m_window->selectNode(node); }

    // Kept apart from the playlist folder, so the sound file survives the new folder of each test
    // and does not lie inside the tree.
    QTemporaryDir m_music;
    QString m_wav;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    RecordingPrompter m_prompter;
    TSettingsRecord m_settings;
    TOrdnerVerwaltung m_folders;
    TProgramFlags m_flags;
    std::unique_ptr<TFileList> m_list;
    std::unique_ptr<TPlaylistFiles> m_files;
    // Not cleared by init, so stored values stay for later tests. optionsWrittenBack, which moves
    // a column, is declared last, and Qt Test runs the slots in order of declaration.
    UserValueStore m_values;
    std::unique_ptr<TPlayListMain> m_window;
};

void TestPlaylistMain::initTestCase() {
    NumberFormat::installProcessDefault();
    m_wav = m_music.path() + QStringLiteral("/Welle.wav");
    // The length of 3.2 seconds is what the contents table and the status bar later show as 0:03.
    QVERIFY(AudioFixtures::writeSineWav(m_wav, 3.2, 8000, 1));
}

void TestPlaylistMain::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->path() + QStringLiteral("/Playlist/");
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("Rock/Hard")));
    // Only the header line, so this playlist has no rows. The enabling rules use it as the empty
    // playlist.
    QVERIFY(writeAll(m_folder + "b.m3u", "#EXTM3U\r\n"));
    // One entry exists and one does not, which gives two rows. The closing "1" line is not a row.
    QVERIFY(writeAll(m_folder + "a.zvt", m_wav.toUtf8() + "\r\n/nirgends/fehlt.mp3\r\n1\r\n"));
    QVERIFY(writeAll(m_folder + "Rock/x.zvt", m_wav.toUtf8() + "\r\n1\r\n"));
    // Must happen before the window opens, because the window takes its options from this record.
    // Otherwise the changes of an earlier test would show.
    m_settings = TSettingsRecord();
    m_folders.playlistFolder = m_folder;
    m_folders.lastPlaylistFolder = m_folder;
    // Tests count the errors and compare whole lists of them, so dialogs of an earlier test must
    // not remain.
    m_prompter.shown.clear();
    // The order is fixed: TPlaylistFiles is built on the list, and the window is built on
    // TPlaylistFiles.
    m_list = std::make_unique<TFileList>(m_prompter, m_settings.options);
    m_files = std::make_unique<TPlaylistFiles>(*m_list, m_settings, m_folders, m_flags, m_prompter);
    m_window = open();
}

// Taken down in the reverse order of init, so that nothing is destroyed while an object built on
// it still exists.
void TestPlaylistMain::cleanup() {
    m_window.reset();
    m_files.reset();
    m_list.reset();
}

// Shows a window and waits until its tree has a current item, since a test that looked earlier
// would find no nodes. A failed wait only warns: QVERIFY leaves with a plain return, which does
// not fit a function that returns a value.
std::unique_ptr<TPlayListMain> TestPlaylistMain::open() {
    auto window = std::make_unique<TPlayListMain>(
        TPlayListMain::Context{m_folder, m_settings, *m_files, m_prompter, &m_values, false});
    window->show();
    // The tree is read right after the window is shown.
    const QTreeWidget *tree = window->treeWidget();
    if (!QTest::qWaitFor([tree] { return tree->currentItem() != nullptr; }))
        qWarning("the playlist tree was not read");
    return window;
}

void TestPlaylistMain::treeShape() {
    const QTreeWidget *tree = m_window->treeWidget();
    // Playlists and categories are mixed in one order by name that ignores case. A case-sensitive
    // order would put "Rock" before "a.zvt".
    QCOMPARE(childTexts(tree), (QStringList{"[..]", "a.zvt", "b.m3u", "Rock"}));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    const QTreeWidgetItem *rock = tree->topLevelItem(3);
    QCOMPARE(rock->childCount(), 2);
    QCOMPARE(rock->child(0)->text(0), QStringLiteral("Hard"));
    QCOMPARE(rock->child(1)->text(0), QStringLiteral("x.zvt"));
    // The tree box's copy leaves the root node out.
    const PlaylistTree shown = m_window->tree();
    // Without the root node the indexes shift by one: Rock is topLevelItem(3) in the widget but
    // at(2) here.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(2).children.at(1).text, QStringLiteral("x.zvt"));
    QVERIFY(shown.at(2).children.at(1).playlist);
}

void TestPlaylistMain::selectionFillsRowsAndStatus() {
    select({"a.zvt"});
    QCOMPARE(m_window->selectedPath(), m_folder + "a.zvt");
    const QTableWidget *rows = m_window->contentsWidget();
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(rows->item(0, 0)->text(), QStringLiteral("Welle"));
    QCOMPARE(rows->item(0, 4)->text(), QStringLiteral("0:03"));
    QCOMPARE(rows->item(0, 6)->text(), QStringLiteral("Nein"));
    // A missing file keeps its row, with a message in place of the title and red text.
    QCOMPARE(rows->item(1, 0)->text(), QStringLiteral("Datei nicht gefunden!"));
    QCOMPARE(rows->item(1, 6)->text(), QString());
    QCOMPARE(rows->item(1, 7)->text(), QStringLiteral("Nein"));
    QCOMPARE(rows->item(1, 0)->foreground().color(), QColor(Qt::red));
    // The count includes the missing entry, while size and playing time come from the one file
    // that exists. The size is a whole-number division, so a started kilobyte is dropped.
    QCOMPARE(m_window->statusText(1), QStringLiteral("2 Dateien"));
    QCOMPARE(m_window->statusText(2), QString::number(QFileInfo(m_wav).size() / 1024) + " KB");
    QCOMPARE(m_window->statusText(3), QStringLiteral("Spielzeit: 0:03"));
    QCOMPARE(m_window->coverTitle(), QStringLiteral("kein Cover"));

    // The root has no contents, so the rows and totals of the playlist selected before must
    // disappear. The playing time keeps its label without a value.
    select({});
    QCOMPARE(rows->rowCount(), 0);
    QCOMPARE(m_window->statusText(1), QStringLiteral("0 Dateien"));
    QCOMPARE(m_window->statusText(3), QStringLiteral("Spielzeit:"));
}

void TestPlaylistMain::enablingRules_data() {
    QTest::addColumn<QStringList>("node");
    QTest::addColumn<bool>("loaded"); // the node is the main window's playlist
    // The two lists of action names are split at each single blank, so a doubled blank would ask
    // for an action with an empty name.
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("disabled");

    QTest::newRow("root") << QStringList() << false << "acn_New"
                          << "acn_Erase acn_LoadPlaylist acn_KlonPlaylist mi_RemoveEntry";
    QTest::newRow("category") << QStringList{"Rock"} << false << "acn_New acn_Erase"
                              << "acn_LoadPlaylist acn_KlonPlaylist";
    // New is offered on the root and on categories only, because a playlist cannot contain other
    // nodes.
    QTest::newRow("playlist with rows")
        << QStringList{"a.zvt"} << false << "acn_Erase acn_LoadPlaylist acn_KlonPlaylist"
        << "acn_New";
    QTest::newRow("empty playlist") << QStringList{"b.m3u"} << false << "acn_Erase"
                                    << "acn_New acn_LoadPlaylist acn_KlonPlaylist";
    // The playlist in use can still be loaded but not erased.
    QTest::newRow("the loaded playlist") << QStringList{"a.zvt"} << true << "acn_LoadPlaylist"
                                         << "acn_Erase";
}

void TestPlaylistMain::enablingRules() {
    QFETCH(QStringList, node);
    QFETCH(bool, loaded);
    QFETCH(QString, enabled);
    QFETCH(QString, disabled);
    // The name is set as "A.zvt" while the file is "a.zvt", so the comparison has to ignore case.
    // It comes before select, which works out the enabling. init builds m_files anew, so the name
    // does not reach the next row.
    if (loaded)
        m_files->lastPlaylistName().LastPlaylistName_Add_and_Set(m_folder + "A.zvt", 0);
    select(node);
    for (const QString &name : enabled.split(' '))
        QVERIFY2(m_window->action(name)->isEnabled(), qPrintable(name));
    for (const QString &name : disabled.split(' '))
        QVERIFY2(!m_window->action(name)->isEnabled(), qPrintable(name));
    // Tools of other parts stay off until they are attached.
    QVERIFY(!m_window->action("acn_Rescan")->isEnabled());
    m_window->setToolHandler("acn_SearchPlaylist", [] {});
    QVERIFY(m_window->action("acn_SearchPlaylist")->isEnabled());
}

void TestPlaylistMain::renameByEditing() {
    QTreeWidgetItem *a = m_window->treeWidget()->topLevelItem(1);
    // Setting the text fires the same change signal as finished typing. The name is given without
    // an extension, and the playlist keeps its own: "Pop" becomes Pop.zvt.
    a->setText(0, QStringLiteral("Pop"));
    QVERIFY(QFileInfo::exists(m_folder + "Pop.zvt"));
    QVERIFY(!QFileInfo::exists(m_folder + "a.zvt"));
    QCOMPARE(childTexts(m_window->treeWidget()), (QStringList{"[..]", "b.m3u", "Pop.zvt", "Rock"}));

    // A taken name (the file came after the tree was read): the error, and the text returns.
    QVERIFY(writeAll(m_folder + "c.m3u", "neu\n"));
    // The renamed node was sorted in behind b.m3u, so index 1 is now b.m3u and the item has to be
    // fetched again.
    QTreeWidgetItem *b = m_window->treeWidget()->topLevelItem(1);
    b->setText(0, QStringLiteral("c"));
    QCOMPARE(m_prompter.errors(), QStringList{"Datei \"b.m3u\" konnte nicht umbenannt werden!"});
    QCOMPARE(b->text(0), QStringLiteral("b.m3u"));
    // Neither file may change when the name is taken; above all c.m3u must not be overwritten.
    QCOMPARE(readAll(m_folder + "c.m3u"), QByteArray("neu\n"));
    QCOMPARE(readAll(m_folder + "b.m3u"), QByteArray("#EXTM3U\r\n"));
    // The root cannot be edited.
    QVERIFY(!(m_window->treeWidget()->topLevelItem(0)->flags() & Qt::ItemIsEditable));
}

void TestPlaylistMain::newCategoryAndMove() {
    // Replaces the input dialog. The answer is given only for exactly this title and prompt; with
    // other texts it acts like a cancelled box, and the checks below fail.
    m_window->setTextInput([](const QString &title, const QString &prompt) {
        return title == "Eingabe" && prompt == "Neue Kateogrie" ? std::optional<QString>("Neu/Sub")
                                                                : std::nullopt;
    });
    select({"Rock"});
    // The typed name is relative to the selected category, and a slash makes nested folders: Rock
    // with "Neu/Sub" gives Rock/Neu/Sub. The innermost new node ends up selected.
    m_window->acn_NewExecute();
    QVERIFY(QFileInfo(m_folder + "Rock/Neu/Sub").isDir());
    QCOMPARE(m_window->selectedNode(), (QStringList{"Rock", "Neu", "Sub"}));

    // The move takes the file along on disk, and the selection follows the node to its new place.
    QVERIFY(m_window->moveNode({"a.zvt"}, {"Rock", "Neu"}));
    QVERIFY(QFileInfo::exists(m_folder + "Rock/Neu/a.zvt"));
    QCOMPARE(m_window->selectedNode(), (QStringList{"Rock", "Neu", "a.zvt"}));
    QCOMPARE(childTexts(m_window->treeWidget()), (QStringList{"[..]", "b.m3u", "Rock"}));
    QVERIFY(!m_window->moveNode({}, {"Rock"}));        // the root stays
    QVERIFY(!m_window->moveNode({"Rock"}, {"b.m3u"})); // a playlist is no target

    // Cloning shows the copy beside it.
    m_window->acn_KlonPlaylistExecute();
    QCOMPARE(m_window->selectedNode(), (QStringList{"Rock", "Neu", "Kopie (1) von a.zvt"}));
    QCOMPARE(m_prompter.infos().last(),
             QStringLiteral("Es wurde eine kopie der Playliste \"Kopie (1) von a.zvt\" erstellt."));
}

void TestPlaylistMain::vanishedCategory() {
    select({"Rock"});
    // The folder goes away behind the window's back, so the tree still shows nodes with nothing on
    // disk.
    QVERIFY(QDir(m_folder + "Rock").removeRecursively());
    // The outdated node can still be selected. It gives no rows instead of those of an earlier
    // selection, and so there is nothing to load.
    select({"Rock", "x.zvt"});
    QCOMPARE(m_window->contentsWidget()->rowCount(), 0);
    QVERIFY(!m_window->action("acn_LoadPlaylist")->isEnabled());
    select({"Rock"});
    QVERIFY(!m_window->statusText(0).isEmpty());
    QVERIFY(!m_window->action("acn_New")->isEnabled());
    QVERIFY(!m_window->action("acn_Erase")->isEnabled());
    QTreeWidgetItem *rock = m_window->treeWidget()->topLevelItem(3);
    // There is no folder to rename, so the old text returns. This makes the only error dialog of
    // the test: selecting the vanished nodes is reported without one.
    rock->setText(0, QStringLiteral("Metal"));
    QCOMPARE(rock->text(0), QStringLiteral("Rock"));
    QCOMPARE(m_prompter.errors().size(), 1);
    QVERIFY(!QFileInfo::exists(m_folder + "Metal"));
}

void TestPlaylistMain::removeEntryRefills() {
    select({"a.zvt"});
    m_window->selectRow(1);
    QVERIFY(m_window->action("mi_RemoveEntry")->isEnabled());
    m_window->mi_RemoveEntryExecute();
    // Only the line of row 1, the missing file, is gone. The first entry, the closing "1" line and
    // the CRLF line ends stay as they were.
    QCOMPARE(readAll(m_folder + "a.zvt"), m_wav.toUtf8() + "\r\n1\r\n");
    QCOMPARE(m_window->rows().size(), 1);
    QCOMPARE(m_window->statusText(0),
             QStringLiteral("Playliste \"a.zvt\" wurde geändert und gespeichert."));
}

void TestPlaylistMain::optionsWrittenBack() {
    QList<PlaylistTree> closed;
    // Receives the tree when the window closes. Collecting the calls in a list also shows that it
    // is called exactly once.
    m_window->setClosedWithTree([&closed](const PlaylistTree &tree) { closed << tree; });
    QAction *sub = m_window->action("mi_AutoRescanwithSubOrdner");
    QAction *main = m_window->action("mi_AutoRescan");
    main->trigger();
    sub->trigger();
    QVERIFY(!main->isChecked()); // the two exclude each other
    QVERIFY(m_window->autoRescanSubFolders());
    m_window->action("mi_PlaylistSort")->trigger();
    m_window->action("mi_SavePlaylistwithRelativePath")->trigger();
    // This option is on in a new TSettingsRecord, so one trigger turns it off, unlike the others
    // here, which are turned on.
    m_window->action("mi_NoIDTagFilenameasTitel")->trigger();
    QHeaderView *header = m_window->contentsWidget()->horizontalHeader();
    // Moving logical column 5 to the front gives the visual order 5,0,1,2,3,4,6,7, which is the
    // text expected in the value store below.
    header->moveSection(5, 0); // "Dateiname" first
    m_window->reject();

    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.at(0).size(), 3);
    const TSettingsRecord::PlaylistManager &o = m_settings.playlistManager;
    QVERIFY(o.autoRescanwithSubOrdner);
    QVERIFY(!o.autoRescan);
    QVERIFY(o.playlistSort);
    QVERIFY(!o.noIDTagFilenameasTitel);
    // The relative path setting is kept in the general options, not with the other playlist
    // manager settings.
    QVERIFY(m_settings.options.savePlaylistwithRelativePath);
    QCOMPARE(m_values.value("PlayListenVerwaltung/Columns/ColSizes").toString(),
             QStringLiteral("5,0,1,2,3,4,6,7"));

    // The next opening shows them again.
    auto again = open();
    QVERIFY(again->action("mi_PlaylistSort")->isChecked());
    QVERIFY(!again->action("mi_NoIDTagFilenameasTitel")->isChecked());
    QCOMPARE(again->contentsWidget()->horizontalHeader()->logicalIndex(0), 5);
}

QTEST_MAIN(TestPlaylistMain)
#include "tst_playlistmain.moc"
