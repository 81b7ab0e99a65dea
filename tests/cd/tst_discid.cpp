#include "cd/discid.h"

#include <QTest>

#include <discid/discid.h>

namespace {
// A table of contents from track lengths in sectors; a negative length is a data track.
// Data tracks follow the usual 11 400-sector gap of a second session when they come last.
QList<CdTocEntry> tocOf(const QList<int> &lengths, qint32 &leadout) {
    QList<CdTocEntry> toc;
    qint32 lba = 0;
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        CdTocEntry e;
        e.number = int(i) + 1;
        e.audio = lengths.at(i) > 0;
        if (!e.audio && i == lengths.size() - 1 && i > 0)
            lba += 11400;
        e.startLba = lba;
        e.sectors = qAbs(lengths.at(i));
        lba += e.sectors;
        toc << e;
    }
    leadout = lba;
    return toc;
}
} // namespace

class TestDiscId : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesLibdiscid_data() {
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("one short track") << QList<int>{150};
        QTest::newRow("three tracks") << QList<int>{13000, 20123, 17777};
        QTest::newRow("data track last") << QList<int>{15000, 16000, 17000, -30000};
        QTest::newRow("data track first") << QList<int>{-40000, 21000, 19000};
        QTest::newRow("full 79-minute disc")
            << QList<int>{44000, 52000, 61000, 57000, 58000, 49000, 35000};
        QList<int> many;
        for (int i = 0; i < 99; ++i)
            many << 2000 + i * 37;
        QTest::newRow("99 tracks") << many;
    }
    // The id and query text are what every CDDB server and the cache know the disc by: they
    // must agree with libdiscid for every track layout.
    void matchesLibdiscid() {
        QFETCH(QList<int>, lengths);
        qint32 leadout = 0;
        const QList<CdTocEntry> toc = tocOf(lengths, leadout);

        int offsets[100] = {};
        offsets[0] = leadout + 150;
        for (qsizetype i = 0; i < toc.size(); ++i)
            offsets[i + 1] = toc.at(i).startLba + 150;
        DiscId *disc = discid_new();
        QVERIFY(discid_put(disc, 1, int(toc.size()), offsets));
        const QString expectedId = QString::fromLatin1(discid_get_freedb_id(disc));
        const int sectors = discid_get_sectors(disc);
        QStringList expectedOffsets;
        for (int t = 1; t <= int(toc.size()); ++t)
            expectedOffsets << QString::number(discid_get_track_offset(disc, t));
        discid_free(disc);

        QCOMPARE(CddbDiscId(toc, leadout), expectedId.toUpper());
        const QStringList query = CddbQueryText(toc, leadout).split(QLatin1Char(' '));
        QCOMPARE(query.size(), toc.size() + 3);
        QCOMPARE(query.first(), expectedId);
        QCOMPARE(query.at(1), QString::number(toc.size()));
        QCOMPARE(query.mid(2, toc.size()), expectedOffsets);
        QCOMPARE(query.last(), QString::number(sectors / 75));
    }

    void musicBrainzIdMatchesLibdiscid_data() { matchesLibdiscid_data(); }
    // The MusicBrainz id names the audio session only: a data track at the end (the second
    // session of an enhanced CD) is left out, and the audio ends at its start less the
    // 11 400-sector gap between the sessions.
    void musicBrainzIdMatchesLibdiscid() {
        QFETCH(QList<int>, lengths);
        qint32 leadout = 0;
        const QList<CdTocEntry> toc = tocOf(lengths, leadout);
        int last = int(toc.size());
        int offsets[100] = {};
        offsets[0] = leadout + 150;
        if (last > 1 && !toc.last().audio) {
            --last;
            offsets[0] = toc.last().startLba + 150 - 11400;
        }
        for (int i = 0; i < last; ++i)
            offsets[i + 1] = toc.at(i).startLba + 150;
        DiscId *disc = discid_new();
        QVERIFY(discid_put(disc, 1, last, offsets));
        const QString expected = QString::fromLatin1(discid_get_id(disc));
        discid_free(disc);
        QCOMPARE(expected.size(), 28);
        QCOMPARE(MusicBrainzDiscId(toc, leadout), expected);
    }

    void musicBrainzIdOfNoDisc() { QCOMPARE(MusicBrainzDiscId({}, 0), QString()); }
};

QTEST_GUILESS_MAIN(TestDiscId)
#include "tst_discid.moc"
