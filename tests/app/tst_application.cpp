// The program's start with its real parts, in this process: settings, window and list.
#include "app/application.h"
#include "core/inifile.h"
#include "core/ui/mainwindow.h"
#include "core/ui/toolsform.h"
#include "filelist/filelist.h"
#include "support/audiofixtures.h"
#include "support/startedprogram.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// The tool entries of a menu after its first `skip` items: caption and shortcut.
QStringList toolEntries(const QMenu *menu, int skip) {
    QStringList result;
    const QList<QAction *> items = menu->actions();
    for (qsizetype i = skip; i < items.size(); ++i)
        result << items.at(i)->text() + QLatin1Char('|') + items.at(i)->shortcut().toString();
    return result;
}
} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startFromArguments_data();
    void startFromArguments();
    void toolsFromSettingsAndEditor();
    void everyActionDoesSomething();
    void restOfTheStart();
};

// "QuitAfterRunoverShell": a start with arguments under "als Symbol gestartet" (2 and 3)
// leaves the window minimised once the files are in; a start without arguments does not.
void TestApplication::startFromArguments_data() {
    QTest::addColumn<int>("startMode");
    QTest::addColumn<bool>("withArguments");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("0 normal, with a file") << 0 << true << false;
    QTest::newRow("1 normal, with a file") << 1 << true << false;
    QTest::newRow("2 as symbol, with a file") << 2 << true << true;
    QTest::newRow("3 as symbol, with a file") << 3 << true << true;
    QTest::newRow("3 as symbol, no arguments") << 3 << false << false;
}

void TestApplication::startFromArguments() {
    QFETCH(int, startMode);
    QFETCH(bool, withArguments);
    QFETCH(bool, minimised);
    const QString data = QDir::homePath() + QStringLiteral("/Documents/Zelvanore/");
    QDir(data).removeRecursively();
    QVERIFY(QDir().mkpath(data));
    QVERIFY(AudioFixtures::writeAll(
        data + QStringLiteral("Zelvanore.ini"),
        QStringLiteral("[Options]\nQuitAfterRunoverShell=%1\n").arg(startMode).toUtf8()));
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("Lied.wav"));
    QVERIFY(AudioFixtures::writeSineWav(wav, 0.2));

    StartedProgram zelvanore;
    QVERIFY(zelvanore.start(withArguments ? QStringList{wav} : QStringList{}));

    QCOMPARE(zelvanore->fileList()->rowCount(), withArguments ? 1 : 0);
    QCOMPARE(zelvanore->mainWindow()->isMinimized(), minimised);
    QVERIFY2(zelvanore.prompter.errors().isEmpty(),
             qPrintable(zelvanore.prompter.errors().join('\n')));
}

// The Tools menu is built from the settings at start and again after the editor; what the
// editor takes over works at once and reaches the file only when the program ends.
void TestApplication::toolsFromSettingsAndEditor() {
    const QString data = QDir::homePath() + QStringLiteral("/Documents/Zelvanore/");
    const QString iniPath = data + QStringLiteral("Zelvanore.ini");
    QDir(data).removeRecursively();
    QVERIFY(QDir().mkpath(data));
    QVERIFY(AudioFixtures::writeAll(iniPath, "[Tools]\nTool1=Editor<|/usr/bin/editor|>Normal\n"
                                             "Tool2=<|/usr/bin/ohne-namen|>Maximiert\n"
                                             "Tool3=<||>\n"));
    StartedProgram zelvanore;
    QVERIFY(zelvanore.start());
    TForm1 &window = *zelvanore->mainWindow();
    QMenu *toolsMenu = window.menu(QStringLiteral("MM_Tools"));
    QMenu *popup = window.menu(QStringLiteral("PUP_Tools"));
    QCOMPARE(toolEntries(toolsMenu, 2), QStringList("Editor|Ctrl+1"));
    QCOMPARE(toolEntries(popup, 0), QStringList("Editor|Ctrl+1"));

    // The editor is modal: it is filled in and taken over from inside its loop.
    QTimer fill;
    connect(&fill, &QTimer::timeout, this, [&window, &fill] {
        auto *form = window.findChild<TToolsForm *>();
        if (!form || !form->isVisible())
            return;
        fill.stop();
        form->programChosen(5, QStringLiteral("/usr/bin/kid3"));
        form->applyButton()->click();
    });
    fill.start(10);
    QAction *edit = window.action(QStringLiteral("MM_ToolAppend"));
    QVERIFY(edit->isEnabled());
    edit->trigger();
    QCOMPARE(toolEntries(toolsMenu, 2), QStringList({"Editor|Ctrl+1", "Kid3|Ctrl+3"}));
    QCOMPARE(toolEntries(popup, 0), QStringList({"Editor|Ctrl+1", "Kid3|Ctrl+3"}));
    IniFile ini;
    ini.load(iniPath);
    QCOMPARE(ini.readString(QStringLiteral("Tools"), QStringLiteral("Tool3")),
             QStringLiteral("<||>"));

    zelvanore->quit();
    ini.load(iniPath);
    const QStringList expected = {"Editor<|/usr/bin/editor|>Normal",
                                  "<|/usr/bin/ohne-namen|>Maximiert", "Kid3<|/usr/bin/kid3|>Normal",
                                  "<||>"};
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(ini.readString(QStringLiteral("Tools"), QStringLiteral("Tool%1").arg(n)),
                 expected.at(n - 1));
    QVERIFY2(zelvanore.prompter.errors().isEmpty(),
             qPrintable(zelvanore.prompter.errors().join('\n')));
}

// Every entry of the menus, tool bars and pop-ups is wired to what it does once the
// program has started; only "FreeDB Daten senden" stays disabled for good.
void TestApplication::everyActionDoesSomething() {
    StartedProgram zelvanore;
    QVERIFY(zelvanore.start());
    QStringList idle;
    for (QAction *a : zelvanore->mainWindow()->actionList())
        if (!zelvanore->mainWindow()->hasHandler(a->objectName()) &&
            a->objectName() != QLatin1String("MM_FreeDBSenden"))
            idle << a->objectName() + QLatin1Char(' ') + a->text();
    QVERIFY2(idle.isEmpty(), qPrintable(idle.join(QLatin1Char('\n'))));
}

// Once the window is painted the sound output opens; a program closed before that point
// opens nothing more.
void TestApplication::restOfTheStart() {
    StartedProgram opened;
    QVERIFY(opened.start());
    QVERIFY(opened->audioOutput().isInitialised());
    QVERIFY(opened->audioOutput().isStarted());

    StartedProgram closedFirst;
    closedFirst->create();
    closedFirst->firstShown({});
    closedFirst->quit();
    QVERIFY(closedFirst->finishStart());
    QVERIFY(!closedFirst->audioOutput().isInitialised());
    QVERIFY2(closedFirst.prompter.errors().isEmpty(),
             qPrintable(closedFirst.prompter.errors().join('\n')));
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
