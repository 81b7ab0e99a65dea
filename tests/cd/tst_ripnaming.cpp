#include "cd/ripnaming.h"

#include <QDir>
#include <QTest>

class TestRipNaming : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replaceRipSongString_data() {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<int>("track");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<QStringList>("texts"); // artist, album, title, year, genre
        QTest::addColumn<QString>("expected");
        const QStringList band{QStringLiteral("Band"), QStringLiteral("Platte"),
                               QStringLiteral("Lied"), QStringLiteral("1999"),
                               QStringLiteral("Rock")};
        QTest::newRow("default template, leading zero")
            << QStringLiteral("%I - [%N] - %T") << 1 << true << band
            << QStringLiteral("Band - [01] - Lied");
        QTest::newRow("no zero below 10 when off")
            << QStringLiteral("%I [%N] %T") << 1 << false
            << QStringList{QStringLiteral("Erasure"), {}, QStringLiteral("Always"), {}, {}}
            << QStringLiteral("Erasure [1] Always");
        QTest::newRow("two digits stay")
            << QStringLiteral("%N") << 12 << true << band << QStringLiteral("12");
        QTest::newRow("track 0 with zero")
            << QStringLiteral("%N") << 0 << true << band << QStringLiteral("00");
        QTest::newRow("every token, any case")
            << QStringLiteral("%i|%A|%t|%n|%J|%g|%C") << 3 << false << band
            << QStringLiteral("Band-Platte-Lied-3-1999-Rock-7");
        QTest::newRow("slash in a text")
            << QStringLiteral("%I - %T") << 1 << false
            << QStringList{QStringLiteral("Rock/Pop"), {}, QStringLiteral("a/b"), {}, {}}
            << QStringLiteral("Rock-Pop - a-b");
        QTest::newRow("characters no file name takes")
            << QStringLiteral("%T") << 1 << false
            << QStringList{{}, {}, QStringLiteral("Wer? \"Ich\" <*> a:b|c\\d"), {}, {}}
            << QStringLiteral("Wer- -Ich- --- a-b-c-d");
        QTest::newRow("token text inside a value stays")
            << QStringLiteral("%I - %T") << 1 << false
            << QStringList{QStringLiteral("50%Ton %N"), {}, QStringLiteral("Lied"), {}, {}}
            << QStringLiteral("50%Ton %N - Lied");
        QTest::newRow("unknown token and lone percent")
            << QStringLiteral("%X %T 100%") << 1 << false << band << QStringLiteral("%X Lied 100%");
        QTest::newRow("dots only title")
            << QStringLiteral("%T") << 1 << false
            << QStringList{{}, {}, QStringLiteral(".."), {}, {}} << QStringLiteral("--");
        QTest::newRow("umlauts and non-Latin-1 kept")
            << QStringLiteral("%I - %T") << 2 << true
            << QStringList{QStringLiteral("Motörhead"), {}, QStringLiteral("Лето ☀"), {}, {}}
            << QStringLiteral("Motörhead - Лето ☀");
    }
    // File names of the tracks: every token, the cleaning, and texts that try to be more
    // than one name.
    void replaceRipSongString() {
        QFETCH(QString, templ);
        QFETCH(int, track);
        QFETCH(bool, zero);
        QFETCH(QStringList, texts);
        QFETCH(QString, expected);
        TCDROMInfo info;
        info.TrackCount = 7;
        info.resizeArrays(12);
        TSettingsRecord settings;
        settings.freeDB.swichtNwithZero = zero;
        TOrdnerVerwaltung folders;
        TCdNaming naming(info, settings, folders);
        QCOMPARE(naming.ReplaceRipSongString(track, texts.at(0), texts.at(1), texts.at(2),
                                             texts.at(3), texts.at(4), templ),
                 expected);
        // The track keeps the title and the number text it was named with.
        QCOMPARE(info.Titles.at(track), texts.at(2));
        QCOMPARE(info.TrackNumbers.at(track),
                 zero && track <= 9 ? QStringLiteral("0%1").arg(track) : QString::number(track));
    }

    // Without a disc nothing is stored.
    void noTrackArraysWithoutDisc() {
        TCDROMInfo info;
        info.resizeArrays(3);
        TSettingsRecord settings;
        TOrdnerVerwaltung folders;
        TCdNaming naming(info, settings, folders);
        QCOMPARE(naming.ReplaceRipSongString(1, {}, {}, QStringLiteral("x"), {}, {},
                                             QStringLiteral("%T")),
                 QStringLiteral("x"));
        QCOMPARE(info.Titles.at(1), QString());
    }

    void ripFolder_data() {
        QTest::addColumn<QString>("ripFolder");
        QTest::addColumn<bool>("subFolders");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QStringList>("texts"); // artist, album, genre, year
        QTest::addColumn<QString>("expected");
        const QString musik = QStringLiteral("/home/u/Musik/");
        QTest::newRow("no texts") << musik << true << QStringLiteral("%I\\%A") << QStringList(4)
                                  << musik +
                                         QStringLiteral("Unbekannter Künstler/Unbekanntes Album/");
        QTest::newRow("sub-folders off") << musik << false << QStringLiteral("%I\\%A")
                                         << QStringList{QStringLiteral("A"), {}, {}, {}} << musik;
        QTest::newRow("folder gets its slash")
            << QStringLiteral("/home/u/Musik") << true << QStringLiteral("%I/%A")
            << QStringList{QStringLiteral("Band"), QStringLiteral("Platte"), {}, {}}
            << musik + QStringLiteral("Band/Platte/");
        QTest::newRow("empty template is artist/album")
            << musik << true << QString()
            << QStringList{QStringLiteral("Band"), QStringLiteral("Platte"), {}, {}}
            << musik + QStringLiteral("Band/Platte/");
        QTest::newRow("genre and year defaults")
            << musik << true << QStringLiteral("%G/%J/%I/")
            << QStringList{QStringLiteral("Band"), {}, {}, {}}
            << musik + QStringLiteral("Unbekanntes Genre/0000/Band/");
        QTest::newRow("year cut to four")
            << musik << true << QStringLiteral("%J - %A")
            << QStringList{{}, QStringLiteral("Platte"), {}, QStringLiteral("19999")}
            << musik + QStringLiteral("1999 - Platte/");
        QTest::newRow("slash in artist")
            << musik << true << QStringLiteral("%I\\%A")
            << QStringList{QStringLiteral("Rock/Pop"), QStringLiteral("../x"), {}, {}}
            << musik + QStringLiteral("Rock-Pop/..-x/");
        QTest::newRow("artist of two dots")
            << musik << true << QStringLiteral("%I\\%A")
            << QStringList{QStringLiteral(".."), QStringLiteral("."), {}, {}}
            << musik + QStringLiteral("--/-/");
        QTest::newRow("dots joined by the template")
            << musik << true << QStringLiteral("%I%A")
            << QStringList{QStringLiteral("."), QStringLiteral("."), {}, {}}
            << musik + QStringLiteral("--/");
        QTest::newRow("colon in artist, folder kept as chosen")
            << QStringLiteral("/media/u/USB:1/%A/") << true << QStringLiteral("%I")
            << QStringList{QStringLiteral("AC:DC"), {}, {}, {}}
            << QStringLiteral("/media/u/USB:1/%A/AC-DC/");
    }
    // The rip folder of the disc: the defaults for missing texts, and no disc text can make
    // the folder leave the rip folder.
    void ripFolder() {
        QFETCH(QString, ripFolder);
        QFETCH(bool, subFolders);
        QFETCH(QString, templ);
        QFETCH(QStringList, texts);
        QFETCH(QString, expected);
        TCDROMInfo info;
        TSettingsRecord settings;
        settings.options.ripSubOrdner = subFolders;
        settings.options.createRipSubOrdner = templ;
        TOrdnerVerwaltung folders;
        folders.ripFolder = ripFolder;
        TCdNaming naming(info, settings, folders);
        naming.Set_CDROMInfoEditRipTo(texts.at(0), texts.at(1), texts.at(2), texts.at(3));
        QCOMPARE(info.RipFolder, expected);
        QVERIFY(QDir::cleanPath(info.RipFolder).startsWith(QDir::cleanPath(ripFolder)));
        QCOMPARE(info.Artist, texts.at(0));
        QCOMPARE(info.Year, texts.at(3).left(4));
    }

    // The rip folder falls back to My Music, and follows the encode folder when told.
    void ripFolderSources() {
        TCDROMInfo info;
        TSettingsRecord settings;
        settings.options.ripSubOrdner = false;
        TOrdnerVerwaltung folders;
        folders.myMusicFolder = QStringLiteral("/home/u/Musik");
        folders.encodeFolder = QStringLiteral("/home/u/MP3/");
        TCdNaming naming(info, settings, folders);
        naming.Set_CDROMInfoEditRipTo({}, {}, {}, {});
        QCOMPARE(info.RipFolder, QStringLiteral("/home/u/Musik/"));
        folders.ripFolder = QStringLiteral("/home/u/Rips/");
        naming.Set_CDROMInfoEditRipTo({}, {}, {}, {});
        QCOMPARE(info.RipFolder, QStringLiteral("/home/u/Rips/"));
        settings.options.ripOrdnerSyncToEncode = true;
        naming.Set_CDROMInfoEditRipTo({}, {}, {}, {});
        QCOMPARE(info.RipFolder, QStringLiteral("/home/u/MP3/"));
    }
};

QTEST_GUILESS_MAIN(TestRipNaming)
#include "tst_ripnaming.moc"
