#include "metadata/coverfiles.h"
#include "support/audiofixtures.h"
#include "support/folderguards.h"
#include "support/id3v2fixtures.h"
#include "support/imagefixtures.h"
#include "support/recordingprompter.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace AudioFixtures;
using namespace Id3v2Fixtures;

namespace {

QString sha1(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// The bytes behind the tag: the audio that no cover change may touch.
QByteArray audioOf(const QString &path) {
    const QByteArray file = readAll(path);
    return file.mid(tagSizeOf(file));
}

QJsonArray pictures(const QString &path) {
    return mutagenRead(path).value(QStringLiteral("APIC")).toArray();
}

QStringList descriptions(const QString &path) {
    QStringList out;
    for (const QJsonValue &p : pictures(path))
        out << p.toObject().value(QStringLiteral("desc")).toString();
    return out;
}

// A picture that starts like a JPEG and then is nothing.
const QByteArray DamagedPicture =
    QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11) + QByteArray(300, '\x5a');

} // namespace

class TestCoverFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!m_mp3.isEmpty(), "lame made no MP3");
        QVERIFY(QFileInfo(python()).isExecutable());
    }

    // The picture goes into MP3 files of every kind of tag; the rest of the tag and the
    // audio stay as they were.
    void writeIntoMp3_data() {
        QTest::addColumn<QString>("setup"); // mutagen script body, empty: no tag at all
        QTest::addColumn<int>("version");   // of the tag before (0: none) and after
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("description"); // of the one picture afterwards
        QTest::addColumn<QStringList>("frames");  // every frame afterwards
        const QString v24 =
            QStringLiteral("from mutagen.id3 import PRIV\n"
                           "t.add(TXXX(encoding=3, desc='Stimmung', text=['ruhig']))\n"
                           "t.add(PRIV(owner='zelvanore.example', data=b'geheim'))\n"
                           "t.save(sys.argv[1], v2_version=4)\n");
        const QString v23Picture = QStringLiteral(
            "t.add(APIC(encoding=0, mime='image/png', type=3, desc='Vorne', data=b'alt'))\n"
            "t.save(sys.argv[1], v2_version=3)\n");
        const QStringList tagFrames{"APIC:",        "COMM::eng", "PRIV:zelvanore.example:geheim",
                                    "TALB",         "TCON",      "TDRC",
                                    "TIT2",         "TPE1",      "TRCK",
                                    "TXXX:Stimmung"};
        QTest::newRow("v2.4 tag with other frames")
            << v24 << 4 << EncodedPicture("JPEG") << "" << tagFrames;
        QTest::newRow("v2.3 tag whose picture is replaced")
            << v23Picture << 3 << EncodedPicture("JPEG") << "Vorne"
            << QStringList{"APIC:Vorne", "COMM::eng", "TALB", "TCON",
                           "TDRC",       "TIT2",      "TPE1", "TRCK"};
        QTest::newRow("no tag, a PNG")
            << "" << 0 << EncodedPicture("PNG") << "" << QStringList{"APIC:"};
    }
    void writeIntoMp3() {
        QFETCH(QString, setup);
        QFETCH(int, version);
        QFETCH(QByteArray, picture);
        QTemporaryDir dir;
        const QString path = copyInto(m_mp3, dir.path(), QStringLiteral("lied.mp3"));
        if (!setup.isEmpty()) {
            QVERIFY(mutagenWrite(path, version, 1, "Titel", "Band", "Platte", "3", "1999", "Rock",
                                 "Notiz"));
            QVERIFY(mutagenDo(path, setup));
        }
        const QByteArray audio = audioOf(path);
        const QJsonObject before = mutagenRead(path);

        // Files that are no MP3 or missing are left alone.
        const QString wav = dir.filePath(QStringLiteral("ton.wav"));
        QVERIFY(writeSineWav(wav, 0.1));
        const QByteArray wavBytes = readAll(wav);
        const TCoverFilesReport report =
            WriteCoverToMp3s(picture, {path, wav, dir.filePath(QStringLiteral("weg.mp3"))});
        QCOMPARE(report.failures, QStringList());
        QCOMPARE(report.changedFiles, QStringList{path});
        QCOMPARE(readAll(wav), wavBytes);

        const QJsonObject after = mutagenRead(path);
        QCOMPARE(after.value(QStringLiteral("version")).toInt(), version == 0 ? 3 : version);
        const QJsonArray apic = after.value(QStringLiteral("APIC")).toArray();
        QCOMPARE(apic.size(), 1);
        const QJsonObject p = apic.first().toObject();
        QCOMPARE(p.value(QStringLiteral("mime")).toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(p.value(QStringLiteral("type")).toInt(), 0);
        QTEST(p.value(QStringLiteral("desc")).toString(), "description");
        // A JPEG is stored as it came; anything else as a JPEG made from it.
        const QByteArray stored = CoverJpegBytes(picture);
        QVERIFY(stored.startsWith("\xff\xd8\xff"));
        QCOMPARE(p.value(QStringLiteral("sha1")).toString(), sha1(stored));
        if (picture.startsWith("\xff\xd8"))
            QCOMPARE(stored, picture);

        QStringList frames;
        for (const QJsonValue &f : after.value(QStringLiteral("frames")).toArray())
            frames << f.toString();
        QTEST(frames, "frames");
        for (const char *text : {"TIT2", "TPE1", "TALB", "TRCK", "TCON"})
            QCOMPARE(after.value(QLatin1String(text)), before.value(QLatin1String(text)));
        QCOMPARE(audioOf(path), audio);
    }

    // "Cover löschen": the answer picks what goes; the folder files go together, and in an
    // MP3 only the picture with an empty description.
    void erase_data() {
        QTest::addColumn<int>("button"); // pressed in the question
        QTest::addColumn<QStringList>("folderBefore");
        QTest::addColumn<QStringList>("folderAfter");
        QTest::addColumn<QStringList>("picturesAfter"); // before: "" and "Hinten"
        const QStringList both{"AlbumArtSmall.jpg", "Folder.jpg"};
        const QStringList pictures{"", "Hinten"};
        QTest::newRow("MP3 and folder") << 2 << both << QStringList() << QStringList{"Hinten"};
        QTest::newRow("folder only") << 3 << both << QStringList() << pictures;
        QTest::newRow("folder only, only the small one")
            << 3 << QStringList{"AlbumArtSmall.jpg"} << QStringList() << pictures;
        QTest::newRow("MP3 only") << 4 << both << both << QStringList{"Hinten"};
        QTest::newRow("cancelled") << 1 << both << both << pictures;
    }
    void erase() {
        QFETCH(int, button);
        QFETCH(QStringList, folderBefore);
        QTemporaryDir dir;
        const QString path = copyInto(m_mp3, dir.path(), QStringLiteral("lied.mp3"));
        QVERIFY(mutagenWrite(path, 3, 0, "Titel", "Band", "Platte", "1", "2001", "Pop", ""));
        QVERIFY(mutagenDo(
            path, QStringLiteral("t.add(APIC(encoding=0, mime='image/jpeg', type=3, desc='', "
                                 "data=b'vorne'))\n"
                                 "t.add(APIC(encoding=0, mime='image/jpeg', type=4, "
                                 "desc='Hinten', data=b'hinten'))\n"
                                 "t.save(sys.argv[1], v2_version=3)\n")));
        QCOMPARE(descriptions(path), (QStringList{"", "Hinten"}));
        for (const QString &name : folderBefore)
            QVERIFY(writeAll(dir.filePath(name), EncodedPicture("JPEG")));
        const QByteArray audio = audioOf(path);

        RecordingPrompter prompter;
        prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(button, false));
        const TCoverErase which = AskCoverErase(prompter);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown.first().text,
                 QStringLiteral("\rWelche Cover sollen gelöscht werden?\r\r- Beide Cover, in MP3 "
                                "Dateien und die im Ordner.\r- Nur die Ordner-Cover.\r- Nur die "
                                "Cover in MP3-Dateien."));
        QCOMPARE(prompter.shown.first().choices.mid(0, 4),
                 (QStringList{"Abbrechen", "MP3+Ordner-Cover", "Nur Ordner-Cover", "Nur in MP3"}));
        const TCoverFilesReport report = EraseCovers({path}, which);
        QCOMPARE(report.failures, QStringList());

        QStringList folderAfter =
            QDir(dir.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
        QTEST(folderAfter, "folderAfter");
        QTEST(descriptions(path), "picturesAfter");
        QFETCH(QStringList, picturesAfter);
        QCOMPARE(report.changedFiles,
                 picturesAfter.size() == 2 ? QStringList() : QStringList{path});
        QCOMPARE(audioOf(path), audio);
    }

    // "Cover aus MP3 in Ordner schreiben" writes both files as JPEG, replacing older ones.
    void writeToFolder() {
        QTemporaryDir dir;
        QVERIFY(writeAll(dir.filePath(QStringLiteral("Folder.jpg")), "alt"));
        const QByteArray png = EncodedPicture("PNG", QSize(60, 60), Qt::blue);
        const TCoverFilesReport report = WriteCoverToFolder(png, dir.path());
        QCOMPARE(report.failures, QStringList());
        for (const QString &name :
             {QStringLiteral("Folder.jpg"), QStringLiteral("AlbumArtSmall.jpg")}) {
            QImage image;
            QVERIFY(image.load(dir.filePath(name), "JPEG"));
            QCOMPARE(image.size(), QSize(60, 60));
            QVERIFY(qAbs(image.pixelColor(30, 30).blue() - 255) < 8);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A picture that cannot be read, or is too large, is never stored anywhere.
    void refusedPicture_data() {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged JPEG") << DamagedPicture << "Das Bild kann nicht gelesen werden.";
        QTest::newRow("an error page")
            << QByteArray("<html><body>404</body></html>") << "Das Bild kann nicht gelesen werden.";
        QTest::newRow("empty") << QByteArray() << "Das Bild kann nicht gelesen werden.";
        QTest::newRow("too many bytes")
            << QByteArray(MaxCoverBytes + 1, '\xff') << "Das Bild ist zu groß.";
        QImage wide(MaxCoverSide + 1, 2, QImage::Format_Mono);
        wide.fill(0);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(wide.save(&buffer, "PNG"));
        QTest::newRow("too wide") << png << "Das Bild ist zu groß.";
    }
    void refusedPicture() {
        QFETCH(QByteArray, picture);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = copyInto(m_mp3, dir.path(), QStringLiteral("lied.mp3"));
        const QByteArray mp3 = readAll(path);

        QString error;
        QVERIFY(CoverJpegBytes(picture, &error).isEmpty());
        QCOMPARE(error, reason);
        QCOMPARE(WriteCoverToMp3s(picture, {path}).failures, QStringList{reason});
        QCOMPARE(WriteCoverToFolder(picture, dir.path()).failures, QStringList{reason});
        const QString small = dir.filePath(QStringLiteral("AlbumArtSmall.jpg"));
        QVERIFY(!SaveFolderCoverFile(picture, small, &error));
        QCOMPARE(error, reason);
        QCOMPARE(readAll(path), mp3);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"lied.mp3"});
    }

    // The downloader's folder: missing -> create, change or cancel; unwritable -> refused.
    void prepareFolder_data() {
        QTest::addColumn<int>("button"); // 0: the folder exists
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("result"); // relative to the test folder
        QTest::newRow("exists") << 0 << true << "Musik/";
        QTest::newRow("create") << 2 << true << "Neu/Album/";
        QTest::newRow("change") << 3 << true << "Musik/";
        QTest::newRow("change, then cancel the choice") << 3 << false << "Neu/Album";
        QTest::newRow("cancel") << 1 << false << "Neu/Album";
    }
    void prepareFolder() {
        QFETCH(int, button);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Musik")));
        QString folder =
            dir.filePath(button == 0 ? QStringLiteral("Musik") : QStringLiteral("Neu/Album"));
        const bool chooseNothing = QString::fromLatin1(QTest::currentDataTag()).contains("then");
        RecordingPrompter prompter;
        if (button != 0)
            prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(button, false));
        QStringList offered;
        const bool ok = PrepareCoverFolder(folder, prompter, [&](const QString &current) {
            offered << current;
            return chooseNothing ? QString() : dir.filePath(QStringLiteral("Musik"));
        });
        QTEST(ok, "ok");
        QFETCH(QString, result);
        QCOMPARE(folder, dir.path() + QLatin1Char('/') + result);
        QCOMPARE(prompter.errors(), QStringList());
        if (button == 0) {
            QVERIFY(prompter.shown.isEmpty());
        } else {
            QCOMPARE(prompter.shown.first().text,
                     QStringLiteral("Der Ordner \"%1\" ist nicht vorhanden!\r\rWas möchten Sie "
                                    "tun?\r\rOrdner anlegen?\rOrdner wechseln?\rSpeichern "
                                    "abbrechen?")
                         .arg(dir.filePath(QStringLiteral("Neu/Album"))));
            QCOMPARE(prompter.shown.first().choices.mid(0, 3),
                     (QStringList{"Abbrechen", "Anlegen", "Wechseln"}));
        }
        QCOMPARE(offered.size(), button == 3 ? 1 : 0);
    }

    // A folder that takes no files: the user is told and nothing is written.
    void unwritableFolder() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Album"));
        QVERIFY(QDir().mkpath(folder));
        FolderGuards::WriteProtectedFolder guard(folder);
        if (!guard.ok())
            QSKIP("needs root to make a folder unwritable");
        RecordingPrompter prompter;
        QString chosen = folder;
        QVERIFY(!PrepareCoverFolder(chosen, prompter, {}));
        QCOMPARE(prompter.errors().size(), 1);
        QVERIFY(prompter.errors().first().contains(QStringLiteral("schreibgeschützt")));
        const TCoverFilesReport report = WriteCoverToFolder(EncodedPicture("JPEG"), folder);
        QCOMPARE(report.failures.size(), 2);
        QVERIFY(report.failures.first().contains(QStringLiteral("AlbumArtSmall.jpg")));
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

private:
    QTemporaryDir m_fixtures;
    QString m_mp3 = makeMp3(m_fixtures.path(), QStringLiteral("sine.mp3"), 0.5);
};

QTEST_GUILESS_MAIN(TestCoverFiles)
#include "tst_coverfiles.moc"
