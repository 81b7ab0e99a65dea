/*
 * Tests the main window TForm1 from outside, finding its actions, menus, tool bars and buttons by
 * object name. The first tests compare the window with tables of expected captions, shortcuts and
 * menu contents; the later ones switch modes, views and panels or send events and look at the
 * result. Each test method builds a TForm1 of its own, so no state passes from one row or test to
 * the next. Tests that ask for visibility show the window and wait until it is exposed, because a
 * child widget does not count as visible before its window is shown.
 */
#include "core/actioncatalog.h"
#include "core/ui/mainwindow.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QtTest>

namespace {

// In Qt 6 an expression such as Qt::ALT | Qt::Key_N has the type QKeyCombination. Wrapping it
// gives the rows of actionTable_data the one type their shortcut column holds, QKeySequence.
QKeySequence keys(QKeyCombination combination) {
    return QKeySequence(combination);
}

// The entries of a menu as the user reads them: action names, sub-menus as ">" + title;
// separators left out.
QStringList entries(const QMenu *menu) {
    QStringList result;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // The leading ">" keeps a sub-menu's title apart from an action name. The title is taken
        // as it stands, with ampersands and trailing blanks, so the expected lists must carry them
        // too.
        result << (a->menu() ? QStringLiteral(">") + a->text() : a->objectName());
    }
    return result;
}

// Every place an action shows up in the window: its menu entries and its tool buttons.
QList<QObject *> boundPlaces(TForm1 &w, QAction *a) {
    QList<QObject *> places;
    // findChildren searches the whole tree below the window, so pop-up menus outside the menu bar
    // and nested sub-menus are found as well, as long as the window is their ancestor.
    for (QMenu *m : w.findChildren<QMenu *>()) {
        if (m->actions().contains(a))
            places << m;
    }
    for (QToolButton *b : w.findChildren<QToolButton *>()) {
        // Only the default action counts for a button. An entry in its drop-down is already found
        // through the menu loop above.
        if (b->defaultAction() == a)
            places << b;
    }
    return places;
}

// A place is enabled when the user can use the action there.
bool usableAt(QObject *place, QAction *a) {
    // A button has an enabled state of its own and is also disabled when a parent widget is.
    // Asking the button itself shows whether the window really passes the action's state on.
    if (auto *b = qobject_cast<QToolButton *>(place))
        return b->isEnabled();
    auto *m = qobject_cast<QMenu *>(place);
    // A menu entry has no state besides that of its action. A place that is neither a button nor a
    // menu leaves m null and counts as not usable.
    return m && m->actions().contains(a) && a->isEnabled();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. Before a test it calls the
// slot of the same name with _data at the end, then runs the test once for each row, so both names
// of a pair have to change together.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void actionTable_data();
    void actionTable();
    void everyCatalogActionIsBound();
    void menus_data();
    void menus();
    void menuAccessKeysLeaveAltShortcuts();
    void toolButtons_data();
    void toolButtons();
    void rowsNeeded_data();
    void rowsNeeded();
    void handlersAndFeatureState();
    void missingToolSaysWhy();
    void freeDBSendNeverEnabled();
    void hiddenMainToolBarLeavesModeBars();
    void toolBarViews_data();
    void toolBarViews();
    void dockPlacement_data();
    void dockPlacement();
    void panelsShareADockInOrder();
    void viewSwitches();
    void statusBar();
    void windowPlacement();
    void closeSignal_data();
    void closeSignal();
    void filesDropAnywhere_data();
    void filesDropAnywhere();
    void hintsStayTwentySeconds();
};

void TestMainWindow::actionTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption"); // empty: the texts give none
    QTest::addColumn<QKeySequence>("shortcut");

    // An empty sequence is compared like any other: rows with none demand that the action has no
    // shortcut, whereas an empty caption only skips its check.
    const QKeySequence none;
    auto row = [](const char *name, const char *caption, const QKeySequence &shortcut) {
        // The action name is also the row's tag, so a failure names the action and a single row
        // can be run from the command line. fromUtf8 is needed for the umlauts in the captions.
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(caption) << shortcut;
    };
    // Datei
    row("Beenden", "Programm Beenden", none);
    row("PlaylistNew", "Neue Playliste", keys(Qt::ALT | Qt::Key_N));
    row("PlaylistLoad", "Playliste öffnen", keys(Qt::ALT | Qt::Key_L));
    row("PlaylistSave", "Playliste speichern", keys(Qt::ALT | Qt::Key_S));
    row("PlaylistSaveAs", "Playliste speichern unter...", keys(Qt::CTRL | Qt::Key_U));
    row("Playlistenverwaltung", "Playlistenverwaltung", none);
    row("Profilladen", "Profil laden", keys(Qt::CTRL | Qt::Key_L));
    row("Profilspeichern", "Profil speichern", keys(Qt::CTRL | Qt::Key_S));
    // The ampersand marks the access key and belongs to the text that is compared.
    row("Optionen", "&Optionen", keys(Qt::ALT | Qt::Key_O));
    row("atn_QuickSaveOrdner", "", keys(Qt::CTRL | Qt::ALT | Qt::Key_Q));
    row("mm_FavoritesAdd", "Favoriten hinzufügen", none);
    row("mm_FavoritesDel", "Favoriten löschen", none);
    // File list
    row("InsertFiles", "Hinzufügen", none);
    row("OrdnerSuche", "Finde Soundfiles", none);
    row("DeleteFiles", "Löschen", none);
    row("DeleteKorb", "Löschen in Papierkorb", keys(Qt::CTRL | Qt::Key_Delete));
    row("ClearList", "Liste löschen", keys(Qt::SHIFT | Qt::Key_Delete));
    // The keypad modifier makes this the plus key of the number block. The plus on the main
    // keyboard is a different sequence and would not match.
    row("AllMark", "Alles markieren", keys(Qt::KeypadModifier | Qt::Key_Plus));
    row("UnMarkAll", "Alle Markierungen aufheben", keys(Qt::KeypadModifier | Qt::Key_Minus));
    row("UmkehrMark", "Markierung umkehren", keys(Qt::KeypadModifier | Qt::Key_Asterisk));
    row("WAV_Mark", "", keys(Qt::CTRL | Qt::ALT | Qt::Key_W));
    row("MP3_Mark", "", keys(Qt::CTRL | Qt::ALT | Qt::Key_M));
    // One letter serves several actions through its modifiers: Alt+O is Optionen, Ctrl+O is
    // MM_OptionView and Ctrl+Alt+O is this one. Two enabled actions with the same sequence in one
    // window are ambiguous to Qt, which then triggers neither, so a new row needs a combination
    // that is still free.
    row("OGG_Mark", "", keys(Qt::CTRL | Qt::ALT | Qt::Key_O));
    row("WMA_Mark", "", keys(Qt::CTRL | Qt::ALT | Qt::Key_A));
    row("AAC_Mark", "", keys(Qt::CTRL | Qt::ALT | Qt::Key_C));
    // Ctrl+Alt+M already belongs to MP3_Mark, so this row stands on the digit.
    row("MP4_Mark", "", keys(Qt::CTRL | Qt::ALT | Qt::Key_4));
    row("Def_Mark", "Suchen und Markierung setzen", none);
    row("FileCopy", "Kopieren", keys(Qt::ALT | Qt::Key_C));
    row("FileMove", "Verschieben", keys(Qt::ALT | Qt::Key_V));
    row("FileRename", "Umbenennen", keys(Qt::ALT | Qt::Key_U));
    row("act_OneCharBig", "Erstes Zeichen groß", keys(Qt::ALT | Qt::Key_Z));
    row("act_OneCarWordBig", "Erstes Zeichen von jedem Wort groß", keys(Qt::ALT | Qt::Key_W));
    row("act_allSmall", "Alle Zeichen klein", keys(Qt::ALT | Qt::Key_K));
    row("act_allBig", "Alle Zeichen groß", keys(Qt::ALT | Qt::Key_G));
    row("act_ExtSmall", "Nur Erweiterung klein", keys(Qt::ALT | Qt::Key_R));
    row("Eigenschaften", "", keys(Qt::CTRL | Qt::ALT | Qt::Key_E));
    row("PUP_OpenFolder", "als Ordner öffnen", keys(Qt::CTRL | Qt::ALT | Qt::Key_X));
    row("PUP_OpenExplore", "als Explore öffnen", keys(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    // Ansicht
    row("MM_ToolBarViewUnder", "Symboltext unter", none);
    row("MM_ToolBarViewRight", "Symboltext rechts", none);
    row("MM_ToolBarViewNoText", "ohne Symboltext", none);
    row("MM_ToolBarViewTextOnly", "nur Symboltext", none);
    row("MM_ToolBarViewHide", "ausblenden", none);
    row("MM_Filter", "Filter", keys(Qt::CTRL | Qt::ALT | Qt::Key_F));
    row("MM_TagEditor", "Tag Editor", keys(Qt::ALT | Qt::Key_E));
    row("MM_OptionView", "Optionenübersicht", keys(Qt::CTRL | Qt::Key_O));
    row("MM_CoverView", "Cover anzeigen", none);
    row("MM_GridLines", "Gitternetzlinie", keys(Qt::CTRL | Qt::Key_G));
    row("MM_StatusBar", "Statuszeile", none);
    // Working
    row("EncodeFile", "Umwandeln WAV in MP3", none);
    row("DecodeFile", "Umwandeln MP3 in WAV", keys(Qt::CTRL | Qt::Key_D));
    row("ReEncodeFile", "MP3 Neu Codieren", none);
    row("act_OGGtoWAV", "Umwandeln OGG in WAV", none);
    row("act_OGGtoMP3", "Umwandeln OGG in MP3", none);
    row("act_WMAtoWAV", "Umwandeln WMA in WAV", none);
    row("act_WMAtoMP3", "Umwandeln WMA in MP3", none);
    row("act_M4AtoWAV", "Umwandeln MP4 in WAV", none);
    row("act_M4AtoMP3", "Umwandeln MP4 in MP3", none);
    row("act_AACtoWAV", "Umwandeln AAC in WAV", none);
    row("act_AACtoMP3", "Umwandeln AAC in MP3", none);
    row("MM_WAVNormalisieren", "WAV Normalisieren", keys(Qt::CTRL | Qt::Key_N));
    row("MM_MP3Normalisieren", "MP3 Normalisieren", none);
    row("act_MP3Val", "MP3 Reparieren (MP3Val)", none);
    row("MM_FindDub", "Sounddatei Dubletten suchen", none);
    row("MM_RecordFile", "Aufnahme", keys(Qt::ALT | Qt::Key_A));
    row("MM_ToolAppend", "Tool bearbeiten", keys(Qt::CTRL | Qt::ALT | Qt::Key_T));
    // Ripping
    row("RipOnOff", "CD-ROM", none);
    row("RipCD", "nur Rippen", none);
    row("CDReLoad", "CD Aktual.", none);
    row("acn_Eject", "Eject", none);
    row("MM_RipNur", "Nur Rippen", none);
    row("MM_RipListe", "Rippen zu Liste", none);
    row("MM_RipEncode", "Rippen zu MP3", none);
    row("MM_FreeDBSenden", "FreeDB Daten senden", none);
    row("MM_CreateFreeDBIndex", "Index für FreeDB erstellen", none);
    // Player
    row("PlayModeOnOff", "Play Modus", keys(Qt::CTRL | Qt::Key_P));
    row("PlayerPlay", "Play", none);
    row("PlayerStop", "Stop", none);
    row("PlayerPause", "Pause", none);
    row("PlayerBefor", "Vorherige Track", none);
    row("PlayerNext", "Nächste Track", none);
    row("PlayOneSong", "Play/Stop Song", keys(Qt::CTRL | Qt::ALT | Qt::Key_P));
    row("MM_RandomPlay", "Zufällige Wiedergabe", none);
    row("MM_RepeatPlay", "Wiederholen", none);
    row("acn_VolumeControl", "Lautstärkedialog öffnen", keys(Qt::CTRL | Qt::ALT | Qt::Key_V));
    // ID3Tag
    row("ID3Tag", "ID3-Tag", keys(Qt::CTRL | Qt::Key_T));
    row("RenamTool", "Umbenennungstool", keys(Qt::CTRL | Qt::ALT | Qt::Key_U));
    row("act_EditUserGenre", "Benutzerdefinierte Genres bearbeiten", none);
    row("act_SearchID3TaginC", "MP3-Dateien / Playlisten suchen",
        keys(Qt::CTRL | Qt::ALT | Qt::Key_S));
    // A doubled ampersand is shown as a single one and sets no access key.
    row("act_SearchLocalFreeDB", "In FreeDB Suchen && Tag", none);
    row("act_FreeDBInternetsuche", "Im Internet in FreeDB suchen", none);
    row("acn_CoverLoad", "&Cover suchen", keys(Qt::CTRL | Qt::ALT | Qt::Key_B));
    row("POP_Erase", "Cover löschen", none);
    row("POP_WriteCovertToOrdner", "Cover aus MP3 in Ordner schreiben", none);
    row("POP_WriteCoverToMP3", "Cover in MP3's schreiben", none);
    // Hilfe
    row("acn_Help", "Hilfe", keys(Qt::Key_F1));
    row("NewVersion", "Auf neue Version prüfen", none);
    row("MM_Spenden", "Spenden", none);
    row("LameHomepage", "Lame Homepage", none);
    row("ZelvanoreHomepage", "&Zelvanore Homepage", none);
    row("MM_Info", "&Info über Zelvanore...", keys(Qt::CTRL | Qt::Key_I));
}

void TestMainWindow::actionTable() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);

    TForm1 w;
    QAction *a = w.action(name);
    // QVERIFY2 leaves the test method when it fails, so the lines below are not reached with a
    // null pointer.
    QVERIFY2(a, qPrintable("missing action " + name));
    QCOMPARE(a->objectName(), name);
    if (!caption.isEmpty())
        QCOMPARE(a->text(), caption);
    QCOMPARE(a->shortcut(), shortcut);
    // The hint text itself is not compared here; each listed action just has to have one.
    QVERIFY(!a->statusTip().isEmpty());
    QCOMPARE(a->property("category").toString(), ActionCatalog::find(name)->category);
}

void TestMainWindow::everyCatalogActionIsBound() {
    TForm1 w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Zelvanore"));
    QCOMPARE(w.objectName(), QStringLiteral("Form1"));
    // Equal counts, together with the lookup of each catalogue name below, mean that the window
    // has no action besides those of the catalogue, provided the names are unique.
    QCOMPARE(w.actionList().size(), int(ActionCatalog::all().size()));
    for (const ActionSpec &entry : ActionCatalog::all()) {
        QAction *a = w.action(entry.name);
        QVERIFY2(a, qPrintable(entry.name));
        // The catalogue alone says which actions can carry a check mark. A switch entered there as
        // not checkable would fail in the view tests further down, which read isChecked.
        QCOMPARE(a->isCheckable(), entry.checkable);
        // Shortcuts must work even for entries that only live in pop-up menus.
        QVERIFY2(w.actions().contains(a), qPrintable(entry.name));
        const bool inMenu = !boundPlaces(w, a).isEmpty();
        // Exactly one of the two must hold: an ordinary entry needs at least one menu or tool
        // button, and an entry marked hidden must appear in none. The name inMenu covers buttons
        // as well, since boundPlaces collects both.
        QVERIFY2(inMenu != entry.hidden, qPrintable(entry.name));
    }
}

void TestMainWindow::menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("expected");

    // The first string is just the label of the row; the window is asked for the object name in
    // the second. The lists are compared as a whole, so a missing, extra or moved entry fails,
    // while separators may be added freely because entries() drops them.
    QTest::newRow("&Datei") << "MM_Datei"
                            << QStringList{"PlaylistNew",
                                           "PlaylistLoad",
                                           "PlaylistSave",
                                           "PlaylistSaveAs",
                                           "Playlistenverwaltung",
                                           "Profilladen",
                                           "Profilspeichern",
                                           "Optionen",
                                           ">Zuletzt geöffnete Playlisten",
                                           "Beenden"};
    QTest::newRow("&Bearbeiten") << "MM_Bearbeiten"
                                 << QStringList{"InsertFiles", "RenamTool",
                                                "FileRename",  "FileCopy",
                                                "FileMove",    "DeleteFiles",
                                                "ClearList",   "DeleteKorb",
                                                "AllMark",     "UnMarkAll",
                                                "UmkehrMark",  ">Soundtypen markieren",
                                                "Def_Mark",    ">Schreibweise Dateinamen ändern "};
    QTest::newRow("Soundtypen markieren")
        << "MM_SoundTypMark"
        << QStringList{"WAV_Mark", "MP3_Mark", "OGG_Mark", "WMA_Mark", "AAC_Mark", "MP4_Mark"};
    QTest::newRow("Schreibweise") << "MM_FileNameCase"
                                  << QStringList{"act_OneCharBig", "act_OneCarWordBig",
                                                 "act_ExtSmall", "act_allSmall", "act_allBig"};
    // The blank at the end of ">Toolbar " is part of the sub-menu's title and counts in the
    // comparison, as does the one closing the last entry of MM_Bearbeiten. Trimming either string
    // would make its row fail.
    QTest::newRow("A&nsicht") << "MM_Ansicht"
                              << QStringList{">Toolbar ",     "MM_Filter",    "MM_TagEditor",
                                             "MM_OptionView", "MM_CoverView", "MM_GridLines",
                                             "MM_StatusBar"};
    QTest::newRow("Toolbar ") << "MM_ToolBarView"
                              << QStringList{"MM_ToolBarViewUnder", "MM_ToolBarViewRight",
                                             "MM_ToolBarViewNoText", "MM_ToolBarViewTextOnly",
                                             "MM_ToolBarViewHide"};
    QTest::newRow("&ID3-Tag") << "MM_ID3Tag"
                              << QStringList{"ID3Tag",
                                             "act_EditUserGenre",
                                             "act_SearchID3TaginC",
                                             "act_SearchLocalFreeDB",
                                             "act_FreeDBInternetsuche",
                                             "MM_CreateFreeDBIndex"};
    QTest::newRow("Player") << "MM_Player"
                            << QStringList{"PlayModeOnOff", "MM_RandomPlay", "MM_RepeatPlay",
                                           "acn_VolumeControl"};
    QTest::newRow("E&xtras")
        << "MM_Extras"
        << QStringList{
               "RipOnOff",      "act_OpenCdImage", "MM_WAVNormalisieren", "MM_MP3Normalisieren",
               "act_MP3Val",    "ReEncodeFile",    ">Umwandeln in WAV",   ">Umwandeln in MP3",
               "acn_CoverLoad", "MM_FindDub",      "MM_RecordFile"};
    QTest::newRow("Umwandeln in WAV") << "MM_ToWAV"
                                      << QStringList{"DecodeFile", "act_OGGtoWAV", "act_WMAtoWAV",
                                                     "act_M4AtoWAV", "act_AACtoWAV"};
    QTest::newRow("Umwandeln in MP3") << "MM_ToMP3"
                                      << QStringList{"EncodeFile", "act_OGGtoMP3", "act_WMAtoMP3",
                                                     "act_M4AtoMP3", "act_AACtoMP3"};
    QTest::newRow("&Tools") << "MM_Tools" << QStringList{"MM_ToolAppend"};
    QTest::newRow("Favoriten") << "MM_Favoriten"
                               << QStringList{"mm_FavoritesAdd", "mm_FavoritesDel"};
    QTest::newRow("&Hilfe") << "MM_Hilfe"
                            << QStringList{"acn_Help",     "NewVersion",        "MM_Spenden",
                                           "LameHomepage", "ZelvanoreHomepage", "MM_Info"};
    // Much of this list matches MM_Bearbeiten, but it is kept separately: RenamTool and the
    // sub-menu for upper and lower case are absent here, while PlayOneSong, acn_CoverLoad and
    // Eigenschaften, among others, come in addition. A new file command therefore has to be
    // entered in both rows if it is to show in both menus.
    QTest::newRow("file list menu") << "PopupMenu_FileList"
                                    << QStringList{"InsertFiles",
                                                   "FileRename",
                                                   "FileCopy",
                                                   "FileMove",
                                                   "DeleteFiles",
                                                   "ClearList",
                                                   "DeleteKorb",
                                                   "AllMark",
                                                   "UnMarkAll",
                                                   "UmkehrMark",
                                                   ">Soundtypen markieren",
                                                   "Def_Mark",
                                                   ">Ordner der Datei im Fenster ...",
                                                   "PlayOneSong",
                                                   "acn_CoverLoad",
                                                   ">Tools",
                                                   "Eigenschaften"};
    QTest::newRow("file list folder")
        << "PUP_OpenFolderMenu" << QStringList{"PUP_OpenFolder", "PUP_OpenExplore"};
    QTest::newRow("find menu") << "FindMenu"
                               << QStringList{"act_SearchID3TaginC", "act_SearchLocalFreeDB",
                                              "act_FreeDBInternetsuche"};
    // EncodeFile is left out on purpose of the layout: this menu hangs on EncodeToolButton, whose
    // own click already runs EncodeFile. The full set stands in MM_ToMP3.
    QTest::newRow("encode menu") << "EncodeMenu"
                                 << QStringList{"ReEncodeFile", "act_OGGtoMP3", "act_WMAtoMP3",
                                                "act_M4AtoMP3", "act_AACtoMP3"};
    // DecodeFile is absent for the same reason, being the default action of DecodeToolButton.
    QTest::newRow("decode menu") << "DecodeMenu"
                                 << QStringList{"act_OGGtoWAV", "act_WMAtoWAV", "act_M4AtoWAV",
                                                "act_AACtoWAV"};
    QTest::newRow("playlists menu")
        << "PlaylistsMenu"
        << QStringList{"Playlistenverwaltung", "PlaylistNew", "PlaylistLoad", "PlaylistSave",
                       "PlaylistSaveAs"};
    QTest::newRow("rip menu") << "RipPopup"
                              << QStringList{"MM_RipNur", "MM_RipListe", "MM_RipEncode"};
    // The one entry of this menu is the one that freeDBSendNeverEnabled expects to stay grey.
    QTest::newRow("FreeDB menu") << "FreeDBMenu" << QStringList{"MM_FreeDBSenden"};
    QTest::newRow("cover menu") << "CoverPopup"
                                << QStringList{"acn_CoverLoad", "POP_Erase",
                                               "POP_WriteCovertToOrdner", "POP_WriteCoverToMP3"};
    QTest::newRow("tray menu") << "TrayMenu"
                               << QStringList{"PlayerPlay",  "PlayerNext", "PlayerBefor",
                                              "PlayerPause", "PlayerStop", "Beenden"};
}

void TestMainWindow::menus() {
    QFETCH(QString, menu);
    QFETCH(QStringList, expected);
    TForm1 w;
    QMenu *m = w.menu(menu);
    // An unknown object name is reported with the name, before entries() would use the null
    // pointer.
    QVERIFY2(m, qPrintable(menu));
    QCOMPARE(entries(m), expected);
}

// A menu whose access key is the letter of an Alt shortcut would take that key away from
// the action ("A&nsicht" leaves Alt+A to "Aufnahme").
void TestMainWindow::menuAccessKeysLeaveAltShortcuts() {
    TForm1 w;
    // This local list hides the helper function keys() inside the test, which is why the shortcut
    // below is built with QKeySequence directly.
    QStringList keys;
    for (QAction *menu : w.menuBar()->actions()) {
        const QString title = menu->text();
        // The letter behind the first ampersand is the access key. "A&nsicht" gives the index 1
        // and so the letter "N"; a title without an ampersand gives -1 and adds nothing.
        const qsizetype at = title.indexOf(QLatin1Char('&'));
        // The second condition skips an ampersand at the very end, which has no letter behind it.
        if (at >= 0 && at + 1 < title.size())
            keys << title.mid(at + 1, 1).toUpper();
    }
    // Makes sure that letters were collected at all. With an empty list the two checks for
    // duplicates and for "A" would pass without proving anything.
    QVERIFY(keys.contains(QStringLiteral("N")));
    // removeDuplicates returns how many strings it took out, so 0 means that no two menu titles
    // share a letter. With a shared letter Alt and the key would only move between the menus
    // instead of opening one.
    QCOMPARE(keys.removeDuplicates(), 0);
    const QKeySequence record = w.action(QStringLiteral("MM_RecordFile"))->shortcut();
    // Pins the shortcut that the last check protects. If the recording action moved to another
    // key, this line would fail rather than leave the check for "A" without a point.
    QCOMPARE(record, QKeySequence(Qt::ALT | Qt::Key_A));
    QVERIFY(!keys.contains(QStringLiteral("A")));
}

void TestMainWindow::toolButtons_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");     // empty: not given
    QTest::addColumn<QString>("dropDown"); // menu object name, empty: none

    auto row = [](const char *bar, const char *button, const char *action, const char *text,
                  const char *menu) {
        // The button name is the row's tag, so it has to be unique across the three tool bars.
        // Empty strings stand for a text that is not checked and for a button without a menu.
        QTest::newRow(button) << QString::fromUtf8(bar) << QString::fromUtf8(button)
                              << QString::fromUtf8(action) << QString::fromUtf8(text)
                              << QString::fromUtf8(menu);
    };
    row("ToolBar1", "BeendenToolButton", "Beenden", "Beenden", "");
    row("ToolBar1", "OrdnerToolbutton", "OrdnerSuche", "Finde Soundfiles", "FindMenu");
    row("ToolBar1", "InsertToolButton", "InsertFiles", "Hinzufügen", "");
    row("ToolBar1", "DeleteToolButton", "DeleteFiles", "Löschen", "");
    row("ToolBar1", "ClearListToolButton", "ClearList", "", "");
    row("ToolBar1", "ID3TagToolButton", "ID3Tag", "", "");
    // The button text may differ from the caption of its action: actionTable_data expects
    // "Umwandeln WAV in MP3" for EncodeFile. Qt fills a button from the action's iconText, not
    // from its text, so the two can be set apart.
    row("ToolBar1", "EncodeToolButton", "EncodeFile", "Erzeuge MP3", "EncodeMenu");
    row("ToolBar1", "DecodeToolButton", "DecodeFile", "Erzeuge WAV", "DecodeMenu");
    row("ToolBar1", "RippToolButton", "RipOnOff", "CD-ROM", "");
    row("ToolBar1", "PlayerToolButton", "PlayModeOnOff", "", "");
    row("ToolBar1", "PLVerwaltungToolButton", "Playlistenverwaltung", "Playlisten",
        "PlaylistsMenu");
    row("ToolBar1", "CoverToolButton", "acn_CoverLoad", "", "");
    row("ToolBar1", "OptionenToolButton", "Optionen", "", "");
    row("ToolBar1", "HelpToolButton", "acn_Help", "Hilfe aufrufen", "");
    row("RipToolBar", "btn_RuntoRip", "RipCD", "Rippen zu MP3", "RipPopup");
    // DriveMenu has no row in menus_data. Only its link to this button is checked, not its
    // contents.
    row("RipToolBar", "AktualCDToolButton", "CDReLoad", "CD Aktual.", "DriveMenu");
    row("RipToolBar", "FreeDBToolButton", "FreeDB", "", "FreeDBMenu");
    row("RipToolBar", "EjectToolButton", "acn_Eject", "Eject", "");
    row("RipToolBar", "RipToToolButton", "acn_RipTo", "", "");
    row("PlayToolBar", "PlayToolButton", "PlayerPlay", "Play", "");
    row("PlayToolBar", "StopToolButton", "PlayerStop", "Stop", "");
    row("PlayToolBar", "PauseToolButton", "PlayerPause", "Pause", "");
    row("PlayToolBar", "BeforToolButton", "PlayerBefor", "Vorherige Track", "");
    row("PlayToolBar", "NextToolButton", "PlayerNext", "Nächste Track", "");
    row("PlayToolBar", "PlayListSaveToolButton", "PlaylistSave", "", "");
    row("PlayToolBar", "PlayListLoadToolButton", "PlaylistLoad", "", "");
    row("PlayToolBar", "ErasePlaylistToolButton", "PlaylistErase", "", "");
}

void TestMainWindow::toolButtons() {
    QFETCH(QString, bar);
    QFETCH(QString, button);
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QString, dropDown);

    TForm1 w;
    QToolBar *toolBar = w.toolBar(bar);
    QVERIFY(toolBar);
    QToolButton *b = w.toolButton(button);
    QVERIFY2(b, qPrintable(button));
    // isAncestorOf accepts a button at any depth, so it may sit in a container widget inside the
    // bar. A button of the right name in another bar fails here.
    QVERIFY(toolBar->isAncestorOf(b));
    QCOMPARE(b->defaultAction(), w.action(action));
    if (!text.isEmpty())
        QCOMPARE(b->text(), text);
    if (dropDown.isEmpty()) {
        // An unwanted menu is an error too: the rows without a drop-down demand that there is
        // none.
        QCOMPARE(b->menu(), nullptr);
    } else {
        QCOMPARE(b->menu(), w.menu(dropDown));
        // In this mode a click on the button runs its default action and only the arrow beside it
        // opens the menu. With InstantPopup the click would open the menu and the default action
        // could no longer be reached from the button.
        QCOMPARE(b->popupMode(), QToolButton::MenuButtonPopup);
    }
}

void TestMainWindow::rowsNeeded_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("needsRows");

    // Removing, marking, file operations, playlist saving, favourites, conversions,
    // normalising, the ID3-tag dialog, the renaming tool, MP3 check, playing.
    for (const char *name : {"DeleteFiles",
                             "ClearList",
                             "DeleteKorb",
                             "AllMark",
                             "UnMarkAll",
                             "UmkehrMark",
                             "WAV_Mark",
                             "MP4_Mark",
                             "Def_Mark",
                             "FileCopy",
                             "FileMove",
                             "FileRename",
                             "act_OneCharBig",
                             "act_allBig",
                             "PlaylistSave",
                             "PlaylistSaveAs",
                             "mm_FavoritesAdd",
                             "EncodeFile",
                             "DecodeFile",
                             "ReEncodeFile",
                             "act_OGGtoMP3",
                             "act_AACtoWAV",
                             "MM_WAVNormalisieren",
                             "MM_MP3Normalisieren",
                             "ID3Tag",
                             "RenamTool",
                             "act_MP3Val",
                             "PlayerPlay",
                             "PlayOneSong",
                             "acn_CoverLoad"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // These have to stay usable with an empty list. Without such rows a window that greys out
    // everything at zero rows would pass the test.
    for (const char *name :
         {"InsertFiles", "OrdnerSuche", "Beenden", "Optionen", "PlaylistLoad", "PlaylistNew",
          "Playlistenverwaltung", "RipOnOff", "PlayModeOnOff", "acn_Help", "MM_RecordFile"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TestMainWindow::rowsNeeded() {
    QFETCH(QString, name);
    QFETCH(bool, needsRows);

    TForm1 w;
    // Both modes are switched on and a handler is set before the first check, so from then on only
    // the row count changes.
    w.setCDMode(true);
    w.setPlayMode(true);
    QAction *a = w.action(name);
    QVERIFY(a);
    // An action without a handler stays disabled, as handlersAndFeatureState shows, and would hide
    // the effect of the row count. An empty function is enough, as nothing is triggered here.
    w.setHandler(name, [] {});
    const QList<QObject *> places = boundPlaces(w, a);
    // With no places found, both loops below would pass without a single check.
    QVERIFY2(!places.isEmpty(), qPrintable(name));

    w.setRowCount(0);
    // At zero rows a place must be usable exactly when the action needs none: "DeleteFiles" has
    // needsRows true and must be unusable, "InsertFiles" has false and must be usable.
    for (QObject *place : places)
        QVERIFY2(usableAt(place, a) == !needsRows, qPrintable(place->objectName()));
    // With rows in the list both groups have to be usable, so the expected value no longer depends
    // on needsRows.
    w.setRowCount(4);
    for (QObject *place : places)
        QVERIFY2(usableAt(place, a), qPrintable(place->objectName()));
    // Going back to zero shows that the state follows the count in both directions and is not left
    // on after the first rows arrive.
    w.setRowCount(0);
    QCOMPARE(a->isEnabled(), !needsRows);
}

// Takes EncodeFile through the conditions that have to hold together before it is enabled. Rows
// are present from the start, then a handler is set, permission is withdrawn and returned, and at
// last the handler is removed. The tool button is asked beside the action because it has to follow
// each change.
void TestMainWindow::handlersAndFeatureState() {
    TForm1 w;
    w.setRowCount(3);
    QAction *encode = w.action("EncodeFile");
    QToolButton *button = w.toolButton("EncodeToolButton");
    // Work built later: no handler, so nothing to click yet.
    QVERIFY(!encode->isEnabled());
    QVERIFY(!button->isEnabled());

    int runs = 0;
    w.setHandler("EncodeFile", [&runs] { ++runs; });
    QVERIFY(button->isEnabled());
    // Exactly one run is expected: a handler connected twice would count 2, one that is not
    // connected 0.
    encode->trigger();
    QCOMPARE(runs, 1);

    // The encoder plug-in is missing.
    w.setActionAllowed("EncodeFile", false);
    QVERIFY(!encode->isEnabled());
    QVERIFY(!button->isEnabled());
    // The handler is not set again here. Withdrawing permission must leave it in place, so that
    // permission alone brings the action back.
    w.setActionAllowed("EncodeFile", true);
    QVERIFY(button->isEnabled());

    // An empty function takes the handler away, which returns the action to its state at the start
    // of the test.
    w.setHandler("EncodeFile", {});
    QVERIFY(!encode->isEnabled());
    // Triggering a disabled action must have no effect, so the counter stays at 1.
    encode->trigger();
    QCOMPARE(runs, 1);
}

// The greyed-out button and menu entry tell why: lame is missing, and what to install;
// found later, the action shows its own hint again.
void TestMainWindow::missingToolSaysWhy() {
    TForm1 w;
    w.setRowCount(3);
    // With rows and a handler in place, the missing part is the only reason left for the action to
    // be greyed out below.
    w.setHandler("EncodeFile", [] {});
    QAction *encode = w.action("EncodeFile");
    // Written out instead of read from the action, so that the same fixed text serves before the
    // loss of the part and after its return.
    const QString hint = QStringLiteral("WAV-Dateien der Liste in MP3 umwandeln");
    QCOMPARE(encode->toolTip(), hint);

    w.setPartAvailable(OutsidePart::Lame, false);
    QVERIFY(!encode->isEnabled());
    QVERIFY(!w.toolButton("EncodeToolButton")->isEnabled());
    QCOMPARE(encode->toolTip(), MissingPartText(OutsidePart::Lame));
    QCOMPARE(encode->statusTip(), MissingPartText(OutsidePart::Lame));
    // A tool button has a tool tip of its own. It must change with the action's, or the greyed-out
    // button would still promise what it cannot do.
    QCOMPARE(w.toolButton("EncodeToolButton")->toolTip(), MissingPartText(OutsidePart::Lame));
    // An action that does not need the part keeps its own hint: the reason must not spread over
    // the window.
    QCOMPARE(w.action("InsertFiles")->toolTip(),
             QStringLiteral("Sounddateien zur Liste hinzufügen"));

    w.setPartAvailable(OutsidePart::Lame, true);
    QVERIFY(encode->isEnabled());
    QCOMPARE(encode->toolTip(), hint);
    QCOMPARE(encode->statusTip(), hint);
    QCOMPARE(w.toolButton("EncodeToolButton")->toolTip(), hint);
}

void TestMainWindow::freeDBSendNeverEnabled() {
    TForm1 w;
    // Each condition the test can reach is set in favour of the entry: CD mode, rows, a handler
    // and permission. It has to stay grey nevertheless.
    w.setCDMode(true);
    w.setRowCount(12);
    w.setHandler("MM_FreeDBSenden", [] {});
    w.setActionAllowed("MM_FreeDBSenden", true);
    // Besides setting the entry's handler once more, the loop gives one to the FreeDB action. The
    // last check needs that, since an action without a handler would be grey as well.
    for (QAction *a : w.actionList())
        w.setHandler(a->objectName(), [] {});
    // The way leads through the button to the entry a user would see, not through the action's
    // name, so a different action placed in the menu would be noticed.
    QMenu *freeDBMenu = w.toolButton("FreeDBToolButton")->menu();
    QVERIFY(freeDBMenu);
    const QList<QAction *> entriesOfMenu = freeDBMenu->actions();
    // With a single entry, first() below is sure to be the one meant.
    QCOMPARE(entriesOfMenu.size(), 1);
    QCOMPARE(entriesOfMenu.first()->text(), QStringLiteral("FreeDB Daten senden"));
    QVERIFY(!entriesOfMenu.first()->isEnabled());
    // The tool button's own action is enabled: only the entry stays grey.
    QVERIFY(w.action("FreeDB")->isEnabled());
}

void TestMainWindow::hiddenMainToolBarLeavesModeBars() {
    TForm1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QToolBar *main = w.toolBar("ToolBar1");
    QToolBar *rip = w.toolBar("RipToolBar");
    QToolBar *play = w.toolBar("PlayToolBar");
    QVERIFY(main->isVisible());
    QVERIFY(!rip->isVisible());
    QVERIFY(!play->isVisible());

    // The spy exists before the trigger, so an emission sent directly from the trigger is
    // recorded.
    QSignalSpy chosen(&w, &TForm1::toolBarViewChosen);
    w.action("MM_ToolBarViewHide")->trigger();
    QCOMPARE(chosen.size(), 1);
    // Reads the first argument of the first emission. Number 4 is the hidden view; the four
    // visible ones have 0 to 3 in toolBarViews_data.
    QCOMPARE(chosen.first().first().toInt(), 4);
    QVERIFY(!main->isVisible());
    QCOMPARE(w.toolBarView(), 4);

    w.setCDMode(true);
    QVERIFY(rip->isVisible());
    // The mode was set by a call and not by a click, so the window itself has to bring the
    // action's check mark in line.
    QVERIFY(w.action("RipOnOff")->isChecked());
    QVERIFY(!play->isVisible());
    // The two modes do not exclude each other: the rip bar is not switched off when play mode
    // comes on, and each bar later goes away with its own mode.
    w.setPlayMode(true);
    QVERIFY(play->isVisible());
    // The main bar is asked again after the modes change. Showing a mode bar must not bring back a
    // main bar the user has hidden.
    QVERIFY(!main->isVisible());
    w.setCDMode(false);
    QVERIFY(!rip->isVisible());
    QVERIFY(play->isVisible());
    w.setPlayMode(false);
    QVERIFY(!play->isVisible());
    QVERIFY(!main->isVisible());

    // Showing the main tool bar again leaves the mode bars alone.
    w.setCDMode(true);
    // CD mode is on and play mode is off at this point, so the checks below cover a mode bar that
    // must stay and one that must not appear.
    w.action("MM_ToolBarViewUnder")->trigger();
    QVERIFY(main->isVisible());
    QVERIFY(rip->isVisible());
    QVERIFY(!play->isVisible());
}

// Covers the four views in which the main bar is visible. View 4, which hides it, has no button
// style to compare and is tested in hiddenMainToolBarLeavesModeBars.
void TestMainWindow::toolBarViews_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("style");

    QTest::newRow("Symboltext unter")
        << "MM_ToolBarViewUnder" << 0 << int(Qt::ToolButtonTextUnderIcon);
    QTest::newRow("Symboltext rechts")
        << "MM_ToolBarViewRight" << 1 << int(Qt::ToolButtonTextBesideIcon);
    QTest::newRow("ohne Symboltext") << "MM_ToolBarViewNoText" << 2 << int(Qt::ToolButtonIconOnly);
    QTest::newRow("nur Symboltext") << "MM_ToolBarViewTextOnly" << 3 << int(Qt::ToolButtonTextOnly);
}

void TestMainWindow::toolBarViews() {
    QFETCH(QString, entry);
    QFETCH(int, view);
    QFETCH(int, style);

    TForm1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Start from another view so that every row changes something.
    w.applyToolBarView(view == 3 ? 4 : 3);

    // Created after the starting view is applied, so a signal from that call could not be counted
    // and only the menu entry's trigger is measured.
    QSignalSpy chosen(&w, &TForm1::toolBarViewChosen);
    w.action(entry)->trigger();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toInt(), view);
    QCOMPARE(w.toolBarView(), view);
    QVERIFY(w.toolBar("ToolBar1")->isVisible());
    QCOMPARE(int(w.toolBar("ToolBar1")->toolButtonStyle()), style);
    // Two kinds of button are checked: one without a drop-down and one with a menu arrow. Both
    // must take over the style of the bar.
    QCOMPARE(int(w.toolButton("BeendenToolButton")->toolButtonStyle()), style);
    QCOMPARE(int(w.toolButton("EncodeToolButton")->toolButtonStyle()), style);
    // Exactly the chosen entry may carry a mark. This also shows that the mark of the starting
    // view has been taken away.
    for (const QString &name : ActionCatalog::toolBarViewActions())
        QCOMPARE(w.action(name)->isChecked(), name == entry);

    // A narrow window moves buttons into the overflow menu; the buttons it keeps show their
    // whole caption.
    w.resize(520, w.height());
    // The tool bar works out its overflow while events are processed, so the test lets the event
    // loop run before it measures.
    QTest::qWait(50);
    int shown = 0;
    for (QToolButton *b : w.toolBar("ToolBar1")->findChildren<QToolButton *>()) {
        // Buttons without an action are not among the window's own, such as the small arrow Qt
        // itself adds to the bar for the overflow. Hidden ones have moved into the overflow menu
        // and have no width worth measuring.
        if (!b->defaultAction() || !b->isVisible())
            continue;
        ++shown;
        // sizeHint is the width the button needs for its icon and caption in the present style.
        // Anything less would cut the caption off.
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->objectName()));
    }
    // Keeps the loop from passing on an empty bar: at least two buttons must remain at this width.
    QVERIFY(shown >= 2);

    // The same view set from the settings marks the same entry.
    w.applyToolBarView(4);
    // Passing through view 4 first makes this call a real change, since the same view was already
    // active. The mark must be set without any click on the entry.
    w.applyToolBarView(view);
    QVERIFY(w.action(entry)->isChecked());
    QCOMPARE(int(w.toolButton("HelpToolButton")->toolButtonStyle()), style);
}

// The row names give the meaning of the side numbers: 0 is left, 1 right, 2 top and 3 bottom. The
// panel is passed as an int and cast back in the test.
void TestMainWindow::dockPlacement_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<bool>("show");

    QTest::newRow("editor left") << int(TForm1::Panel::Editor) << 0 << false << true;
    QTest::newRow("editor bottom") << int(TForm1::Panel::Editor) << 3 << false << true;
    QTest::newRow("overview top") << int(TForm1::Panel::OptionView) << 2 << false << true;
    QTest::newRow("overview left") << int(TForm1::Panel::OptionView) << 0 << false << true;
    QTest::newRow("cover right") << int(TForm1::Panel::Cover) << 1 << false << true;
    QTest::newRow("cover floating") << int(TForm1::Panel::Cover) << 1 << true << true;
    QTest::newRow("editor floating") << int(TForm1::Panel::Editor) << 0 << true << true;
    // A hidden panel still has a side. It must be reported back as 3, so that the panel reappears
    // where it was.
    QTest::newRow("cover hidden") << int(TForm1::Panel::Cover) << 3 << false << false;
}

void TestMainWindow::dockPlacement() {
    QFETCH(int, panel);
    QFETCH(int, side);
    QFETCH(bool, floating);
    QFETCH(bool, show);

    TForm1 w;
    // A large window leaves room for the extents asked for below. In a small one the minimum sizes
    // of the neighbouring widgets could win and distort the measurement.
    w.resize(1400, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const auto which = TForm1::Panel(panel);

    DockPlacement p;
    p.show = show;
    p.dockedPos = side;
    // Docked and floating measures are all filled in for each row, but only some count: the
    // rectangle is compared when the panel floats, one docked measure when it is docked and shown.
    p.dockedWidth = 260;
    p.dockedHeigth = 150;
    p.floating = floating;
    p.unDockPosX = 120;
    p.unDockPosY = 90;
    p.unDockWidth = 310;
    p.unDockHeight = 280;
    w.applyDockPlacement(which, p);
    // Resizing the docks goes through posted layout events. They have to be worked off before
    // positions and sizes are read.
    QCoreApplication::processEvents();

    QDockWidget *dock = w.panel(which);
    QCOMPARE(dock->isFloating(), floating);
    QCOMPARE(dock->isVisible(), show);
    const char *switchName = which == TForm1::Panel::Editor       ? "MM_TagEditor"
                             : which == TForm1::Panel::OptionView ? "MM_OptionView"
                                                                  : "MM_CoverView";
    // Applying a placement must also set the mark of the matching menu switch, though no action
    // was triggered.
    QCOMPARE(w.viewSwitch(switchName), show);

    const DockPlacement back = w.dockPlacement(which);
    QCOMPARE(back.show, show);
    QCOMPARE(back.floating, floating);
    QCOMPARE(back.dockedPos, side);
    // This is asked for floating and hidden panels too, since Qt remembers the dock area a panel
    // belongs to. dockAreaForSide translates the stored number into Qt's value.
    QCOMPARE(int(w.dockWidgetArea(dock)), int(dockAreaForSide(side)));
    if (floating) {
        // A floating panel must come back with exactly the rectangle it was given, without any
        // tolerance.
        QCOMPARE(QRect(back.unDockPosX, back.unDockPosY, back.unDockWidth, back.unDockHeight),
                 QRect(120, 90, 310, 280));
    } else if (show) {
        // The panel's extent across its dock is the one asked for.
        const bool leftRight = side == DockPlacement::Left || side == DockPlacement::Right;
        if (leftRight)
            QVERIFY2(qAbs(back.dockedWidth - 260) <= 4,
                     qPrintable(QString::number(back.dockedWidth)));
        else
            QVERIFY2(qAbs(back.dockedHeigth - 150) <= 4,
                     qPrintable(QString::number(back.dockedHeigth)));
    }

    // Reapplying what was read back changes nothing.
    w.applyDockPlacement(which, back);
    QCoreApplication::processEvents();
    // Settings are read and written over and over, so a placement must not drift. The second
    // reading has to agree with the first in side, floating state and visibility.
    const DockPlacement again = w.dockPlacement(which);
    QCOMPARE(again.dockedPos, back.dockedPos);
    QCOMPARE(again.floating, back.floating);
    QCOMPARE(again.show, back.show);
}

void TestMainWindow::panelsShareADockInOrder() {
    TForm1 w;
    w.resize(1400, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    DockPlacement overview;
    overview.dockedPos = DockPlacement::Right;
    overview.dockedPosInDock = 300;
    // Both panels share the remaining values; only their position within the dock differs.
    DockPlacement cover = overview;
    cover.dockedPosInDock = 0;
    // The overview is applied first although it belongs below. The cover, applied second, must
    // still end up above it, so the order has to come from dockedPosInDock and not from the order
    // of the calls.
    w.applyDockPlacement(TForm1::Panel::OptionView, overview);
    w.applyDockPlacement(TForm1::Panel::Cover, cover);
    QCoreApplication::processEvents();

    QDockWidget *o = w.panel(TForm1::Panel::OptionView);
    QDockWidget *c = w.panel(TForm1::Panel::Cover);
    QCOMPARE(w.dockWidgetArea(o), Qt::RightDockWidgetArea);
    QCOMPARE(w.dockWidgetArea(c), Qt::RightDockWidgetArea);
    // Stacked, not side by side, and the lower position in the dock comes first.
    QCOMPARE(o->x(), c->x());
    // y grows downwards, so the smaller value is the upper panel: the cover with position 0 stands
    // above the overview with 300.
    QVERIFY(c->y() < o->y());
    // Only the order is compared when reading back. The numbers returned may differ from the 0 and
    // 300 that were set.
    QVERIFY(w.dockPlacement(TForm1::Panel::Cover).dockedPosInDock <
            w.dockPlacement(TForm1::Panel::OptionView).dockedPosInDock);

    // Swapping the order swaps the panels.
    overview.dockedPosInDock = 0;
    cover.dockedPosInDock = 140;
    // The calls keep their order while the positions are exchanged, so a result that merely
    // followed the calls could not satisfy both rounds.
    w.applyDockPlacement(TForm1::Panel::OptionView, overview);
    w.applyDockPlacement(TForm1::Panel::Cover, cover);
    QCoreApplication::processEvents();
    QVERIFY(o->y() < c->y());
}

void TestMainWindow::viewSwitches() {
    TForm1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy toggled(&w, &TForm1::viewSwitchToggled);

    // The window returns its file list as a more general type. The cast gives null if it is no
    // table view, which the next check catches.
    auto *grid = qobject_cast<QTableView *>(w.fileListWidget());
    QVERIFY(grid);
    QVERIFY(grid->showGrid());
    w.action("MM_GridLines")->trigger();
    QVERIFY(!grid->showGrid());
    // last() looks at the newest emission, whatever was sent before. Its arguments are the name of
    // the switch and its new state.
    QCOMPARE(toggled.last().at(0).toString(), QStringLiteral("MM_GridLines"));
    QCOMPARE(toggled.last().at(1).toBool(), false);

    QVERIFY(w.statusBar()->isVisible());
    w.action("MM_StatusBar")->trigger();
    QVERIFY(!w.statusBar()->isVisible());
    // Switching twice returns to the visible state, which shows that the action works as a toggle
    // and not in one direction only.
    w.action("MM_StatusBar")->trigger();
    QVERIFY(w.statusBar()->isVisible());

    QDockWidget *editor = w.panel(TForm1::Panel::Editor);
    QVERIFY(editor->isVisible());
    w.action("MM_TagEditor")->trigger();
    QVERIFY(!editor->isVisible());
    w.action("MM_TagEditor")->trigger();
    QVERIFY(editor->isVisible());

    QDockWidget *overview = w.panel(TForm1::Panel::OptionView);
    // The overview starts hidden, unlike the editor and the cover, so here the first trigger has
    // to show the panel.
    QVERIFY(!overview->isVisible());
    w.action("MM_OptionView")->trigger();
    QVERIFY(overview->isVisible());

    // Closing a panel by its own close button takes the menu mark away.
    QDockWidget *cover = w.panel(TForm1::Panel::Cover);
    QVERIFY(w.viewSwitch("MM_CoverView"));
    // close() bypasses the menu action. The window must notice the change at the panel itself,
    // take the mark away and report it like a click on the entry.
    cover->close();
    QVERIFY(!cover->isVisible());
    QVERIFY(!w.viewSwitch("MM_CoverView"));
    QCOMPARE(toggled.last().at(0).toString(), QStringLiteral("MM_CoverView"));

    // A replacement file list follows the grid switch.
    auto *list = new QTableView;
    // The grid was switched off at the beginning of this test. A QTableView shows its grid by
    // default, so the new list proves that the window applies the current switch to it.
    w.setFileListWidget(list);
    QCOMPARE(w.fileListWidget(), list);
    QVERIFY(!list->showGrid());
    // Setting the switch by a call has to reach the list that is in place now, not just the one
    // the window started with.
    w.setViewSwitch("MM_GridLines", true);
    QVERIFY(list->showGrid());
}

void TestMainWindow::statusBar() {
    TForm1 w;
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // The width first grows and then shrinks below its starting value, so the panels have to
    // follow in both directions.
    for (int width : {1000, 1500, 700}) {
        w.resize(width, 700);
        QCoreApplication::processEvents();
        int total = 0;
        for (int i = 0; i < 4; ++i)
            total += w.statusPanel(i)->width();
        // Makes sure that the panels fill a good part of the bar, and keeps the division below
        // away from a total of zero.
        QVERIFY(total > width / 2);
        // The expected shares in percent, which add up to 100.
        const int expected[] = {64, 13, 13, 10};
        for (int i = 0; i < 4; ++i) {
            // The share refers to the four panels together, not to the window, so margins and the
            // size grip do not matter. With a total of 980 a first panel of 627 gives about 63.98,
            // within 1.5 of the 64 expected.
            const double share = 100.0 * w.statusPanel(i)->width() / total;
            QVERIFY2(
                qAbs(share - expected[i]) < 1.5,
                qPrintable(
                    QStringLiteral("panel %1 at width %2: %3 %").arg(i).arg(width).arg(share)));
        }
    }
    w.ShowStatus("Ermittle Soundfile-Informationen...");
    QCOMPARE(w.statusPanel(0)->text(), QStringLiteral("Ermittle Soundfile-Informationen..."));
    w.setStatusPanelText(1, "3 Dateien");
    QCOMPARE(w.statusPanel(1)->text(), QStringLiteral("3 Dateien"));
    // The panels are numbered 0 to 3; an index past the end has to give null instead of a widget.
    QCOMPARE(w.statusPanel(4), nullptr);
}

void TestMainWindow::windowPlacement() {
    TForm1 w;
    const QRect saved(50, 60, 800, 500);
    // The first argument selects the mode: 2 takes over the rectangle, 1 maximises the window, and
    // 0 does neither, as the checks after each call show.
    w.applyWindowPlacement(2, saved);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.isMaximized());
    // The geometry for saving must equal the one applied, or the window would wander a little with
    // each start.
    QCOMPARE(w.windowGeometryForSaving(), saved);

    w.applyWindowPlacement(1, saved);
    QVERIFY(w.windowState() & Qt::WindowMaximized);

    w.applyWindowPlacement(0, saved);
    QVERIFY(!(w.windowState() & Qt::WindowMaximized));
    // The saved rectangle is passed in this mode too but must be ignored. It was in effect
    // earlier, so the window has to be moved away from it.
    QVERIFY(w.windowGeometryForSaving() != saved);
}

void TestMainWindow::closeSignal_data() {
    QTest::addColumn<int>("guard"); // -1 none, 0 refuses, 1 agrees
    QTest::addColumn<bool>("closes");
    QTest::newRow("no guard") << -1 << true;
    QTest::newRow("guard agrees") << 1 << true;
    QTest::newRow("guard refuses") << 0 << false;
}

// The close guard (a panel with unsaved work) can keep the window open; then the shutdown
// steps behind aboutToClose do not run.
void TestMainWindow::closeSignal() {
    QFETCH(int, guard);
    QFETCH(bool, closes);
    TForm1 w;
    int asked = 0;
    // With -1 no guard is set at all, which tests the window's behaviour without one.
    if (guard >= 0)
        w.setCloseGuard([&asked, guard] {
            // The counter is captured by reference so that the test sees the calls, while the
            // row's answer is copied.
            ++asked;
            return guard == 1;
        });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy closing(&w, &TForm1::aboutToClose);
    // close() returns whether the window accepted the request, so a refusal by the guard must
    // arrive here as false.
    QCOMPARE(w.close(), closes);
    // The guard may be asked just once per close. In real use it can put a question to the user,
    // who would otherwise see it twice.
    QCOMPARE(asked, guard >= 0 ? 1 : 0);
    QCOMPARE(closing.size(), closes ? 1 : 0);
    // A refused close has to leave the window on the screen, not merely hold back the signal.
    QCOMPARE(w.isVisible(), !closes);
}

// Files dragged from a file manager land wherever the pointer is: tool bars, panels and the
// status bar hand them to the window like the list does. The events go in where the
// desktop puts them, at the window, so Qt picks the widget under the point.
void TestMainWindow::filesDropAnywhere_data() {
    QTest::addColumn<QString>("where"); // object name of the widget under the point
    QTest::newRow("main tool bar") << "ToolBar1";
    QTest::newRow("a button on it") << "InsertToolButton";
    QTest::newRow("status bar") << "StatusBar";
    QTest::newRow("tag editor panel") << "EditMP3InfoView";
}

void TestMainWindow::filesDropAnywhere() {
    QFETCH(QString, where);
    TForm1 window;
    window.resize(1100, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The name may belong to a tool bar, a button or a panel, so the search goes through all
    // widgets below the window.
    QWidget *target = window.findChild<QWidget *>(where);
    QVERIFY2(target && target->isVisible(), qPrintable(where));
    QSignalSpy dropped(&window, &TForm1::pathsDropped);

    QMimeData mime;
    // The list mixes two local paths with a web address. Only the local ones may arrive, in their
    // order, and the folder counts like a file.
    mime.setUrls({QUrl::fromLocalFile("/musik/a.wav"), QUrl("https://example.org/b.mp3"),
                  QUrl::fromLocalFile("/musik/Ordner")});
    // A point close to the left edge at half height, converted to window coordinates because the
    // events are sent to the window and not to the target.
    const QPoint at = target->mapTo(&window, QPoint(4, target->height() / 2));
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // windowHandle() is the native window object behind the widget. Events sent there take Qt's
    // normal way of finding the widget under the point, which a direct call to the target would
    // skip.
    QApplication::sendEvent(window.windowHandle(), &enter);
    // A desktop delivers the drop only after the entry of the drag was accepted, so a refusal here
    // would make the drop impossible in practice.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &drop);

    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.at(0).at(0).toStringList(), (QStringList{"/musik/a.wav", "/musik/Ordner"}));
    // The position is passed on in screen coordinates, so the receiver needs no knowledge of the
    // widget that was hit.
    QCOMPARE(dropped.at(0).at(1).toPoint(), window.mapToGlobal(at));

    // Text alone is no file: nothing is taken.
    QMimeData text;
    text.setText("nur Text");
    // Sent to the same point as before, so the different contents alone must lead to the refusal.
    QDragEnterEvent textEnter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &textEnter);
    QVERIFY(!textEnter.isAccepted());
}

void TestMainWindow::hintsStayTwentySeconds() {
    TForm1 window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A tool button of the window and a widget of another window of the program alike.
    QWidget other;
    other.setToolTip("Hinweis");
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    // The cast brings the button to the type of &other; the elements of a braced list in a range
    // loop must all have one type.
    for (QWidget *w : {static_cast<QWidget *>(window.toolButton("InsertToolButton")), &other}) {
        QVERIFY(w);
        // Sending the help event directly replaces resting the mouse pointer on the widget. It
        // carries the position both within the widget and on the screen.
        QHelpEvent hint(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &hint);
        // Polls while events are processed, as the hint need not be visible the moment sendEvent
        // returns.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), w->toolTip());
        // The value is in milliseconds. Qt's own default is -1, which derives the time from the
        // length of the text. The test sets no duration on the second widget, so the program has
        // to supply it for windows other than its main window too.
        QCOMPARE(w->toolTipDuration(), 20000);
        // Clears the hint before the next pass, whose visibility check would otherwise be met by
        // the one still showing.
        QToolTip::hideText();
    }
}

// Widgets need a QApplication, which this macro creates before it runs the tests; the variant
// without a GUI would not do here.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
