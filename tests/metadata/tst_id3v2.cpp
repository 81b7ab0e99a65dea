#include "metadata/id3v2.h"
#include "metadata/id3v2tag.h"
#include "support/audiofixtures.h"
#include "support/folderguards.h"
#include "support/id3v2fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace AudioFixtures;
using namespace Id3v2Fixtures;

// The text tag against files made by lame, tagged by our writer and by mutagen.
class TestId3v2 : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_master;
    QString m_mp3;      // untagged, never written to
    QByteArray m_audio; // its bytes

    // A fresh copy of the untagged MP3 in its own folder.
    QString freshCopy(QTemporaryDir &dir, const QString &name = QStringLiteral("t.mp3")) {
        return copyInto(m_mp3, dir.path(), name);
    }
    static QByteArray behindTag(const QByteArray &file) { return file.mid(tagSizeOf(file)); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_master.isValid());
        m_mp3 = makeMp3(m_master.path());
        QVERIFY2(!m_mp3.isEmpty(), "lame could not make the fixture");
        m_audio = readAll(m_mp3);
        QVERIFY(!m_audio.startsWith("ID3"));
    }

    void ownWriterRoundTrip_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<int>("titleEncoding");
        QTest::newRow("latin1") << QStringLiteral("Titel") << QStringLiteral("Künstler") << 0;
        QTest::newRow("outside latin1")
            << QString::fromUtf8("Песня ♪") << QStringLiteral("Ärger") << 1;
        QTest::newRow("cjk") << QString::fromUtf8("東京") << QStringLiteral("x") << 1;
    }
    void ownWriterRoundTrip() {
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(int, titleEncoding);
        QTemporaryDir dir;
        const QString path = freshCopy(dir);
        TID3v2 w;
        w.SetTitle(QStringLiteral("  ") + title + QStringLiteral("\t"));
        w.SetArtist(artist);
        w.SetAlbum(QStringLiteral("Album"));
        w.SetTrack(7);
        w.SetYear(QStringLiteral("2024"));
        w.SetGenre(QStringLiteral("Rock"));
        w.SetComment(QStringLiteral("Kommentar"));
        w.SetComposer(QStringLiteral("Komponist"));
        w.SetLink(QStringLiteral("http://example.org/"));
        const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path, perms));
        QVERIFY(w.SaveToFile(path));
        // The rename over the original keeps its permissions.
        QCOMPARE(QFile::permissions(path) & 0x7077, perms);

        const QByteArray file = readAll(path);
        // No tag before: a new tag of exactly 4096 bytes, audio unchanged behind it.
        QCOMPARE(tagSizeOf(file), 4096);
        QCOMPARE(file.at(3), char(3));
        QCOMPARE(behindTag(file), m_audio);

        TID3v2 r;
        QVERIFY(r.ReadFromFile(path));
        QVERIFY(r.Exists);
        QCOMPARE(r.Size, 4096u);
        QCOMPARE(r.Title(), title);
        QCOMPARE(r.Artist(), artist);
        QCOMPARE(r.Album(), QStringLiteral("Album"));
        QCOMPARE(r.Track(), quint16(7));
        QCOMPARE(r.Year(), QStringLiteral("2024"));
        QCOMPARE(r.Genre(), QStringLiteral("Rock"));
        QCOMPARE(r.Comment(), QStringLiteral("Kommentar"));
        QCOMPARE(r.Composer(), QStringLiteral("Komponist"));
        QCOMPARE(r.Link(), QStringLiteral("http://example.org/"));

        const QJsonObject m = mutagenRead(path);
        QCOMPARE(m.value("version").toInt(), 3);
        QCOMPARE(m.value("TIT2").toString(), title);
        QCOMPARE(m.value("TIT2enc").toInt(), titleEncoding);
        QCOMPARE(m.value("TPE1").toString(), artist);
        QCOMPARE(m.value("TRCK").toString(), QStringLiteral("7"));
        QCOMPARE(m.value("TDRC").toString(), QStringLiteral("2024"));
        QCOMPARE(m.value("COMM").toString(), QStringLiteral("Kommentar"));
    }

    // Tags written by an outside writer read like mutagen reads them, whatever the encoding.
    void outsideWriterIsRead_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("title");
        QTest::newRow("2.3 latin1") << 3 << 0 << QStringLiteral("Grüße");
        QTest::newRow("2.3 utf16") << 3 << 1 << QString::fromUtf8("Ελληνικά");
        QTest::newRow("2.4 utf8") << 4 << 3 << QString::fromUtf8("Титул ü");
        QTest::newRow("2.4 utf16be") << 4 << 2 << QString::fromUtf8("Beta β");
        QTest::newRow("2.4 utf16") << 4 << 1 << QString::fromUtf8("東京");
    }
    void outsideWriterIsRead() {
        QFETCH(int, version);
        QFETCH(int, encoding);
        QFETCH(QString, title);
        QTemporaryDir dir;
        const QString path = freshCopy(dir);
        const QString artist = encoding ? QString::fromUtf8("Ärtist ✓") : QStringLiteral("Ärtist");
        QVERIFY(mutagenWrite(path, version, encoding, title, artist, QStringLiteral("Alb"),
                             QStringLiteral("3/12"), QStringLiteral("1999"), QStringLiteral("Jazz"),
                             QStringLiteral("Notiz")));
        const QJsonObject m = mutagenRead(path);
        QCOMPARE(m.value("version").toInt(), version);

        TID3v2 r;
        QVERIFY(r.ReadFromFile(path));
        QCOMPARE(r.VersionID, quint8(version));
        QCOMPARE(r.Title(), m.value("TIT2").toString());
        QCOMPARE(r.Title(), title);
        QCOMPARE(r.Artist(), m.value("TPE1").toString());
        QCOMPARE(r.Album(), m.value("TALB").toString());
        QCOMPARE(r.TrackString(), m.value("TRCK").toString());
        QCOMPARE(r.Track(), quint16(3));
        QCOMPARE(r.Year(), m.value("TDRC").toString());
        QCOMPARE(r.Genre(), m.value("TCON").toString());
        QCOMPARE(r.Comment(), m.value("COMM").toString());

        // Saving keeps the version and everything unchanged; mutagen sees the new title.
        r.SetTitle(QStringLiteral("Neu"));
        QVERIFY(r.SaveToFile(path));
        const QJsonObject after = mutagenRead(path);
        QCOMPARE(after.value("version").toInt(), version);
        QCOMPARE(after.value("TIT2").toString(), QStringLiteral("Neu"));
        QCOMPARE(after.value("TPE1").toString(), artist);
        QCOMPARE(after.value("TRCK").toString(), QStringLiteral("3/12"));
        QCOMPARE(after.value("COMM").toString(), QStringLiteral("Notiz"));
        QCOMPARE(behindTag(readAll(path)), m_audio);
    }

    // mid3v2 writes version 2.4 in UTF-8.
    void mid3v2Tags() {
        QTemporaryDir dir;
        const QString path = freshCopy(dir);
        QVERIFY(run(QStringLiteral("mid3v2"),
                    {QStringLiteral("-t"), QString::fromUtf8("Titel ✓"), QStringLiteral("-a"),
                     QStringLiteral("Künstler"), QStringLiteral("-c"), QStringLiteral(":Notiz:deu"),
                     path})
                    .ok);
        TID3v2 r;
        QVERIFY(r.ReadFromFile(path));
        QCOMPARE(r.VersionID, quint8(4));
        QCOMPARE(r.Title(), QString::fromUtf8("Titel ✓"));
        QCOMPARE(r.Artist(), QStringLiteral("Künstler"));
        QCOMPARE(r.Comment(), QStringLiteral("Notiz"));
    }

    void version22IsReadAndKept() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v22.mp3"));
        const QByteArray utf16Title = QByteArray("\x01\xFF\xFE", 3) + QByteArray("T\0i\0t\0", 6);
        const QByteArray body = frame22("TT2", utf16Title) +
                                frame22("TP1", latin1Text(QStringLiteral("Alt"))) +
                                frame22("TCO", latin1Text(QStringLiteral("(12)Other"))) +
                                frame22("PIC", QByteArray("\0JPG\x03\0", 6) + QByteArray(50, 'p'));
        QVERIFY(writeAll(path, tag(2, 0, body, 200) + m_audio));
        TID3v2 r;
        QVERIFY(r.ReadFromFile(path));
        QCOMPARE(r.VersionID, quint8(2));
        QCOMPARE(r.Title(), QStringLiteral("Tit"));
        QCOMPARE(r.Artist(), QStringLiteral("Alt"));
        QCOMPARE(r.Genre(), QStringLiteral("Other"));
        r.SetAlbum(QStringLiteral("Neu"));
        QVERIFY(r.SaveToFile(path));
        const QJsonObject m = mutagenRead(path);
        QCOMPARE(m.value("version").toInt(), 2);
        QCOMPARE(m.value("TALB").toString(), QStringLiteral("Neu"));
        QCOMPARE(m.value("TIT2").toString(), QStringLiteral("Tit"));
        QCOMPARE(m.value("APIC").toArray().size(), 1);
        QCOMPARE(behindTag(readAll(path)), m_audio);
    }

    void genreAndTrackTexts_data() {
        QTest::addColumn<QString>("tcon");
        QTest::addColumn<QString>("genre");
        QTest::newRow("number and name") << QStringLiteral("(17)Rock") << QStringLiteral("Rock");
        QTest::newRow("number only") << QStringLiteral("(12)") << QStringLiteral("");
        QTest::newRow("plain") << QStringLiteral("Other") << QStringLiteral("Other");
    }
    void genreAndTrackTexts() {
        QFETCH(QString, tcon);
        QFETCH(QString, genre);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("g.mp3"));
        const QByteArray body =
            frame23("TCON", latin1Text(tcon)) + frame23("TRCK", latin1Text(QStringLiteral("4/9")));
        QVERIFY(writeAll(path, tag(3, 0, body, 500) + m_audio));
        TID3v2 r;
        QVERIFY(r.ReadFromFile(path));
        QCOMPARE(r.Genre(), genre);
        QCOMPARE(r.Track(), quint16(4));
        QCOMPARE(r.TrackString(), QStringLiteral("4/9"));
        // Saving another field must not lose what the fields cannot show.
        r.SetTitle(QStringLiteral("T"));
        QVERIFY(r.SaveToFile(path));
        TID3v2Tag t;
        QCOMPARE(t.ReadFromFile(path), 0);
        QVERIFY(t.FindFrame("TCON") && t.FindFrame("TRCK"));
        QCOMPARE(t.FindFrame("TCON")->text(), tcon);
        QCOMPARE(t.FindFrame("TRCK")->text(), QStringLiteral("4/9"));
    }

    // Padding rules: in place when the old tag fits and is at most 4096 bytes; otherwise a
    // new tag of 4096 bytes, or just big enough.
    void paddingRules_data() {
        QTest::addColumn<int>("oldPadding");
        QTest::addColumn<int>("commentLength");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<qint64>("newTagSize"); // -1: just big enough
        QTest::newRow("fits in 2000") << 2000 << 10 << true << qint64(-1);
        QTest::newRow("fits in 4096") << 4096 - 10 - 20 << 10 << true << qint64(-1);
        QTest::newRow("larger than 4096") << 10000 << 10 << false << qint64(4096);
        QTest::newRow("too small") << 5 << 300 << false << qint64(4096);
        QTest::newRow("frames need more") << 100 << 6000 << false << qint64(-1);
    }
    void paddingRules() {
        QFETCH(int, oldPadding);
        QFETCH(int, commentLength);
        QFETCH(bool, inPlace);
        QFETCH(qint64, newTagSize);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.mp3"));
        const QByteArray before =
            tag(3, 0, frame23("TIT2", latin1Text(QStringLiteral("Alt"))), quint32(oldPadding)) +
            m_audio;
        QVERIFY(writeAll(path, before));
        TID3v2 w;
        QVERIFY(w.ReadFromFile(path));
        w.SetComment(QString(commentLength, QLatin1Char('c')));
        QVERIFY(w.SaveToFile(path));
        const QByteArray after = readAll(path);
        QCOMPARE(behindTag(after), m_audio);
        if (inPlace) {
            QCOMPARE(after.size(), before.size());
            QCOMPARE(tagSizeOf(after), tagSizeOf(before));
        } else if (newTagSize > 0) {
            QCOMPARE(tagSizeOf(after), newTagSize);
        } else {
            // Exactly the frames: TIT2 (10 + 4) and COMM (10 + 5 + text), no padding.
            QCOMPARE(tagSizeOf(after), qint64(10 + 14 + 15 + commentLength));
        }
        TID3v2 r;
        QVERIFY(r.ReadFromFile(path));
        QCOMPARE(r.Title(), QStringLiteral("Alt"));
        QCOMPARE(r.Comment().size(), qsizetype(qMin<qint64>(commentLength, 2048 - 5)));
    }

    // A title save keeps pictures, lyrics, user texts and replay-gain frames.
    void unmanagedFramesSurvive_data() {
        QTest::addColumn<int>("version");
        QTest::newRow("2.3") << 3;
        QTest::newRow("2.4") << 4;
    }
    void unmanagedFramesSurvive() {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = freshCopy(dir);
        QVERIFY(mutagenWrite(path, version, 1, QStringLiteral("A"), QStringLiteral("B"),
                             QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("2000"),
                             QStringLiteral("Pop"), QStringLiteral("K")));
        QVERIFY(mutagenDo(path, QStringLiteral(R"PY(
t.add(APIC(encoding=0, mime="image/png", type=3, desc="Cover", data=bytes(range(256))*40))
t.add(USLT(encoding=1, lang="deu", desc="", text="Lied\nText"))
t.add(TXXX(encoding=1, desc="REPLAYGAIN_TRACK_GAIN", text="-6.5 dB"))
t.add(RVA2(desc="track", channel=1, gain=-2.0, peak=0.9))
t.save(sys.argv[1], v2_version=%1)
)PY")
                                    .arg(version)));
        const QJsonObject before = mutagenRead(path);
        QCOMPARE(before.value("APIC").toArray().size(), 1);
        TID3v2 w;
        QVERIFY(w.ReadFromFile(path));
        w.SetTitle(QString::fromUtf8("Neuer Titel ✓"));
        w.SetComment(QString());
        QVERIFY(w.SaveToFile(path));
        const QJsonObject after = mutagenRead(path);
        QCOMPARE(after.value("TIT2").toString(), QString::fromUtf8("Neuer Titel ✓"));
        QCOMPARE(after.value("APIC"), before.value("APIC"));
        QVERIFY(!after.contains("COMM"));
        QStringList frames;
        for (const auto &v : after.value("frames").toArray())
            frames << v.toString();
        for (const char *key : {"USLT::deu", "TXXX:REPLAYGAIN_TRACK_GAIN", "RVA2:track"})
            QVERIFY2(frames.contains(QLatin1String(key)), key);
        QCOMPARE(behindTag(readAll(path)), m_audio);
    }

    // An APEv2 tag (mp3gain), a Lyrics3 block and an ID3v1 record behind the audio stay
    // byte for byte, on the rewrite and on the in-place save.
    void trailingTagsSurvive() {
        QTemporaryDir dir;
        const QString path = freshCopy(dir);
        QVERIFY(run(QStringLiteral("mp3gain"),
                    {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-c"), path})
                    .ok);
        QByteArray file = readAll(path);
        QVERIFY2(file.contains("APETAGEX"), "mp3gain wrote no APEv2 tag");
        const QByteArray lyrics = "LYRICSBEGININD0000210LYR00004abcd000033LYRICS200";
        QByteArray v1("TAG");
        v1 += QByteArray(125, '\0');
        QVERIFY(writeAll(path, file + lyrics + v1));
        const QByteArray tail = readAll(path);

        TID3v2 w;
        w.SetTitle(QStringLiteral("Eins"));
        QVERIFY(w.SaveToFile(path)); // rewrite: no tag before
        QCOMPARE(behindTag(readAll(path)), tail);
        const qint64 size = QFileInfo(path).size();
        w.SetTitle(QStringLiteral("Zwei"));
        QVERIFY(w.SaveToFile(path)); // in place
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(behindTag(readAll(path)), tail);
        TID3v2 r;
        QVERIFY(r.ReadFromFile(path));
        QCOMPARE(r.Title(), QStringLiteral("Zwei"));
        QVERIFY(
            run(QStringLiteral("mp3gain"), {QStringLiteral("-s"), QStringLiteral("c"), path}).ok);
    }

    void removeFromFile() {
        QTemporaryDir dir;
        const QString path = freshCopy(dir);
        QVERIFY(mutagenWrite(path, 4, 3, QStringLiteral("A"), {}, {}, {}, {}, {}, {}));
        TID3v2 w;
        QVERIFY(w.RemoveFromFile(path));
        QCOMPARE(readAll(path), m_audio);
        QVERIFY(w.RemoveFromFile(path)); // nothing to remove
        QCOMPARE(readAll(path), m_audio);
    }

    // A file the user marked read-only is tagged by replacing it and stays read-only.
    void readOnlyFileIsTagged() {
        QTemporaryDir dir;
        const QString path = freshCopy(dir);
        QVERIFY(mutagenWrite(path, 3, 0, QStringLiteral("A"), {}, {}, {}, {}, {}, {}));
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(path, readOnly));
        TID3v2 w;
        QVERIFY(w.ReadFromFile(path));
        w.SetTitle(QStringLiteral("B"));
        QVERIFY(w.SaveToFile(path));
        QCOMPARE(QFile::permissions(path) & 0x7077, readOnly & 0x7077);
        TID3v2 r;
        QVERIFY(r.ReadFromFile(path));
        QCOMPARE(r.Title(), QStringLiteral("B"));
        QCOMPARE(behindTag(readAll(path)), m_audio);

        QVERIFY(w.RemoveFromFile(path));
        QCOMPARE(readAll(path), m_audio);
        QCOMPARE(QFile::permissions(path) & 0x7077, readOnly & 0x7077);
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList{QStringLiteral("t.mp3")});
    }

    // A new tag and a removal both replace the file, which a folder that takes no new file
    // does not allow: both fail and change nothing. (A tag that fits is written in place,
    // which needs only the file, so that case is not here.)
    void writeProtectedFolderLeftAlone() {
        QTemporaryDir dir;
        const QString untagged = freshCopy(dir, QStringLiteral("u.mp3"));
        const QString tagged = freshCopy(dir, QStringLiteral("t.mp3"));
        QVERIFY(mutagenWrite(tagged, 3, 0, QStringLiteral("A"), {}, {}, {}, {}, {}, {}));
        const QByteArray before = readAll(tagged);
        FolderGuards::WriteProtectedFolder locked(dir.path());
        if (!locked.ok())
            QSKIP("no way to make a folder unwritable here");
        TID3v2 w;
        w.SetTitle(QStringLiteral("B"));
        QVERIFY(!w.SaveToFile(untagged));
        QVERIFY(!w.Exists);
        QVERIFY(!w.RemoveFromFile(tagged));
        QCOMPARE(readAll(untagged), m_audio);
        QCOMPARE(readAll(tagged), before);
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, (QStringList{QStringLiteral("t.mp3"), QStringLiteral("u.mp3")}));
    }

    void missingFile() {
        TID3v2 w;
        QVERIFY(!w.ReadFromFile(QStringLiteral("/nonexistent/x.mp3")));
        QVERIFY(!w.SaveToFile(QStringLiteral("/nonexistent/x.mp3")));
    }
};

QTEST_GUILESS_MAIN(TestId3v2)
#include "tst_id3v2.moc"
