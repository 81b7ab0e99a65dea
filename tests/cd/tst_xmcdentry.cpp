#include "cd/xmcdentry.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// A whole entry as a server sends it after "cddb read", with its status line and the
// terminating ".".
const char *const ServerEntry =
    "210 rock 7a0a4a0a CD database entry follows (until terminating `.')\r\n"
    "# xmcd\r\n"
    "#\r\n"
    "# Track frame offsets:\r\n"
    "#\t150\r\n"
    "#       21052\r\n"
    "#\t43000\r\n"
    "#\r\n"
    "# Disc length: 812 seconds\r\n"
    "#\r\n"
    "# Revision: 3\r\n"
    "DISCID=7a0a4a0a,7b0a4a0b\r\n"
    "DTITLE=Band / Platte\r\n"
    "DYEAR=1990\r\n"
    "DGENRE=Krautrock\r\n"
    "TTITLE0=Eins\r\n"
    "TTITLE1=Part one \r\n"
    "TTITLE1=and two\r\n"
    "TTITLE2=Drei\r\n"
    "EXTD=Aufgenommen 1985. YEAR: 1986 ID3G: 17\r\n"
    "EXTT0=\r\n"
    "PLAYORDER=\r\n"
    ".\r\n";

QStringList linesOf(const QString &text) {
    return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}
} // namespace

class TestXmcdEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every field of a complete entry, read through the server's status line and ".".
    void readsAWholeServerEntry() {
        const TXmcdEntry e = ParseXmcdEntry(linesOf(QString::fromLatin1(ServerEntry)));
        QCOMPARE(e.discIds, (QStringList{QStringLiteral("7A0A4A0A"), QStringLiteral("7B0A4A0B")}));
        QCOMPARE(e.frameOffsets, (QList<qint32>{150, 21052, 43000}));
        QCOMPARE(e.discLengthSeconds, 812);
        QCOMPARE(e.artist, QStringLiteral("Band"));
        QCOMPARE(e.album, QStringLiteral("Platte"));
        QCOMPARE(e.year, QStringLiteral("1986"));
        QCOMPARE(e.genre, QStringLiteral("Krautrock"));
        QCOMPARE(e.titles, (QStringList{QStringLiteral("Eins"), QStringLiteral("Part one and two"),
                                        QStringLiteral("Drei")}));
    }

    void fields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("titles");

        QTest::newRow("slash inside the artist")
            << "DTITLE=AC/DC / Back in Black\nTTITLE0=Hells Bells"
            << "AC/DC"
            << "Back in Black"
            << "" << QStringList{"Hells Bells"};
        QTest::newRow("no separator: artist is the album") << "DTITLE=Sampler\nTTITLE0=a"
                                                           << "Sampler"
                                                           << "Sampler"
                                                           << "" << QStringList{"a"};
        QTest::newRow("DTITLE continued") << "DTITLE=Orchester der Stadt / Sinfonie Nr. \nDTITLE=5"
                                          << "Orchester der Stadt"
                                          << "Sinfonie Nr. 5"
                                          << "" << QStringList{};
        QTest::newRow("year only in DYEAR") << "DTITLE=A / B\nDYEAR=1977\nEXTD=nichts"
                                            << "A"
                                            << "B"
                                            << "1977" << QStringList{};
        QTest::newRow("EXTD year wins over DYEAR") << "DTITLE=A / B\nDYEAR=1977\nEXTD=YEAR: 1979"
                                                   << "A"
                                                   << "B"
                                                   << "1979" << QStringList{};
        QTest::newRow("EXTD year split over lines") << "EXTD=Text YE\nEXTD=AR: 2001 mehr"
                                                    << ""
                                                    << ""
                                                    << "2001" << QStringList{};
        QTest::newRow("EXTD year cut off") << "EXTD=YEAR: 19"
                                           << ""
                                           << ""
                                           << "" << QStringList{};
        QTest::newRow("missing title keeps its place") << "TTITLE0=a\nTTITLE2=c"
                                                       << ""
                                                       << ""
                                                       << "" << QStringList{"a", "", "c"};
        QTest::newRow("titles out of order") << "TTITLE1=b\nTTITLE0=a"
                                             << ""
                                             << ""
                                             << "" << QStringList{"a", "b"};
        QTest::newRow("lower-case keys, CR line ends") << "dtitle=x / y\r\nttitle0=eins\r\n"
                                                       << "x"
                                                       << "y"
                                                       << "" << QStringList{"eins"};
        QTest::newRow("escapes") << "TTITLE0=Zeile\\nzwei\\tTab \\\\ Strich"
                                 << ""
                                 << ""
                                 << "" << QStringList{"Zeile zwei Tab \\ Strich"};
        QTest::newRow("value holding =") << "TTITLE0=E=mc2"
                                         << ""
                                         << ""
                                         << "" << QStringList{"E=mc2"};
        QTest::newRow("title number beyond a disc ignored")
            << "TTITLE0=a\nTTITLE99=x\nTTITLE100000=y\nTTITLE-1=z\nTTITLEx=w"
            << ""
            << ""
            << "" << QStringList{"a"};
        QTest::newRow("no TTITLE lines, junk lines") << "<html><body>Not found</body></html>\n=\n"
                                                     << ""
                                                     << ""
                                                     << "" << QStringList{};
    }
    void fields() {
        QFETCH(QString, text);
        const TXmcdEntry e = ParseXmcdEntry(linesOf(text));
        QTEST(e.artist, "artist");
        QTEST(e.album, "album");
        QTEST(e.year, "year");
        QTEST(e.titles, "titles");
    }

    // A damaged entry never yields more offsets than a disc has tracks, and a non-number
    // ends the offset list.
    void offsetsAreBounded() {
        QStringList lines{QStringLiteral("# Track frame offsets:")};
        for (int i = 0; i < 500; ++i)
            lines << QStringLiteral("# %1").arg(150 + i);
        QCOMPARE(ParseXmcdEntry(lines).frameOffsets.size(), 99);

        const TXmcdEntry e = ParseXmcdEntry(
            {QStringLiteral("# Track frame offsets:"), QStringLiteral("#  150"),
             QStringLiteral("#  abc"), QStringLiteral("#  900"), QStringLiteral("TTITLE0=x")});
        QCOMPARE(e.frameOffsets, QList<qint32>{150});
    }

    void decoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8") << QByteArray(
                                      "TTITLE0=\xc3\x84rzte \xe2\x80\x93 \xd0\x9c\xd0\xb8\xd1\x80")
                               << QStringLiteral("TTITLE0=Ärzte – Мир");
        QTest::newRow("latin-1") << QByteArray("TTITLE0=\xc4rzte \xdf")
                                 << QStringLiteral("TTITLE0=Ärzte ß");
        QTest::newRow("utf-8 cut inside a character falls back")
            << QByteArray("a\xc3") << QStringLiteral("a\u00c3");
        QTest::newRow("ascii") << QByteArray("DTITLE=a / b") << QStringLiteral("DTITLE=a / b");
    }
    void decoding() {
        QFETCH(QByteArray, bytes);
        QTEST(DecodeXmcdText(bytes), "text");
    }
};

QTEST_GUILESS_MAIN(TestXmcdEntry)
#include "tst_xmcdentry.moc"
