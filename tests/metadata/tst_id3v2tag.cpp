#include "metadata/id3v2.h"
#include "metadata/id3v2tag.h"
#include "support/audiofixtures.h"
#include "support/folderguards.h"
#include "support/id3v2fixtures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace AudioFixtures;
using namespace Id3v2Fixtures;

namespace {
QString sha1(const QByteArray &b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex());
}
// Picture bytes full of the patterns unsynchronisation must escape.
QByteArray nastyBytes() {
    QByteArray b;
    for (int i = 0; i < 300; ++i)
        b += QByteArray("\xFF\x00\xFF\xE0\xFF\xFF\x12", 7);
    return b + char(0xFF);
}
ino_t inodeOf(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
} // namespace

// The frame-list tag: pictures, unsynchronisation, flags, padding, broken tags.
class TestId3v2Tag : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_master;
    QString m_mp3;
    QByteArray m_audio;

    static QByteArray behindTag(const QByteArray &file) { return file.mid(tagSizeOf(file)); }

private Q_SLOTS:
    void initTestCase() {
        m_mp3 = makeMp3(m_master.path());
        QVERIFY2(!m_mp3.isEmpty(), "lame could not make the fixture");
        m_audio = readAll(m_mp3);
    }

    void pictures() {
        QTemporaryDir dir;
        const QString path = copyInto(m_mp3, dir.path(), QStringLiteral("p.mp3"));
        const QByteArray front = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(3000, 'j');
        const QByteArray back = QByteArray("\x89PNG", 4) + QByteArray(2000, 'b');
        const QString backDesc = QString::fromUtf8("Rückseite ♪");

        TID3v2Tag t;
        // "*" on a tag without pictures: a JPEG frame with empty description.
        t.SetPicture(QStringLiteral("*"), 3, front, QStringLiteral("*"));
        t.SetPicture(QStringLiteral("image/png"), 4, back, backDesc);
        t.SetText(TID3v2FrameKind::Title, QStringLiteral("Titel"));
        QCOMPARE(t.WriteToFile(path), 0);
        QJsonArray pics = mutagenRead(path).value("APIC").toArray();
        QCOMPARE(pics.size(), 2);
        QCOMPARE(pics[0].toObject().value("mime").toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(pics[0].toObject().value("desc").toString(), QString());
        QCOMPARE(pics[0].toObject().value("type").toInt(), 3);
        QCOMPARE(pics[0].toObject().value("sha1").toString(), sha1(front));
        QCOMPARE(pics[1].toObject().value("desc").toString(), backDesc);
        QCOMPARE(pics[1].toObject().value("sha1").toString(), sha1(back));

        TID3v2Tag r;
        QCOMPARE(r.ReadFromFile(path), 0);
        QByteArray got;
        QString mime;
        quint8 type = 0;
        r.GetPicture(got, backDesc, mime, &type);
        QCOMPARE(mime, QStringLiteral("image/png"));
        QCOMPARE(type, quint8(4));
        QCOMPARE(got, back);
        r.GetPicture(got, QStringLiteral("nicht da"), mime);
        QVERIFY(mime.isEmpty());

        // Replace the front picture's bytes keeping its MIME type; retype the back one
        // keeping its bytes; then delete the front one.
        const QByteArray front2 = QByteArray("\xFF\xD8", 2) + QByteArray(100, 'n');
        r.SetPicture(QStringLiteral("*"), 3, front2, QString());
        r.SetPicture(QStringLiteral("*"), 6, QByteArray(), backDesc);
        QCOMPARE(r.WriteToFile(path), 0);
        pics = mutagenRead(path).value("APIC").toArray();
        QCOMPARE(pics.size(), 2);
        QCOMPARE(pics[0].toObject().value("sha1").toString(), sha1(front2));
        QCOMPARE(pics[0].toObject().value("mime").toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(pics[1].toObject().value("type").toInt(), 6);
        QCOMPARE(pics[1].toObject().value("sha1").toString(), sha1(back));

        QCOMPARE(r.ReadFromFile(path), 0);
        r.SetPicture(QStringLiteral("*"), 0, std::nullopt, QString());
        QCOMPARE(r.WriteToFile(path), 0);
        pics = mutagenRead(path).value("APIC").toArray();
        QCOMPARE(pics.size(), 1);
        QCOMPARE(pics[0].toObject().value("desc").toString(), backDesc);
        QCOMPARE(behindTag(readAll(path)), m_audio);
    }

    void unsynchronisation_data() {
        QTest::addColumn<int>("version");
        QTest::newRow("2.2") << 2;
        QTest::newRow("2.3") << 3;
        QTest::newRow("2.4") << 4;
    }
    void unsynchronisation() {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = copyInto(m_mp3, dir.path(), QStringLiteral("u.mp3"));
        TID3v2Tag t;
        t.VersionID = quint8(version);
        t.Unsynchronisation = true;
        const QString title = QString::fromLatin1("A\xFF\xFF\xE0\xFF");
        t.SetText(TID3v2FrameKind::Title, title);
        t.SetPicture(QStringLiteral("image/jpeg"), 3, nastyBytes(), QString());
        QCOMPARE(t.WriteToFile(path), 0);

        const QByteArray file = readAll(path);
        QVERIFY(file.at(5) & 0x80);
        const QByteArray region = file.left(tagSizeOf(file));
        for (qsizetype i = 10; i + 1 < region.size(); ++i)
            QVERIFY2(!(uchar(region[i]) == 0xFF && uchar(region[i + 1]) >= 0xE0),
                     "false synchronisation left in the tag");
        QCOMPARE(behindTag(file), m_audio);

        TID3v2Tag r;
        QCOMPARE(r.ReadFromFile(path), 0);
        QByteArray pic;
        QString mime;
        r.GetPicture(pic, QStringLiteral("*"), mime);
        QCOMPARE(pic, nastyBytes());
        QCOMPARE(r.GetText(TID3v2FrameKind::Title), title);
        TID3v2 text;
        QVERIFY(text.ReadFromFile(path));
        QCOMPARE(text.Title(), title);
        const QJsonObject m = mutagenRead(path);
        QCOMPARE(m.value("TIT2").toString(), title);
        QCOMPARE(m.value("APIC").toArray().at(0).toObject().value("sha1").toString(),
                 sha1(nastyBytes()));
    }

    // Fresh tags round the file up to the cluster size; a tag that shrinks keeps its place
    // and size; UsePadding off writes no padding.
    void padding() {
        QTemporaryDir dir;
        const QString path = copyInto(m_mp3, dir.path(), QStringLiteral("c.mp3"));
        qint64 cluster = QStorageInfo(dir.path()).blockSize();
        if (cluster <= 0 || cluster > 65536)
            cluster = 2048;
        TID3v2Tag t;
        t.SetText(TID3v2FrameKind::Title, QString(400, QLatin1Char('t')));
        QCOMPARE(t.WriteToFile(path), 0);
        QCOMPARE(QFileInfo(path).size() % cluster, 0);
        QVERIFY(t.Padding >= 1 && t.Padding <= cluster);

        TID3v2Tag r;
        QCOMPARE(r.ReadFromFile(path), 0);
        QVERIFY(r.UsePadding);
        const qint64 size = QFileInfo(path).size();
        const qint64 oldTag = r.TagSize;
        r.SetText(TID3v2FrameKind::Title, QStringLiteral("kurz"));
        QCOMPARE(r.WriteToFile(path), 0);
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(tagSizeOf(readAll(path)), oldTag);

        QCOMPARE(r.ReadFromFile(path), 0);
        r.UsePadding = false;
        QCOMPARE(r.WriteToFile(path), 0);
        const QByteArray file = readAll(path);
        QCOMPARE(tagSizeOf(file), qint64(10 + 10 + 5));
        QCOMPARE(behindTag(file), m_audio);
    }

    void emptyFrameListWritesBlankTitle() {
        QTemporaryDir dir;
        const QString path = copyInto(m_mp3, dir.path(), QStringLiteral("e.mp3"));
        TID3v2Tag t;
        QCOMPARE(t.WriteToFile(path), 0);
        TID3v2Tag r;
        QCOMPARE(r.ReadFromFile(path), 0);
        QCOMPARE(int(r.Frames.size()), 1);
        QCOMPARE(r.Frames[0].FrameID, QByteArray("TIT2"));
        QCOMPARE(r.Frames[0].text(), QStringLiteral(" "));
    }

    // Grouped, length-indicated and compressed frames; extended headers.
    void frameFlagsAndExtendedHeaders() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.mp3"));
        // 2.3 with an extended header of 6 bytes and a compressed artist frame (4-byte
        // size and a zlib stream, which is what qCompress gives).
        const QByteArray artist = QByteArray(1, '\0') + QByteArray("Gepackt");
        const QByteArray body23 = be32(6) + QByteArray(6, '\0') +
                                  frame23("TIT2", latin1Text(QStringLiteral("Eins"))) +
                                  frame23("TPE1", qCompress(artist), 0, 0x80);
        QVERIFY(writeAll(path, tag(3, 0x40, body23, 300) + m_audio));
        TID3v2Tag r;
        QCOMPARE(r.ReadFromFile(path), 0);
        QVERIFY(r.ExtendedHeader);
        QCOMPARE(r.GetText(TID3v2FrameKind::Title), QStringLiteral("Eins"));
        QVERIFY(!r.FindFrame("TPE1")->Parsable);
        TID3v2 text;
        QVERIFY(text.ReadFromFile(path));
        QCOMPARE(text.Title(), QStringLiteral("Eins"));
        QCOMPARE(text.Artist(), QString()); // compressed frames are not read as text
        text.SetAlbum(QStringLiteral("Neu"));
        QVERIFY(text.SaveToFile(path));
        QJsonObject m = mutagenRead(path);
        QCOMPARE(m.value("TPE1").toString(), QStringLiteral("Gepackt"));
        QCOMPARE(m.value("TALB").toString(), QStringLiteral("Neu"));
        QCOMPARE(behindTag(readAll(path)), m_audio);

        // 2.4 with an extended header (size includes itself), a grouped title with a data
        // length indicator.
        const QByteArray title = latin1Text(QStringLiteral("Gruppe"));
        const QByteArray body24 =
            syncsafe(6) + QByteArray("\x01\x00", 2) +
            frame24("TIT2", QByteArray(1, '\x07') + syncsafe(quint32(title.size())) + title, 0,
                    0x41);
        QVERIFY(writeAll(path, tag(4, 0x40, body24, 100) + m_audio));
        QCOMPARE(r.ReadFromFile(path), 0);
        QCOMPARE(r.GetText(TID3v2FrameKind::Title), QStringLiteral("Gruppe"));
        QVERIFY(r.FindFrame("TIT2")->Grouped);
        QVERIFY(text.ReadFromFile(path));
        QCOMPARE(text.Title(), QStringLiteral("Gruppe"));
        text.SetArtist(QStringLiteral("B"));
        QVERIFY(text.SaveToFile(path));
        // mutagen does not take off group bytes, so the grouped title is checked here.
        QCOMPARE(mutagenRead(path).value("TPE1").toString(), QStringLiteral("B"));
        QVERIFY(text.ReadFromFile(path));
        QCOMPARE(text.Title(), QStringLiteral("Gruppe"));
        QCOMPARE(text.Artist(), QStringLiteral("B"));
    }

    void writeToStream() {
        QByteArray bytes =
            tag(3, 0, frame23("TIT2", latin1Text(QStringLiteral("x"))), 10) + m_audio;
        QBuffer buf(&bytes);
        QVERIFY(buf.open(QIODevice::ReadWrite));
        TID3v2Tag t;
        QCOMPARE(t.ReadFromStream(buf), 0);
        t.SetText(TID3v2FrameKind::Album, QString(100, QLatin1Char('a')));
        QCOMPARE(t.WriteToStream(buf), 0);
        buf.close();
        QCOMPARE(behindTag(bytes), m_audio);
        QVERIFY(buf.open(QIODevice::ReadOnly));
        QCOMPARE(t.ReadFromStream(buf), 0);
        QCOMPARE(t.GetText(TID3v2FrameKind::Album), QString(100, QLatin1Char('a')));
    }

    // Broken tags: a code, no crash, and the file unchanged unless a write completed.
    void brokenTags_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("saved");
        // WriteToFile after the failed read: it replaces a tag it could not read, but never
        // one whose size it cannot trust.
        QTest::addColumn<int>("writeCode");
        const QByteArray tit2 = frame23("TIT2", latin1Text(QStringLiteral("A")));
        QByteArray huge("ID3\x03\x00\x00", 6);
        huge += syncsafe(50'000'000) + tit2;
        QTest::newRow("tag larger than file") << huge << 6 << QStringLiteral("") << false << 6;
        QByteArray overrun = tit2 + QByteArray("TPE1", 4) + be32(5000) + QByteArray(2, '\0') + "B";
        QTest::newRow("frame larger than tag")
            << tag(3, 0, overrun, 50) << 0 << QStringLiteral("A") << true << 0;
        QTest::newRow("zero-size frame")
            << tag(3, 0, frame23("TPE1", {}) + tit2, 20) << 0 << QStringLiteral("A") << true << 0;
        QByteArray endsFF = frame23("TIT2", QByteArray("\0A\xFF", 3));
        QTest::newRow("unsynchronised, ends on FF")
            << tag(3, 0x80, endsFF) << 0 << QString::fromLatin1("A\xFF") << true << 0;
        QTest::newRow("bogus extended header 2.3")
            << tag(3, 0x40, be32(0x7FFFFFF0) + tit2, 20) << 6 << QStringLiteral("") << false << 0;
        QTest::newRow("bogus extended header 2.4")
            << tag(4, 0x40, syncsafe(2) + frame24("TIT2", latin1Text(QStringLiteral("A"))), 20) << 6
            << QStringLiteral("") << false << 0;
        QTest::newRow("odd-length utf16") << tag(3, 0,
                                                 frame23("TIT2", QByteArray("\x01\xFF\xFE"
                                                                            "A\0B",
                                                                            6)),
                                                 20)
                                          << 0 << QStringLiteral("A") << true << 0;
        QByteArray badSize("ID3\x03\x00\x00\x00\x00\x80\x10", 10);
        QTest::newRow("size not syncsafe")
            << badSize + tit2 << 6 << QStringLiteral("") << false << 6;
        QTest::newRow("version 5") << tag(5, 0, tit2) << 10 << QStringLiteral("") << false << 0;
        QTest::newRow("compressed 2.2")
            << tag(2, 0x40, frame22("TT2", latin1Text(QStringLiteral("A")))) << 11
            << QStringLiteral("") << false << 0;
        QTest::newRow("2.4 frame size not syncsafe")
            << tag(4, 0,
                   frame24("TPE1", latin1Text(QStringLiteral("B"))) +
                       QByteArray("TIT2\x00\x00\x00\x85\x00\x00", 10) + "\0A",
                   30)
            << 0 << QStringLiteral("") << true << 0;
        QTest::newRow("garbage after frames")
            << tag(3, 0, tit2 + QByteArray("\x01\x02zz", 4) + QByteArray(10, 'q')) << 0
            << QStringLiteral("A") << true << 0;
    }
    void brokenTags() {
        QFETCH(QByteArray, head);
        QFETCH(int, code);
        QFETCH(QString, title);
        QFETCH(bool, saved);
        QFETCH(int, writeCode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("b.mp3"));
        const QByteArray before = head + m_audio;
        QVERIFY(writeAll(path, before));

        TID3v2Tag t;
        QCOMPARE(t.ReadFromFile(path), code);
        TID3v2 text;
        QVERIFY(text.ReadFromFile(path));
        QVERIFY(text.Exists);
        QCOMPARE(text.Title(), title);
        text.SetArtist(QStringLiteral("Neu"));
        QCOMPARE(text.SaveToFile(path), saved);
        const QByteArray after = readAll(path);
        if (!saved) {
            QCOMPARE(after, before);
            QCOMPARE(t.WriteToFile(path), writeCode);
            if (writeCode != 0)
                QCOMPARE(readAll(path), before);
            else
                QVERIFY(readAll(path).endsWith(m_audio));
        } else {
            QVERIFY(after.endsWith(m_audio));
            TID3v2 again;
            QVERIFY(again.ReadFromFile(path));
            QCOMPARE(again.Artist(), QStringLiteral("Neu"));
            QCOMPARE(again.Title(), title);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A rewrite that runs out of space leaves the original as it was and no temporary file.
    // Needs root to mount a small tmpfs; skipped otherwise.
    void diskFullDuringRewrite() {
        QTemporaryDir dir;
        const QString mnt = dir.filePath(QStringLiteral("small"));
        // Declared after the folder, so it is unmounted before the folder is removed,
        // whichever check fails.
        FolderGuards::TmpfsMount small(mnt, "size=400k");
        if (!small.ok())
            QSKIP("cannot mount a small tmpfs here");

        const QString big = makeMp3(dir.path(), QStringLiteral("big.mp3"), 15.0);
        QVERIFY(!big.isEmpty());
        QVERIFY(QFileInfo(big).size() > 210 * 1024);
        const QString path = copyInto(big, mnt, QStringLiteral("d.mp3"));
        QVERIFY(!path.isEmpty());
        const QByteArray before = readAll(path);

        TID3v2 text;
        text.SetTitle(QStringLiteral("Voll"));
        QVERIFY(!text.SaveToFile(path));
        QCOMPARE(readAll(path), before);
        QCOMPARE(QDir(mnt).entryList(QDir::Files | QDir::Hidden), QStringList{"d.mp3"});

        TID3v2Tag t;
        t.SetText(TID3v2FrameKind::Title, QStringLiteral("Voll"));
        const int r = t.WriteToFile(path);
        QVERIFY2(r == 7 || r == 2, qPrintable(QString::number(r)));
        QCOMPARE(readAll(path), before);
        QCOMPARE(QDir(mnt).entryList(QDir::Files | QDir::Hidden), QStringList{"d.mp3"});
    }

    // A read-only file is tagged by replacing it whole, even when the new tag would fit
    // in place, and keeps its permissions.
    void readOnlyFileTagged() {
        QTemporaryDir dir;
        const QString path = copyInto(m_mp3, dir.path(), QStringLiteral("r.mp3"));
        TID3v2Tag t;
        t.SetText(TID3v2FrameKind::Title, QStringLiteral("Eins"));
        QCOMPARE(t.WriteToFile(path), 0);
        const qint64 size = QFileInfo(path).size();
        // Same size again: a writable file is written in place.
        t.SetText(TID3v2FrameKind::Title, QStringLiteral("Zwei"));
        const ino_t before = inodeOf(path);
        QCOMPARE(t.WriteToFile(path), 0);
        QCOMPARE(inodeOf(path), before);

        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(path, readOnly));
        t.SetText(TID3v2FrameKind::Title, QStringLiteral("Drei"));
        QCOMPARE(t.WriteToFile(path), 0);
        QVERIFY(inodeOf(path) != before);
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(QFile::permissions(path) & 0x7077, readOnly & 0x7077);
        TID3v2Tag r;
        QCOMPARE(r.ReadFromFile(path), 0);
        QCOMPARE(r.GetText(TID3v2FrameKind::Title), QStringLiteral("Drei"));
        QCOMPARE(behindTag(readAll(path)), m_audio);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.mp3"});
    }

    // No new file can be made in a folder that takes none: code 2, file unchanged.
    void writeProtectedFolder() {
        QTemporaryDir dir;
        const QString path = copyInto(m_mp3, dir.path(), QStringLiteral("g.mp3"));
        FolderGuards::WriteProtectedFolder locked(dir.path());
        if (!locked.ok())
            QSKIP("no way to make a folder unwritable here");
        TID3v2Tag t;
        t.SetText(TID3v2FrameKind::Title, QStringLiteral("Gesperrt"));
        QCOMPARE(t.WriteToFile(path), 2);
        QCOMPARE(readAll(path), m_audio);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"g.mp3"});
    }

    void missingFile() {
        QTemporaryDir dir;
        TID3v2Tag t;
        QCOMPARE(t.ReadFromFile(dir.filePath(QStringLiteral("fehlt.mp3"))), 1);
        QCOMPARE(t.WriteToFile(dir.filePath(QStringLiteral("fehlt.mp3"))), 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("fehlt.mp3"))));
    }
};

QTEST_GUILESS_MAIN(TestId3v2Tag)
#include "tst_id3v2tag.moc"
