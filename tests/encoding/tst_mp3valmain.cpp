// The window "MP3 reparieren " with the real mp3val: the automatic check and removal on
// opening, the log line a file click selects, the log saved on close, the refusals.
#include "core/settingsfile.h"
#include "encoding/ui/mp3valmain.h"
#include "support/audiofixtures.h"
#include "support/memorysecretstore.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace AudioFixtures;

class TestMp3ValMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void refusals_data();
    void refusals();
    void automaticCheckLeavesTheFaultyFiles();
    void optionsReadAtStartWrittenAtEnd();

private:
    QString text(QWidget &window, const char *name) {
        return window.findChild<QLabel *>(QLatin1String(name))->text();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_tool;
    QString m_good;
    QString m_bad;
};

// Runs before every test function and again before every data row, so each gets a fresh folder
// with its own pair of files. A failed check here keeps the test function from starting, which is
// why the tests use m_tool, m_good and m_bad without looking at them first.
void TestMp3ValMain::init() {
    m_tool = QStandardPaths::findExecutable(QStringLiteral("mp3val"));
    QVERIFY2(!m_tool.isEmpty(), "mp3val is needed");
    m_dir = std::make_unique<QTemporaryDir>();
    const QString wav = m_dir->path() + "/s.wav";
    QVERIFY(writeSineWav(wav, 2.0));
    m_good = m_dir->path() + "/Gut.mp3";
    QVERIFY(run("lame", {"--quiet", "-b", "128", "--tt", "Gut", wav, m_good}).ok);
    QByteArray bytes = readAll(m_good);
    // An MPEG frame begins with eleven set bits, and a run of 0x55 bytes cannot contain that
    // pattern. The 600 bytes in the middle therefore break the chain of frames, while the sound
    // before and after them stays as lame wrote it.
    bytes.insert(bytes.size() / 2, QByteArray(600, '\x55'));
    m_bad = m_dir->path() + "/Kaputt.mp3";
    QVERIFY(writeAll(m_bad, bytes));
}

void TestMp3ValMain::refusals_data() {
    QTest::addColumn<bool>("withFiles");
    QTest::addColumn<bool>("withTool");
    QTest::addColumn<QString>("message");
    // Each row takes away one precondition and leaves the other in place, so the message can come
    // from that one refusal alone.
    QTest::newRow("no MP3 marked") << false << true << "Keine MP3-Dateien in der Liste markiert!";
    QTest::newRow("mp3val missing") << true << false << TMP3VALMain::missingToolText();
}

void TestMp3ValMain::refusals() {
    QFETCH(bool, withFiles);
    QFETCH(bool, withTool);
    QFETCH(QString, message);
    RecordingPrompter prompter;
    const QByteArray before = readAll(m_bad);
    // The refusal has to return before a modal window opens, because nothing in this test would
    // close one.
    const QStringList repaired = TMP3VALMain::act_MP3ValExecute(
        {withFiles ? QStringList{m_bad} : QStringList{}, withTool ? m_tool : QString(), prompter,
         nullptr, false, QString()});
    QCOMPARE(prompter.errors(), QStringList{message});
    QVERIFY(repaired.isEmpty());
    QCOMPARE(readAll(m_bad), before);
}

void TestMp3ValMain::automaticCheckLeavesTheFaultyFiles() {
    RecordingPrompter prompter;
    const QString logFolder = m_dir->path() + "/Logs/";
    QVERIFY(QDir().mkpath(logFolder));
    TMp3ValContext context{{m_good, m_bad}, m_tool, prompter, nullptr, true, logFolder};
    TMP3VALMain window(context, {true, true, false});
    auto *list = window.findChild<QTreeWidget *>("FileListBox");
    auto *memo = window.findChild<QPlainTextEdit *>("Memo");
    QCOMPARE(list->topLevelItemCount(), 2);
    // Building the window starts no check: both files are still unchecked and two of the buttons
    // are disabled until show() sets the automatic run going.
    QCOMPARE(list->topLevelItem(0)->text(1), "Ungeprüft");
    QVERIFY(!window.findChild<QPushButton *>("btn_Pruefen")->isEnabled());
    QVERIFY(!window.findChild<QPushButton *>("btn_OKEntfernen")->isEnabled());

    window.show();
    QCOMPARE(text(window, "lbl_Anzahl"), "0/2");
    // The wait keeps the event loop turning for up to 60 seconds. The comparisons after it do not
    // wait, so by the time this line is seen the good file must already be out of the list and the
    // status labels must be set.
    QTRY_VERIFY_WITH_TIMEOUT(memo->toPlainText().contains("Dateien prüfen beendet."), 60000);
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), m_bad);
    QCOMPARE(list->topLevelItem(0)->text(1), "Fehler");
    QCOMPARE(text(window, "lbl_Status"), "Dateien mit Status OK wurden entfernt.");
    QCOMPARE(text(window, "lbl_Prozent"), "100%");
    QVERIFY(memo->toPlainText().contains("OK: " + m_good));
    QVERIFY(window.findChild<QPushButton *>("btn_Reparieren")->isEnabled());

    // A click on the file selects the line mp3val began it with.
    QTreeWidgetItem *item = list->topLevelItem(0);
    // Item views take mouse input on their viewport, so the click goes there, at the middle of the
    // row. The selected memo line names the file without its folder, whereas the list and the OK
    // line use the full path.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("Analyzing file \"Kaputt.mp3\"..."));

    // Taken before closing, because the saved log must equal the memo as the user last saw it,
    // plus one line feed.
    const QString shown = memo->toPlainText();
    window.reject();
    const QStringList logs = QDir(logFolder).entryList(QDir::Files);
    QCOMPARE(logs.size(), 1);
    QVERIFY(
        QRegularExpression(R"(^Zelvanore_MP3Val Check_\d\d\.\d\d\.\d{4}_\d\d\.\d\d\.\d\d\.log$)")
            .match(logs.first())
            .hasMatch());
    QCOMPARE(window.savedLog(), logFolder + logs.first());
    QCOMPARE(QString::fromUtf8(readAll(window.savedLog())), shown + "\n");
}

// The options come from the settings file when the command starts (here: check and remove
// on opening) and go back when the window closes.
void TestMp3ValMain::optionsReadAtStartWrittenAtEnd() {
    RecordingPrompter prompter;
    MemorySecretStore keyring;
    const QString dataFolder = m_dir->path() + "/";
    QVERIFY(writeAll(dataFolder + "Zelvanore.ini", "[MP3VALFix]\nAutoCheck=1\nAutoDeleteOK=1\n"));
    SettingsFile settings(dataFolder, prompter, keyring);
    QStringList seenInWindow;
    // The command blocks in its modal window, so the steps are queued beforehand and run from
    // inside that window's own event loop.
    QTimer::singleShot(0, this, [&] {
        auto *window = qobject_cast<TMP3VALMain *>(QApplication::activeModalWidget());
        if (!window)
            return;
        auto *memo = window->findChild<QPlainTextEdit *>("Memo");
        // Closed whatever happens, so a failure cannot leave the modal window waiting.
        [[maybe_unused]] const bool ended = QTest::qWaitFor(
            [memo] { return memo->toPlainText().contains("Dateien prüfen beendet."); }, 60000);
        auto *list = window->findChild<QTreeWidget *>("FileListBox");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            seenInWindow << list->topLevelItem(i)->text(0);
        // Both boxes are changed just before closing, so the values read back afterwards show that
        // closing writes the boxes and not the values read at the start. AutoCheck is left as it
        // was and must come back as true.
        window->findChild<QCheckBox *>("cb_OKAutoDelete")->setChecked(false);
        window->findChild<QCheckBox *>("cb_DeleBAKFiles")->setChecked(true);
        window->reject();
    });
    TMP3VALMain::act_MP3ValExecute(
        {{m_bad, m_good}, m_tool, prompter, &settings, false, QString()});
    QCOMPARE(seenInWindow, QStringList{m_bad});
    const TSettingsRecord::Mp3ValFix written = settings.readMp3ValFix();
    QCOMPARE(written.autoCheck, true);
    QCOMPARE(written.autoDeleteOK, false);
    QCOMPARE(written.deleteBAKFiles, true);
    QVERIFY(prompter.shown.isEmpty());
}

QTEST_MAIN(TestMp3ValMain)
#include "tst_mp3valmain.moc"
