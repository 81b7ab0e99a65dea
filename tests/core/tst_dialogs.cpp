#include "core/ordnerverwaltung.h"
#include "core/ui/mainwindow.h"
#include "core/ui/prozessavi.h"
#include "core/ui/widgetprompter.h"
#include "support/recordingprompter.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageDlgPLAnswers_data();
    void messageDlgPLAnswers();
    void getOrdner_data();
    void getOrdner();
    void workingWindowShowsPercent();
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

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
