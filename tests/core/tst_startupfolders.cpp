/*
 * Checks how StartupFolders works out the program's folders and creates them, and how
 * checkFolderWritable tests a folder. Each test has its own temporary home: resolve() fills a
 * TOrdnerVerwaltung with paths, then createFolders() makes the directories and reports failures
 * through the prompter. The order matters, as createFolders() works on the paths that resolve()
 * has put there. RecordingPrompter keeps the messages, so a test can demand an exact text or none.
 */
#include "core/startupfolders.h"
#include "core/writablefolder.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestStartupFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartCreatesFolders();
    void overridesCountOnlyWhenTheyExist_data();
    void overridesCountOnlyWhenTheyExist();
    void userChosenDataFolder();
    void desktopWithoutMusicFolder();
    void folderThatCannotBeCreated();
    void writableProbe();

private:
    // Puts the system folders below the temporary home, each with the closing "/" that the
    // expected paths build on. It only makes strings: no folder is created here, so one that
    // exists later was made by the test or by the code it calls.
    SpecialFolders systemIn(const QTemporaryDir &home) const {
        return {home.filePath(QStringLiteral("Dokumente")) + QLatin1Char('/'),
                home.filePath(QStringLiteral("Musik")) + QLatin1Char('/'),
                home.filePath(QStringLiteral(".local/share")) + QLatin1Char('/')};
    }
};

void TestStartupFolders::firstStartCreatesFolders() {
    QTemporaryDir home;
    RecordingPrompter prompter;
    StartupFolders startup(systemIn(home), prompter);
    TOrdnerVerwaltung folders;
    // The three empty strings are the choices for the data, music and plugin folder; empty means
    // the default below the system folders.
    startup.resolve(folders, QString(), QString(), QString());

    const QString data = home.filePath(QStringLiteral("Dokumente/Zelvanore/"));
    QCOMPARE(folders.dataFolder, data);
    QCOMPARE(folders.profileFolder, data + QStringLiteral("Profile/"));
    QCOMPARE(folders.logFolder, data + QStringLiteral("Logs/"));
    // On a first start there is no last used profile folder yet, so it begins as the profile
    // folder itself.
    QCOMPARE(folders.lastProfileFolder, folders.profileFolder);
    QCOMPARE(folders.myMusicFolder, home.filePath(QStringLiteral("Musik/")));
    QCOMPARE(folders.pluginFolder,
             home.filePath(QStringLiteral(".local/share/Zelvanore/Plugins/")));

    QVERIFY(startup.createFolders(folders));
    QVERIFY(prompter.shown.isEmpty());
    for (const QString &f :
         {folders.dataFolder, folders.logFolder, folders.profileFolder, folders.pluginFolder})
        QVERIFY2(QFileInfo(f).isDir(), qPrintable(f));
}

void TestStartupFolders::overridesCountOnlyWhenTheyExist_data() {
    QTest::addColumn<bool>("musicExists");
    QTest::addColumn<bool>("pluginsExist");
    QTest::newRow("both exist") << true << true;
    QTest::newRow("music missing") << false << true;
    QTest::newRow("plugins missing") << true << false;
}

void TestStartupFolders::overridesCountOnlyWhenTheyExist() {
    QFETCH(bool, musicExists);
    QFETCH(bool, pluginsExist);
    QTemporaryDir home;
    // Neither default path contains these names, so the result shows plainly whether the override
    // or the default was taken.
    const QString music = home.filePath(QStringLiteral("Sammlung"));
    const QString plugins = home.filePath(QStringLiteral("Werkzeuge"));
    if (musicExists)
        QVERIFY(QDir().mkpath(music));
    if (pluginsExist)
        QVERIFY(QDir().mkpath(plugins));

    RecordingPrompter prompter;
    StartupFolders startup(systemIn(home), prompter);
    TOrdnerVerwaltung folders;
    startup.resolve(folders, QString(), music, plugins); // given without a trailing "/"

    // With "music missing" the override is dropped and the path falls back to Musik/ in the home,
    // while the plugin override in the same call still counts. Each override is judged by itself.
    QCOMPARE(folders.myMusicFolder,
             musicExists ? music + QLatin1Char('/') : home.filePath(QStringLiteral("Musik/")));
    QCOMPARE(folders.pluginFolder,
             pluginsExist ? plugins + QLatin1Char('/')
                          : home.filePath(QStringLiteral(".local/share/Zelvanore/Plugins/")));
}

void TestStartupFolders::userChosenDataFolder() {
    QTemporaryDir home;
    RecordingPrompter prompter;
    StartupFolders startup(systemIn(home), prompter);
    TOrdnerVerwaltung folders;
    // This folder does not exist, yet it is taken, unlike a missing music or plugin override: the
    // data folder may be created later by createFolders().
    startup.resolve(folders, home.filePath(QStringLiteral("Eigene Daten")), QString(), QString());
    QCOMPARE(folders.dataFolder, home.filePath(QStringLiteral("Eigene Daten/")));
    QCOMPARE(folders.logFolder, home.filePath(QStringLiteral("Eigene Daten/Logs/")));
    // A choice made only of spaces counts as no choice and gives the default data folder.
    QCOMPARE(startup.dataFolder(QStringLiteral("   ")),
             home.filePath(QStringLiteral("Dokumente/Zelvanore/")));
}

void TestStartupFolders::desktopWithoutMusicFolder() {
    QTemporaryDir home;
    SpecialFolders system = systemIn(home);
    // An empty system path with the usual "/" added is just the root, so a bare "/" has to be read
    // as "no music folder" and not as a place for music.
    system.music = QStringLiteral("/");
    RecordingPrompter prompter;
    StartupFolders startup(system, prompter);
    TOrdnerVerwaltung folders;
    startup.resolve(folders, QString(), QString(), QString());
    QCOMPARE(folders.myMusicFolder, home.filePath(QStringLiteral("Dokumente/Eigene Musik/")));
    // createFolders() is not called in this test, so resolve() itself must have made the
    // replacement folder.
    QVERIFY(QFileInfo(folders.myMusicFolder).isDir());
    QVERIFY(prompter.shown.isEmpty());
}

void TestStartupFolders::folderThatCannotBeCreated() {
    QTemporaryDir home;
    // A file where the data folder should be: nothing can be created below it, not even by root.
    const QString blocker = home.filePath(QStringLiteral("Blockiert"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    RecordingPrompter prompter;
    StartupFolders startup(systemIn(home), prompter);
    TOrdnerVerwaltung folders;
    startup.resolve(folders, blocker, QString(), QString());
    QVERIFY(!startup.createFolders(folders));

    // One message for each of the two folders below the blocking file, logs before profiles. The
    // data folder itself gets no message of its own.
    QCOMPARE(
        prompter.errors(),
        QStringList({QStringLiteral("Kann Ordner %1 nicht anlegen!").arg(folders.logFolder),
                     QStringLiteral("Kann Ordner %1 nicht anlegen!").arg(folders.profileFolder)}));
    QVERIFY(QFileInfo(folders.pluginFolder).isDir()); // the start goes on with the next folder
}

void TestStartupFolders::writableProbe() {
    QTemporaryDir home;
    RecordingPrompter prompter;
    QVERIFY(checkFolderWritable(home.path(), prompter));
    QVERIFY(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()); // probe removed

    // A folder that does not exist gives the same answer and the same message as one that is
    // write-protected.
    const QString missing = home.filePath(QStringLiteral("gibt es nicht"));
    QVERIFY(!checkFolderWritable(missing, prompter));
    QCOMPARE(
        prompter.errors(),
        QStringList(QStringLiteral("Der Ordner \"%1\" ist schreibgeschützt bzw. Sie haben nicht "
                                   "genug User-Rechte um in diesen Ordner zu schreiben!")
                        .arg(missing)));
}

QTEST_GUILESS_MAIN(TestStartupFolders)
#include "tst_startupfolders.moc"
