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
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <QTest>
#include <functional>

class TestFileListView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void actionsFollowRows();
    void firstStartColumnsFit();
    void folderSearchTakesEveryFolder_data();
    void folderSearchTakesEveryFolder();
    void listShowsBehindQuestions_data();
    void listShowsBehindQuestions();
};

namespace {
// Notes what the list looks like whenever a question about a file opens; skips the file.
class ListWatchingPrompter final : public Prompter {
public:
    std::function<void()> onQuestion;
    void showError(const QString &) override {}
    void showInfo(const QString &) override {}
    bool askYesNo(const QString &) override { return true; }
    quint32 messageDlgPL(const QString &, const QString &, const QString &, const QString &,
                         const QString &, const QString &) override {
        onQuestion();
        return messageDlgPLResult(2, false);
    }
};

// The file list in a main window with its controller, wired as the program wires them.
struct ListInWindow {
    explicit ListInWindow(Prompter &prompter)
        : list(prompter, settings.options), view(placed(window, prompter, folders, list)),
          controller(window, window, window, list, *view, settings, folders, flags, prompter) {}

    static FileListView *placed(TForm1 &window, Prompter &prompter, TOrdnerVerwaltung &folders,
                                TFileList &list) {
        window.setPrompter(&prompter);
        window.setFolders(&folders);
        auto *view = new FileListView(list);
        window.setFileListWidget(view);
        return view;
    }

    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    TProgramFlags flags;
    TFileList list;
    TForm1 window;
    FileListView *view;
    FileListController controller;
};
} // namespace

void TestFileListView::actionsFollowRows() {
    NumberFormat::installProcessDefault();
    QTemporaryDir dir;
    const QString mp3 = AudioFixtures::makeMp3(dir.path(), "Über uns.mp3", 2.0);
    const QString wav = dir.filePath("live take.wav");
    QVERIFY(!mp3.isEmpty() && AudioFixtures::writeSineWav(wav, 3.0));

    RecordingPrompter prompter;
    ListInWindow w(prompter);
    auto &folders = w.folders;
    auto &list = w.list;
    auto &window = w.window;
    auto *view = w.view;
    auto &controller = w.controller;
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

// "Finde Soundfiles" with the folder dialog's text: several folders separated by ";" are
// searched as one scan, which stops at the first folder that does not exist.
void TestFileListView::folderSearchTakesEveryFolder_data() {
    QTest::addColumn<QString>("chosen"); // %1 and %2 are the two folders, %3 a missing one
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one folder") << "%1/" << QStringList{"a.wav"};
    QTest::newRow("two folders") << "%1/;%2/" << QStringList{"a.wav", "b.mp3"};
    QTest::newRow("blanks around the parts") << " %2 ; %1/" << QStringList{"a.wav", "b.mp3"};
    QTest::newRow("first folder missing") << "%3/;%2/" << QStringList{};
}

void TestFileListView::folderSearchTakesEveryFolder() {
    QFETCH(QString, chosen);
    QFETCH(QStringList, expected);
    NumberFormat::installProcessDefault();
    QTemporaryDir dir;
    const QString a = dir.filePath("eins"), b = dir.filePath("zwei");
    QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
    QVERIFY(AudioFixtures::writeSineWav(a + "/a.wav", 0.5));
    QVERIFY(!AudioFixtures::makeMp3(b, "b.mp3", 0.5).isEmpty());
    QVERIFY(AudioFixtures::writeSineWav(b + "/c.txt", 0.1)); // not searched for

    RecordingPrompter prompter;
    ListInWindow w(prompter);
    auto &list = w.list;
    auto &window = w.window;
    auto &controller = w.controller;
    controller.setKindChooser([](const QPoint &) { return QList<SoundKind>{WavFile, Mp3File}; });
    QString title;
    window.setFolderDialog([&](const QString &, const QString &prompt, int mode) {
        title = prompt;
        QString text = chosen;
        text.replace("%1", a).replace("%2", b).replace("%3", dir.filePath("fehlt"));
        return mode == 3 ? text : QString();
    });
    prompter.yesNoAnswers.enqueue(true);

    window.action("OrdnerSuche")->trigger();

    QCOMPARE(title, QString("Suchen nach \"WAV, MP3\" Dateien."));
    QStringList names;
    for (int r = 0; r < list.rowCount(); ++r)
        names << list.fileName(r);
    names.sort();
    QCOMPARE(names, expected);
    if (expected.isEmpty())
        QCOMPARE(prompter.infos(),
                 QStringList{"Keine Dateien mit dem Filter \"WAV, MP3\" gefunden!"});
    else
        QCOMPARE(prompter.questions(),
                 QStringList{QString::number(expected.size()) +
                             " Dateien mit dem Filter \"WAV, MP3\" gefunden!\rJetzt hinzufügen?"});
}

// Adding repaints the list only at its end; a question in between shows the rows so far
// behind it, never an unpainted area.
void TestFileListView::listShowsBehindQuestions_data() {
    QTest::addColumn<QString>("asked"); // the file between two good ones
    QTest::newRow("missing file") << "fehlt.wav";
    QTest::newRow("broken file") << "kaputt.mp3";
}

void TestFileListView::listShowsBehindQuestions() {
    QFETCH(QString, asked);
    NumberFormat::installProcessDefault();
    QTemporaryDir dir;
    QVERIFY(AudioFixtures::writeSineWav(dir.filePath("a.wav"), 0.3));
    QVERIFY(AudioFixtures::writeSineWav(dir.filePath("b.wav"), 0.3));
    QVERIFY(AudioFixtures::writeAll(dir.filePath("kaputt.mp3"), QByteArray(4096, 'z')));

    ListWatchingPrompter prompter;
    ListInWindow w(prompter);
    auto &list = w.list;
    auto &window = w.window;
    auto *view = w.view;
    window.show();
    QList<std::pair<bool, int>> seen; // painting on, rows shown
    prompter.onQuestion = [&] { seen.append({view->updatesEnabled(), list.rowCount()}); };

    list.AddFilesToFileList({dir.filePath("a.wav"), dir.filePath(asked), dir.filePath("b.wav")});

    QCOMPARE(seen, (QList<std::pair<bool, int>>{{true, 1}}));
    QCOMPARE(list.rowCount(), 2);
    QVERIFY(view->updatesEnabled());
}

QTEST_MAIN(TestFileListView)
#include "tst_filelistview.moc"
