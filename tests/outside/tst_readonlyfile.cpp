/*
 * Runs ReadOnlyFile against real entries in a temporary folder: a 300-byte file, a folder, a pipe,
 * a good link and a dangling one. initTestCase builds them once, before the data functions run,
 * one of which already asks the disk for the folder's size. The read tests compare with m_bytes,
 * the copy kept in memory, so no test may change daten.bin.
 */
#include "outside/readonlyfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The file the info readers read through: what it says about a path, and what its reads
// return.
class TestReadOnlyFile : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_data; // 300 bytes: byte i is i % 251
    QByteArray m_bytes;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The values repeat after 251 bytes, not 256, so data taken from a wrong 256-byte block
        // does not match: byte 256 holds 5, byte 0 holds 0.
        for (int i = 0; i < 300; ++i)
            m_bytes.append(char(i % 251));
        m_data = m_dir.filePath(QStringLiteral("daten.bin"));
        QFile f(m_data);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(m_bytes) == m_bytes.size());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("ordner.mp3"))));
        QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("rohr.wav"))).constData(),
                          0600),
                 0);
        // The first argument is the target. fehlt.mp3 is never created, so this link dangles.
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("fehlt.mp3")),
                            m_dir.filePath(QStringLiteral("verweis.mp3"))));
        QVERIFY(QFile::link(m_data, m_dir.filePath(QStringLiteral("auf-daten.mp3"))));
    }

    void facts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<qint64>("size");
        QTest::newRow("file") << "daten.bin" << true << true << true << qint64(300);
        QTest::newRow("link to a file") << "auf-daten.mp3" << true << true << true << qint64(300);
        QTest::newRow("missing") << "fehlt.mp3" << false << false << false << qint64(0);
        // Here a regular file stands where a folder should be, so the system reports a different
        // error than for a missing name; the answers must still be those of a missing file.
        QTest::newRow("file as folder")
            << "daten.bin/x.mp3" << false << false << false << qint64(0);
        QTest::newRow("dangling link") << "verweis.mp3" << false << false << false << qint64(0);
        // A folder's size depends on the file system, so it is asked for here instead of being
        // written down.
        QTest::newRow("folder")
            << "ordner.mp3" << false << true << false
            << qint64(QFileInfo(m_dir.filePath(QStringLiteral("ordner.mp3"))).size());
        // Opening a pipe for reading would wait for a writer; it is refused at once.
        QTest::newRow("pipe") << "rohr.wav" << false << true << false << qint64(0);
    }

    // Opened or only looked up, a path tells the same.
    void facts() {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QFETCH(bool, exists);
        QFETCH(bool, regular);
        QFETCH(qint64, size);
        const QString path = m_dir.filePath(name);
        ReadOnlyFile opened(path);
        QCOMPARE(opened.open(QIODevice::ReadOnly), opens);
        QCOMPARE(opened.isOpen(), opens);
        ReadOnlyFile looked(path);
        // One object has been through open(), successful or not, the other never was; both have to
        // give the same four answers.
        for (const ReadOnlyFile *f : {&opened, &looked}) {
            QCOMPARE(f->exists(), exists);
            QCOMPARE(f->isRegularFile(), regular);
            QCOMPARE(f->size(), size);
            QCOMPARE(f->fileName(), path);
        }
    }

    void reads_data() {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("start") << qint64(0) << qint64(10) << qint64(10);
        QTest::newRow("middle") << qint64(250) << qint64(20) << qint64(20);
        QTest::newRow("up to the end") << qint64(290) << qint64(10) << qint64(10);
        // The request is far longer than the 10 bytes left after 290, so the read is cut short
        // instead of failing.
        QTest::newRow("past the end") << qint64(290) << qint64(64 * 1024) << qint64(10);
        // Seeking to 300, just behind the last byte, must succeed; the read then returns nothing.
        QTest::newRow("at the end") << qint64(300) << qint64(4) << qint64(0);
    }

    void reads() {
        QFETCH(qint64, at);
        QFETCH(qint64, length);
        QFETCH(qint64, expected);
        ReadOnlyFile file(m_data);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.seek(at));
        QCOMPARE(file.read(length), m_bytes.mid(at, expected));
        QCOMPARE(file.pos(), at + expected);
        // The end is reached as soon as the last byte is consumed: 290 + 10 gives 300, with no
        // further read needed to notice it.
        QCOMPARE(file.atEnd(), at + expected == 300);
    }

    // Reads go on where the last one ended, as the tag readers expect of a file.
    void readsInTurn() {
        ReadOnlyFile file(m_data);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(100), m_bytes.left(100));
        QCOMPARE(file.read(100), m_bytes.mid(100, 100));
        char c = 0;
        // This takes byte 200 alone, so readAll below starts at 201 and returns the last 99 bytes.
        QVERIFY(file.getChar(&c));
        QCOMPARE(c, m_bytes.at(200));
        QCOMPARE(file.readAll(), m_bytes.mid(201));
    }

    // The size is the one seen at open: a file that grows meanwhile is read as it was.
    void sizeIsTheOneAtOpen() {
        const QString path = m_dir.filePath(QStringLiteral("waechst.bin"));
        QFile writer(path);
        QVERIFY(writer.open(QIODevice::WriteOnly) && writer.write("abcd", 4) == 4);
        // QFile buffers its writes; without the flush the file would still be empty when it is
        // opened below.
        writer.flush();
        ReadOnlyFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(writer.write("efgh", 4) == 4 && writer.flush());
        QCOMPARE(file.size(), qint64(4));
        QCOMPARE(file.readAll(), QByteArray("abcd"));
    }

    void writingIsRefused_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("write") << int(QIODevice::WriteOnly);
        QTest::newRow("read and write") << int(QIODevice::ReadWrite);
        // Append is a flag of its own and does not contain the WriteOnly bit, so testing for that
        // bit alone would let this mode through.
        QTest::newRow("append") << int(QIODevice::ReadOnly | QIODevice::Append);
    }

    void writingIsRefused() {
        QFETCH(int, mode);
        ReadOnlyFile file(m_data);
        QVERIFY(!file.open(QIODevice::OpenMode(mode)));
        QVERIFY(!file.isOpen());
        // A plain QFile opened with WriteOnly truncates, so an unchanged 300 shows that the
        // refusal came before the file was touched.
        QCOMPARE(QFileInfo(m_data).size(), qint64(300));
    }
};

QTEST_GUILESS_MAIN(TestReadOnlyFile)
#include "tst_readonlyfile.moc"
