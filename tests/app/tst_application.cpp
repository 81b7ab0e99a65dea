// The program's start with its real parts, in this process: settings, window and list.
#include "app/application.h"
#include "core/ui/mainwindow.h"
#include "filelist/filelist.h"
#include "outside/shutdownservice.h"
#include "support/audiofixtures.h"
#include "support/memorysecretstore.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {
class NoPowerOff final : public ShutdownService {
public:
    bool powerOff() override { return false; }
};
} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startFromArguments_data();
    void startFromArguments();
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

    RecordingPrompter prompter;
    MemorySecretStore secrets;
    NoPowerOff powerOff;
    ZelvanoreApplication zelvanore(prompter, secrets, powerOff);
    QVERIFY(zelvanore.create());
    zelvanore.firstShown(withArguments ? QStringList{wav} : QStringList{});

    QCOMPARE(zelvanore.fileList()->rowCount(), withArguments ? 1 : 0);
    QCOMPARE(zelvanore.mainWindow()->isMinimized(), minimised);
    QVERIFY2(prompter.errors().isEmpty(), qPrintable(prompter.errors().join('\n')));
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
