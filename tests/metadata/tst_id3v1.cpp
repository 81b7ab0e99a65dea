/*
 * Exercises TID3v1 on real and hand-made files: reading, saving and removing the 128-byte ID3v1
 * record and the Lyrics3 block that carries longer texts. The usual path is to copy the fixture or
 * write bytes to a new file, change it through one TID3v1 object, then compare the raw bytes and
 * read them back through a second object. Python's mutagen serves as an independent reader and
 * writer, and mp3gain supplies real APE tags. The fixture, its bytes and a file counter are shared
 * by the tests, so initTestCase() has to succeed first. Further tests cover damaged tags, links,
 * permissions and writes that fail.
 */
#include "metadata/genres.h"
#include "metadata/id3v1.h"
#include "support/audiofixtures.h"
#include "support/folderguards.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace AudioFixtures;

namespace {

// Permission bits of owner, group and others; the "user" bits repeat the owner's.
constexpr int permissionMask = 0x7077;

const QString python = QStringLiteral("/usr/bin/python3");

// mutagen's view of the ID3v1 record at the end of a file.
const char *const mutagenReadV1 = R"(
import sys, json
from mutagen.id3._id3v1 import ParseID3v1
data = open(sys.argv[1], 'rb').read()
frames = ParseID3v1(data[-128:]) or {}
out = {}
for key in ('TIT2', 'TPE1', 'TALB', 'TDRC', 'TRCK'):
    out[key] = str(frames[key]) if key in frames else ''
out['COMM'] = str(frames['COMM']) if 'COMM' in frames else ''
out['TCON'] = frames['TCON'].genres[0] if 'TCON' in frames else ''
print(json.dumps(out))
)";

// A v1.1 record from mutagen (with its own ID3v2 tag at the start). mutagen puts no
// comment into it.
const char *const mutagenWriteV1 = R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TDRC, TRCK, TCON
tags = ID3()
tags.add(TIT2(encoding=0, text=sys.argv[2]))
tags.add(TPE1(encoding=0, text=sys.argv[3]))
tags.add(TALB(encoding=0, text=sys.argv[4]))
tags.add(TDRC(encoding=0, text=sys.argv[5]))
tags.add(TRCK(encoding=0, text=sys.argv[6]))
tags.add(TCON(encoding=0, text=sys.argv[7]))
tags.save(sys.argv[1], v1=2)
)";

// mutagen's reading of an APEv2 tag: key=value lines, sorted.
const char *const mutagenReadApe = R"(
import sys
from mutagen.apev2 import APEv2
t = APEv2(sys.argv[1])
print('\n'.join(sorted('%s=%s' % (k, str(v)) for k, v in t.items())))
)";

// Starts Python and tries the import, so a missing interpreter and a missing module give the same
// answer. Tests use it to skip their mutagen part.
bool mutagenAvailable() {
    return run(python, {QStringLiteral("-c"), QStringLiteral("import mutagen")}).ok;
}

QString latin1Text(int n, char c) {
    return QString(n, QLatin1Char(c));
}

// Lyrics3 v2 block from its fields, each "IDNNNNNdata".
QByteArray lyricsBlock(const QByteArray &fields) {
    // The six-digit size counts LYRICSBEGIN and the fields, but neither itself nor the end mark.
    // With IND "10" and LYR "alt" that is 11 + 10 + 11, so the block ends in "000032LYRICS200".
    QByteArray b = "LYRICSBEGIN" + fields;
    return b + QByteArray::number(b.size()).rightJustified(6, '0') + "LYRICS200";
}

// For LYR and "alt" this gives "LYR00003alt". Padding never shortens a number, so data of 100000
// bytes or more would break the five-digit length.
QByteArray lyricsField(const QByteArray &id, const QByteArray &data) {
    return id + QByteArray::number(data.size()).rightJustified(5, '0') + data;
}

// The title starts at byte 3 and may have at most 30 bytes, or it runs into the artist field. Byte
// 125 stays zero, so a track other than 0 in byte 126 makes this a v1.1 record.
QByteArray id3v1Record(const QByteArray &title, quint8 track, quint8 genre) {
    QByteArray r(128, '\0');
    r.replace(0, 3, "TAG");
    r.replace(3, title.size(), title);
    r[126] = char(track);
    r[127] = char(genre);
    return r;
}

// An APEv2 tag with header and footer holding one text item.
QByteArray apeTag(const QByteArray &key, const QByteArray &value) {
    QByteArray item;
    // Appends the lowest byte first, as APE tags store their numbers: 2000 becomes d0 07 00 00.
    const auto u32 = [](QByteArray &to, quint32 v) {
        for (int i = 0; i < 4; ++i)
            to.append(char((v >> (8 * i)) & 0xff));
    };
    u32(item, quint32(value.size()));
    u32(item, 0);
    // The zero byte ends the key. The value needs no end mark because its length stands at the
    // start of the item.
    item += key + '\0' + value;
    const auto frame = [&](bool header) {
        QByteArray f = "APETAGEX";
        u32(f, 2000);
        // The size covers the items and the 32-byte footer but not the header. Key "X" with 200
        // bytes of value makes an item of 210, a stored size of 242 and a whole tag of 274 bytes.
        u32(f, quint32(item.size() + 32));
        u32(f, 1);
        // Bit 31 says that the tag has a header, bit 29 that this frame is the header. The two
        // frames differ only in bit 29.
        u32(f, (1u << 31) | (header ? (1u << 29) : 0u));
        f += QByteArray(8, '\0');
        return f;
    };
    return frame(true) + item + frame(false);
}

} // namespace

// One temporary folder serves the whole run. Tests stay independent because each works on files of
// its own, named through the shared counter.
class TestID3v1 : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_fixture; // never written to
    QByteArray m_audio;
    // Numbers the copies, the made files and the locked folders alike, so no two tests meet on one
    // name.
    int m_copies = 0;

    QString freshCopy() {
        return copyInto(m_fixture, m_dir.path(), QStringLiteral("copy%1.mp3").arg(++m_copies));
    }
    // An empty path stands for a failed write, and the first ReadFromFile() on it then fails the
    // test.
    QString fileWith(const QByteArray &bytes) {
        const QString path = m_dir.filePath(QStringLiteral("made%1.mp3").arg(++m_copies));
        return writeAll(path, bytes) ? path : QString();
    }
    // The prefixes must match the names used in the tests: a new kind of file name has to be added
    // here, or it counts as left behind. Hidden files are listed too, since a temporary file may
    // start with a dot.
    QStringList leftovers() const {
        // Anything but the files the tests made: a temporary file left behind.
        QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeIf([](const QString &n) {
            return n == QLatin1String("sine.mp3") || n.startsWith(QLatin1String("copy")) ||
                   n.startsWith(QLatin1String("made")) || n.startsWith(QLatin1String("link"));
        });
        return names;
    }

private Q_SLOTS:
    // Qt Test runs this first and skips the other tests if it fails.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_fixture = makeMp3(m_dir.path());
        QVERIFY2(!m_fixture.isEmpty(), "lame could not make the test MP3");
        m_audio = readAll(m_fixture);
        QVERIFY(m_audio.size() > 10000);
        // The fixture must not end in a Lyrics3 block, because the tests add up file sizes from
        // the bare audio.
        QVERIFY(!m_audio.endsWith("LYRICS200"));
    }

    // The columns up to imageLink go into the setters, the later ones are expected when reading.
    // Version 1 stands for a v1.0 record and 2 for v1.1.
    void roundTrip_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("track");
        QTest::addColumn<QString>("lyrics");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("imageLink");
        // What reads back.
        QTest::addColumn<QString>("readTitle");
        QTest::addColumn<QString>("readComment");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("lyricsBlock");

        const QString t30 = latin1Text(30, 't');
        const QString c30 = QStringLiteral("abcdefghijklmnopqrstuvwxyz1234");
        // This text has 42 characters. The record holds 30 of them, up to "Ein sehr langer Titel
        // über dre".
        const QString t40 = QStringLiteral("Ein sehr langer Titel über dreißig Zeichen");
        QTest::newRow("v1.0") << QStringLiteral("Titel") << QStringLiteral("Kommentar") << 0
                              << QString() << QString() << QString() << QStringLiteral("Titel")
                              << QStringLiteral("Kommentar") << 1 << false;
        QTest::newRow("v1.0 comment of 30")
            << t30 << c30 << 0 << QString() << QString() << QString() << t30 << c30 << 1 << false;
        // The track needs bytes 125 and 126, the last two of the comment field, so of the 30
        // characters the final "34" is lost.
        QTest::newRow("v1.1 track 5 cuts comment to 28")
            << t30 << c30 << 5 << QString() << QString() << QString() << t30 << c30.left(28) << 2
            << false;
        // Track 200 is above 127 and would come back negative if the byte were taken as signed.
        QTest::newRow("Latin-1 letters")
            << QStringLiteral("Grüße àé ÿ") << QStringLiteral("ß") << 200 << QString() << QString()
            << QString() << QStringLiteral("Grüße àé ÿ") << QStringLiteral("ß") << 2 << false;
        QTest::newRow("long title without Lyrics3 is cut")
            << t40 << QString() << 0 << QString() << QString() << QString() << t40.left(30)
            << QString() << 1 << false;
        QTest::newRow("long title kept by lyrics")
            << t40 << QString() << 0 << QStringLiteral("La la\r\nla") << QString() << QString()
            << t40 << QString() << 1 << true;
        // The author brings in a Lyrics3 block, and that block then also carries the complete
        // comment, which the 28 bytes left beside a track could not hold.
        QTest::newRow("long comment kept by author")
            << QStringLiteral("x") << t40 << 3 << QString() << QStringLiteral("Autorin")
            << QString() << QStringLiteral("x") << t40 << 2 << true;
        // Neither an image link nor an overlong title leads to a Lyrics3 block by itself. The next
        // row has both, and then the block is written and keeps the two values whole.
        QTest::newRow("image link alone is not written")
            << QStringLiteral("x") << QString() << 0 << QString() << QString()
            << QStringLiteral("http://bild") << QStringLiteral("x") << QString() << 1 << false;
        QTest::newRow("image link with a long field")
            << t40 << QString() << 0 << QString() << QString() << QStringLiteral("http://bild")
            << t40 << QString() << 1 << true;
    }

    void roundTrip() {
        QFETCH(QString, title);
        QFETCH(QString, comment);
        QFETCH(int, track);
        QFETCH(QString, lyrics);
        QFETCH(QString, author);
        QFETCH(QString, imageLink);
        const QString path = freshCopy();
        TID3v1 tag;
        tag.setTitle(title);
        tag.setArtist(QStringLiteral("Künstler"));
        tag.setAlbum(QStringLiteral("Album"));
        // The blank at the end must be gone when the year is read back.
        tag.setYear(QStringLiteral("1999 "));
        tag.setComment(comment);
        tag.setTrack(quint8(track));
        tag.setGenreID(17);
        tag.setLyrics(lyrics);
        tag.setAuthor(author);
        tag.setImageLink(imageLink);
        QVERIFY(tag.SaveToFile(path));

        const QByteArray bytes = readAll(path);
        // Holds for the tags too: whatever is written goes behind the last byte of the fixture.
        QVERIFY(bytes.startsWith(m_audio)); // the audio is untouched
        QCOMPARE(bytes.mid(bytes.size() - 128, 3), QByteArray("TAG"));

        TID3v1 back;
        QVERIFY(back.ReadFromFile(path));
        QVERIFY(back.exists());
        // QTEST compares with the column of that name, so these columns need no variable of their
        // own yet.
        QTEST(int(back.versionID()), "version");
        QTEST(back.title(), "readTitle");
        QTEST(back.comment(), "readComment");
        QCOMPARE(back.artist(), QStringLiteral("Künstler"));
        QCOMPARE(back.year(), QStringLiteral("1999"));
        QCOMPARE(int(back.track()), track);
        QCOMPARE(back.genre(), QStringLiteral("Rock"));
        QTEST(back.lyricsExists(), "lyricsBlock");
        // From here on the local flag hides the function lyricsBlock() in this test.
        QFETCH(bool, lyricsBlock);
        if (lyricsBlock) {
            QCOMPARE(back.lyrics(), lyrics);
            QCOMPARE(back.author(), author);
            QCOMPARE(back.imageLink(), imageLink);
            // lyricsSize() leaves out the end of the block, which is 15 bytes: six digits and the
            // nine letters of LYRICS200. The record adds 128.
            QCOMPARE(qint64(bytes.size()), qint64(m_audio.size()) + back.lyricsSize() + 15 + 128);
        } else {
            QCOMPARE(bytes.size(), m_audio.size() + 128);
        }

        // The same record as another reader sees it.
        if (!mutagenAvailable())
            QSKIP("python3-mutagen not available");
        const ProcessResult m =
            run(python, {QStringLiteral("-c"), QString::fromUtf8(mutagenReadV1), path});
        QVERIFY2(m.ok, m.err.constData());
        const QJsonObject o = QJsonDocument::fromJson(m.out).object();
        QFETCH(QString, readTitle);
        QFETCH(QString, readComment);
        // mutagen's parser gets only the last 128 bytes, so it sees the cut title even where a
        // Lyrics3 block keeps the long one.
        QCOMPARE(o.value(QLatin1String("TIT2")).toString(), readTitle.left(30));
        QCOMPARE(o.value(QLatin1String("TPE1")).toString(), QStringLiteral("Künstler"));
        QCOMPARE(o.value(QLatin1String("TDRC")).toString(), QStringLiteral("1999"));
        // mutagen always reads 29 comment bytes and takes byte 126 for a track.
        QCOMPARE(o.value(QLatin1String("COMM")).toString(), readComment.left(track != 0 ? 28 : 29));
        // Only compared when a track was set: in the v1.0 row with 30 characters, byte 126 is the
        // letter "4", which mutagen would report as track 52.
        if (track != 0)
            QCOMPARE(o.value(QLatin1String("TRCK")).toString(), QString::number(track));
        QCOMPARE(o.value(QLatin1String("TCON")).toString(), QStringLiteral("Rock"));
    }

    // The opposite direction of roundTrip(): a record from another writer has to be read, then
    // rewritten and removed.
    void readsRecordWrittenByMutagen() {
        if (!mutagenAvailable())
            QSKIP("python3-mutagen not available");
        const QString path = freshCopy();
        const ProcessResult m =
            run(python, {QStringLiteral("-c"), QString::fromUtf8(mutagenWriteV1), path,
                         QStringLiteral("Straße"), QStringLiteral("Band"), QStringLiteral("Platte"),
                         QStringLiteral("2004"), QStringLiteral("7"), QStringLiteral("Rock")});
        QVERIFY2(m.ok, m.err.constData());
        const QByteArray before = readAll(path);
        // Makes sure that there really is an ID3v2 tag in front, otherwise the comparisons after
        // rewriting would prove nothing about it.
        QVERIFY(before.startsWith("ID3"));
        TID3v1 tag;
        QVERIFY(tag.ReadFromFile(path));
        QVERIFY(tag.exists());
        QCOMPARE(tag.title(), QStringLiteral("Straße"));
        QCOMPARE(tag.artist(), QStringLiteral("Band"));
        QCOMPARE(tag.album(), QStringLiteral("Platte"));
        QCOMPARE(tag.year(), QStringLiteral("2004"));
        QVERIFY(tag.comment().isEmpty());
        QCOMPARE(int(tag.track()), 7);
        QCOMPARE(int(tag.versionID()), 2);
        QCOMPARE(tag.genre(), QStringLiteral("Rock"));

        // Rewriting and removing the record leaves mutagen's ID3v2 tag at the start alone.
        tag.setTitle(QStringLiteral("Neu"));
        QVERIFY(tag.SaveToFile(path));
        const QByteArray after = readAll(path);
        // The new record takes the place of the old one, so the size stays equal and only the last
        // 128 bytes may differ.
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.left(before.size() - 128), before.left(before.size() - 128));
        QVERIFY(tag.RemoveFromFile(path));
        QCOMPARE(readAll(path), before.left(before.size() - 128));
    }

    // The 45-character title forces a Lyrics3 block along with the record. Saving "zwei" and then
    // "eins" again must lead back to exactly the bytes of the first save, so nothing may pile up.
    void savingTwiceLeavesOneRecord() {
        const QString path = freshCopy();
        TID3v1 tag;
        tag.setTitle(latin1Text(45, 'a'));
        tag.setLyrics(QStringLiteral("eins"));
        QVERIFY(tag.SaveToFile(path));
        const QByteArray once = readAll(path);
        tag.setLyrics(QStringLiteral("zwei"));
        QVERIFY(tag.SaveToFile(path));
        tag.setLyrics(QStringLiteral("eins"));
        QVERIFY(tag.SaveToFile(path));
        QCOMPARE(readAll(path), once);
        // Both counts run over the audio as well, so they rely on the fixture not containing these
        // marks by chance.
        QCOMPARE(once.count("LYRICSBEGIN"), 1);
        QCOMPARE(once.count("TAG"), 1);
    }

    void removeCutsRecordAndLyrics_data() {
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("lyricsLeft");
        QTest::newRow("record and Lyrics3") << int(TID3v1::RemoveScope::ID3v1AndLyrics3) << false;
        QTest::newRow("record only") << int(TID3v1::RemoveScope::ID3v1Only) << true;
    }

    void removeCutsRecordAndLyrics() {
        QFETCH(int, scope);
        QFETCH(bool, lyricsLeft);
        const QString path = freshCopy();
        TID3v1 tag;
        // With 31 characters the artist is one too long for the record, so the Lyrics3 block has
        // to carry it.
        tag.setArtist(latin1Text(31, 'b'));
        tag.setLyrics(QStringLiteral("text"));
        QVERIFY(tag.SaveToFile(path));
        const QByteArray withTags = readAll(path);
        const qint64 lyricsSize = tag.lyricsSize();

        QVERIFY(tag.RemoveFromFile(path, TID3v1::RemoveScope(scope)));
        QVERIFY(!tag.exists());
        // The object has to follow the file: after a removal its flags tell what is still there,
        // while the texts set by the caller remain.
        QCOMPARE(tag.lyricsExists(), lyricsLeft);
        QCOMPARE(tag.artist(), latin1Text(31, 'b')); // the caller's values stay
        const QByteArray bytes = readAll(path);
        if (lyricsLeft)
            QCOMPARE(bytes, withTags.left(withTags.size() - 128));
        else
            QCOMPARE(bytes, m_audio);

        TID3v1 back;
        QVERIFY(back.ReadFromFile(path));
        QVERIFY(!back.exists());
        QCOMPARE(back.lyricsExists(), lyricsLeft);
        if (lyricsLeft) {
            QCOMPARE(qint64(back.lyricsSize()), lyricsSize);
            // The record is gone, so the artist can only come from the Lyrics3 block that now ends
            // the file.
            QCOMPARE(back.artist(), latin1Text(31, 'b'));
        }
        // Nothing left to remove: the file stays as it is.
        QVERIFY(back.RemoveFromFile(path, TID3v1::RemoveScope::ID3v1Only));
        QCOMPARE(readAll(path), bytes);
    }

    // mp3gain keeps its results in an APEv2 tag, in front of the ID3v1 record or at the
    // very end. Neither a write nor a removal of the ID3v1 record may lose it.
    void apeTagSurvives_data() {
        QTest::addColumn<bool>("recordFirst");
        QTest::newRow("APE at the end") << false;
        QTest::newRow("APE before ID3v1") << true;
    }

    void apeTagSurvives() {
        QFETCH(bool, recordFirst);
        const QString path = freshCopy();
        TID3v1 tag;
        tag.setTitle(QStringLiteral("Vorher"));
        // Decides the layout: with a record present mp3gain puts its tag in front of it, without
        // one the tag ends the file.
        if (recordFirst)
            QVERIFY(tag.SaveToFile(path));
        const ProcessResult g = run(QStringLiteral("mp3gain"), {QStringLiteral("-q"), path});
        QVERIFY2(g.ok, g.err.constData());
        const QByteArray gained = readAll(path);
        const qsizetype apeAt = gained.indexOf("APETAGEX");
        QVERIFY2(apeAt > 0, "mp3gain wrote no APE tag");
        // The first mark is the header of the tag and the last one its footer. The footer is 32
        // bytes long, so this is the first byte behind the tag.
        const qsizetype apeEnd = gained.lastIndexOf("APETAGEX") + 32;
        const QByteArray ape = gained.mid(apeAt, apeEnd - apeAt);
        // Confirms that mp3gain produced the layout the row is about before anything is built on
        // it.
        QCOMPARE(apeEnd, recordFirst ? gained.size() - 128 : gained.size());

        tag.setTitle(QStringLiteral("Nachher"));
        tag.setTrack(9);
        tag.setLyrics(QStringLiteral("mit Lyrics3"));
        QVERIFY(tag.SaveToFile(path));
        QByteArray bytes = readAll(path);
        QVERIFY(bytes.startsWith(gained.left(apeAt)));
        QCOMPARE(bytes.mid(apeAt, ape.size()), ape); // APE first, then Lyrics3, then ID3v1
        QCOMPARE(bytes.indexOf("LYRICSBEGIN"), apeAt + ape.size());
        TID3v1 back;
        QVERIFY(back.ReadFromFile(path));
        QCOMPARE(back.title(), QStringLiteral("Nachher"));
        QCOMPARE(back.lyrics(), QStringLiteral("mit Lyrics3"));

        QString apeBefore;
        if (mutagenAvailable()) {
            const ProcessResult m =
                run(python, {QStringLiteral("-c"), QString::fromUtf8(mutagenReadApe), path});
            QVERIFY2(m.ok, m.err.constData());
            apeBefore = QString::fromUtf8(m.out);
            QVERIFY(apeBefore.contains(QLatin1String("REPLAYGAIN_TRACK_GAIN=")));
        }

        QVERIFY(back.RemoveFromFile(path));
        bytes = readAll(path);
        // Record and Lyrics3 block go and the APE tag moves nowhere. The comparison is with
        // mp3gain's output and not with the fixture, so it holds whatever mp3gain did to the
        // audio.
        QCOMPARE(bytes, gained.left(apeAt) + ape);
        if (mutagenAvailable()) {
            const ProcessResult m =
                run(python, {QStringLiteral("-c"), QString::fromUtf8(mutagenReadApe), path});
            QVERIFY2(m.ok, m.err.constData());
            QCOMPARE(QString::fromUtf8(m.out), apeBefore);
        }
    }

    // A Lyrics3 block that stands in front of an APE tag is found there and replaced in
    // its place, not duplicated.
    void lyricsBehindApeTag() {
        // The layout is audio, Lyrics3, APE, record, the reverse of what a save makes when only
        // the APE tag is there. The reader has to step back over the APE tag to find the block.
        const QByteArray ape = apeTag("REPLAYGAIN_TRACK_GAIN", "-1.5 dB");
        const QByteArray oldLyrics =
            lyricsBlock(lyricsField("IND", "10") + lyricsField("LYR", "alt"));
        const QString path = fileWith(m_audio + oldLyrics + ape + id3v1Record("T", 1, 2));
        TID3v1 tag;
        QVERIFY(tag.ReadFromFile(path));
        QVERIFY(tag.lyricsExists());
        QCOMPARE(tag.lyrics(), QStringLiteral("alt"));
        tag.setLyrics(QStringLiteral("neu"));
        QVERIFY(tag.SaveToFile(path));
        const QByteArray bytes = readAll(path);
        QCOMPARE(bytes.count("LYRICSBEGIN"), 1);
        const QByteArray newLyrics =
            lyricsBlock(lyricsField("IND", "10") + lyricsField("LYR", "neu"));
        // The new block must start right behind the audio, with the unchanged APE tag directly
        // after it. The record is left out because saving writes it anew.
        QCOMPARE(bytes.mid(m_audio.size(), newLyrics.size() + ape.size()), newLyrics + ape);
    }

    // A tail is appended to the audio, read and then removed. bytesRemoved shows how much of it
    // was recognised: 128 is the record alone, so a rejected Lyrics3 block stays in the file.
    void damagedTags_data() {
        QTest::addColumn<QByteArray>("tail"); // appended to the audio
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("lyricsExists");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("lyrics");
        QTest::addColumn<int>("bytesRemoved"); // by RemoveFromFile

        const QByteArray v1 = id3v1Record("Kurz", 0, 255);
        const QByteArray lyr = lyricsField("LYR", "Lied");
        QTest::newRow("Lyrics3 size beyond the file")
            << QByteArray("999999LYRICS200") + v1 << true << false << "Kurz"
            << "" << 128;
        QTest::newRow("Lyrics3 size not a number")
            << QByteArray("LYRICSBEGIN") + lyr + "0a0020LYRICS200" + v1 << true << false << "Kurz"
            << "" << 128;
        // LYRICSBEGIN alone has 11 bytes, so a size of 5 cannot belong to a block.
        QTest::newRow("Lyrics3 size below LYRICSBEGIN")
            << QByteArray("000005LYRICS200") + v1 << true << false << "Kurz"
            << "" << 128;
        QTest::newRow("Lyrics3 size misses LYRICSBEGIN")
            << QByteArray("XYRICSBEGIN") + lyr + "000020LYRICS200" + v1 << true << false << "Kurz"
            << "" << 128;
        // The damage is inside a block whose outer size is right. "Lied" was read before the bad
        // field and is kept, and the removal still takes the whole block with its 15 closing
        // bytes.
        QTest::newRow("field length not a number ends the walk")
            << lyricsBlock(lyr + "ETT0x005Titel") + v1 << true << true << "Kurz"
            << "Lied" << int(lyricsBlock(lyr + "ETT0x005Titel").size()) + 128;
        QTest::newRow("field length past the block")
            << lyricsBlock(lyr + "ETT99999Titel") + v1 << true << true << "Kurz"
            << "Lied" << int(lyricsBlock(lyr + "ETT99999Titel").size()) + 128;
        // The ETT field behind the unknown one is no longer read, so the title stays "Kurz" from
        // the record and does not become "Weg".
        QTest::newRow("unknown field ends the walk")
            << lyricsBlock(lyr + lyricsField("XYZ", "?") + lyricsField("ETT", "Weg")) + v1 << true
            << true << "Kurz"
            << "Lied"
            << int(lyricsBlock(lyr + lyricsField("XYZ", "?") + lyricsField("ETT", "Weg")).size()) +
                   128;
        // The block is also found when it ends the file with no record behind it.
        QTest::newRow("Lyrics3 without ID3v1") << lyricsBlock(lyr) << false << true << ""
                                               << "Lied" << int(lyricsBlock(lyr).size());
        // The title ends at the zero byte, which drops "zz", and then loses its blank: "Ab".
        QTest::newRow("zero bytes and padding garbage")
            << id3v1Record(QByteArray("Ab \0zz", 6), 0, 255) << true << false << "Ab"
            << "" << 128;
        // An APE tag at the end whose items happen to hold "TAG" 128 bytes from the end.
        QByteArray apeWithTag = apeTag("X", QByteArray(200, 'q'));
        // The tag is 274 bytes long and its value fills bytes 42 to 241. The mark lands at byte
        // 146, inside the value, where a reader that ignores the APE tag would take it for a
        // record.
        apeWithTag.replace(apeWithTag.size() - 128, 3, "TAG");
        QTest::newRow("TAG inside an APE tag") << apeWithTag << false << false << ""
                                               << "" << 0;
        // The size bytes read 0x7fffffff with the lowest byte first. 8 + 8 + 16 bytes form a full
        // footer in front of the record, but its size must not lead the reader outside the file.
        QTest::newRow("APE size beyond the file")
            << QByteArray("APETAGEX") + QByteArray::fromHex("d0070000ffffff7f") +
                   QByteArray(16, '\0') + v1
            << true << false << "Kurz"
            << "" << 128;
    }

    void damagedTags() {
        QFETCH(QByteArray, tail);
        QFETCH(int, bytesRemoved);
        const QString path = fileWith(m_audio + tail);
        TID3v1 tag;
        QVERIFY(tag.ReadFromFile(path));
        QTEST(tag.exists(), "exists");
        QTEST(tag.lyricsExists(), "lyricsExists");
        // A rejected block must not leave a size behind that others could add up.
        if (!tag.lyricsExists())
            QCOMPARE(tag.lyricsSize(), 0);
        QTEST(tag.title(), "title");
        QTEST(tag.lyrics(), "lyrics");

        // Has to succeed in the row with nothing to remove as well, where the file must stay the
        // same.
        QVERIFY(tag.RemoveFromFile(path));
        const QByteArray all = m_audio + tail;
        QCOMPARE(readAll(path), all.left(all.size() - bytesRemoved));
    }

    // Sizes just too small for the marks they hold: 3 + 124 bytes is one short of a record, and
    // "000011LYRICS200" claims 11 bytes in front of it that do not exist.
    void shortFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("TAG in 100 bytes") << QByteArray("TAG") + QByteArray(97, 'x');
        QTest::newRow("127 bytes") << QByteArray("TAG") + QByteArray(124, '\0');
        QTest::newRow("LYRICS200 alone") << QByteArray("000011LYRICS200");
    }

    // None of these bytes may be taken for a tag, and removal leaves them alone. Saving then
    // appends one record of 128 bytes behind them, also to the empty file.
    void shortFiles() {
        QFETCH(QByteArray, bytes);
        const QString path = fileWith(bytes);
        TID3v1 tag;
        QVERIFY(tag.ReadFromFile(path));
        QVERIFY(!tag.exists());
        QVERIFY(!tag.lyricsExists());
        QVERIFY(tag.RemoveFromFile(path));
        QCOMPARE(readAll(path), bytes);
        tag.setTitle(QStringLiteral("klein"));
        QVERIFY(tag.SaveToFile(path));
        const QByteArray saved = readAll(path);
        QCOMPARE(saved.left(bytes.size()), bytes);
        QCOMPARE(saved.size(), bytes.size() + 128);
    }

    // Bytes 125 and 126 decide between v1.0 and v1.1. Byte 126 counts as a track only if byte 125
    // is zero or a blank and the value does not look like text.
    void versionByte_data() {
        QTest::addColumn<char>("b125");
        QTest::addColumn<char>("b126");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("track");
        QTest::addColumn<QString>("comment");
        QTest::newRow("0 and 0 is 1.0") << '\0' << '\0' << 1 << 0 << "c";
        QTest::newRow("0 and 5 is 1.1") << '\0' << '\5' << 2 << 5 << "c";
        QTest::newRow("blank and 5 is 1.1") << ' ' << '\5' << 2 << 5 << "c";
        // A 30-character comment ending in " 1" is text, not track 49.
        QTest::newRow("blank and text is 1.0") << ' ' << '1' << 1 << 0 << "c 1";
    }

    void versionByte() {
        QFETCH(char, b125);
        QFETCH(char, b126);
        QByteArray r = id3v1Record("T", 0, 255);
        // The comment field starts at byte 97, behind the mark, three texts of 30 bytes and the
        // year: 3 + 90 + 4.
        r[97] = 'c';
        r[125] = b125;
        r[126] = b126;
        // Fills bytes 98 to 124 with blanks for the text row. Zero bytes there would end the
        // comment after "c" and hide the last two bytes.
        if (b126 == '1')
            r.replace(98, 27, QByteArray(27, ' '));
        const QString path = fileWith(m_audio + r);
        TID3v1 tag;
        QVERIFY(tag.ReadFromFile(path));
        QTEST(int(tag.versionID()), "version");
        QTEST(int(tag.track()), "track");
        // The "c 1" of the table is short for the full field: "c", 27 blanks and " 1" make 30
        // characters.
        QFETCH(QString, comment);
        if (b126 == '1')
            comment = QStringLiteral("c") + QString(27, QLatin1Char(' ')) + QStringLiteral(" 1");
        QCOMPARE(tag.comment(), comment);
    }

    // Saving only changes files that exist. The last check makes sure that the failed save did not
    // create one.
    void missingFile() {
        TID3v1 tag;
        const QString path = m_dir.filePath(QStringLiteral("fehlt.mp3"));
        QVERIFY(!tag.ReadFromFile(path));
        QCOMPARE(tag.lastStatus(), TID3v1::Status::NotFound);
        QVERIFY(!tag.SaveToFile(path));
        QVERIFY(!tag.RemoveFromFile(path));
        QVERIFY(!QFile::exists(path));
    }

    // A file the user marked read-only is tagged all the same, by replacing it, and stays
    // read-only.
    void readOnlyFileTagged_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("remove") << false;
    }

    // The old tag is written while the file is still writable. After that either a save or a
    // removal has to get past the read-only mark and report Ok.
    void readOnlyFileTagged() {
        QFETCH(bool, save);
        const QString path = freshCopy();
        TID3v1 tag;
        tag.setTitle(QStringLiteral("alt"));
        tag.setLyrics(QStringLiteral("alte Zeilen"));
        QVERIFY(tag.SaveToFile(path));
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(path, readOnly));
        tag.setTitle(QStringLiteral("neu"));
        QVERIFY(save ? tag.SaveToFile(path) : tag.RemoveFromFile(path));
        QCOMPARE(tag.lastStatus(), TID3v1::Status::Ok);
        QCOMPARE(QFile::permissions(path) & permissionMask, readOnly & permissionMask);
        TID3v1 back;
        QVERIFY(back.ReadFromFile(path));
        QCOMPARE(back.exists(), save);
        QCOMPARE(back.lyricsExists(), save);
        QCOMPARE(back.title(), save ? QStringLiteral("neu") : QString());
        QCOMPARE(readAll(path).left(m_audio.size()), m_audio);
        // A save leaves the record, the block and its 15 closing bytes behind the audio, a removal
        // leaves the audio alone.
        QCOMPARE(QFileInfo(path).size(),
                 m_audio.size() + (save ? 128 + back.lyricsSize() + 15 : 0));
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(u' ')));
    }

    // The new file cannot be made in a folder that takes no files: the write fails and
    // leaves the file as it was.
    void writeProtectedFolder_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("remove") << false;
    }

    // Works in a folder of its own, because locking the shared one would get in the way of the
    // files made by other tests.
    void writeProtectedFolder() {
        QFETCH(bool, save);
        const QString folder = m_dir.filePath(QStringLiteral("gesperrt%1").arg(++m_copies));
        QVERIFY(QDir().mkpath(folder));
        const QString path = copyInto(m_fixture, folder, QStringLiteral("f.mp3"));
        TID3v1 tag;
        tag.setTitle(QStringLiteral("alt"));
        QVERIFY(tag.SaveToFile(path));
        const QByteArray before = readAll(path);
        {
            // The guard lives in a block of its own, so it has ended before the folder is listed
            // below.
            FolderGuards::WriteProtectedFolder locked(folder);
            if (!locked.ok())
                QSKIP("no way to make a folder unwritable here");
            tag.setTitle(QStringLiteral("neu"));
            QVERIFY(save ? !tag.SaveToFile(path) : !tag.RemoveFromFile(path));
            QCOMPARE(tag.lastStatus(), TID3v1::Status::ReadOnly);
            QCOMPARE(readAll(path), before);
        }
        // Only the tagged file may be there, so the failed attempt left nothing next to it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"f.mp3"});
    }

    // A write that fails half-way (here: the file size limit, as a full disk would) must
    // leave the original file whole and no temporary file behind.
    void failedWriteLeavesOriginal() {
        const QString path = freshCopy();
        TID3v1 tag;
        tag.setTitle(QStringLiteral("alt"));
        tag.setLyrics(QStringLiteral("alte Zeilen"));
        QVERIFY(tag.SaveToFile(path));
        const QByteArray before = readAll(path);

        // The old limit is kept because it applies to the whole process, later tests included.
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default SIGXFSZ ends the process. When it is ignored, the write that passes the limit
        // returns an error instead, which is what TID3v1 has to handle.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Half the size lets the new file begin and then fail. Only the soft limit is lowered, so
        // the old value can be set again without special rights.
        small.rlim_cur = rlim_t(before.size() / 2);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        tag.setTitle(QStringLiteral("neu"));
        // The results are collected first and checked after the limit and the handler are back. A
        // failing QVERIFY returns from the function at once and would leave both in force for the
        // tests that follow.
        const bool saved = tag.SaveToFile(path);
        // Taken before the removal, as that call reports through the same status.
        const TID3v1::Status status = tag.lastStatus();
        const bool removed = tag.RemoveFromFile(path);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved);
        QCOMPARE(status, TID3v1::Status::WriteError);
        QVERIFY(!removed);
        QCOMPARE(readAll(path), before);
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(u' ')));
        TID3v1 back;
        QVERIFY(back.ReadFromFile(path));
        QCOMPARE(back.title(), QStringLiteral("alt"));
    }

    // The file is replaced when it is written, so its permissions have to be carried over and a
    // link has to be followed to its target. Otherwise a plain file would take the place of the
    // link.
    void keepsPermissionsAndLinks() {
        const QString path = freshCopy();
        const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path, perms));
        const QString link = m_dir.filePath(QStringLiteral("link.mp3"));
        QVERIFY(QFile::link(path, link));
        TID3v1 tag;
        tag.setTitle(QStringLiteral("über den Link"));
        QVERIFY(tag.SaveToFile(link));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFile::permissions(path) & permissionMask, perms & permissionMask);
        TID3v1 back;
        QVERIFY(back.ReadFromFile(path));
        QCOMPARE(back.title(), QStringLiteral("über den Link"));
        // The link has a fixed name, so it is cleared away here.
        QFile::remove(link);
    }

    void lyricsLineBreaksAndLongValues() {
        const QString path = freshCopy();
        TID3v1 tag;
        // A lone carriage return becomes a full line break, while the existing pair stays one and
        // is not doubled.
        tag.setLyrics(QStringLiteral("eins\rzwei\r\ndrei"));
        tag.setAlbum(latin1Text(120000, 'a')); // over five digits of length
        QVERIFY(tag.SaveToFile(path));
        TID3v1 back;
        QVERIFY(back.ReadFromFile(path));
        QCOMPARE(back.lyrics(), QStringLiteral("eins\r\nzwei\r\ndrei"));
        // A Lyrics3 field states its length in five digits, so 99999 characters are the most that
        // can be kept and the other 20001 are cut off.
        QCOMPARE(back.album(), latin1Text(99999, 'a'));
        QCOMPARE(back.extAlbum().size(), 99999);
    }

    // Only blanks and line ends behind the text are dropped, those in front stay. The ext values
    // are filled from the 31st character on and hold the whole text, not just the rest.
    void settersTrimAndSplit() {
        TID3v1 tag;
        tag.setTitle(QStringLiteral("  Titel \t\r\n"));
        QCOMPARE(tag.title(), QStringLiteral("  Titel"));
        QVERIFY(tag.extTitle().isEmpty());
        tag.setTitle(latin1Text(31, 'x'));
        QCOMPARE(tag.extTitle(), latin1Text(31, 'x'));
        tag.setTitle(QStringLiteral("kurz"));
        // A short title has to clear the long one set before, or the old text would go into the
        // next Lyrics3 block.
        QVERIFY(tag.extTitle().isEmpty());
        QCOMPARE(tag.title(), QStringLiteral("kurz"));
        // Cut to the four characters of the record's year field.
        tag.setYear(QStringLiteral("19999 "));
        QCOMPARE(tag.year(), QStringLiteral("1999"));
        tag.setGenreID(147);
        QCOMPARE(tag.genre(), QStringLiteral("Synthpop"));
        // The names end at number 147, so 148 is the first without one and gives an empty text.
        tag.setGenreID(148);
        QVERIFY(tag.genre().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestID3v1)
#include "tst_id3v1.moc"
