#include "core/ui/mainwindow.h"
#include "core/ui/toolsform.h"
#include "core/ui/toolsmenu.h"
#include "support/recordingprompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
TToolRec tool(const QString &caption, const QString &path, const QString &mode = "Normal") {
    return {caption, path, mode};
}

// A menu's entries as the user reads them: caption and shortcut, separators as "-".
QStringList entries(const QMenu *menu) {
    QStringList result;
    for (const QAction *a : menu->actions())
        result << (a->isSeparator() ? QStringLiteral("-")
                                    : a->text() + QLatin1Char('|') + a->shortcut().toString());
    return result;
}

QAction *entry(const QMenu *menu, const QString &caption) {
    for (QAction *a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

bool writeFile(const QString &path, const QByteArray &bytes, bool executable) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// Every file below `folder` that a smuggled "touch pwned..." would have made.
QStringList pwnedFiles(const QString &folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (it.next(), it.fileName().startsWith(QLatin1String("pwned")))
            found << it.filePath();
    return found;
}

// The working folder a started tool inherits, set back when the test ends.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString &folder) : m_previous(QDir::currentPath()) {
        m_changed = QDir::setCurrent(folder);
    }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }
    bool changed() const { return m_changed; }

private:
    QString m_previous;
    bool m_changed = false;
};

// The main window's two tool menus over a table, with a prompter that records.
struct Fixture {
    TForm1 window;
    TToolTable tools;
    RecordingPrompter prompter;
    TToolsMenu menu{*window.menu("MM_Tools"), *window.menu("PUP_Tools"), tools, prompter};
    QStringList opened; // what went to the desktop

    Fixture() {
        menu.setOpenDocument([this](const QString &path) {
            opened << path;
            return true;
        });
    }
    QMenu *mainMenu() const { return window.menu("MM_Tools"); }
    QMenu *popup() const { return window.menu("PUP_Tools"); }
};
} // namespace

class TestToolsMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menusFollowTheTable();
    void slotComesFromTheShortcut_data();
    void slotComesFromTheShortcut();
    void programStartsWithoutShell();
    void documentGoesToTheDesktop();
    void failedStartsAreReported_data();
    void failedStartsAreReported();
    void editorTakesOverOnlyOnApply();
    void editorChoosesProgramByKeyboard();
};

void TestToolsMenu::menusFollowTheTable() {
    Fixture f;
    QCOMPARE(entries(f.mainMenu()), QStringList({"Tool bearbeiten|Ctrl+Alt+T", "-"}));
    f.tools[1] = tool("Editor", "/usr/bin/editor");
    f.tools[2] = tool("", "/usr/bin/ohne-namen"); // saved, but no menu item
    f.tools[8] = tool("Mixer", "/usr/bin/mixer", "Minimiert");
    f.menu.AddToolMenuItem();
    QCOMPARE(entries(f.mainMenu()),
             QStringList({"Tool bearbeiten|Ctrl+Alt+T", "-", "Editor|Ctrl+2", "Mixer|Ctrl+9"}));
    QCOMPARE(entries(f.popup()), QStringList({"Editor|Ctrl+2", "Mixer|Ctrl+9"}));
    QCOMPARE(f.popup()->actions().at(1)->objectName(),
             f.mainMenu()->actions().at(3)->objectName() + "Copy");
    QVERIFY(f.popup()->actions().at(0)->isEnabled());

    // Rebuilt after an edit: the old items go, nothing doubles.
    f.tools[1] = TToolRec();
    f.tools[0] = tool("Erstes", "/usr/bin/erstes");
    f.menu.AddToolMenuItem();
    QCOMPARE(entries(f.mainMenu()),
             QStringList({"Tool bearbeiten|Ctrl+Alt+T", "-", "Erstes|Ctrl+1", "Mixer|Ctrl+9"}));
    QCOMPARE(entries(f.popup()), QStringList({"Erstes|Ctrl+1", "Mixer|Ctrl+9"}));

    f.tools = TToolTable();
    f.menu.AddToolMenuItem();
    QCOMPARE(entries(f.mainMenu()), QStringList({"Tool bearbeiten|Ctrl+Alt+T", "-"}));
    QVERIFY(f.popup()->actions().isEmpty());
    QVERIFY(f.window.action("MM_ToolAppend")); // the fixed item survives every rebuild
}

void TestToolsMenu::slotComesFromTheShortcut_data() {
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<int>("slot");
    QTest::newRow("Ctrl+1") << QKeySequence("Ctrl+1") << 1;
    QTest::newRow("Ctrl+9") << QKeySequence("Ctrl+9") << 9;
    QTest::newRow("Ctrl+0") << QKeySequence("Ctrl+0") << 0;
    QTest::newRow("Alt+3") << QKeySequence("Alt+3") << 0;
    QTest::newRow("Ctrl+Shift+3") << QKeySequence("Ctrl+Shift+3") << 0;
    QTest::newRow("Ctrl+Alt+T") << QKeySequence("Ctrl+Alt+T") << 0;
    QTest::newRow("none") << QKeySequence() << 0;
}

void TestToolsMenu::slotComesFromTheShortcut() {
    QFETCH(QKeySequence, shortcut);
    QTEST(TToolsMenu::slotOfShortcut(shortcut), "slot");
}

void TestToolsMenu::programStartsWithoutShell() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Folder and file names a shell would run as commands.
    const QString hostile = dir.filePath("a; touch pwned $(touch pwned2) `id` '\"");
    QVERIFY(QDir().mkpath(hostile));
    const QString program = hostile + "/tool; touch pwned3 \"x\".sh";
    const QString argvFile = dir.filePath("argv.txt");
    QVERIFY(writeFile(program,
                      "#!/bin/sh\n"
                      "printf '%s\\n' \"$0\" \"$@\" > \"$ZV_TOOL_ARGV.part\"\n"
                      "mv \"$ZV_TOOL_ARGV.part\" \"$ZV_TOOL_ARGV\"\n",
                      true));
    qputenv("ZV_TOOL_ARGV", argvFile.toLocal8Bit());
    // The tool inherits the working folder: a command smuggled in would write there.
    const WorkingFolder workingFolder(dir.path());
    QVERIFY(workingFolder.changed());

    Fixture f;
    f.tools[0] = tool("Dokument", dir.filePath("unused.txt"));
    f.tools[1] = tool("Werkzeug", program);
    f.menu.AddToolMenuItem();
    QAction *copy = entry(f.popup(), "Werkzeug");
    QVERIFY(copy);
    copy->trigger();

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argvFile), 30000);
    QFile file(argvFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(file.readAll()), program + "\n");
    QVERIFY(f.prompter.shown.isEmpty());
    QVERIFY(f.opened.isEmpty());
    QCOMPARE(pwnedFiles(dir.path()), QStringList());
}

void TestToolsMenu::documentGoesToTheDesktop() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString document = dir.filePath("Liste \"neu\"; $(id).txt");
    QVERIFY(writeFile(document, "Titel\n", false));

    Fixture f;
    f.tools[3] = tool("Liste", document);
    f.tools[4] = tool("Ordner", dir.path());
    f.menu.AddToolMenuItem();
    entry(f.mainMenu(), "Liste")->trigger();
    entry(f.popup(), "Ordner")->trigger();
    QCOMPARE(f.opened, QStringList({document, dir.path()}));
    QVERIFY(f.prompter.shown.isEmpty());
}

void TestToolsMenu::failedStartsAreReported_data() {
    QTest::addColumn<QByteArray>("script"); // empty: no file at all
    QTest::addColumn<bool>("desktopOpens");
    QTest::newRow("missing program") << QByteArray() << true;
    QTest::newRow("program that cannot run") << QByteArray("#!/nonexistent/interpreter\n") << true;
    QTest::newRow("desktop cannot open it") << QByteArray("kein Programm\n") << false;
}

void TestToolsMenu::failedStartsAreReported() {
    QFETCH(QByteArray, script);
    QFETCH(bool, desktopOpens);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("fehlt");
    if (!script.isEmpty())
        QVERIFY(writeFile(path, script, script.startsWith("#!")));

    Fixture f;
    f.menu.setOpenDocument([desktopOpens](const QString &) { return desktopOpens; });
    f.tools[6] = tool("Fehlt", path);
    f.menu.AddToolMenuItem();
    entry(f.mainMenu(), "Fehlt")->trigger();
    QCOMPARE(f.prompter.errors(),
             QStringList("Das Tool \"Fehlt\" konnte nicht gestartet werden!\r" + path));

    // A click that comes from no menu item starts nothing.
    QObject notAnItem;
    f.menu.ToolMenuItemClick(&notAnItem);
    f.menu.ToolMenuItemClick(nullptr);
    QCOMPARE(f.prompter.errors().size(), 1);
}

void TestToolsMenu::editorTakesOverOnlyOnApply() {
    TToolTable tools;
    tools[0] = tool("Alt", "/usr/bin/alt", "Maximiert");
    const TToolTable before = tools;
    {
        TToolsForm form(tools, {});
        QTableWidget *grid = form.grid();
        QCOMPARE(grid->rowCount(), 9);
        QCOMPARE(grid->item(0, TToolsForm::NameColumn)->text(), QStringLiteral("Alt"));
        QCOMPARE(grid->item(0, TToolsForm::ModeColumn)->text(), QStringLiteral("Maximiert"));
        QVERIFY(!form.helpButton()->isEnabled());
        form.programChosen(4, "/opt/tools/mp3.tag.sh");
        form.reject();
    }
    QVERIFY(tools == before);

    int helpCalls = 0;
    TToolsForm form(tools, [&helpCalls] { ++helpCalls; });
    form.helpButton()->click();
    QCOMPARE(helpCalls, 1);
    form.programChosen(1, "/usr/bin/audacity");
    form.programChosen(4, "/opt/tools/mp3.tag.sh");
    form.grid()->item(4, TToolsForm::ModeColumn)->setText("Minimiert");
    form.programChosen(8, "/usr/bin/kid3");
    form.grid()->item(8, TToolsForm::NameColumn)->setText(QString());
    form.grid()->setCurrentCell(0, TToolsForm::NameColumn);
    form.deleteButton()->click(); // row 1 goes
    QVERIFY(form.grid()->item(0, TToolsForm::PathColumn)->text().isEmpty());
    form.applyButton()->click();

    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(tools[0] == tool("Audacity", "/usr/bin/audacity"));
    QVERIFY(tools[1] == tool("Mp3", "/opt/tools/mp3.tag.sh", "Minimiert"));
    QVERIFY(tools[2] == tool("", "/usr/bin/kid3"));
    for (int slot = 3; slot < toolSlotCount; ++slot)
        QVERIFY(tools[std::size_t(slot)].isEmpty());
}

void TestToolsMenu::editorChoosesProgramByKeyboard() {
    TToolTable tools;
    TToolsForm form(tools, {});
    QStringList asked;
    form.setChooseProgram([&asked](QWidget *, const QString &current) {
        asked << current;
        return QStringLiteral("/usr/local/bin/werkzeug.py");
    });
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.grid()->setFocus();
    form.grid()->setCurrentCell(2, TToolsForm::PathColumn);
    QLineEdit *edit = nullptr;
    QTRY_VERIFY((edit = form.grid()->viewport()->findChild<QLineEdit *>()) && edit->hasFocus());
    QTest::keyClicks(edit, "/alt");
    QTest::keyClick(edit, Qt::Key_F4);
    QTRY_COMPARE(asked, QStringList("/alt"));
    QCOMPARE(form.grid()->item(2, TToolsForm::PathColumn)->text(),
             QStringLiteral("/usr/local/bin/werkzeug.py"));
    QCOMPARE(form.grid()->item(2, TToolsForm::NameColumn)->text(), QStringLiteral("Werkzeug"));
    QCOMPARE(form.grid()->item(2, TToolsForm::ModeColumn)->text(), QStringLiteral("Normal"));
    form.applyButton()->click();
    QVERIFY(tools[0] == tool("Werkzeug", "/usr/local/bin/werkzeug.py"));
}

QTEST_MAIN(TestToolsMenu)
#include "tst_toolsmenu.moc"
