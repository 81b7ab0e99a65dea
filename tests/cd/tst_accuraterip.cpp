#include "cd/accuraterip.h"
#include "support/cdimagefixtures.h"

#include <QTest>

using namespace CdImageFixtures;

namespace {
QByteArray words(const QList<quint32> &values) {
    QByteArray out;
    for (const quint32 v : values)
        for (int k = 0; k < 4; ++k)
            out += char((v >> (8 * k)) & 0xff);
    return out;
}

QByteArray le32(quint32 v) {
    return words({v});
}

// One block of a reply: the ids, then per track confidence and checksum.
QByteArray block(quint32 id1, quint32 id2, quint32 cddb, const QList<QPair<int, quint32>> &tracks) {
    QByteArray out(1, char(tracks.size()));
    out += le32(id1) + le32(id2) + le32(cddb);
    for (const auto &t : tracks)
        out += char(t.first) + le32(t.second) + le32(0x450);
    return out;
}
} // namespace

class TestAccurateRip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void smallSums_data() {
        QTest::addColumn<QByteArray>("pcm");
        QTest::addColumn<quint32>("v1");
        QTest::addColumn<quint32>("v2");
        QTest::newRow("weighted by place") << words({1, 2, 3}) << 14u << 14u;
        // 0xffffffff × 2: low half 0xfffffffe, high half 1, which only v2 counts.
        QTest::newRow("64-bit product") << words({0, 0xffffffffu}) << 0xfffffffeu << 0xffffffffu;
        QTest::newRow("stereo sample is one word, left channel low")
            << QByteArray("\x01\x00\x02\x00", 4) << 0x00020001u << 0x00020001u;
    }
    void smallSums() {
        QFETCH(QByteArray, pcm);
        TAccurateRipChecksum sum(pcm.size() / 4, false, false);
        sum.add(pcm);
        QTEST(sum.v1(), "v1");
        QTEST(sum.v2(), "v2");
    }

    // The tracks of a generated image, fed in pieces that split samples, against the plain
    // sums: the first track leaves out its start, the last its end, the middle one nothing.
    void imageTracks_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("piece");
        QTest::newRow("first track") << 0 << 1001;
        QTest::newRow("middle track") << 1 << 4;
        QTest::newRow("last track") << 2 << 2352 * 3 + 3;
    }
    void imageTracks() {
        QFETCH(int, index);
        QFETCH(int, piece);
        Disc d;
        d.tracks = {{400, 440.0, true, 0, {}, {}},
                    {300, 1234.5, true, 75, {}, {}},
                    {250, 3000.0, true, 0, {}, {}}};
        const QByteArray pcm = trackBytes(d, index);
        QCOMPARE(pcm.size() % 2352, 0);
        const bool first = index == 0;
        const bool last = index == 2;
        TAccurateRipChecksum sum(pcm.size() / 4, first, last);
        for (qsizetype at = 0; at < pcm.size(); at += piece)
            sum.add(pcm.constData() + at, qMin<qsizetype>(piece, pcm.size() - at));
        const auto expected = accurateRipSums(pcm, first, last);
        QCOMPARE(sum.samples(), pcm.size() / 4);
        QCOMPARE(sum.v1(), expected.first);
        QCOMPARE(sum.v2(), expected.second);
        // The first and last rules change the sums: they are not the plain whole-track ones.
        if (first || last)
            QVERIFY(sum.v1() != accurateRipSums(pcm, false, false).first);
    }

    // The published ids of two real discs (an enhanced CD with its data track in a second
    // session, and a plain one made from its audio part), and the refusal of a data track in
    // front of the audio.
    void discIds() {
        const QList<qint32> audio{0,      12617,  40337,  63075,  93260,
                                  117965, 151715, 184190, 215110, 247305};
        QList<CdTocEntry> toc;
        for (qsizetype i = 0; i < audio.size(); ++i) {
            CdTocEntry e;
            e.number = int(i + 1);
            e.startLba = audio.at(i);
            toc << e;
        }
        CdTocEntry data;
        data.number = 11;
        data.startLba = 281585;
        data.audio = false;
        toc << data;
        const TAccurateRipDiscIds ids = AccurateRipDiscIds(toc, 333651);
        QVERIFY(ids.unusable.isEmpty());
        QCOMPARE(AccurateRipPath(ids),
                 QStringLiteral("9/1/4/dBAR-010-00164419-00b9f6e2-9e11600b.bin"));

        QList<CdTocEntry> mixed = toc.mid(0, 10);
        mixed.first().audio = false;
        QVERIFY(AccurateRipDiscIds(mixed, 270185).unusable.contains(QStringLiteral("Datentrack")));
    }

    void replies_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("blocks"); // -1: refused as damaged
        const QByteArray one = block(1, 2, 3, {{5, 0xaabbccdd}, {0, 0}});
        QTest::newRow("one block") << one << 1;
        QTest::newRow("two pressings") << one + block(1, 2, 3, {{2, 7}, {1, 8}}) << 2;
        QTest::newRow("empty") << QByteArray() << -1;
        QTest::newRow("cut in the header") << one + one.left(7) << -1;
        QTest::newRow("cut in a track") << one.left(one.size() - 1) << -1;
        QTest::newRow("no tracks") << QByteArray(13, '\0') << -1;
        QTest::newRow("a web page") << QByteArray("<html><body>404</body></html>") << -1;
    }
    // Every length is checked: a damaged reply gives nothing at all.
    void replies() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, blocks);
        QList<TAccurateRipBlock> read;
        QCOMPARE(ParseAccurateRipReply(bytes, read), blocks >= 0);
        QCOMPARE(int(read.size()), qMax(0, blocks));
        if (blocks > 0) {
            QCOMPARE(read.first().id1, 1u);
            QCOMPARE(read.first().cddb, 3u);
            QCOMPARE(read.first().tracks.size(), 2);
            QCOMPARE(read.first().tracks.first().confidence, 5);
            QCOMPARE(read.first().tracks.first().crc, 0xaabbccddu);
            QCOMPARE(read.first().tracks.first().crc450, 0x450u);
        }
    }

    void verdicts_data() {
        QTest::addColumn<int>("track");
        QTest::addColumn<quint32>("v1");
        QTest::addColumn<quint32>("v2");
        QTest::addColumn<QString>("text");
        QTest::newRow("v1 in two pressings")
            << 0 << 0x11u << 0x99u << QStringLiteral("genau (Vertrauen 7)");
        QTest::newRow("v2 matches") << 1 << 0x98u << 0x22u << QStringLiteral("genau (Vertrauen 3)");
        QTest::newRow("different") << 1 << 0x98u << 0x97u << QStringLiteral("abweichend");
        QTest::newRow("entries without confidence")
            << 2 << 0u << 0u << QStringLiteral("nicht in der Datenbank");
    }
    // Only blocks of this disc count; a track agrees when an entry with a confidence holds
    // its v1 or v2 checksum.
    void verdicts() {
        QFETCH(int, track);
        QFETCH(quint32, v1);
        QFETCH(quint32, v2);
        TAccurateRipDiscIds ids;
        ids.audioTracks = 3;
        ids.id1 = 1;
        ids.id2 = 2;
        ids.cddb = 3;
        QList<TAccurateRipBlock> blocks;
        QVERIFY(ParseAccurateRipReply(block(1, 2, 3, {{5, 0x11}, {3, 0x22}, {0, 0}}) +
                                          block(1, 2, 3, {{2, 0x11}, {1, 0x33}, {0, 0}}) +
                                          // another disc's block agrees with everything
                                          block(9, 2, 3, {{9, v1}, {9, v1}, {9, v1}}),
                                      blocks));
        QTEST(AccurateRipVerdictFor(blocks, ids, track, v1, v2).text(), "text");
    }
};

QTEST_GUILESS_MAIN(TestAccurateRip)
#include "tst_accuraterip.moc"
