#include "cd/cdtext.h"
#include "cd/freedbcache.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
} // namespace

class TestDiscTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An entry comes back as written, found by its id in any case, with texts beyond
    // Latin-1; a shorter entry for the same disc leaves no old titles behind, and other
    // discs' entries stay.
    void cacheRoundTrip() {
        QTemporaryDir dir;
        const TFreeDBCache cache(TFreeDBCache::pathIn(dir.path()));
        QCOMPARE(cache.path(), dir.path() + QStringLiteral("/FreeDB.ini"));
        QVERIFY(cache.ReadFreeDBCache(QStringLiteral("0A0B0C03")).isEmpty()); // no file yet
        QVERIFY(cache.WriteToFreeDB_INI(QStringLiteral("11111102"), QStringLiteral("Andere"),
                                        QStringLiteral("Platte"), QStringLiteral("rock"),
                                        QStringLiteral("1980"),
                                        {QStringLiteral("a"), QStringLiteral("b")}));
        const QStringList titles{QStringLiteral("Größe"), QStringLiteral("Лето ☀"),
                                 QStringLiteral("= mit Gleich =")};
        QVERIFY(cache.WriteToFreeDB_INI(QStringLiteral("0A0B0C03"), QStringLiteral("Künstler"),
                                        QStringLiteral("Album"), QStringLiteral("misc"),
                                        QStringLiteral("2001"), titles));
        QCOMPARE(cache.ReadFreeDBCache(QStringLiteral("0a0b0c03")),
                 QStringList({QStringLiteral("Künstler"), QStringLiteral("Album"),
                              QStringLiteral("misc"), QStringLiteral("2001")}) +
                     titles);

        QVERIFY(cache.WriteToFreeDB_INI(QStringLiteral("0A0B0C03"), QStringLiteral("K"),
                                        QStringLiteral("A"), QStringLiteral("g"),
                                        QStringLiteral("y"), {QStringLiteral("nur einer")}));
        QCOMPARE(cache.ReadFreeDBCache(QStringLiteral("0A0B0C03")),
                 QStringList({QStringLiteral("K"), QStringLiteral("A"), QStringLiteral("g"),
                              QStringLiteral("y"), QStringLiteral("nur einer")}));
        QVERIFY(!readAll(cache.path()).contains("= mit Gleich ="));
        QCOMPARE(cache.ReadFreeDBCache(QStringLiteral("11111102")).size(), 6);
    }

    void cacheReading_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("missing keys")
            << QByteArray("[ABCD0002]\nNumTracks=2\n1=zwei\n")
            << QStringList{QStringLiteral("-"), QStringLiteral("-"),     QStringLiteral("-"),
                           QStringLiteral("-"), QStringLiteral("Error"), QStringLiteral("zwei")};
        QTest::newRow("Latin-1 file")
            << QByteArray("[abcd0002]\r\nArtist=K\xfcnstler\r\n"
                          "NumTracks=0\r\n")
            << QStringList{QString::fromUtf8("Künstler"), QStringLiteral("-"), QStringLiteral("-"),
                           QStringLiteral("-")};
        QTest::newRow("absurd track count")
            << QByteArray("[ABCD0002]\nArtist=a\nNumTracks=2000000000\n") << QStringList();
        QTest::newRow("negative track count")
            << QByteArray("[ABCD0002]\nArtist=a\nNumTracks=-5\n") << QStringList();
        QTest::newRow("binary garbage")
            << QByteArray("\x00\xff[ABCD\x00\n=\n[\n]]]\n\xfe\xfe", 17) << QStringList();
        QTest::newRow("other disc only")
            << QByteArray("[FFFF0001]\nNumTracks=1\n0=x\n") << QStringList();
    }
    // A damaged or foreign file never gives more than it holds, and never fails the caller.
    void cacheReading() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const TFreeDBCache cache(TFreeDBCache::pathIn(dir.path()));
        QVERIFY(writeAll(cache.path(), file));
        QCOMPARE(cache.ReadFreeDBCache(QStringLiteral("ABCD0002")), expected);
    }

    // A cache the program cannot read is not replaced by a file holding one disc.
    void unreadableCacheIsLeftAlone() {
        QTemporaryDir dir;
        const TFreeDBCache cache(TFreeDBCache::pathIn(dir.path()));
        const QByteArray huge = "[AAAA0001]\nNumTracks=1\n0=x\n" + QByteArray(5 * 1024 * 1024, ';');
        QVERIFY(writeAll(cache.path(), huge));
        QString error;
        QVERIFY(!cache.WriteToFreeDB_INI(QStringLiteral("BBBB0001"), {}, {}, {}, {},
                                         {QStringLiteral("t")}, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(cache.path()), huge);
    }

    void cdText_data() {
        QTest::addColumn<QStringList>("cdText");
        QTest::addColumn<int>("tracks");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("whole disc")
            << QStringList{QStringLiteral("TITLE0=Größte Hits"),
                           QStringLiteral("PERFORMER0=Die Ärzte"),
                           QStringLiteral("GENRE0=Punk"),
                           QStringLiteral("TITLE1=Eins"),
                           QStringLiteral("PERFORMER1=Bela"),
                           QStringLiteral("TITLE2=Zwei = 2"),
                           QString()}
            << 2 << true << QStringList{QStringLiteral("Die Ärzte"), QStringLiteral("Größte Hits"),
                                        QStringLiteral("Punk"),      QString(),
                                        QStringLiteral("Eins"),      QStringLiteral("Zwei = 2")};
        QTest::newRow("missing titles get placeholders")
            << QStringList{QStringLiteral("title0=Album"), QStringLiteral("title1=Eins")} << 3
            << true
            << QStringList{QString(),
                           QStringLiteral("Album"),
                           QString(),
                           QString(),
                           QStringLiteral("Eins"),
                           QStringLiteral("CDText No TrackInfo 2"),
                           QStringLiteral("CDText No TrackInfo 3")};
        QTest::newRow("nothing after the empty text")
            << QStringList{QStringLiteral("TITLE0=A"), QString(), QStringLiteral("TITLE1=x")} << 1
            << true
            << QStringList{QString(), QStringLiteral("A"), QString(), QString(),
                           QStringLiteral("CDText No TrackInfo 1")};
        QTest::newRow("non-Latin-1 kept")
            << QStringList{QStringLiteral("TITLE0=Лето"), QStringLiteral("TITLE1=☀ 日本")} << 1
            << true
            << QStringList{QString(), QStringLiteral("Лето"), QString(), QString(),
                           QStringLiteral("☀ 日本")};
        QTest::newRow("long texts cut")
            << QStringList{QStringLiteral("TITLE0=") + QString(300, QLatin1Char('a')),
                           QStringLiteral("PERFORMER0=") + QString(900, QLatin1Char('p')),
                           QStringLiteral("TITLE1=") + QString(900, QLatin1Char('t'))}
            << 1 << true
            << QStringList{QString(500, QLatin1Char('p')), QString(100, QLatin1Char('a')),
                           QString(), QString(), QString(500, QLatin1Char('t'))};
        QTest::newRow("not beginning with the album")
            << QStringList{QStringLiteral("PERFORMER0=X"), QStringLiteral("TITLE0=A")} << 1 << false
            << QStringList();
        QTest::newRow("empty") << QStringList{QString()} << 1 << false << QStringList();
    }
    void cdText() {
        QFETCH(QStringList, cdText);
        QFETCH(int, tracks);
        QFETCH(bool, usable);
        QFETCH(QStringList, expected);
        QCOMPARE(CdTextIsUsable(cdText), usable);
        if (usable)
            QCOMPARE(CdTextDiscTexts(cdText, tracks), expected);
    }
};

QTEST_GUILESS_MAIN(TestDiscTexts)
#include "tst_disctexts.moc"
