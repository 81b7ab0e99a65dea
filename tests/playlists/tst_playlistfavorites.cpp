/*
 * Checks the favourite playlists from the bare list up to the menus and the delete window.
 * TPlaylistFavorites is tested alone on a QStringList, while the other tests mostly go through
 * Window, which wires a main form, a playlist controller and the quick access around one settings
 * record. Actions are triggered on the form, and the results are read back from settings.favorites
 * and from the menu texts, which have to stay in step. The playlist files are written once in
 * initTestCase and shared.
 */
#include "core/numberformat.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "core/ui/mainwindow.h"
#include "filelist/filelist.h"
#include "filelist/ui/filelistview.h"
#include "playlists/playlistfavorites.h"
#include "playlists/ui/favoritesdel.h"
#include "playlists/ui/playlistcontroller.h"
#include "playlists/ui/playlistquickaccess.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// The favourite playlists: the list's rules, the menus, "Favoriten hinzufügen" and the
// "Favoriten löschen" window, in a real main window over real playlist files.
class TestPlaylistFavorites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void listRules();
    void menuTexts_data();
    void menuTexts();
    void addStoresNameWithoutMark();
    void deleteWindow_data();
    void deleteWindow();
    void deleteWindowClosedOtherwiseChangesNothing();
    void failedLoadRemoves();

private:
    QTemporaryDir m_dir;
    QString m_song, m_rock, m_pop;
};

namespace {

// The member order matters. Members are built from top to bottom, so playlists can refer to the
// form, list and records above it, and quick can use playlists.files(). They are destroyed in
// reverse, so nothing that is referred to goes away first.
struct Window {
    RecordingPrompter prompter;
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    TProgramFlags flags;
    TFileList list{prompter, settings.options};
    TForm1 form;
    PlaylistController playlists;
    TPlaylistQuickAccess quick;

    explicit Window(const QString &playlistFolder, const QStringList &favorites)
        : playlists((prep(playlistFolder), form), list, folders, flags, settings, prompter),
          quick(form, playlists.files(), settings, folders) {
        form.setFileListWidget(new FileListView(list));
        form.setPlaylistTreeBox(quick.treeBox());
        // As at start: the settings bring the favourites, then the box is filled.
        settings.favorites = favorites;
        // The menus are built from the favourites present at this moment, so settings.favorites
        // has to be set before.
        quick.fillPlaylistTree();
    }
    // Called inside the initializer of playlists through the comma operator, which drops the
    // returned value and passes on form. That way the folder and the prompter are in place before
    // the controller's constructor runs. It may touch only members declared above playlists.
    bool prep(const QString &playlistFolder) {
        folders.playlistFolder = playlistFolder;
        form.setPrompter(&prompter);
        return true;
    }
    // Separators are left out, so positions in the result count real entries and can differ from
    // positions in actions().
    QStringList menuTexts(const QString &menu) const {
        QStringList texts;
        for (QAction *a : form.menu(menu)->actions())
            if (!a->isSeparator())
                texts << a->text();
        return texts;
    }
    bool delEnabled() const { return form.action("mm_FavoritesDel")->isEnabled(); }
};

} // namespace

void TestPlaylistFavorites::initTestCase() {
    NumberFormat::installProcessDefault();
    QVERIFY(m_dir.isValid());
    m_song = m_dir.filePath("Lied.wav");
    QVERIFY(AudioFixtures::writeSineWav(m_song, 0.2, 8000, 1));
    QDir().mkpath(m_dir.filePath("Listen"));
    // The ampersand is deliberate: in a menu text it has to be doubled, or Qt would take it as a
    // shortcut mark.
    m_rock = m_dir.filePath("Listen/Rock & Roll.zvt");
    m_pop = m_dir.filePath("Listen/Pop.m3u");
    QVERIFY(AudioFixtures::writeAll(m_rock, (m_song + "\n1\n").toUtf8()));
    QVERIFY(AudioFixtures::writeAll(m_pop, (m_song + "\n").toUtf8()));
}

void TestPlaylistFavorites::listRules() {
    QStringList stored;
    // The object works on the caller's list, so its effects are read from stored directly.
    TPlaylistFavorites favorites(stored);
    QVERIFY(!favorites.FavoritesAdd("  "));
    // Each new entry goes to the front and the oldest falls off the end: after 105 additions to a
    // list of at most 100, entries 1 to 5 are gone and 6 is last.
    for (int i = 1; i <= 105; ++i)
        QVERIFY(favorites.FavoritesAdd(QString("/l/%1.zvt").arg(i)));
    QCOMPARE(stored.size(), TPlaylistFavorites::maxCount);
    QCOMPARE(stored.first(), QString("/l/105.zvt"));
    QCOMPARE(stored.last(), QString("/l/6.zvt"));
    // Added again: to the front, once.
    QVERIFY(favorites.FavoritesAdd("/l/50.zvt"));
    QCOMPARE(stored.size(), 100);
    QCOMPARE(stored.first(), QString("/l/50.zvt"));
    QCOMPARE(stored.count("/l/50.zvt"), 1);
    QVERIFY(favorites.remove("/l/50.zvt"));
    // Removing reports whether something was there, so the second call returns false.
    QVERIFY(!favorites.remove("/l/50.zvt"));
    QCOMPARE(stored.first(), QString("/l/105.zvt"));
}

void TestPlaylistFavorites::menuTexts_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << 0 << "&1 Rock && Roll.zvt";
    QTest::newRow("ninth") << 8 << "&9 Rock && Roll.zvt";
    // After the digits 1 to 9 come letters: index 9 gets A and index 34 gets Z. From index 35 on,
    // the entry has no shortcut.
    QTest::newRow("tenth") << 9 << "&A Rock && Roll.zvt";
    QTest::newRow("35th") << 34 << "&Z Rock && Roll.zvt";
    QTest::newRow("36th") << 35 << "Rock && Roll.zvt";
}

void TestPlaylistFavorites::menuTexts() {
    QFETCH(int, index);
    QFETCH(QString, text);
    QCOMPARE(TPlaylistFavorites::menuText(index, m_rock), text);
}

void TestPlaylistFavorites::addStoresNameWithoutMark() {
    Window w(m_dir.filePath("Listen") + "/", {});
    // The sub-menu exists while empty; "Favoriten löschen" has nothing to do.
    QVERIFY(w.form.menu("PlayListFavoritesMRU"));
    QCOMPARE(w.menuTexts("PlayListFavoritesMRU"), QStringList());
    QVERIFY(!w.delEnabled());

    QVERIFY(w.playlists.files().PlayList_Load_Import_Check(m_rock, true, false, true));
    // Adding a song changes the loaded playlist, which puts the "*" on its name; the favourite
    // stored below must not carry it.
    w.list.AddFilesToFileList({m_song});
    QVERIFY(w.playlists.files().lastPlaylistName().name().endsWith("*"));
    w.form.setRowCount(w.list.rowCount()); // what the file list's controller reports
    QAction *add = w.form.action("mm_FavoritesAdd");
    QVERIFY(add->isEnabled());
    add->trigger();
    QCOMPARE(w.settings.favorites, QStringList{m_rock});
    QVERIFY(w.delEnabled());
    QCOMPARE(w.menuTexts("PlayListFavoritesMRU"), QStringList{"&1 Rock && Roll.zvt"});
    // The main menu lists them after its own entries too.
    QCOMPARE(w.menuTexts("MM_Favoriten").mid(2), QStringList{"&1 Rock && Roll.zvt"});
    // A comparison of pointers: the button opens the very same menu, so there is no second copy to
    // keep up to date.
    QCOMPARE(w.form.toolButton("FavoritenButton")->menu(), w.form.menu("PlayListFavoritesMRU"));
}

void TestPlaylistFavorites::deleteWindow_data() {
    QTest::addColumn<QList<int>>("tick");
    QTest::addColumn<bool>("escape"); // Escape presses "&OK"
    QTest::addColumn<QStringList>("left");
    QTest::newRow("two of three") << QList<int>{0, 2} << false << QStringList{"/b.zvt"};
    QTest::newRow("two of three, Escape") << QList<int>{0, 1} << true << QStringList{"/c.zvt"};
    // Emptying the list must also disable the delete action again, which the last checks of the
    // test derive from left.
    QTest::newRow("all") << QList<int>{0, 1, 2} << false << QStringList{};
    QTest::newRow("none") << QList<int>{} << false << QStringList{"/a.zvt", "/b.zvt", "/c.zvt"};
}

void TestPlaylistFavorites::deleteWindow() {
    QFETCH(QList<int>, tick);
    QFETCH(bool, escape);
    QFETCH(QStringList, left);
    Window w(m_dir.filePath("Listen") + "/", {"/a.zvt", "/b.zvt", "/c.zvt"});
    QVERIFY(w.delEnabled());
    QSize shownSize;
    QString title;
    int rows = 0;
    // Stands in for the modal dialog and runs within trigger() below. It returns one bool per
    // favourite in list order, so ticking rows 0 and 2 gives true, false, true, and only "/b.zvt"
    // stays. Size, title and row count are copied out because the window is gone when the lambda
    // returns.
    w.quick.setFavoritesDelDialog([&](const QStringList &favorites) {
        // The real window, driven as a user would, without its modal loop.
        TFavoritesDel window(favorites, &w.form);
        shownSize = window.size();
        title = window.windowTitle();
        window.show();
        rows = window.list()->count();
        for (int i : tick)
            window.list()->item(i)->setCheckState(Qt::Checked);
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            window.okButton()->click();
        return window.ticked();
    });
    w.form.action("mm_FavoritesDel")->trigger();
    // rows starts at 0, so this also proves that the action did open the dialog.
    QCOMPARE(rows, 3);
    QCOMPARE(title, QString("Favoriten löschen"));
    QCOMPARE(shownSize, QSize(600, 400));
    QCOMPARE(w.settings.favorites, left);
    QCOMPARE(w.delEnabled(), !left.isEmpty());
    QCOMPARE(w.menuTexts("PlayListFavoritesMRU").size(), left.size());
}

void TestPlaylistFavorites::deleteWindowClosedOtherwiseChangesNothing() {
    TFavoritesDel window({"/a.zvt", "/b.zvt"});
    window.show();
    window.list()->item(1)->setCheckState(Qt::Checked);
    window.reject(); // the title bar's close
    // Row 1 is still ticked in the list, but after reject() the answer is false for each
    // favourite, so a caller that removes by these flags removes nothing.
    QCOMPARE(window.ticked(), (QList<bool>{false, false}));
}

void TestPlaylistFavorites::failedLoadRemoves() {
    const QString gone = m_dir.filePath("Listen/Weg.zvt");
    Window w(m_dir.filePath("Listen") + "/", {gone, m_pop});
    QCOMPARE(w.menuTexts("PlayListFavoritesMRU"), (QStringList{"&1 Weg.zvt", "&2 Pop.m3u"}));

    // The file was never created, so the load fails: one error is shown, the entry leaves the
    // settings, and the menu is rebuilt with Pop.m3u moving up from 2 to 1.
    w.form.menu("PlayListFavoritesMRU")->actions().at(0)->trigger();
    QCOMPARE(w.prompter.errors().size(), 1);
    QCOMPARE(w.settings.favorites, QStringList{m_pop});
    QCOMPARE(w.menuTexts("PlayListFavoritesMRU"), QStringList{"&1 Pop.m3u"});

    // A good one loads (into the recent list, without the import question) and stays.
    w.form.menu("PlayListFavoritesMRU")->actions().at(0)->trigger();
    QCOMPARE(w.list.rowCount(), 1);
    QCOMPARE(w.playlists.files().lastPlaylistName().name(), m_pop);
    // Only the playlist that loaded is listed; the failed one left no trace among the recent ones.
    QCOMPARE(w.settings.lastOpenPlayLists, QStringList{m_pop});
    QVERIFY(w.prompter.questions().isEmpty());
    QCOMPARE(w.settings.favorites, QStringList{m_pop});
    QVERIFY(w.delEnabled());
}

// These tests create widgets, so they need the full application object and not the guiless one.
QTEST_MAIN(TestPlaylistFavorites)
#include "tst_playlistfavorites.moc"
