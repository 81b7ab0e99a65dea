#include "core/numberformat.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "core/ui/mainwindow.h"
#include "filelist/filelist.h"
#include "filelist/ui/filelistcontroller.h"
#include "filelist/ui/filelistview.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

class TestFileListView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void actionsFollowRows();
    void firstStartColumnsFit();
};

void TestFileListView::actionsFollowRows() {
    NumberFormat::installProcessDefault();
    QTemporaryDir dir;
    const QString mp3 = AudioFixtures::makeMp3(dir.path(), "Über uns.mp3", 2.0);
    const QString wav = dir.filePath("live take.wav");
    QVERIFY(!mp3.isEmpty() && AudioFixtures::writeSineWav(wav, 3.0));

    RecordingPrompter prompter;
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    TProgramFlags flags;
    TFileList list(prompter, settings.options);
    TForm1 window;
    window.setPrompter(&prompter);
    auto *view = new FileListView(list);
    window.setFileListWidget(view);
    FileListController controller(window, window, window, list, *view, settings, folders, flags,
                                  prompter);
    controller.setOpenDialog([&](const QString &) {
        return QStringList{mp3, wav, dir.filePath("x.txt")};
    });
    controller.applySettings();
    window.resize(1200, 500);
    window.show();

    const QStringList rowActions{"DeleteFiles", "ClearList",  "AllMark",   "MP3_Mark",
                                 "FileCopy",    "act_allBig", "DeleteKorb"};
    for (const QString &name : rowActions)
        QVERIFY2(!window.action(name)->isEnabled(), qPrintable(name));
    QVERIFY(window.action("InsertFiles")->isEnabled());

    window.action("InsertFiles")->trigger();
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(folders.lastOpenFolder, QDir(dir.path()).absolutePath() + "/");
    for (const QString &name : rowActions)
        QVERIFY2(window.action(name)->isEnabled(), qPrintable(name));
    QCOMPARE(window.statusPanel(1)->text(), QString("2 Dateien"));
    QCOMPARE(window.statusPanel(3)->text(), QString("00:00:05"));

    window.action("AllMark")->trigger();
    QVERIFY(window.statusPanel(0)->text().startsWith("Anzahl markierter Dateien: 2 | Speicher: "));
    window.action("MP4_Mark")->trigger();
    QCOMPARE(prompter.infos().last(), QString("Keine MP4 / M4A zum markieren gefunden!"));
    QCOMPARE(window.statusPanel(0)->text(), QString());

    // The filter row: "#LIVE" on the file column hides the WAV row.
    window.action("MM_Filter")->setChecked(true);
    window.action("MM_Filter")->trigger(); // toggles back off: the handler follows the state
    window.action("MM_Filter")->trigger();
    QVERIFY(view->filterHeader()->filterRowVisible());
    QLineEdit *edit = view->filterHeader()->filterEdit(ColFile);
    edit->setText("#live");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(window.statusPanel(1)->text(), QString("1 Dateien"));
    view->resizeColumnsToContents();
    window.grab().save("/tmp/filelist-filter.png");
    window.action("MM_Filter")->trigger();
    QCOMPARE(list.rowCount(), 2);

    view->resizeColumnsToContents();
    QVERIFY(window.grab().save("/tmp/filelist.png"));

    prompter.yesNoAnswers.enqueue(true);
    window.action("ClearList")->trigger();
    QCOMPARE(prompter.questions().last(), QString("Alle Sounddateien aus der Liste löschen?"));
    QCOMPARE(list.rowCount(), 0);
    for (const QString &name : rowActions)
        QVERIFY2(!window.action(name)->isEnabled(), qPrintable(name));
    QCOMPARE(window.statusPanel(1)->text(), QString("0 Dateien"));
}

void TestFileListView::firstStartColumnsFit() {
    RecordingPrompter prompter;
    TSettingsRecord settings;
    TFileList list(prompter, settings.options);
    FileListView view(list);
    view.fitColumnsWhenShown();
    view.resize(900, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView *header = view.horizontalHeader();
    QTRY_VERIFY(header->length() == view.viewport()->width());
    for (int c = 0; c < header->count(); ++c)
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                 qPrintable(QString::number(c)));
    // "Joint stereo" is wider than its caption "Mode".
    QVERIFY(header->sectionSize(5) > view.fontMetrics().horizontalAdvance("Joint stereo"));

    // A later resize by the user is not undone.
    header->resizeSection(1, 50);
    view.resize(1000, 300);
    QTest::qWait(20);
    QCOMPARE(header->sectionSize(1), 50);
}

QTEST_MAIN(TestFileListView)
#include "tst_filelistview.moc"
