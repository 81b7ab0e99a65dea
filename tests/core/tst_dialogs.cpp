#include "core/ordnerverwaltung.h"
#include "core/ui/fileoperationdlg.h"
#include "core/ui/mainwindow.h"
#include "core/ui/prozessavi.h"
#include "core/ui/widgetprompter.h"
#include "support/recordingprompter.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <thread>

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageDlgPLAnswers_data();
    void messageDlgPLAnswers();
    void endedInteractionAnswersCancel_data();
    void endedInteractionAnswersCancel();
    void getOrdner_data();
    void getOrdner();
    void workingWindowShowsPercent();
    void fileOperationWindowCancels_data();
    void fileOperationWindowCancels();
};

void TestDialogs::messageDlgPLAnswers_data() {
    QTest::addColumn<QStringList>("buttons"); // button1..button4
    QTest::addColumn<QString>("checkBox");
    QTest::addColumn<int>("press"); // 0 = close the window
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("first of two") << QStringList{"Ja", "Nein", "", ""} << "" << 1 << false
                                  << QStringList{"btn_1", "btn_2"} << quint32(1);
    QTest::newRow("fourth with ticked box")
        << QStringList{"Überschreiben", "Umbenennen", "Überspringen", "Abbrechen"}
        << "Für alle Dateien" << 4 << true << QStringList{"btn_1", "btn_2", "btn_3", "btn_4"}
        << quint32(0x10004);
    QTest::newRow("gap in buttons keeps numbers")
        << QStringList{"OK", "", "Weiter", ""} << "Nicht mehr fragen" << 3 << false
        << QStringList{"btn_1", "btn_3"} << quint32(3);
    QTest::newRow("button 1 without caption is still shown")
        << QStringList{"", "Nein", "", ""} << "" << 1 << false << QStringList{"btn_1", "btn_2"}
        << quint32(1);
    QTest::newRow("closing counts as the last button")
        << QStringList{"Ja", "Nein", "Abbrechen", ""} << "Immer" << 0 << true
        << QStringList{"btn_1", "btn_2", "btn_3"} << quint32(0x10003);
}

void TestDialogs::messageDlgPLAnswers() {
    QFETCH(QStringList, buttons);
    QFETCH(QString, checkBox);
    QFETCH(int, press);
    QFETCH(bool, tick);
    QFETCH(QStringList, visible);
    QFETCH(quint32, expected);

    TMessageDlgPL dialog(QStringLiteral("Datei existiert.\rÜberschreiben?"), buttons, checkBox);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Bestätigung"));
    QStringList shown;
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        shown << b->objectName();
    shown.sort();
    QCOMPARE(shown, visible);
    auto *box = dialog.findChild<QCheckBox *>();
    QCOMPARE(box != nullptr, !checkBox.isEmpty());
    if (box && tick)
        box->setChecked(true);

    if (press > 0)
        dialog.findChild<QPushButton *>(QStringLiteral("btn_%1").arg(press))->click();
    else
        dialog.reject();
    QCOMPARE(dialog.answer(), expected);
}

// After a signal no question may wait for a click: an open one gets its cancel answer, and
// later ones answer at once with the button closing the window would give.
void TestDialogs::endedInteractionAnswersCancel_data() {
    QTest::addColumn<QStringList>("buttons"); // button1..button4
    QTest::addColumn<quint32>("expected");
    QTest::newRow("Ja / Nein / Abbrechen")
        << QStringList{"Ja", "Nein", "Abbrechen", ""} << quint32(3);
    QTest::newRow("Abbrechen / Ja / Ordner wechseln")
        << QStringList{"Abbrechen", "Ja", "", "Ordner wechseln"} << quint32(4);
    QTest::newRow("one button") << QStringList{"OK", "", "", ""} << quint32(1);
}

void TestDialogs::endedInteractionAnswersCancel() {
    QFETCH(QStringList, buttons);
    QFETCH(quint32, expected);
    WidgetPrompter prompter;
    // A question is open when the signal comes.
    QTimer::singleShot(50, [&prompter] { prompter.endInteraction(); });
    QVERIFY(!prompter.askYesNo(QStringLiteral("Wirklich?")));
    QVERIFY(QApplication::topLevelWidgets().end() ==
            std::find_if(QApplication::topLevelWidgets().begin(),
                         QApplication::topLevelWidgets().end(),
                         [](QWidget *w) { return w->isVisible(); }));
    // Later ones do not open at all; one that did would be found and closed here.
    bool opened = false;
    QTimer watchdog;
    watchdog.callOnTimeout([&opened] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) {
                opened = true;
                w->close();
            }
    });
    watchdog.start(200);
    prompter.showError(QStringLiteral("Kann nicht speichern"));
    QCOMPARE(prompter.messageDlgPL(QStringLiteral("Frage"), buttons[0], QString(), buttons[3],
                                   buttons[2], buttons[1]),
             expected);
    QVERIFY(!opened);
}

void TestDialogs::getOrdner_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("mustBeWritable");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("writable folder") << true << true << true;
    QTest::newRow("missing folder must be writable") << false << true << false;
    QTest::newRow("missing folder, no check") << false << false << true;
}

void TestDialogs::getOrdner() {
    QFETCH(bool, exists);
    QFETCH(bool, mustBeWritable);
    QFETCH(bool, accepted);
    QTemporaryDir home;
    const QString folder = exists ? home.path() : home.filePath(QStringLiteral("fehlt"));

    TForm1 window;
    RecordingPrompter prompter;
    TOrdnerVerwaltung folders;
    folders.lastChosenFolder = QStringLiteral("/vorher/");
    window.setPrompter(&prompter);
    window.setFolders(&folders);
    QString askedStart;
    window.setFolderDialog([&](const QString &start, const QString &, int) {
        askedStart = start;
        return folder;
    });

    QString chosen;
    const QString result = window.GetOrdner(
        QStringLiteral("/start/"), QStringLiteral("Ordner wählen"), chosen, mustBeWritable, 0);
    QCOMPARE(askedStart, QStringLiteral("/start/"));
    QCOMPARE(result, chosen);
    QCOMPARE(result, accepted ? folder + QLatin1Char('/') : QString());
    QCOMPARE(folders.lastChosenFolder,
             accepted ? folder + QLatin1Char('/') : QStringLiteral("/vorher/"));
    QCOMPARE(prompter.errors().size(), accepted ? 0 : 1);
    if (!accepted)
        QVERIFY(prompter.errors().first().contains(QStringLiteral("ist schreibgeschützt")));
}

void TestDialogs::workingWindowShowsPercent() {
    TForm1 window;
    window.ActivateAVI(TProzessAVI::FindFolder);
    QVERIFY(window.prozessAVI()->isVisible());
    QCOMPARE(window.prozessAVI()->windowTitle(), QStringLiteral("Working..."));
    window.prozessAVI()->ProzessUpdate(42);
    QCOMPARE(window.prozessAVI()->text(), QStringLiteral("42%"));
    window.ActivateAVI(-1);
    QVERIFY(!window.prozessAVI()->isVisible());
}

// The progress window of trash, copy and move: German title and text with the file's name,
// and "Abbrechen" stops the run before the next file.
void TestDialogs::fileOperationWindowCancels_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("trash") << int(FileOperationKind::Trash) << "Lösche Dateien..."
                           << "Dateien werden gelöscht...";
    QTest::newRow("copy") << int(FileOperationKind::Copy) << "Dateien werden Kopiert..."
                          << "Dateien werden Kopiert...";
    QTest::newRow("move") << int(FileOperationKind::Move) << "Dateien werden Verschoben..."
                          << "Dateien werden Verschoben...";
}

void TestDialogs::fileOperationWindowCancels() {
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QTemporaryDir dir(QDir::homePath() + "/work-XXXXXX");
    QVERIFY(dir.isValid());
    const QString dst = dir.filePath("ziel/");
    QVERIFY(QDir().mkpath(dst));
    QStringList paths;
    for (const char *name : {"1.mp3", "2.mp3", "3.mp3"}) {
        paths << dir.filePath(name);
        QFile f(paths.last());
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
    }

    TFileOperationDlg window;
    window.setShowDelay(0);
    // The real operation, held after its first file until the cancel arrives.
    window.setRunner([](const FileOperationRequest &request, const std::atomic_bool *cancel,
                        const std::function<void(int)> &fileDone) {
        return RunFileOperation(request, cancel, [&](int done) {
            fileDone(done);
            while (done == 1 && !cancel->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    });
    QString shownTitle, shownText;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *button = window.findChild<QPushButton *>();
        if (!window.isVisible() || window.value() != 1 || !button)
            return;
        watch.stop();
        shownTitle = window.windowTitle();
        shownText = window.labelText();
        QCOMPARE(button->text(), QString("Abbrechen"));
        button->click();
    });
    watch.start();

    const FileOperationResult result = window.run({FileOperationKind(kind), paths, dst});

    QCOMPARE(shownTitle, title);
    QCOMPARE(shownText, text + "\n1.mp3");
    QVERIFY(result.cancelled);
    QCOMPARE(result.arrived(), 1);
    QVERIFY(QFile::exists(paths.at(1)) && QFile::exists(paths.at(2)));
    QCOMPARE(QFile::exists(dst + "2.mp3"), false);
    QVERIFY(window.isHidden());
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
