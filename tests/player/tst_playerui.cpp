/*
 * Drives the player through the main window as a user would, by actions and mouse clicks, and
 * checks that player, list and window agree after each step. The controller joins the window, the
 * player and the file list; the test triggers window actions and then reads the player's status,
 * the enabled actions, the title and the labels. Sound goes to SDL's disk driver, so the output
 * has to be started before anything can play.
 */
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "core/ui/mainwindow.h"
#include "filelist/filelist.h"
#include "filelist/ui/filelistview.h"
#include "outside/audiooutput.h"
#include "player/filelistplayerlist.h"
#include "player/player.h"
#include "player/ui/playercontroller.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class TestPlayerUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void doubleClickPlaysAndToolBarFollows();
};

void TestPlayerUi::doubleClickPlaysAndToolBarFollows() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("SDL_DISKAUDIODELAY", "40"); // paced: the song still plays when the test looks
    const QString a = dir.filePath("a.wav"), b = dir.filePath("b.wav");
    QVERIFY(AudioFixtures::writeSineWav(a, 3.0));
    QVERIFY(AudioFixtures::writeSineWav(b, 3.0));

    RecordingPrompter prompter;
    TSettingsRecord settings;
    TProgramFlags flags;
    flags.soundOutputAvailable = true;
    AudioOutput output;
    QVERIFY(output.init(-1) && output.start());
    TFileList list(prompter, settings.options);
    TForm1 window;
    auto *view = new FileListView(list);
    window.setFileListWidget(view);
    FileListPlayerList rows(list);
    TPlayer player({rows, output, flags, settings.options, prompter});
    player.setIdleTitle([] { return QStringLiteral("Zelvanore - Neue Playliste"); });
    // Created after the objects it connects, so at the end of the test it is destroyed before
    // them.
    TPlayerController controller(window, player, list, *view, settings, prompter, nullptr);
    QCOMPARE(list.AddFilesToFileList({a, b}), 0);
    // The test itself passes the number of rows on to the window after adding the files.
    window.setRowCount(list.rowCount());
    window.show();
    // The position of a cell is only reliable once the window is shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.action(QStringLiteral("PlayModeOnOff"))->trigger();
    QVERIFY(player.playMode());
    QVERIFY(window.playMode());
    QVERIFY(window.action(QStringLiteral("PlayerPlay"))->isEnabled());
    QVERIFY(!window.action(QStringLiteral("PlayerStop"))->isEnabled());
    // Play mode allows playing through the list but blocks playing a single song.
    QVERIFY(!window.action(QStringLiteral("PlayOneSong"))->isEnabled());

    // Row 1 is b.wav, the second file added. Hitting a row other than the first shows that the
    // clicked one is played and not simply the start of the list.
    const QRect cell = view->visualRect(list.model()->index(1, 1));
    // A double click arrives after the click that starts it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(rows.selectedRow(), 1);
    QCOMPARE(player.status(), TPlayer::Status::Playing);
    QCOMPARE(window.windowTitle(), QStringLiteral("Zelvanore - b.wav"));
    QVERIFY(!window.action(QStringLiteral("PlayerPlay"))->isEnabled());
    for (const char *name : {"PlayerStop", "PlayerPause", "PlayerNext", "PlayerBefor"})
        QVERIFY2(window.action(QString::fromLatin1(name))->isEnabled(), name);
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("PlayPosPanel"))->toolTip(),
             QStringLiteral("b.wav"));

    window.action(QStringLiteral("PlayerPause"))->trigger();
    QCOMPARE(player.status(), TPlayer::Status::Paused);
    QVERIFY(window.action(QStringLiteral("PlayerPause"))->isChecked());

    // Stopping out of a pause also has to release the checked pause button and bring back the idle
    // title set above.
    window.action(QStringLiteral("PlayerStop"))->trigger();
    QCOMPARE(player.status(), TPlayer::Status::Stopped);
    QVERIFY(window.action(QStringLiteral("PlayerPlay"))->isEnabled());
    QVERIFY(!window.action(QStringLiteral("PlayerStop"))->isEnabled());
    QVERIFY(!window.action(QStringLiteral("PlayerPause"))->isChecked());
    QCOMPARE(window.windowTitle(), QStringLiteral("Zelvanore - Neue Playliste"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("PlayTimeLabel"))->text(),
             QStringLiteral("00:00:00"));

    // Emptying the list while a song plays stops it.
    window.action(QStringLiteral("PlayerPlay"))->trigger();
    QCOMPARE(player.status(), TPlayer::Status::Playing);
    QVERIFY(list.FileListClear());
    QCOMPARE(player.status(), TPlayer::Status::Stopped);
    // Clearing the list asked no question and playing raised no error.
    QVERIFY(prompter.shown.isEmpty());
}

QTEST_MAIN(TestPlayerUi)
#include "tst_playerui.moc"
