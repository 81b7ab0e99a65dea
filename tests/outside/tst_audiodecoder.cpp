#include "outside/audiodecoder.h"
#include "outside/audiolibrarycheck.h"
#include "outside/audiowavheader.h"
#include "outside/libraryversions.h"
#include "support/audiofixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

extern "C" {
#include <libavformat/version.h>
}
#include <cdio/version.h>

#include <cmath>
#include <sys/resource.h>

class TestAudioDecoder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void decodesEveryKind_data();
    void decodesEveryKind();
    void brokenFiles_data();
    void brokenFiles();
    void hugeChunkSizeStaysSmall();
    void pcmHeaderLimits_data();
    void pcmHeaderLimits();
    void truncatedFileEndsEarly();
    void fileCutWhileDecoding();
    void seekAndRestart();
    void oggTags();
    void mp3AndM4aTags();
    void wavHeader();
    void libraryCheck();

private:
    QString fixture(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

void TestAudioDecoder::initTestCase() {
    QVERIFY(dir.isValid());
    const QStringList stereo{"-ac", "2"};
    struct F {
        const char *name;
        QStringList args;
    } fixtures[] = {
        {"stereo.wav", stereo},
        {"mono22.wav", {"-ac", "1", "-ar", "22050"}},
        {"mono8.wav", {"-ac", "1", "-c:a", "pcm_u8"}},
        {"stereo.aiff", stereo},
        {"stereo.mp3", stereo + QStringList{"-c:a", "libmp3lame", "-b:a", "128k"}},
        {"stereo.ogg", stereo + QStringList{"-c:a", "libvorbis"}},
        {"stereo.wma", stereo + QStringList{"-c:a", "wmav2"}},
        {"stereo.aac", stereo + QStringList{"-c:a", "aac", "-f", "adts"}},
        {"stereo.mp4", stereo + QStringList{"-c:a", "aac"}},
        {"stereo.m4a", stereo + QStringList{"-c:a", "aac"}},
    };
    for (const F &f : fixtures)
        QVERIFY2(AudioFixtures::makeSine(fixture(f.name), f.args), f.name);
}

void TestAudioDecoder::decodesEveryKind_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("chans");
    QTest::addColumn<bool>("eightBit");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<double>("tolerance"); // seconds around the 2 s of the source
    const auto t = [](AudioStreamType type) { return quint32(type); };
    QTest::newRow("WAV 44.1 kHz stereo")
        << "stereo.wav" << 44100 << 2 << false << t(AudioStreamType::WavPcm) << 0.0;
    QTest::newRow("WAV 22.05 kHz mono")
        << "mono22.wav" << 22050 << 1 << false << t(AudioStreamType::WavPcm) << 0.0;
    QTest::newRow("WAV 8-bit mono")
        << "mono8.wav" << 44100 << 1 << true << t(AudioStreamType::WavPcm) << 0.0;
    QTest::newRow("AIFF") << "stereo.aiff" << 44100 << 2 << false << t(AudioStreamType::Aiff)
                          << 0.0;
    QTest::newRow("MP3 (gapless)")
        << "stereo.mp3" << 44100 << 2 << false << t(AudioStreamType::Mp3) << 0.0;
    QTest::newRow("Ogg Vorbis") << "stereo.ogg" << 44100 << 2 << false
                                << t(AudioStreamType::OggVorbis) << 0.0;
    QTest::newRow("WMA") << "stereo.wma" << 44100 << 2 << false << t(AudioStreamType::Wma) << 0.1;
    QTest::newRow("AAC (ADTS)") << "stereo.aac" << 44100 << 2 << false << t(AudioStreamType::Aac)
                                << 0.1;
    QTest::newRow("MP4") << "stereo.mp4" << 44100 << 2 << false << t(AudioStreamType::Mp4) << 0.0;
    QTest::newRow("M4A") << "stereo.m4a" << 44100 << 2 << false << t(AudioStreamType::Mp4) << 0.0;
}

void TestAudioDecoder::decodesEveryKind() {
    QFETCH(QString, file);
    QFETCH(int, rate);
    QFETCH(int, chans);
    QFETCH(bool, eightBit);
    QFETCH(quint32, type);
    QFETCH(double, tolerance);

    int error = -99;
    auto dec = AudioDecoder::open(fixture(file), &error);
    QVERIFY(dec);
    QCOMPARE(error, 0);
    const AudioChannelInfo info = dec->info();
    QCOMPARE(info.freq, rate);
    QCOMPARE(info.chans, chans);
    QCOMPARE(info.eightBit, eightBit);
    QCOMPARE(quint32(info.ctype), type);
    QCOMPARE(dec->sampleRate(), float(rate));

    const qint64 length = dec->lengthBytes();
    QCOMPARE(length % info.blockAlign(), 0);
    QVERIFY2(std::abs(dec->lengthSeconds() - 2.0) <= tolerance + 1e-9,
             qPrintable(QString::number(dec->lengthSeconds())));
    QCOMPARE(dec->bytesToSeconds(dec->secondsToBytes(1.5)), 1.5);

    // The length is what the stream delivers, to the byte.
    qint64 total = 0;
    int peak = 0;
    QVERIFY(dec->isActive());
    while (dec->isActive()) {
        const QByteArray block = dec->read(10240);
        QVERIFY(block.size() % info.blockAlign() == 0);
        if (block.isEmpty())
            break;
        for (int i = 0; i + 1 < block.size(); i += 2) {
            const int v =
                eightBit ? std::abs(int(quint8(block[i])) - 128) * 256
                         : std::abs(int(qint16(quint8(block[i]) | (quint8(block[i + 1]) << 8))));
            peak = std::max(peak, v);
        }
        total += block.size();
    }
    QCOMPARE(total, length);
    QCOMPARE(dec->position(), length);
    QVERIFY(!dec->isActive());
    QCOMPARE(dec->read(4096).size(), 0);
    QVERIFY2(peak > 2000, "the sine must not come out as silence");
}

void TestAudioDecoder::brokenFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // "@dir" makes a folder, "@none" nothing
    QTest::addColumn<int>("code");
    QTest::newRow("missing file") << "missing.wav" << QByteArray("@none") << 2;
    QTest::newRow("a folder") << "folder.mp3" << QByteArray("@dir") << 2;
    QTest::newRow("zero bytes") << "zero.wav" << QByteArray() << 41;
    QTest::newRow("text named .mp3")
        << "text.mp3" << QByteArray("this is a text, not music\n") << 41;
    QTest::newRow("WAV header cut short")
        << "short.wav" << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) << 41;
    QByteArray unknownCodec(
        "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x09\x09\x02\x00\x44\xac\x00\x00"
        "\x10\xb1\x02\x00\x04\x00\x10\x00"
        "data\x00\x00\x00\x00",
        44);
    QTest::newRow("WAV with an unknown codec") << "codec.wav" << unknownCodec << 44;
    QByteArray noise(100000, Qt::Uninitialized);
    quint32 x = 12345;
    for (char &c : noise) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    QTest::newRow("noise named .wma") << "noise.wma" << noise << 41;
}

void TestAudioDecoder::brokenFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    const QString path = fixture(QStringLiteral("broken-") + name);
    if (content == "@dir") {
        QVERIFY(QDir().mkpath(path));
    } else if (content != "@none") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    int error = 0;
    QVERIFY(!AudioDecoder::open(path, &error));
    QCOMPARE(error, code);
}

// A WAV file of 90 bytes whose chunk sizes claim gigabytes: opening it must not allocate
// them (FFmpeg reads a chunk it takes for a text into one buffer of the claimed size).
void TestAudioDecoder::hugeChunkSizeStaysSmall() {
    const QString path = fixture(QStringLiteral("huge-chunk.wav"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        QByteArray::fromBase64("UklGRmYDAABXQVZFZm10IBAAAAABAAIAQAA+AIAAAAIfAAgATElTVBn///lJTkZP"
                               "SVNGVA4AAABMYXZmMzguMjcuMTAwAGRhdGHw/3Z2eHh8fA=="));
    f.close();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    int error = 0;
    if (auto decoder = AudioDecoder::open(path, &error))
        decoder->read(65536);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 512 * 1024,
             qPrintable(QString::number(after.ru_maxrss - before.ru_maxrss)));
}

void TestAudioDecoder::pcmHeaderLimits_data() {
    QTest::addColumn<quint32>("rate");
    QTest::addColumn<int>("opens");
    QTest::newRow("a rate of a billion") << 1073785924u << 0;
    QTest::newRow("above 768 kHz") << 768001u << 0;
    QTest::newRow("768 kHz") << 768000u << 1;
    QTest::newRow("1 Hz") << 1u << 1;
}

void TestAudioDecoder::pcmHeaderLimits() {
    // A WAV header with the given rate, followed by 176400 bytes of samples.
    QFETCH(quint32, rate);
    QFETCH(int, opens);
    QByteArray b("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22);
    auto put = [&b](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(char(v >> (8 * i)));
    };
    put(2, 2);
    put(rate, 4);
    put(rate * 4, 4);
    put(4, 2);
    put(16, 2);
    b.append("data", 4);
    put(176400, 4);
    b.append(QByteArray(176400, '\x01'));
    const QString path = fixture(QStringLiteral("rate-%1.wav").arg(rate));
    QVERIFY(AudioFixtures::writeAll(path, b));

    int error = 0;
    auto dec = AudioDecoder::open(path, &error);
    if (!opens) {
        QVERIFY(!dec);
        QCOMPARE(error, 41);
        return;
    }
    QVERIFY(dec);
    QCOMPARE(dec->info().freq, int(rate));
    QCOMPARE(dec->lengthBytes(), qint64(176400));
    QCOMPARE(dec->bytesToSeconds(176400), 44100.0 / rate);
}

void TestAudioDecoder::truncatedFileEndsEarly() {
    // A cut MP3 still plays what it has; the length becomes what was delivered.
    QFile src(fixture("stereo.mp3"));
    QVERIFY(src.open(QIODevice::ReadOnly));
    QFile cut(fixture("cut.mp3"));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(src.read(src.size() / 3));
    cut.close();
    int error = 0;
    auto dec = AudioDecoder::open(cut.fileName(), &error);
    QVERIFY(dec);
    qint64 total = 0;
    for (QByteArray b; !(b = dec->read(65536)).isEmpty();)
        total += b.size();
    QVERIFY(total > 0 && total < 352800);
    QCOMPARE(dec->lengthBytes(), total);
}

void TestAudioDecoder::fileCutWhileDecoding() {
    // The file is cut down and removed while being decoded: the stream ends, no hang.
    QVERIFY(QFile::copy(fixture("stereo.ogg"), fixture("vanish.ogg")));
    int error = 0;
    auto dec = AudioDecoder::open(fixture("vanish.ogg"), &error);
    QVERIFY(dec);
    QVERIFY(dec->read(4096).size() > 0);
    QFile f(fixture("vanish.ogg"));
    QVERIFY(f.resize(2000));
    QVERIFY(f.remove());
    int rounds = 0;
    while (dec->isActive() && dec->read(65536).size() > 0)
        QVERIFY(++rounds < 1000);
    QCOMPARE(dec->read(4096).size(), 0);
}

void TestAudioDecoder::seekAndRestart() {
    for (const char *name : {"stereo.wav", "stereo.mp3", "stereo.ogg", "stereo.m4a"}) {
        int error = 0;
        auto dec = AudioDecoder::open(fixture(name), &error);
        QVERIFY(dec);
        const QByteArray head = dec->read(8192);
        const qint64 length = dec->lengthBytes();
        QVERIFY(!dec->setPosition(length + 4));
        QCOMPARE(dec->errorGetCode(), 7);
        const qint64 oneSecond = dec->secondsToBytes(1.0);
        QVERIFY(dec->setPosition(oneSecond));
        QCOMPARE(dec->position(), oneSecond);
        qint64 rest = 0;
        for (QByteArray b; !(b = dec->read(65536)).isEmpty();)
            rest += b.size();
        // Within one frame of the exact remainder.
        QVERIFY2(std::abs(rest - (length - oneSecond)) <= 2048 * 4, name);
        QVERIFY(!dec->isActive());
        QVERIFY(dec->setPosition(0)); // back to the start: the same bytes again
        QVERIFY(dec->isActive());
        QCOMPARE(dec->read(8192), head);
    }
}

void TestAudioDecoder::oggTags() {
    const QString path = fixture("tagged.ogg");
    QVERIFY(AudioFixtures::makeSine(path,
                                    {"-c:a", "libvorbis", "-metadata", "ARTIST=Die Ärzte",
                                     "-metadata", "TITLE=Schrei nach Liebe", "-metadata",
                                     "ALBUM=Die Bestie in Menschengestalt", "-metadata",
                                     "TRACKNUMBER=4", "-metadata", "GENRE=Punk", "-metadata",
                                     "DATE=1993", "-metadata", "COMMENT=Ölig"},
                                    0.5));
    int error = 0;
    auto dec = AudioDecoder::open(path, &error);
    QVERIFY(dec);
    QCOMPARE(quint32(dec->info().ctype), quint32(AudioStreamType::OggVorbis));
    const QList<QByteArray> tags = dec->tags();
    for (const char *expected :
         {"ARTIST=Die Ärzte", "TITLE=Schrei nach Liebe", "ALBUM=Die Bestie in Menschengestalt",
          "TRACKNUMBER=4", "GENRE=Punk", "DATE=1993", "COMMENT=Ölig"})
        QVERIFY2(tags.contains(QByteArray(expected)), expected);
}

void TestAudioDecoder::mp3AndM4aTags() {
    for (const char *name : {"tagged.mp3", "tagged.m4a"}) {
        const QString path = fixture(name);
        QVERIFY(AudioFixtures::makeSine(path,
                                        {"-metadata", "artist=Kraftwerk", "-metadata",
                                         "title=Autobahn", "-metadata", "track=3"},
                                        0.5));
        int error = 0;
        auto dec = AudioDecoder::open(path, &error);
        QVERIFY(dec);
        const QList<QByteArray> tags = dec->tags();
        QVERIFY2(tags.contains("ARTIST=Kraftwerk"), name);
        QVERIFY2(tags.contains("TITLE=Autobahn"), name);
        QVERIFY2(tags.contains("TRACKNUMBER=3"), name);
    }
}

void TestAudioDecoder::wavHeader() {
    AudioChannelInfo info;
    info.freq = 22050;
    info.chans = 1;
    info.eightBit = true;
    const QByteArray h = audioWavHeader(info, 1000);
    QCOMPARE(h.size(), 44);
    QCOMPARE(h.left(4), QByteArray("RIFF"));
    QCOMPARE(qFromLittleEndian<quint32>(h.constData() + 4), 1036u);
    QCOMPARE(qFromLittleEndian<quint32>(h.constData() + 28), 22050u); // byte rate = rate
    QCOMPARE(qFromLittleEndian<quint16>(h.constData() + 32), quint16(1));
    QCOMPARE(qFromLittleEndian<quint32>(h.constData() + 40), 1000u);
    const QByteArray pipe = audioWavHeader(info, -1);
    QCOMPARE(qFromLittleEndian<quint32>(pipe.constData() + 4), 0xFFFFFFFFu);
    QCOMPARE(qFromLittleEndian<quint32>(pipe.constData() + 40), 0xFFFFFFFFu);
}

void TestAudioDecoder::libraryCheck() {
    const AudioLibraryReport r = audioLibraryCheck();
    QVERIFY2(r.ok, qPrintable(r.missing.join(", ")));
    QVERIFY(r.ffmpegVersion.startsWith(QString::number(LIBAVFORMAT_VERSION_MAJOR) + '.'));
    QVERIFY(r.sdlVersion.startsWith("2."));
    // The versions the About box names come from the modules, as the libraries report them.
    const LibraryVersions v = libraryVersions();
    QCOMPARE(v.sdl, r.sdlVersion);
    QCOMPARE(v.libcdio, QStringLiteral(CDIO_VERSION));
}

QTEST_GUILESS_MAIN(TestAudioDecoder)
#include "tst_audiodecoder.moc"
