#include "outside/audioencoderfeed.h"
#include "outside/cddisc.h"
#include "outside/cuesheet.h"
#include "support/audiofixtures.h"
#include "support/cdimagefixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace CdImageFixtures;

namespace {

QByteArray readWhole(CdTrackReader &reader, qint64 block) {
    QByteArray all;
    for (;;) {
        const QByteArray piece = reader.read(block);
        if (piece.isEmpty())
            break;
        all += piece;
    }
    return all;
}

Disc threeTracks() {
    Disc d;
    d.title = QStringLiteral("Grüße aus Köln");
    d.performer = QStringLiteral("Die Ärzte");
    d.genre = QStringLiteral("Rock");
    d.date = QStringLiteral("1998");
    d.tracks = {{100, 440, true, 0, QStringLiteral("Schrei nach Liebe"), {}},
                {80, 660, true, 30, QStringLiteral("Männer sind Schweine"), {}},
                {120, 880, true, 0, QStringLiteral("Zu spät"), QStringLiteral("Bela B.")}};
    return d;
}

} // namespace

class TestCdImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cueTimes_data();
    void cueTimes();
    void sheetErrors_data();
    void sheetErrors();
    void sheetTextsAndSkippedLines();
    void tocOfImage();
    void tracksReadAsInTheBin_data();
    void tracksReadAsInTheBin();
    void dataTrackIsNotReadAsAudio();
    void truncatedBinFailsTheRead();
    void dataFilesStayBesideTheSheet();
    void missingBinIsReported();
    void waveAndMotorolaFiles();
    void pregapLinesAreSilence();
    void trackFeedsLame();
};

void TestCdImage::cueTimes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("frames");
    QTest::newRow("zero") << "00:00:00" << 0;
    QTest::newRow("two seconds") << "00:02:00" << 150;
    QTest::newRow("mixed") << "03:25:74" << (3 * 60 + 25) * 75 + 74;
    QTest::newRow("frame 75") << "00:00:75" << -1;
    QTest::newRow("second 60") << "00:60:00" << -1;
    QTest::newRow("two parts") << "01:02" << -1;
    QTest::newRow("words") << "aa:bb:cc" << -1;
    QTest::newRow("negative") << "-1:00:00" << -1;
}

void TestCdImage::cueTimes() {
    QFETCH(QString, text);
    QFETCH(int, frames);
    QCOMPARE(parseCueTime(text), frames);
}

void TestCdImage::sheetErrors_data() {
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("empty") << QByteArray() << "keinen Track";
    QTest::newRow("only garbage") << QByteArray("\x01\x02 hallo\nFOO BAR\n") << "keinen Track";
    QTest::newRow("track before file")
        << QByteArray("TRACK 01 AUDIO\n INDEX 01 00:00:00\n") << "vor der ersten FILE";
    QTest::newRow("no index 01")
        << QByteArray("FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 00 00:00:00\n")
        << "keine INDEX 01";
    QTest::newRow("backwards") << QByteArray(
                                      "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 01 00:10:00\n"
                                      "TRACK 02 AUDIO\n INDEX 01 00:05:00\n")
                               << "rückwärts";
    QTest::newRow("numbers not rising")
        << QByteArray("FILE \"a.bin\" BINARY\nTRACK 02 AUDIO\n INDEX 01 00:00:00\n"
                      "TRACK 02 AUDIO\n INDEX 01 00:05:00\n")
        << "Tracknummer";
    QTest::newRow("unknown mode")
        << QByteArray("FILE \"a.bin\" BINARY\nTRACK 01 VIDEO\n INDEX 01 00:00:00\n") << "Trackart";
}

void TestCdImage::sheetErrors() {
    QFETCH(QByteArray, sheet);
    QFETCH(QString, errorPart);
    const CueSheet parsed = parseCueSheet(sheet);
    QVERIFY(!parsed.ok());
    QVERIFY2(parsed.error.contains(errorPart), qPrintable(parsed.error));
}

void TestCdImage::sheetTextsAndSkippedLines() {
    // Latin-1 umlauts, a UTF-8 sheet with text beyond Latin-1, unquoted titles and lines
    // no image tool writes.
    const QByteArray latin1 = QStringLiteral("PERFORMER \"Björk\"\r\nTITLE Homogenic Live\r\n"
                                             "FILE \"x.bin\" BINARY\r\nBOGUS LINE\r\n"
                                             "TRACK 01 AUDIO\r\n TITLE \"Jóga\"\r\n"
                                             " INDEX 01 00:00:00\r\n INDEX 07 zz\r\n")
                                  .toLatin1();
    CueSheet s = parseCueSheet(latin1);
    QVERIFY2(s.ok(), qPrintable(s.error));
    QCOMPARE(s.performer, QStringLiteral("Björk"));
    QCOMPARE(s.title, QStringLiteral("Homogenic Live"));
    QCOMPARE(s.tracks.size(), 1);
    QCOMPARE(s.tracks.first().title, QStringLiteral("Jóga"));
    QCOMPARE(s.skippedLines.size(), 2);
    QVERIFY(s.skippedLines.first().startsWith(QStringLiteral("Zeile 4:")));

    const QByteArray utf8 = "\xEF\xBB\xBFTITLE \"\xE6\x9D\xB1\xE4\xBA\xAC \xE2\x82\xAC\"\n"
                            "FILE \"x.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 01 00:00:00\n";
    s = parseCueSheet(utf8);
    QVERIFY(s.ok());
    QCOMPARE(s.title, QStringLiteral("東京 €"));
}

void TestCdImage::tocOfImage() {
    QTemporaryDir dir;
    Disc d = threeTracks();
    const QString cue = writeImage(dir.path(), QStringLiteral("disc"), d);
    QVERIFY(!cue.isEmpty());
    int error = -1;
    QString message;
    auto disc = CdDisc::open(cue, &error, &message);
    QVERIFY2(disc, qPrintable(message));
    QCOMPARE(error, AudioError::Ok);
    QVERIFY(disc->isReady());
    QVERIFY(disc->driveInfo().isImage);
    QVERIFY(disc->driveInfo().readsAudio);
    QVERIFY(!disc->door(CdDisc::Door::Open));
    const QList<CdTocEntry> toc = disc->toc();
    QCOMPARE(toc.size(), 3);
    QCOMPARE(toc[0].startLba, 0);
    QCOMPARE(toc[0].sectors, 100 + 30); // the next track's pause is read with it
    QCOMPARE(toc[1].startLba, 130);
    QCOMPARE(toc[1].pregapSectors, 30);
    QCOMPARE(toc[1].sectors, 80);
    QCOMPARE(toc[2].startLba, 210);
    QCOMPARE(toc[2].sectors, 120);
    QCOMPARE(disc->leadoutLba(), 330);
    const QStringList text = disc->cdText();
    QCOMPARE(text.value(0), QStringLiteral("TITLE0=Grüße aus Köln"));
    QVERIFY(text.contains(QStringLiteral("PERFORMER0=Die Ärzte")));
    QVERIFY(text.contains(QStringLiteral("GENRE0=Rock")));
    QVERIFY(text.contains(QStringLiteral("TITLE2=Männer sind Schweine")));
    QVERIFY(text.contains(QStringLiteral("PERFORMER3=Bela B.")));
}

void TestCdImage::tracksReadAsInTheBin_data() {
    QTest::addColumn<qint64>("block");
    QTest::newRow("one second") << qint64(CdBytesPerSecond);
    QTest::newRow("a sector") << qint64(CdSectorBytes);
    QTest::newRow("odd size") << qint64(10001);
}

void TestCdImage::tracksReadAsInTheBin() {
    QFETCH(qint64, block);
    QTemporaryDir dir;
    const Disc d = threeTracks();
    auto disc = CdDisc::open(writeImage(dir.path(), QStringLiteral("disc"), d), nullptr);
    QVERIFY(disc);
    for (int i = 0; i < 3; ++i) {
        int error = -1;
        auto reader = disc->openTrack(i, {}, &error);
        QVERIFY(reader);
        QCOMPARE(reader->info().freq, 44100);
        const QByteArray got = readWhole(*reader, block);
        QCOMPARE(reader->errorGetCode(), AudioError::Ok);
        QCOMPARE(got.size(), reader->lengthBytes());
        QVERIFY2(got == trackBytes(d, i), qPrintable(QString::number(i)));
    }
}

void TestCdImage::dataTrackIsNotReadAsAudio() {
    QTemporaryDir dir;
    Disc d;
    d.tracks = {{90, 440, true, 0, {}, {}}, {60, 0, false, 0, {}, {}}};
    auto disc = CdDisc::open(writeImage(dir.path(), QStringLiteral("mixed"), d), nullptr);
    QVERIFY(disc);
    QCOMPARE(disc->toc().size(), 2);
    QVERIFY(!disc->toc()[1].audio);
    QCOMPARE(disc->toc()[0].sectors, 90);
    QVERIFY(disc->cdText().isEmpty());
    int error = 0;
    QVERIFY(!disc->openTrack(1, {}, &error));
    QCOMPARE(error, AudioError::NotAvailable);
    auto reader = disc->openTrack(0, {}, &error);
    QCOMPARE(readWhole(*reader, CdBytesPerSecond), trackBytes(d, 0));
}

void TestCdImage::truncatedBinFailsTheRead() {
    QTemporaryDir dir;
    const Disc d = threeTracks();
    const QString cue = writeImage(dir.path(), QStringLiteral("cut"), d);
    // Cut the BIN in the middle of the first track.
    QVERIFY(QFile::resize(dir.filePath(QStringLiteral("cut.bin")), 50 * CdSectorBytes + 100));
    auto disc = CdDisc::open(cue, nullptr);
    QVERIFY(disc);
    auto reader = disc->openTrack(0, {}, nullptr);
    QVERIFY(reader);
    QByteArray got;
    qint64 n = 0;
    while ((n = reader->read(got.size() % 3 ? 9000 : CdBytesPerSecond).size()) > 0)
        got += QByteArray(n, 'x');
    QCOMPARE(reader->errorGetCode(), AudioError::FileForm);
    QVERIFY(reader->errorText().contains(QStringLiteral("Sektor 50")));
    QCOMPARE(reader->position(), 50 * CdSectorBytes);
    // The tracks beyond the cut cannot be read at all.
    auto last = disc->openTrack(2, {}, nullptr);
    QVERIFY(!last || last->read(CdBytesPerSecond).isEmpty());
}

void TestCdImage::dataFilesStayBesideTheSheet() {
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("rips"))));
    Disc d;
    d.tracks = {{75, 440, true, 0, {}, {}}};
    QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("secret.bin")), binBytes(d)));
    // A sheet naming a file outside its folder reads the one beside it, of the same name.
    const QByteArray sheet = "FILE \"../secret.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 01 00:00:00\n";
    const QString cue = dir.filePath(QStringLiteral("rips/a.cue"));
    QVERIFY(AudioFixtures::writeAll(cue, sheet));
    int error = 0;
    QString message;
    QVERIFY(!CdDisc::open(cue, &error, &message));
    QCOMPARE(error, AudioError::FileOpen);
    QVERIFY(message.contains(QStringLiteral("../secret.bin")));
    // A Windows path and a name that differs from the BIN: the BIN named like the sheet.
    QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("rips/a.bin")), binBytes(d)));
    QVERIFY(AudioFixtures::writeAll(
        cue, "FILE \"C:\\Rips\\Album (Disc 1).bin\" BINARY\nTRACK 01 AUDIO\n INDEX 01 00:00:00\n"));
    auto disc = CdDisc::open(cue, &error, &message);
    QVERIFY2(disc, qPrintable(message));
    QCOMPARE(readWhole(*disc->openTrack(0, {}, nullptr), CdBytesPerSecond), trackBytes(d, 0));
}

void TestCdImage::missingBinIsReported() {
    QTemporaryDir dir;
    const QString cue = writeImage(dir.path(), QStringLiteral("gone"), threeTracks());
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("gone.bin"))));
    int error = 0;
    QString message;
    QVERIFY(!CdDisc::open(cue, &error, &message));
    QCOMPARE(error, AudioError::FileOpen);
    QCOMPARE(message, QStringLiteral("Die Datei \"gone.bin\" der CUE-Datei \"gone.cue\" wurde "
                                     "nicht gefunden."));
    QVERIFY(!CdDisc::open(dir.filePath(QStringLiteral("none.cue")), &error, &message));
    QCOMPARE(error, AudioError::FileOpen);
}

void TestCdImage::waveAndMotorolaFiles() {
    QTemporaryDir dir;
    Disc d;
    d.tracks = {{75, 440, true, 0, {}, {}}, {60, 550, true, 0, {}, {}}};
    const QByteArray pcm = binBytes(d);
    // A WAV with an extra chunk before its data.
    QByteArray wav("RIFF\0\0\0\0WAVEfmt ", 16);
    char fmt[20];
    qToLittleEndian<quint32>(16, fmt);
    qToLittleEndian<quint16>(1, fmt + 4);
    qToLittleEndian<quint16>(2, fmt + 6);
    qToLittleEndian<quint32>(44100, fmt + 8);
    qToLittleEndian<quint32>(176400, fmt + 12);
    qToLittleEndian<quint16>(4, fmt + 16);
    qToLittleEndian<quint16>(16, fmt + 18);
    wav.append(fmt, 20);
    wav.append("LIST\x04\0\0\0abcd", 12);
    char size[4];
    qToLittleEndian<quint32>(quint32(pcm.size()), size);
    wav.append("data", 4).append(size, 4).append(pcm);
    QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("w.wav")), wav));
    const QByteArray body =
        "TRACK 01 AUDIO\n INDEX 01 00:00:00\nTRACK 02 AUDIO\n INDEX 01 00:01:00\n";
    QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("w.cue")),
                                    "FILE \"w.wav\" WAVE\n" + body));
    QByteArray swapped = pcm;
    for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("m.bin")), swapped));
    QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("m.cue")),
                                    "FILE \"m.bin\" MOTOROLA\n" + body));
    for (const char *name : {"w.cue", "m.cue"}) {
        QString message;
        auto disc = CdDisc::open(dir.filePath(QString::fromLatin1(name)), nullptr, &message);
        QVERIFY2(disc, qPrintable(message));
        QCOMPARE(disc->toc().size(), 2);
        for (int i = 0; i < 2; ++i)
            QVERIFY2(readWhole(*disc->openTrack(i, {}, nullptr), 5000) == trackBytes(d, i), name);
    }
    // A WAV that is not CD audio is refused with a reason.
    qToLittleEndian<quint32>(48000, wav.data() + 24);
    QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("w.wav")), wav));
    int error = 0;
    QString message;
    QVERIFY(!CdDisc::open(dir.filePath(QStringLiteral("w.cue")), &error, &message));
    QCOMPARE(error, AudioError::FileForm);
    QVERIFY(message.contains(QStringLiteral("kein CD-Audio")));
}

void TestCdImage::pregapLinesAreSilence() {
    // PREGAP adds a pause no file holds; it is read as silence at the end of track 1.
    QTemporaryDir dir;
    Disc d;
    d.tracks = {{75, 440, true, 0, {}, {}}, {75, 550, true, 0, {}, {}}};
    QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("p.bin")), binBytes(d)));
    QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("p.cue")),
                                    "FILE \"p.bin\" BINARY\nTRACK 01 AUDIO\n INDEX 01 00:00:00\n"
                                    "TRACK 02 AUDIO\n PREGAP 00:00:10\n INDEX 01 00:01:00\n"));
    auto disc = CdDisc::open(dir.filePath(QStringLiteral("p.cue")), nullptr);
    QVERIFY(disc);
    QCOMPARE(disc->toc()[1].startLba, 85);
    QCOMPARE(disc->toc()[1].pregapSectors, 10);
    QCOMPARE(disc->leadoutLba(), 160);
    const QByteArray first = readWhole(*disc->openTrack(0, {}, nullptr), CdBytesPerSecond);
    QCOMPARE(first, trackBytes(d, 0) + QByteArray(10 * CdSectorBytes, '\0'));
    QCOMPARE(readWhole(*disc->openTrack(1, {}, nullptr), CdBytesPerSecond), trackBytes(d, 1));
}

void TestCdImage::trackFeedsLame() {
    // A CD track goes to lame's standard input like a decoded file.
    QTemporaryDir dir;
    Disc d;
    d.tracks = {{150, 440, true, 0, {}, {}}};
    auto disc = CdDisc::open(writeImage(dir.path(), QStringLiteral("l"), d), nullptr);
    QVERIFY(disc);
    auto reader = disc->openTrack(0, {}, nullptr);
    AudioEncoderFeed feed(*reader);
    const QString mp3 = dir.filePath(QStringLiteral("l.mp3"));
    QVERIFY(
        feed.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-"), mp3}));
    QVERIFY(feed.run(CdBytesPerSecond, {}));
    QCOMPARE(feed.bytesWritten(), 150 * CdSectorBytes);
    QVERIFY(QFileInfo(mp3).size() > 1000);
}

QTEST_GUILESS_MAIN(TestCdImage)
#include "tst_cdimage.moc"
