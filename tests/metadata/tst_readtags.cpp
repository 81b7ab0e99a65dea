/*
 * Checks, on mp3 files on disk, that ReadTags merges a file's ID3v1 and ID3v2 tags into one record
 * and that WriteJobTags puts an encode job's tags into its target. One untagged master is made
 * first, and tests that need a file copy it into their own temporary directory. Tags are written
 * by the tag classes, a job or mutagen, then read back through ReadTags or mutagen and compared.
 */
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/id3v2tag.h"
#include "metadata/jobtags.h"
#include "metadata/readtags.h"
#include "support/audiofixtures.h"
#include "support/id3v2fixtures.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace AudioFixtures;
using namespace Id3v2Fixtures;

// The combined tag record and the tag step of the encode job.
class TestReadTags : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_master;
    QString m_mp3;

    static bool writeV1(const QString &path, const QString &title, quint8 genre) {
        TID3v1 v1;
        v1.setTitle(title);
        v1.setArtist(QStringLiteral("V1 Artist"));
        v1.setYear(QStringLiteral("1990"));
        v1.setTrack(5);
        v1.setGenreID(genre);
        return v1.SaveToFile(path);
    }
    static bool writeV2(const QString &path, const QString &title) {
        TID3v2 v2;
        v2.SetTitle(title);
        v2.SetArtist(QStringLiteral("V2 Artist"));
        v2.SetTrack(12);
        v2.SetLanguage(QStringLiteral("deu"));
        return v2.SaveToFile(path);
    }

private Q_SLOTS:
    void initTestCase() {
        // The master must stay untagged, because the first row of tagKinds expects kind 0 from a
        // plain copy. A failure here makes Qt Test skip the test functions, which all build on
        // this setup.
        m_mp3 = makeMp3(m_master.path());
        QVERIFY(!m_mp3.isEmpty());
    }

    // The kind is a sum of bits, 1 for ID3v1 and 2 for ID3v2, so both tags give 3 and an untagged
    // file gives 0.
    void tagKinds_data() {
        QTest::addColumn<bool>("v1");
        QTest::addColumn<bool>("v2");
        QTest::addColumn<int>("kind");
        QTest::newRow("none") << false << false << 0;
        QTest::newRow("ID3v1 only") << true << false << 1;
        QTest::newRow("ID3v2 only") << false << true << 2;
        QTest::newRow("both") << true << true << 3;
    }
    void tagKinds() {
        QFETCH(bool, v1);
        QFETCH(bool, v2);
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString path = copyInto(m_mp3, dir.path(), QStringLiteral("k.mp3"));
        if (v1)
            QVERIFY(writeV1(path, QStringLiteral("Eins"), 17));
        // 300 characters go in and 255 are expected back below, so rows with ID3v2 also exercise
        // the length limit of the title.
        if (v2)
            QVERIFY(writeV2(path, QString(300, QLatin1Char('z'))));
        TID3v1 sharedV1;
        TID3v2 sharedV2;
        QString error;
        // Besides the returned record, the two tag objects are left loaded, which the ID3v1-only
        // branch relies on when it saves sharedV2.
        const TTagRecord r = ReadTags(path, true, sharedV1, sharedV2, &error);
        QCOMPARE(int(r.TagKind), kind);
        QVERIFY(error.isEmpty());
        if (v1) {
            QCOMPARE(r.V1Title, QStringLiteral("Eins"));
            QCOMPARE(r.V1Track, QStringLiteral("5"));
            QCOMPARE(int(r.V1GenreID), 17);
            QCOMPARE(r.V1Genre, QStringLiteral("Rock"));
        } else {
            QCOMPARE(r.V1Track, QStringLiteral("0"));
        }
        if (v2) {
            QCOMPARE(r.V2Title, QString(255, QLatin1Char('z')));
            QCOMPARE(r.V2Artist, QStringLiteral("V2 Artist"));
            QCOMPARE(r.V2Track, QStringLiteral("12"));
            QCOMPARE(r.V2Language, QStringLiteral("deu"));
        } else if (v1) {
            // Only ID3v1: its values stand in for ID3v2, in the record and the shared
            // object, so a following ID3v2 save carries them.
            QCOMPARE(r.V2Title, QStringLiteral("Eins"));
            QCOMPARE(r.V2Artist, QStringLiteral("V1 Artist"));
            QCOMPARE(r.V2Genre, QStringLiteral("Rock"));
            QCOMPARE(sharedV2.Title(), QStringLiteral("Eins"));
            QCOMPARE(sharedV2.Track(), quint16(5));
            QVERIFY(sharedV2.SaveToFile(path));
            // mutagen reads the file independently of the tag classes, so this shows that the
            // title borrowed from ID3v1 really became a TIT2 frame.
            QCOMPARE(mutagenRead(path).value("TIT2").toString(), QStringLiteral("Eins"));
        }
    }

    void genreNumberWithoutName() {
        QTemporaryDir dir;
        const QString path = copyInto(m_mp3, dir.path(), QStringLiteral("g.mp3"));
        // Genre 200 has no name here, and the record then carries 255 with an empty genre name,
        // not the 200 that was set.
        QVERIFY(writeV1(path, QStringLiteral("x"), 200));
        TID3v1 v1;
        TID3v2 v2;
        const TTagRecord r = ReadTags(path, false, v1, v2);
        QCOMPARE(int(r.V1GenreID), 255);
        QVERIFY(r.V1Genre.isEmpty());
    }

    void readErrors_data() {
        QTest::addColumn<bool>("report");
        QTest::newRow("reported") << true;
        QTest::newRow("quiet") << false;
    }
    void readErrors() {
        QFETCH(bool, report);
        TID3v1 v1;
        TID3v2 v2;
        QString error;
        const QString path = QStringLiteral("/nonexistent/fehlt.mp3");
        // With reporting on, an unreadable file gives kind 255 and a message holding the path.
        // With it off, the same failure looks like an untagged file: kind 0 and no message, so a
        // quiet caller can't tell the two apart.
        const TTagRecord r = ReadTags(path, report, v1, v2, &error);
        QCOMPARE(int(r.TagKind), report ? 255 : 0);
        QCOMPARE(error, report ? QStringLiteral("Es ist ein Fehler beim lesen der Datei "
                                                "/nonexistent/fehlt.mp3 aufgetreten!")
                               : QString());
    }

    void jobTags_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("armed");
        QTest::newRow("ID3v2") << 2 << true;
        QTest::newRow("ID3v1") << 1 << true;
        QTest::newRow("both") << 3 << true;
        QTest::newRow("not armed") << 3 << false;
    }
    void jobTags() {
        QFETCH(int, kind);
        QFETCH(bool, armed);
        QTemporaryDir dir;
        const QString target = copyInto(m_mp3, dir.path(), QStringLiteral("out.mp3"));
        TEncodeID3Tag job;
        job.Armed = armed;
        job.TargetPath = target;
        job.Tag.TagKind = quint8(kind);
        job.Tag.V1Title = job.Tag.V2Title = QStringLiteral("Datei");
        job.Tag.V1Track = QStringLiteral("3");
        job.Tag.V2Track = QStringLiteral("3");
        // The note sign lies outside Latin-1, so it survives the round trip only if the ID3v2 text
        // is stored as Unicode.
        job.Tag.V2Composer = QString::fromUtf8("Komponist ♪");
        TID3v1 v1;
        TID3v2 v2;
        // An unarmed job returns false and leaves the target untagged: the read below finds kind 0
        // although the job asked for 3.
        QCOMPARE(WriteJobTags(job, v1, v2), armed);

        const TTagRecord r = ReadTags(target, true, v1, v2);
        QCOMPARE(int(r.TagKind), armed ? kind : 0);
        if (armed && kind != 1) {
            QCOMPARE(r.V2Title, QStringLiteral("Datei"));
            QCOMPARE(r.V2Track, QStringLiteral("3"));
            QCOMPARE(r.V2Composer, QString::fromUtf8("Komponist ♪"));
        }
        if (armed && kind != 2) {
            QCOMPARE(r.V1Title, QStringLiteral("Datei"));
            QCOMPARE(r.V1Track, QStringLiteral("3"));
        }
    }

    // A re-encode copies the source's whole tag, pictures and all.
    void jobCopiesWholeTag() {
        QTemporaryDir dir;
        const QString source = copyInto(m_mp3, dir.path(), QStringLiteral("src.mp3"));
        const QString target = copyInto(m_mp3, dir.path(), QStringLiteral("dst.mp3"));
        // The job's own title stays empty in this test, so a title found in the target can only
        // have come from the file named in SourcePath.
        QVERIFY(mutagenWrite(source, 4, 3, QString::fromUtf8("Quelle ✓"), QStringLiteral("A"),
                             QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("2001"),
                             QStringLiteral("Pop"), QStringLiteral("C")));
        // The doubled backslash leaves the escape to Python, which builds picture data of 4 * 500
        // = 2000 bytes.
        QVERIFY(mutagenDo(source, QStringLiteral("t.add(APIC(encoding=3, mime='image/png', "
                                                 "type=3, desc='', data=b'\\x89PNG' * 500))\n"
                                                 "t.save()\n")));
        TEncodeID3Tag job;
        job.Armed = true;
        job.SourcePath = source;
        job.TargetPath = target;
        job.Tag.TagKind = 2;
        TID3v1 v1;
        TID3v2 v2;
        QVERIFY(WriteJobTags(job, v1, v2));
        const QJsonObject s = mutagenRead(source);
        const QJsonObject t = mutagenRead(target);
        QCOMPARE(t.value("TIT2"), s.value("TIT2"));
        QCOMPARE(t.value("APIC"), s.value("APIC"));
        QCOMPARE(t.value("frames"), s.value("frames"));
        // Two missing values would also compare equal above, so the count proves that a picture is
        // there at all.
        QCOMPARE(t.value("APIC").toArray().size(), 1);
    }

    void jobWithoutTarget() {
        TEncodeID3Tag job;
        job.Armed = true;
        // The directory doesn't exist, so the job fails although it is armed. A false result
        // therefore covers both an unarmed job and one that couldn't write.
        job.TargetPath = QStringLiteral("/nonexistent/out.mp3");
        job.Tag.TagKind = 3;
        TID3v1 v1;
        TID3v2 v2;
        QVERIFY(!WriteJobTags(job, v1, v2));
    }
};

QTEST_GUILESS_MAIN(TestReadTags)
#include "tst_readtags.moc"
