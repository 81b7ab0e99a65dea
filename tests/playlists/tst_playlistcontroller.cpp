#include "filelist/filelist.h"
#include "core/numberformat.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "filelist/ui/filelistcontroller.h"
#include "filelist/ui/filelistview.h"
#include "core/ui/mainwindow.h"
#include "playlists/ui/playlistcontroller.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

// The playlist actions of the main window, driven through the window's actions with the
// file dialogs replaced.
class TestPlaylistController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void actionsDialogsAndQuestions();
};

namespace {

QStringList menuTexts(QMenu *menu) {
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    return texts;
}

} // namespace

void TestPlaylistController::actionsDialogsAndQuestions() {
    NumberFormat::installProcessDefault();
    QTemporaryDir dir;
    const QString music = dir.filePath("Musik") + "/";
    QDir().mkpath(music);
    const QString a = music + QString::fromUtf8("Über uns.wav");
    const QString b = music + "Lied mit Blanks.wav";
    QVERIFY(AudioFixtures::writeSineWav(a, 0.5, 8000, 1));
    QVERIFY(AudioFixtures::writeSineWav(b, 0.5, 8000, 1));

    RecordingPrompter prompter;
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    TProgramFlags flags;
    folders.playlistFolder = dir.filePath("Listen") + "/";
    folders.lastPlaylistFolder = folders.playlistFolder;
    QDir().mkpath(folders.playlistFolder);
    const QString gone = folders.playlistFolder + "weg & fort.zvt";
    settings.lastOpenPlayLists = {gone};
    TFileList list(prompter, settings.options);
    TForm1 window;
    window.setPrompter(&prompter);
    auto *view = new FileListView(list);
    window.setFileListWidget(view);
    FileListController files(window, window, window, list, *view, settings, folders, flags,
                             prompter);
    PlaylistController controller(window, list, folders, flags, settings, prompter);
    files.setPlaylistDrop([&](const QString &path) { controller.loadDroppedPlaylist(path); });
    window.show();

    struct Call {
        QString title, start;
        QStringList filters;
        int index;
    };
    QList<Call> calls;
    QString openAnswer, saveAnswer;
    int openChoice = 1;
    controller.setOpenDialog(
        [&](const QString &title, const QString &start, const QStringList &filters, int &index) {
            calls << Call{title, start, filters, index};
            index = openChoice;
            return openAnswer;
        });
    controller.setSaveDialog(
        [&](const QString &title, const QString &start, const QStringList &filters, int &index) {
            calls << Call{title, start, filters, index};
            return saveAnswer;
        });

    const QString unnamed = "Zelvanore - " + folders.playlistFolder + "ohne Namen.zvt";
    QCOMPARE(window.windowTitle(), unnamed);
    QVERIFY(!window.action("PlaylistErase")->isEnabled());
    QMenu *recent = window.menu("MM_LastPlaylists");
    QVERIFY(recent);
    QCOMPARE(menuTexts(recent), QStringList{"&1 " + folders.playlistFolder + "weg && fort.zvt"});

    // A recent entry whose file is gone: the message, and the entry leaves the menu.
    recent->actions().first()->trigger();
    QCOMPARE(prompter.errors(), QStringList{"Datei \"" + gone + "\" nicht gefunden!"});
    QVERIFY(settings.lastOpenPlayLists.isEmpty());
    QVERIFY(recent->actions().isEmpty());
    QVERIFY(!recent->isEnabled());

    // Open: a cancelled dialog does nothing; then an M3U with the import question.
    window.action("PlaylistLoad")->trigger();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].title, QString("Playliste öffnen"));
    QCOMPARE(calls[0].start, folders.playlistFolder);
    QCOMPARE(calls[0].index, 1);
    QCOMPARE(calls[0].filters, PlaylistController::openFilters());
    QCOMPARE(calls[0].filters.size(), 5);
    QCOMPARE(list.rowCount(), 0);

    const QString m3u = folders.playlistFolder + "fremd.m3u";
    QVERIFY(AudioFixtures::writeAll(m3u, ("#EXTM3U\n" + a + "\n" + b + "\n").toUtf8()));
    openAnswer = m3u;
    openChoice = 2;
    prompter.yesNoAnswers.enqueue(true);
    window.action("PlaylistLoad")->trigger();
    QCOMPARE(prompter.questions().last(), QString("2 Dateien gefunden!\rJetzt hinzufügen?"));
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(window.windowTitle(), "Zelvanore - " + m3u);
    QCOMPARE(menuTexts(recent), QStringList{"&1 " + m3u});
    QVERIFY(recent->isEnabled());
    QVERIFY(window.action("PlaylistErase")->isEnabled());
    openAnswer.clear();
    window.action("PlaylistLoad")->trigger();
    QCOMPARE(calls.last().index, 2); // the filter chosen last time

    // A change marks the title; Save As writes the own format under the typed name.
    list.removeMarked();
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(window.windowTitle(), "Zelvanore - " + m3u + "*");
    const QString zvt = dir.filePath("Anderswo/Liste.zvt");
    QDir().mkpath(dir.filePath("Anderswo"));
    saveAnswer = zvt;
    QVERIFY(window.action("PlaylistSaveAs")->isEnabled());
    window.action("PlaylistSaveAs")->trigger();
    QCOMPARE(calls.last().title, QString("Playliste speichern unter..."));
    QCOMPARE(calls.last().filters, PlaylistController::saveFilters());
    QCOMPARE(calls.last().start, folders.playlistFolder);
    QVERIFY(QFile::exists(zvt));
    QCOMPARE(window.windowTitle(), "Zelvanore - " + zvt);
    QCOMPARE(folders.lastPlaylistFolder, dir.filePath("Anderswo") + "/");

    // Save over the named playlist: no dialog, the status line names the file.
    list.AddFilesToFileList({a});
    const int dialogs = calls.size();
    window.action("PlaylistSave")->trigger();
    QCOMPARE(calls.size(), dialogs);
    QCOMPARE(window.windowTitle(), "Zelvanore - " + zvt);
    QCOMPARE(window.statusPanel(0)->text(), "\"" + zvt + "\" wurde gespeichert.");
    QCOMPARE(AudioFixtures::readAll(zvt).count('\n'), 3);

    // Erase: No keeps the file, Yes deletes it and the playlist is gone from the title.
    prompter.yesNoAnswers.enqueue(false);
    window.action("PlaylistErase")->trigger();
    QCOMPARE(prompter.questions().last(), QString("Playliste \"Liste.zvt\" wirklich löschen?"));
    QVERIFY(QFile::exists(zvt));
    prompter.yesNoAnswers.enqueue(true);
    window.action("PlaylistErase")->trigger();
    QVERIFY(!QFile::exists(zvt));
    QCOMPARE(window.windowTitle(), unnamed);
    QVERIFY(!window.action("PlaylistErase")->isEnabled());
    QCOMPARE(list.rowCount(), 2);

    // New on a changed list: the question; No clears the list.
    list.markAll();
    list.removeMarked();
    list.AddFilesToFileList({b});
    QCOMPARE(window.windowTitle(), unnamed + "*");
    const int questions = prompter.questions().size();
    prompter.yesNoAnswers.enqueue(false);
    window.action("PlaylistNew")->trigger();
    QCOMPARE(prompter.questions().size(), questions + 1);
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(window.windowTitle(), unnamed);

    // A playlist dropped on the list, together with a sound file: only the playlist, no
    // import question.
    files.handleDrop({m3u, a}, QPoint());
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(prompter.questions().size(), questions + 1);
    QCOMPARE(window.windowTitle(), "Zelvanore - " + m3u);

    // While a CD is shown the recent list is out of reach.
    controller.setCdMode(true);
    QVERIFY(!recent->isEnabled());
    controller.setCdMode(false);
    QVERIFY(recent->isEnabled());

    // The start comes after the settings load: their recent list reaches the menu.
    settings.lastOpenPlayLists = {m3u, zvt};
    QVERIFY(!controller.openCommandLine({}));
    QCOMPARE(menuTexts(recent), (QStringList{"&1 " + m3u, "&2 " + zvt}));
    QCOMPARE(list.rowCount(), 2); // no automatic list was saved yet: nothing changes
    QCOMPARE(prompter.errors().size(), 1);
}

QTEST_MAIN(TestPlaylistController)
#include "tst_playlistcontroller.moc"
