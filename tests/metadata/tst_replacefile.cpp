#include "core/filewriteerror.h"
#include "metadata/replacefile.h"
#include "support/audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TestReplaceFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replacesWholeFile();
    void staleTempFilesRemoved();
    void writeErrorTexts_data();
    void writeErrorTexts();
};

void TestReplaceFile::replacesWholeFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("lied.mp3");
    QVERIFY(AudioFixtures::writeAll(path, "alt"));
    {
        TReplaceFile file(path);
        QVERIFY(file.open());
        QVERIFY(file.write("neu und länger"));
        // Not committed: the old file stays and nothing is left beside it.
    }
    QCOMPARE(AudioFixtures::readAll(path), QByteArray("alt"));
    TReplaceFile file(path);
    QVERIFY(file.open() && file.write("neu") && file.commit());
    QCOMPARE(AudioFixtures::readAll(path), QByteArray("neu"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"lied.mp3"});

    // A failed step keeps the system's error number for the message.
    TReplaceFile missingFolder(dir.filePath(QStringLiteral("fehlt/lied.mp3")));
    QVERIFY(!missingFolder.open());
    QCOMPARE(missingFolder.error(), ENOENT);
}

void TestReplaceFile::staleTempFilesRemoved() {
    QTemporaryDir dir;
    const QString stale = dir.filePath(".alt.mp3.zvtmp.a1B2c3");
    const QString busy = dir.filePath(".andere.mp3.zvtmp.x9Y8z7");
    const QString foreign = dir.filePath(".alt.mp3.kopie");
    const QString shown = dir.filePath("notiz.zvtmp.q1w2e3");
    for (const QString &p : {stale, busy, foreign, shown})
        QVERIFY(AudioFixtures::writeAll(p, QByteArray(1000, 'x')));
    // Another writer still at work holds its lock.
    const int held = ::open(QFile::encodeName(busy).constData(), O_RDONLY);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

    const QString song = dir.filePath("lied.mp3");
    QVERIFY(AudioFixtures::writeAll(song, "alt"));
    TReplaceFile file(song);
    QVERIFY(file.open() && file.write("neu") && file.commit());
    ::close(held);

    QCOMPARE(AudioFixtures::readAll(song), QByteArray("neu"));
    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(busy));
    QVERIFY(QFile::exists(foreign));
    QVERIFY(QFile::exists(shown));
}

void TestReplaceFile::writeErrorTexts_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    const QString path = QStringLiteral("/musik/alben/lied.mp3");
    QTest::newRow("disk full") << ENOSPC << "Auf dem Datenträger ist nicht genug Platz frei.";
    QTest::newRow("quota") << EDQUOT << "Auf dem Datenträger ist nicht genug Platz frei.";
    QTest::newRow("no permission")
        << EACCES << "Keine Schreibberechtigung im Ordner \"/musik/alben\".";
    QTest::newRow("not permitted")
        << EPERM << "Keine Schreibberechtigung im Ordner \"/musik/alben\".";
    QTest::newRow("too large") << EFBIG << "Die Datei wird zu groß für den Datenträger.";
    QTest::newRow("read-only medium") << EROFS << "Der Datenträger ist schreibgeschützt.";
    QTest::newRow("file gone") << ENOENT
                               << "Die Datei \"/musik/alben/lied.mp3\" ist nicht mehr vorhanden.";
    QTest::newRow("none known") << 0 << "Unbekannter Schreibfehler.";
}

void TestReplaceFile::writeErrorTexts() {
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(FileWriteErrorText(error, QStringLiteral("/musik/alben/lied.mp3")), text);
}

QTEST_GUILESS_MAIN(TestReplaceFile)
#include "tst_replacefile.moc"
