#include "core/fileoperations.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
bool touch(const QString &path, const QByteArray &bytes = "x") {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

class TestFileOperations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepExtension_data();
    void keepExtension();
    void collisionNames();
    void copyAndMove();
    void cancelStopsBetweenFiles_data();
    void cancelStopsBetweenFiles();
    void trash();
    void renameRefusesTakenAndUnsafeNames();
};

void TestFileOperations::keepExtension_data() {
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Song.mp3"
                           << "Track"
                           << "Track.mp3";
    QTest::newRow("other extension") << "Song.mp3"
                                     << "Track.wav"
                                     << "Track.mp3";
    QTest::newRow("same extension") << "Song.mp3"
                                    << "Track.mp3"
                                    << "Track.mp3";
    QTest::newRow("dots in name") << "Song.mp3"
                                  << "Mr. X.ogg"
                                  << "Mr. X.mp3";
    QTest::newRow("leading dot kept") << "Song.mp3"
                                      << ".hidden"
                                      << ".hidden.mp3";
    QTest::newRow("old without extension") << "Song"
                                           << "Track.wav"
                                           << "Track";
}

void TestFileOperations::keepExtension() {
    QFETCH(QString, oldName);
    QFETCH(QString, entered);
    QFETCH(QString, expected);
    QCOMPARE(NameKeepingExtension(oldName, entered), expected);
}

void TestFileOperations::collisionNames() {
    QTemporaryDir dir;
    QCOMPARE(CollisionFreeName(dir.path(), "Song.mp3"), QString("Song.mp3"));
    QVERIFY(touch(dir.filePath("Song.mp3")));
    QCOMPARE(CollisionFreeName(dir.path(), "Song.mp3"), QString("Song (2).mp3"));
    QVERIFY(touch(dir.filePath("Song (2).mp3")));
    QCOMPARE(CollisionFreeName(dir.path(), "Song.mp3"), QString("Song (3).mp3"));
    QVERIFY(touch(dir.filePath("README")));
    QCOMPARE(CollisionFreeName(dir.path(), "README"), QString("README (2)"));
}

void TestFileOperations::copyAndMove() {
    QTemporaryDir dir;
    const QString src = dir.filePath("src"), dst = dir.filePath("dst");
    QVERIFY(QDir().mkpath(src) && QDir().mkpath(dst));
    QVERIFY(touch(src + "/Song.mp3", "new") && touch(dst + "/Song.mp3", "old"));
    const auto run = [](FileOperationKind kind, const QStringList &paths, const QString &to) {
        return RunFileOperation({kind, paths, to});
    };
    FileOperationResult result = run(FileOperationKind::Copy, {src + "/Song.mp3"}, dst + "/");
    QCOMPARE(result.targets, QStringList{dst + "/Song (2).mp3"});
    QVERIFY(result.allArrived());
    QVERIFY(QFile::exists(src + "/Song.mp3"));
    QFile old(dst + "/Song.mp3");
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old")); // never overwritten

    result = run(FileOperationKind::Move, {src + "/Song.mp3"}, dst + "/");
    QCOMPARE(result.targets, QStringList{dst + "/Song (3).mp3"});
    QVERIFY(!QFile::exists(src + "/Song.mp3"));

    // A missing source fails that file only.
    QVERIFY(touch(src + "/B.mp3"));
    result = run(FileOperationKind::Copy, {src + "/gone.mp3", src + "/B.mp3"}, dst);
    QCOMPARE(result.targets, (QStringList{QString(), dst + "/B.mp3"}));
    QCOMPARE(result.arrived(), 1);
    QVERIFY(!result.allArrived() && !result.cancelled);
}

// A cancel stops before the next file; the files done stay done, none is half copied.
void TestFileOperations::cancelStopsBetweenFiles_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("trash") << int(FileOperationKind::Trash);
    QTest::newRow("copy") << int(FileOperationKind::Copy);
    QTest::newRow("move") << int(FileOperationKind::Move);
}

void TestFileOperations::cancelStopsBetweenFiles() {
    QFETCH(int, kind);
    QTemporaryDir dir(QDir::homePath() + "/work-XXXXXX");
    QVERIFY(dir.isValid());
    const QString dst = dir.filePath("ziel/");
    QVERIFY(QDir().mkpath(dst));
    QStringList paths;
    for (const char *name : {"1.mp3", "2.mp3", "3.mp3"}) {
        paths << dir.filePath(name);
        QVERIFY(touch(paths.last()));
    }
    std::atomic_bool cancel{false};
    QList<int> done;
    const FileOperationResult result =
        RunFileOperation({FileOperationKind(kind), paths, dst}, &cancel, [&](int n) {
            done << n;
            cancel = n == 2;
        });
    QVERIFY(result.cancelled);
    QCOMPARE(done, (QList<int>{1, 2}));
    QCOMPARE(result.targets.size(), 3);
    QCOMPARE(result.arrived(), 2);
    QVERIFY(result.targets.at(2).isEmpty());
    QVERIFY(QFile::exists(paths.at(2)));
    QCOMPARE(QFile::exists(paths.at(0)), FileOperationKind(kind) == FileOperationKind::Copy);
}

void TestFileOperations::trash() {
    // HOME is a fresh folder: the trash goes below it.
    const QString home = QDir::homePath();
    QVERIFY(!QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).isEmpty());
    QTemporaryDir dir(home + "/work-XXXXXX");
    QVERIFY(dir.isValid());
    const QString a = dir.filePath("Ä b.mp3");
    QVERIFY(touch(a));
    const FileOperationResult result =
        RunFileOperation({FileOperationKind::Trash, {a, dir.filePath("missing.mp3")}, QString()});
    QCOMPARE(result.targets, (QStringList{a, QString()}));
    QVERIFY(!QFile::exists(a));
    const QString trashFiles =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    QVERIFY2(!QDir(trashFiles).entryList({"Ä b*"}, QDir::Files).isEmpty(), qPrintable(trashFiles));
}

void TestFileOperations::renameRefusesTakenAndUnsafeNames() {
    QTemporaryDir dir;
    QVERIFY(touch(dir.filePath("a.mp3")) && touch(dir.filePath("b.mp3")));
    QVERIFY(!RenameFile(dir.filePath("a.mp3"), "b.mp3"));
    QVERIFY(!RenameFile(dir.filePath("a.mp3"), "../a.mp3"));
    QVERIFY(!RenameFile(dir.filePath("a.mp3"), ""));
    QVERIFY(RenameFile(dir.filePath("a.mp3"), "A.mp3"));
    QVERIFY(QFile::exists(dir.filePath("A.mp3")) && !QFile::exists(dir.filePath("a.mp3")));
}

QTEST_GUILESS_MAIN(TestFileOperations)
#include "tst_fileoperations.moc"
