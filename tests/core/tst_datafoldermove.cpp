/*
 * Moves whole data folders between temporary folders and compares the trees before and after. Two
 * routes are used: DataFolderChange::choose() asks the user, starts the move and reports its end
 * later through moveEnded, while DataFolderMove::run() returns its result directly. The helpers
 * build a sample folder and take snapshots of files and folders. The folder's location is kept in
 * a user value that outlives a single test, so it is removed before each one.
 */
#include "core/datafoldermove.h"
#include "outside/uservaluestore.h"
#include "session/programsession.h"
#include "support/memorysecretstore.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The parent folders are created as needed. A failed QVERIFY here only leaves this helper: the
// test is marked as failed, but the caller runs on.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every file below `root` with its bytes, by relative path.
QMap<QString, QByteArray> tree(const QString &root) {
    // The map is sorted by path, so two snapshots compare equal whatever order the folders were
    // read in.
    QMap<QString, QByteArray> files;
    // Hidden files are asked for, or the sample's .hidden could be lost in a move unnoticed. Pipes
    // do not count as files and do not appear.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(path), file.readAll());
        else
            files.insert(QDir(root).relativeFilePath(path), QByteArray("<unreadable>"));
    }
    return files;
}

// Lists the folders separately, because tree() knows only files and would not notice an empty
// folder that was lost or left behind.
QStringList folders(const QString &root) {
    QStringList list;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        list << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, so the list is sorted before it is compared.
    list.sort();
    return list;
}

// A data folder as the program leaves it: the settings, profiles, logs and playlists.
void fillDataFolder(const QString &root) {
    writeFile(root + "/Zelvanore.ini", "[Options]\nSysTray=1\nProtokoll=0\n");
    writeFile(root + "/Profile/Standard.zpf", QByteArray(3000, 'p'));
    writeFile(root + "/Logs/job.log", "lame --nohist\n");
    writeFile(root + "/Playlist/Rock/Best of.m3u", "#EXTM3U\n/music/a.mp3\n");
    writeFile(root + "/Playlist/Zelvanore.zvt", QByteArray(70000, '\x7f'));
    writeFile(root + "/.hidden", "x");
    // Two nested folders without a file: a move that only created folders for the files it copies
    // would lose them.
    QDir().mkpath(root + "/Leer/Tief");
}

} // namespace

class TestDataFolderMove : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each data row, so a folder stored by one does not carry over to
    // the next.
    void init() {
        UserValueStore values;
        values.remove(QStringLiteral("UserDefZelvanoreDataDir"));
    }

    // The whole course through the choice of a folder: move, refusal, failure, cancel.
    void choose_data();
    void choose();
    // A file whose name is taken in the target gets a new one; folders merge.
    void collisionsGetNewNames();
    void refusals_data();
    void refusals();
    void resetRemovesValue();
    // The run that moved its data folder saves its settings and list into the new one.
    void saveAfterMoveGoesToNewFolder();
};

void TestDataFolderMove::choose_data() {
    QTest::addColumn<QString>("targetKind"); // "outside", "inside", "small", "unreadable"
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("error"); // start of the error shown, empty for none
    QTest::newRow("plain move") << "outside" << true << "";
    QTest::newRow("target inside the data folder") << "inside" << false << "Der Ordner \"";
    QTest::newRow("too little space") << "small" << false << "Im Ordner \"";
    QTest::newRow("copy fails half way")
        << "unreadable" << false << "Fehler beim verschieben der Zelvanore Root-Daten!";
    // A pipe cannot be copied, whoever runs the test.
    QTest::newRow("pipe half way")
        << "pipe" << false << "Fehler beim verschieben der Zelvanore Root-Daten!";
}

void TestDataFolderMove::choose() {
    QFETCH(QString, targetKind);
    QFETCH(bool, moved);
    QFETCH(QString, error);
    // Permissions do not stop root from reading, so the copy would succeed and the row would test
    // nothing.
    if (targetKind == "unreadable" && geteuid() == 0)
        QSKIP("root reads every file");

    QTemporaryDir base;
    const QString source = base.path() + "/Daten";
    fillDataFolder(source);
    QString broken;
    if (targetKind == "unreadable") {
        // Sorted by name, "Profile" is copied after "Logs" and "Leer": the move is half done.
        broken = source + "/Profile/Standard.zpf";
        QVERIFY(QFile::setPermissions(broken, QFileDevice::Permissions()));
    } else if (targetKind == "pipe") {
        // mkfifo() is a system call and takes bytes, so the path goes through QFile::encodeName().
        QVERIFY(mkfifo(QFile::encodeName(source + "/Profile/Pipe").constData(), 0600) == 0);
    }
    const QMap<QString, QByteArray> before = tree(source);
    const QStringList foldersBefore = folders(source);
    // The inner target is created only after both snapshots, so in that case the source holds one
    // folder more than foldersBefore.
    const QString target = targetKind == "inside" ? source + "/Playlist/Neu" : base.path() + "/Neu";
    QDir().mkpath(target);

    UserValueStore values;
    // A known earlier value shows both outcomes: a finished move replaces it, a refused or failed
    // one must leave it.
    values.setUserDataDir(base.path() + "/Vorher/");
    RecordingPrompter prompter;
    prompter.yesNoAnswers.enqueue(true);
    DataFolderChange change(prompter, values);
    // Pretends 1000 bytes are free. The sample has two files of 3000 and 70000 bytes, so the move
    // is refused without needing a full disk.
    if (targetKind == "small")
        change.setFreeSpace([](const QString &) { return qint64(1000); });
    // The spy must be connected before choose(), as it records only what is emitted afterwards.
    QSignalSpy ended(&change, &DataFolderChange::moveEnded);

    // False means that no move was started, so there is no moveEnded to wait for. The restart
    // notice and the question are expected in either case.
    const bool started = change.choose(source + "/", target);
    QCOMPARE(prompter.infos(), QStringList{DataFolderChange::restartText()});
    QCOMPARE(prompter.questions().size(), 1);
    QVERIFY(prompter.questions().first().startsWith("Wollen Sie jetzt den Zelvanore Root-Ordner"));
    if (started) {
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.first().at(0).toBool(), moved);
    }
    if (!broken.isEmpty())
        QFile::setPermissions(broken, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    if (moved) {
        QCOMPARE(tree(target), before);
        QCOMPARE(folders(target), foldersBefore);
        QVERIFY(tree(source).isEmpty());
        QVERIFY(folders(source).isEmpty());
        // Only the contents move.
        QVERIFY(QFileInfo(source).isDir()); // the old folder itself stays
        // The stored path ends in a slash although the target was given without one.
        QCOMPARE(values.userDataDir(), target + "/");
        QVERIFY(prompter.errors().isEmpty());
        // Counts files only: six in the sample, with the folders left out.
        QCOMPARE(change.job().result().files, before.size());
    } else {
        QCOMPARE(tree(source), before);
        // The snapshot leaves out pipes, so this one is checked by itself.
        if (targetKind == "pipe")
            QVERIFY(QFileInfo::exists(source + "/Profile/Pipe"));
        // The inner target explains the difference: the sample has six folders, and with
        // Playlist/Neu there are seven, less one.
        QCOMPARE(folders(source).size() - (targetKind == "inside" ? 1 : 0), foldersBefore.size());
        if (targetKind != "inside") {
            // Files copied before the failure must be removed again, so that a failed move leaves
            // nothing in the target.
            QVERIFY2(tree(target).isEmpty(), qPrintable(tree(target).keys().join(", ")));
            QVERIFY(folders(target).isEmpty());
        }
        QCOMPARE(values.userDataDir(), base.path() + "/Vorher/");
        QCOMPARE(prompter.errors().size(), 1);
        // Only the start is compared, because some of the messages go on with a path that changes
        // with each run.
        QVERIFY2(prompter.errors().first().startsWith(error),
                 qPrintable(prompter.errors().first()));
    }
}

void TestDataFolderMove::collisionsGetNewNames() {
    QTemporaryDir base;
    const QString source = base.path() + "/Daten";
    const QString target = base.path() + "/Ziel";
    writeFile(source + "/Zelvanore.ini", "neu");
    writeFile(source + "/Profile/Standard.zpf", "profil neu");
    writeFile(source + "/Profile/Eigen.zpf", "eigen");
    writeFile(target + "/Zelvanore.ini", "alt");
    writeFile(target + "/Profile/Standard.zpf", "profil alt");

    // Run directly, without a prompter or stored value, so only the handling of the files is
    // tested.
    const DataFolderMoveResult result = DataFolderMove(source, target).run();
    QVERIFY(result.moved());
    // Renamed files count as moved too.
    QCOMPARE(result.files, 3);
    // The file already in the target keeps its name and bytes. The newcomer gets " (2)" before its
    // extension, and a file whose name is free keeps it.
    const QMap<QString, QByteArray> expected{{"Zelvanore.ini", "alt"},
                                             {"Zelvanore (2).ini", "neu"},
                                             {"Profile/Standard.zpf", "profil alt"},
                                             {"Profile/Standard (2).zpf", "profil neu"},
                                             {"Profile/Eigen.zpf", "eigen"}};
    QCOMPARE(tree(target), expected);
    QVERIFY(tree(source).isEmpty());
}

void TestDataFolderMove::refusals_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("start");
    QTest::newRow("target inside") << "A"
                                   << "A/B"
                                   << "Der Ordner \"";
    // Refused in this direction as well, with a message that starts with the source folder instead
    // of the target.
    QTest::newRow("source inside target") << "A/B"
                                          << "A"
                                          << "Der Zelvanore Root-Ordner \"";
    // A/B/.. is the folder A itself, so paths have to be resolved before they are compared.
    QTest::newRow("same folder") << "A"
                                 << "A/B/.."
                                 << "Der Ordner \"";
    QTest::newRow("missing source") << "X"
                                    << "A"
                                    << "Der Zelvanore Root-Ordner \"";
}

void TestDataFolderMove::refusals() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, start);
    QTemporaryDir base;
    writeFile(base.path() + "/A/B/file.txt", "x");
    writeFile(base.path() + "/A/top.txt", "y");
    const QMap<QString, QByteArray> before = tree(base.path());
    // The same object answers refusal() and then run(), which must check again by itself and stop
    // before touching a file.
    const DataFolderMove move(base.path() + "/" + source, base.path() + "/" + target);
    QVERIFY(move.refusal().startsWith(start));
    const DataFolderMoveResult result = move.run();
    QCOMPARE(int(result.status), int(DataFolderMoveResult::Status::Refused));
    QCOMPARE(tree(base.path()), before);
}

void TestDataFolderMove::resetRemovesValue() {
    UserValueStore values;
    values.setUserDataDir("/tmp/irgendwo/");
    RecordingPrompter prompter;
    DataFolderChange change(prompter, values);
    change.reset();
    QVERIFY(values.userDataDir().isEmpty());
    // The entry itself must be gone, not merely emptied.
    QVERIFY(!values.value("UserDefZelvanoreDataDir").isValid());
}

void TestDataFolderMove::saveAfterMoveGoesToNewFolder() {
    QTemporaryDir base;
    const QString oldFolder = base.path() + "/Alt/";
    const QString newFolder = base.path() + "/Neu/";
    QDir().mkpath(oldFolder);
    QDir().mkpath(newFolder);
    UserValueStore values;
    // Must be stored before findFolders(), which takes the data folder from it.
    values.setUserDataDir(oldFolder);
    values.sync();

    RecordingPrompter prompter;
    MemorySecretStore secrets;
    // The session needs write access, since it saves its settings at the end.
    ProgramSession session(prompter, secrets, ProgramSession::SettingsAccess::ReadWrite);
    session.findFolders();
    session.loadSettings();
    // Changed in memory only, so the settings file checked at the end shows that the running
    // session's values were saved.
    session.settings().options.sysTray = true;
    QCOMPARE(session.folders().playlistFolder, oldFolder + "Playlist/");

    prompter.yesNoAnswers.enqueue(true);
    DataFolderChange change(prompter, values);
    QSignalSpy ended(&change, &DataFolderChange::moveEnded);
    QVERIFY(change.choose(session.folders().dataFolder, newFolder));
    QVERIFY(ended.wait(10000));
    QVERIFY(ended.first().at(0).toBool());
    // The move does not tell the session about the new folder. The caller has to do so once
    // moveEnded has reported success, or the session would keep its old paths.
    session.dataFolderMoved(newFolder);

    QCOMPARE(session.folders().dataFolder, newFolder);
    QCOMPARE(session.folders().logFolder, newFolder + "Logs/");
    QCOMPARE(session.folders().playlistFolder, newFolder + "Playlist/");
    bool listSaved = false;
    // The callback stands for saving the list and must run before saveSettings() returns, as the
    // flag is checked straight away.
    session.saveSettings([&] { listSaved = true; });
    QVERIFY(listSaved);
    // Still empty after saving: nothing may be written back to the place that was left.
    QVERIFY(tree(oldFolder).isEmpty());
    QVERIFY(folders(oldFolder).isEmpty());
    const QByteArray ini = tree(newFolder).value("Zelvanore.ini");
    QVERIFY(ini.contains("SysTray=1"));
    // The playlist path is stored in full, so it has to be rewritten for the new folder and would
    // otherwise lead back to the old one.
    QVERIFY(ini.contains(QFile::encodeName("PlayListPath=" + newFolder + "Playlist/")));
}

// No window is needed, but the application object is: waiting for moveEnded runs an event loop.
QTEST_GUILESS_MAIN(TestDataFolderMove)
#include "tst_datafoldermove.moc"
