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
    QStringList targets;
    QVERIFY(CopyFilesTo({src + "/Song.mp3"}, dst + "/", targets));
    QCOMPARE(targets, QStringList{dst + "/Song (2).mp3"});
    QVERIFY(QFile::exists(src + "/Song.mp3"));
    QFile old(dst + "/Song.mp3");
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old")); // never overwritten

    QVERIFY(MoveFilesTo({src + "/Song.mp3"}, dst + "/", targets));
    QCOMPARE(targets, QStringList{dst + "/Song (3).mp3"});
    QVERIFY(!QFile::exists(src + "/Song.mp3"));

    // A missing source fails that file only.
    QVERIFY(touch(src + "/B.mp3"));
    QVERIFY(!CopyFilesTo({src + "/gone.mp3", src + "/B.mp3"}, dst, targets));
    QCOMPARE(targets, (QStringList{QString(), dst + "/B.mp3"}));
}

void TestFileOperations::trash() {
    // HOME is a fresh folder: the trash goes below it.
    const QString home = QDir::homePath();
    QVERIFY(!QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).isEmpty());
    QTemporaryDir dir(home + "/work-XXXXXX");
    QVERIFY(dir.isValid());
    const QString a = dir.filePath("Ä b.mp3");
    QVERIFY(touch(a));
    const QStringList gone = MoveFilesToTrash({a, dir.filePath("missing.mp3")});
    QCOMPARE(gone, QStringList{a});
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
