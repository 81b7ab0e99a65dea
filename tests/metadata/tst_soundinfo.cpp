#include "core/basserrortext.h"
#include "metadata/soundinfo.h"
#include "outside/audiodecoder.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What ffprobe says about a file: stream sample rate, channels, bit rate, format duration
// and, for ADTS, the number of packets.
struct Probe {
    int samplerate = 0;
    int channels = 0;
    qint64 streamBitrate = 0;
    qint64 formatBitrate = 0;
    double duration = 0;
    qint64 packets = 0;
};

bool ffprobe(const QString &path, Probe &p) {
    const auto r = AudioFixtures::run(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_packets"),
         QStringLiteral("-select_streams"), QStringLiteral("a:0"), QStringLiteral("-show_entries"),
         QStringLiteral("stream=sample_rate,channels,bit_rate,nb_read_packets:format=duration,"
                        "bit_rate"),
         QStringLiteral("-of"), QStringLiteral("default=nw=1"), path});
    if (!r.ok)
        return false;
    bool inFormat = false;
    for (const QByteArray &line : r.out.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        if (key == "sample_rate")
            p.samplerate = value.toInt();
        else if (key == "channels")
            p.channels = value.toInt();
        else if (key == "nb_read_packets")
            p.packets = value.toLongLong();
        else if (key == "duration") {
            p.duration = value.toDouble();
            inFormat = true;
        } else if (key == "bit_rate")
            (inFormat ? p.formatBitrate : p.streamBitrate) = value.toLongLong();
    }
    return p.samplerate > 0;
}

// A sine of `channels` channels through ffmpeg with the given codec switches.
bool ffmpegSine(const QString &out, double seconds, int rate, int channels,
                const QStringList &codec) {
    return AudioFixtures::makeSine(
        out, QStringList{QStringLiteral("-ac"), QString::number(channels)} + codec, seconds, rate);
}

// Big-endian bit writer for hand-made ADIF headers.
class Bits {
public:
    void put(quint32 value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (m_bit % 8 == 0)
                m_bytes.append('\0');
            if ((value >> i) & 1)
                m_bytes[m_bytes.size() - 1] = char(m_bytes.back() | (0x80 >> (m_bit % 8)));
            ++m_bit;
        }
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_bit = 0;
};

// An ADIF header with one program config element; each entry of `elements` is a front
// element, true for a channel pair.
QByteArray adifHeader(bool variable, quint32 bitrate, int rateIndex, QList<bool> elements) {
    Bits b;
    for (char c : QByteArray("ADIF"))
        b.put(uchar(c), 8);
    b.put(0, 1);        // no copyright id
    b.put(0, 2);        // original/copy, home
    b.put(variable, 1); // bitstream type
    b.put(bitrate, 23); // bit/s
    b.put(0, 4);        // one program config element
    if (!variable)
        b.put(0, 20); // buffer fullness
    b.put(0, 4);      // element instance tag
    b.put(1, 2);      // object type
    b.put(quint32(rateIndex), 4);
    b.put(quint32(elements.size()), 4); // front
    b.put(0, 4);                        // side
    b.put(0, 4);                        // back
    b.put(0, 2);                        // lfe
    b.put(0, 3);                        // assoc data
    b.put(0, 4);                        // coupling
    b.put(0, 3);                        // no mixdowns
    for (bool pair : elements) {
        b.put(pair, 1);
        b.put(0, 4);
    }
    return b.bytes();
}

QByteArray id3v2Tag(int bodySize) {
    QByteArray tag("ID3\x03\0\0", 6);
    for (int i = 0; i < 4; ++i)
        tag += char((bodySize >> (21 - 7 * i)) & 0x7F);
    QByteArray frame("TIT2\0\0\0\0\0\0\0title", 15);
    frame[7] = char(6);
    return tag + frame + QByteArray(bodySize - frame.size(), '\0');
}

quint8 statusOf(SoundKind kind, const QString &path, Prompter &prompter) {
    switch (kind) {
    case WavFile: {
        TWAVRecord r;
        ReadWavInfo(path, r, prompter);
        return r.Status;
    }
    case Mp3File: {
        MPEGRecord r;
        ReadMp3Info(path, r);
        return r.Status;
    }
    case OggFile: {
        TOGGRecord r;
        ReadOggInfo(path, r);
        return r.Status;
    }
    case WmaFile: {
        TWMARecord r;
        ReadWmaInfo(path, r);
        return r.Status;
    }
    case AacFile: {
        TMP4Record r;
        ReadAacInfo(path, r);
        return r.Status;
    }
    default: {
        TMP4Record r;
        ReadMp4Info(path, r, prompter);
        return r.Status;
    }
    }
}

// The file list's record of `file` against what the engine says of the same file: its
// rate, channels, resolution and the very same length, or, where the engine cannot open
// the file, its error text and empty values. `expectSound`: the engine finds samples.
void compareWithTheEngine(const QString &file, bool expectSound) {
    RecordingPrompter prompter;
    TWAVRecord r;
    ReadWavInfo(file, r, prompter);
    int error = AudioError::Ok;
    const auto engine = AudioDecoder::open(file, &error);
    if (!engine) {
        QCOMPARE(prompter.errors(), QStringList{BassErrorText(error)});
        QCOMPARE(int(r.Samplerate), 0);
        return;
    }
    QVERIFY(prompter.errors().isEmpty());
    const AudioChannelInfo info = engine->info();
    QCOMPARE(int(r.Status), int(InfoMeasured));
    QCOMPARE(int(r.Samplerate), info.freq);
    QCOMPARE(int(r.Channels), info.chans);
    QCOMPARE(int(r.Resolution), info.eightBit ? 8 : 16);
    const double seconds = engine->lengthSeconds();
    QVERIFY2(
        r.Duration == seconds,
        qPrintable(QStringLiteral("%1 / %2").arg(r.Duration, 0, 'g', 17).arg(seconds, 0, 'g', 17)));
    if (expectSound)
        QVERIFY(r.Duration > 0);
}

} // namespace

class TestSoundInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void kinds_data();
    void kinds();
    void statusTexts_data();
    void statusTexts();
    void fileSizeAndDate();
    void brokenFiles_data();
    void brokenFiles();
    void mp3();
    void ogg_data();
    void ogg();
    void wma_data();
    void wma();
    void adts_data();
    void adts();
    void adif_data();
    void adif();
    void wav_data();
    void wav();
    void wavEngineFailure();
    void wavHeaderAsTheEngine_data();
    void wavHeaderAsTheEngine();
    void aiffHeaderAsTheEngine_data();
    void aiffHeaderAsTheEngine();
    void aiffFromRealWriters_data();
    void aiffFromRealWriters();
    void aiffWithoutTheEngine();
    void mp4_data();
    void mp4();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString m_ogg, m_wma, m_aac, m_mp3, m_wav;
};

void TestSoundInfo::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_ogg = path(QStringLiteral("base.ogg"));
    m_wma = path(QStringLiteral("base.wma"));
    m_aac = path(QStringLiteral("base.aac"));
    m_wav = path(QStringLiteral("base.wav"));
    QVERIFY(ffmpegSine(m_ogg, 3, 44100, 2, {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}));
    QVERIFY(ffmpegSine(m_wma, 3, 44100, 2, {QStringLiteral("-c:a"), QStringLiteral("wmav2")}));
    QVERIFY(ffmpegSine(m_aac, 3, 44100, 2,
                       {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"),
                        QStringLiteral("adts")}));
    QVERIFY(AudioFixtures::writeSineWav(m_wav, 2.0));
    m_mp3 = AudioFixtures::makeMp3(m_dir.path(), QStringLiteral("base.mp3"), 3.0);
    QVERIFY(!m_mp3.isEmpty());
}

void TestSoundInfo::kinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<SoundKind>("kind");
    QTest::addColumn<QString>("shortName");
    QTest::newRow("mixed-case mp3") << "/m/Song.Mp3" << Mp3File << "MP3";
    QTest::newRow("aiff") << "/m/a.aiff" << WavFile << "AIF";
    QTest::newRow("AIF") << "/m/a.AIF" << WavFile << "AIF";
    QTest::newRow("wav") << "a.wav" << WavFile << "WAV";
    QTest::newRow("ogg") << "a.ogg" << OggFile << "OGG";
    QTest::newRow("wma") << "a.WMA" << WmaFile << "WMA";
    QTest::newRow("aac") << "a.aac" << AacFile << "AAC";
    QTest::newRow("mp4") << "a.mp4" << Mp4File << "MP4";
    QTest::newRow("m4a") << "a.M4a" << M4aFile << "M4A";
    QTest::newRow("flac") << "/m/a.flac" << NoSoundFile << "";
    QTest::newRow("no extension, dotted folder") << "/m/x.mp3/readme" << NoSoundFile << "";
    QTest::newRow("mp3 inside a longer extension") << "a.mp3x" << NoSoundFile << "";
}

void TestSoundInfo::kinds() {
    QFETCH(QString, name);
    QTEST(SoundFileKind(name), "kind");
    QTEST(SoundFileKindName(name), "shortName");
}

void TestSoundInfo::statusTexts_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << QString::fromUtf8("Kein gültigen Header für \"/m/a.ogg\" gefunden!");
    QTest::newRow("2") << 2 << "Datei \"/m/a.ogg\" nicht gefunden.";
    QTest::newRow("3") << 3 << QString::fromUtf8("Filegröße von \"/m/a.ogg\" ist Null.");
    QTest::newRow("4") << 4 << "Unbekannter Fehler aufgetreten!";
    QTest::newRow("9") << 9 << "Unbekannter Fehler aufgetreten!";
}

void TestSoundInfo::statusTexts() {
    QFETCH(int, status);
    QTEST(SoundInfoStatusText(quint8(status), QStringLiteral("/m/a.ogg")), "text");
}

void TestSoundInfo::fileSizeAndDate() {
    const QString file = path(QStringLiteral("sized.bin"));
    QVERIFY(AudioFixtures::writeAll(file, QByteArray(2999, 'x')));
    QCOMPARE(FileSizeOf(file, true), qint64(2999));
    QCOMPARE(FileSizeOf(file, false), qint64(2));
    QCOMPARE(FileSizeOf(path(QStringLiteral("none.bin")), true), qint64(0));
    const QDate made = FileDateOf(file);
    QVERIFY(made.isValid());
    QVERIFY(qAbs(made.daysTo(QDate::currentDate())) <= 1);
    QVERIFY(FileDateOf(path(QStringLiteral("none.bin"))).isNull());
}

void TestSoundInfo::brokenFiles_data() {
    QTest::addColumn<SoundKind>("kind");
    QTest::addColumn<QByteArray>("bytes"); // empty with "missing": no file at all
    QTest::addColumn<bool>("missing");
    QTest::addColumn<int>("status");

    const QByteArray ogg = AudioFixtures::readAll(m_ogg);
    const QByteArray wma = AudioFixtures::readAll(m_wma);
    const QByteArray aac = AudioFixtures::readAll(m_aac);
    const QByteArray mp3 = AudioFixtures::readAll(m_mp3);
    const QByteArray wav = AudioFixtures::readAll(m_wav);

    for (SoundKind kind : {WavFile, Mp3File, OggFile, WmaFile, AacFile, M4aFile})
        QTest::addRow("missing %s", qPrintable(SoundKindName(kind)))
            << kind << QByteArray() << true << 2;
    QTest::newRow("zero-byte WAV") << WavFile << QByteArray() << false << 3;
    // Readers that need a valid header find none in an empty file.
    for (SoundKind kind : {Mp3File, OggFile, WmaFile, AacFile})
        QTest::addRow("zero bytes %s", qPrintable(SoundKindName(kind)))
            << kind << QByteArray() << false << 1;

    QTest::newRow("Ogg named .mp3") << Mp3File << ogg << false << 1;
    QTest::newRow("WAV named .ogg") << OggFile << wav << false << 1;
    QTest::newRow("MP3 named .wma") << WmaFile << mp3 << false << 1;
    QTest::newRow("WAV named .aac") << AacFile << wav << false << 1;

    QTest::newRow("MP3 cut to 3 bytes") << Mp3File << mp3.left(3) << false << 1;
    QTest::newRow("Ogg cut inside the first page") << OggFile << ogg.left(40) << false << 1;
    QTest::newRow("Ogg cut to its first page") << OggFile << ogg.left(58) << false << 1;
    QTest::newRow("WMA cut inside the header") << WmaFile << wma.left(200) << false << 1;
    QTest::newRow("AAC cut inside the first header") << AacFile << aac.left(5) << false << 1;

    QByteArray asfHuge = wma;
    asfHuge.replace(16, 8, QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8));
    QTest::newRow("ASF header size beyond the file") << WmaFile << asfHuge << false << 1;
    QByteArray asfChild = wma;
    asfChild.replace(30 + 16, 8, QByteArray("\xF0\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8));
    QTest::newRow("ASF object size overflowing") << WmaFile << asfChild << false << 1;
    QByteArray asfZero = wma;
    asfZero.replace(30 + 16, 8, QByteArray(8, '\0'));
    QTest::newRow("ASF object of size zero") << WmaFile << asfZero << false << 1;
    QByteArray asfCount = wma;
    asfCount.replace(24, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
    QTest::newRow("ASF object count huge") << WmaFile << asfCount << false << 0;
    QByteArray oggNoVorbis = ogg;
    oggNoVorbis.replace(29, 6, "xorbis");
    QTest::newRow("Ogg page without a Vorbis header") << OggFile << oggNoVorbis << false << 1;
    QByteArray oggSegments = ogg.left(28);
    oggSegments[26] = char(255);
    QTest::newRow("Ogg segment table past the end") << OggFile << oggSegments << false << 1;
    QTest::newRow("ADTS frame length past the end") << AacFile << aac.left(400) << false << 0;
    QByteArray adtsZeroLength = aac;
    adtsZeroLength[3] = char(adtsZeroLength[3] & 0xFC);
    adtsZeroLength[4] = 0;
    adtsZeroLength[5] = char(adtsZeroLength[5] & 0x1F);
    QTest::newRow("ADTS frame length zero") << AacFile << adtsZeroLength << false << 1;
}

void TestSoundInfo::brokenFiles() {
    QFETCH(SoundKind, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, missing);
    const QString file = path(QStringLiteral("broken.") + SoundKindName(kind).toLower());
    QFile::remove(file);
    if (!missing)
        QVERIFY(AudioFixtures::writeAll(file, bytes));
    RecordingPrompter prompter;
    QTEST(int(statusOf(kind, file, prompter)), "status");
}

void TestSoundInfo::mp3() {
    MPEGRecord r;
    ReadMp3Info(m_mp3, r);
    QCOMPARE(r.Status, quint8(InfoMeasured));
    QCOMPARE(r.FileSize, quint32(QFileInfo(m_mp3).size()));
    QCOMPARE(r.Bitrate, quint16(128));
    QCOMPARE(r.Samplerate, quint16(44100));
    QCOMPARE(r.ChannelMode, QStringLiteral("Joint stereo"));
    QCOMPARE(r.Duration, 3.0);
    QVERIFY(!r.VBR);
}

void TestSoundInfo::ogg_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mode");
    QTest::newRow("mono") << 1 << 44100 << 0 << "Mono";
    QTest::newRow("stereo") << 2 << 44100 << 0 << "Stereo";
    QTest::newRow("six channels") << 6 << 48000 << 0 << "Multichannel";
    QTest::newRow("three channels") << 3 << 44100 << 1 << "Multichannel";
    QTest::newRow("stereo 96 kHz") << 2 << 96000 << 0 << "Stereo";
    QTest::newRow("ID3v2 in front") << 2 << 22050 << 0 << "Stereo";
}

void TestSoundInfo::ogg() {
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, status);
    const QString file = path(QStringLiteral("v%1.ogg").arg(QTest::currentDataTag()));
    QVERIFY(ffmpegSine(file, 4.5, rate, channels,
                       {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}));
    Probe p;
    QVERIFY(ffprobe(file, p));
    qint64 tagSize = 0;
    if (QByteArray(QTest::currentDataTag()) == "ID3v2 in front") {
        const QByteArray tag = id3v2Tag(2000);
        tagSize = tag.size();
        QVERIFY(AudioFixtures::writeAll(file, tag + AudioFixtures::readAll(file)));
    }

    TOGGRecord r;
    ReadOggInfo(file, r);
    QTEST(int(r.Status), "status");
    QTEST(r.ChannelMode, "mode");
    QCOMPARE(int(r.Samplerate), p.samplerate);
    QVERIFY(!r.VBR);
    if (status != 0)
        return;
    QCOMPARE(r.FileSize, quint32(QFileInfo(file).size()));
    QVERIFY2(qAbs(r.Duration - p.duration) < 0.01,
             qPrintable(QStringLiteral("%1 vs %2").arg(r.Duration).arg(p.duration)));
    const double expectedKbit = double(r.FileSize - tagSize) * 8 / p.duration / 1000;
    QVERIFY2(qAbs(r.Bitrate - expectedKbit) <= 1,
             qPrintable(QStringLiteral("%1 vs %2").arg(r.Bitrate).arg(expectedKbit)));
}

void TestSoundInfo::wma_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<QString>("mode");
    QTest::newRow("stereo 44.1 kHz 128k") << 2 << 44100 << "128k"
                                          << "Stereo";
    QTest::newRow("mono 22.05 kHz 32k") << 1 << 22050 << "32k"
                                        << "Mono";
}

void TestSoundInfo::wma() {
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(QString, bitrate);
    const QString file = path(QStringLiteral("w%1.wma").arg(channels));
    QVERIFY(ffmpegSine(
        file, 6.2, rate, channels,
        {QStringLiteral("-c:a"), QStringLiteral("wmav2"), QStringLiteral("-b:a"), bitrate}));
    Probe p;
    QVERIFY(ffprobe(file, p));
    TWMARecord r;
    ReadWmaInfo(file, r);
    QCOMPARE(int(r.Status), 0);
    QTEST(r.ChannelMode, "mode");
    QCOMPARE(int(r.Samplerate), p.samplerate);
    QCOMPARE(qint64(r.Bitrate), p.streamBitrate / 1000);
    QCOMPARE(r.FileSize, quint32(QFileInfo(file).size()));
    QVERIFY2(qAbs(r.Duration - p.duration) < 0.05,
             qPrintable(QStringLiteral("%1 vs %2").arg(r.Duration).arg(p.duration)));
    QVERIFY(!r.VBR);
}

void TestSoundInfo::adts_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("tagSize");
    QTest::addColumn<bool>("vbr");
    // ffmpeg writes buffer fullness 0x7FF, the mark of a variable bit rate.
    QTest::newRow("stereo 44.1 kHz") << 2 << 44100 << "Stereo" << 0 << true;
    QTest::newRow("mono 22.05 kHz") << 1 << 22050 << "Mono" << 0 << true;
    QTest::newRow("six channels") << 6 << 48000 << "4 Kanal" << 0 << true;
    QTest::newRow("behind an ID3v2 tag") << 2 << 44100 << "Stereo" << 4000 << true;
    QTest::newRow("constant-rate fullness") << 2 << 32000 << "Stereo" << 0 << false;
}

void TestSoundInfo::adts() {
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, tagSize);
    QFETCH(bool, vbr);
    const QString file = path(QStringLiteral("a%1.aac").arg(QTest::currentDataTag()));
    QVERIFY(ffmpegSine(file, 5.3, rate, channels,
                       {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"),
                        QStringLiteral("adts")}));
    Probe p;
    QVERIFY(ffprobe(file, p));
    QByteArray bytes = AudioFixtures::readAll(file);
    if (!vbr) { // a buffer fullness of 0x100 stands for a constant bit rate
        bytes[5] = char((bytes[5] & 0xE0) | 0x04);
        bytes[6] = char(bytes[6] & 0x03);
    }
    if (tagSize > 0)
        bytes = id3v2Tag(tagSize - 10) + bytes;
    QVERIFY(AudioFixtures::writeAll(file, bytes));

    TMP4Record r;
    ReadAacInfo(file, r);
    QCOMPARE(int(r.Status), 0);
    QTEST(r.ChannelMode, "mode");
    QCOMPARE(int(r.Samplerate), p.samplerate);
    QCOMPARE(r.VBR, vbr);
    QCOMPARE(r.FileSize, quint32(bytes.size()));
    // Every ADTS frame holds 1024 samples.
    const double seconds = double(p.packets) * 1024 / p.samplerate;
    QVERIFY2(qAbs(r.Duration - seconds) < 0.01,
             qPrintable(QStringLiteral("%1 vs %2").arg(r.Duration).arg(seconds)));
    const double kbit = double(bytes.size() - tagSize) * 8 / seconds / 1000;
    QVERIFY2(qAbs(r.Bitrate - kbit) <= 1,
             qPrintable(QStringLiteral("%1 vs %2").arg(r.Bitrate).arg(kbit)));
}

void TestSoundInfo::adif_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("samplerate");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("vbr");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<double>("duration");
    QTest::newRow("constant stereo 128k")
        << adifHeader(false, 128000, 4, {true}) << 0 << 44100 << "Stereo" << false << 128 << 1.0;
    QTest::newRow("variable mono 48 kHz")
        << adifHeader(true, 64000, 3, {false}) << 0 << 48000 << "Mono" << true << 64 << 2.0;
    QTest::newRow("three channels") << adifHeader(false, 96500, 4, {true, false}) << 0 << 44100
                                    << "4 Kanal" << false << 96 << 16000 * 8 / 96500.0;
    QTest::newRow("bitrate zero") << adifHeader(false, 0, 4, {true}) << 1 << 0 << "" << false << 0
                                  << 0.0;
    QTest::newRow("reserved sampling rate")
        << adifHeader(false, 128000, 14, {true}) << 1 << 0 << "" << false << 0 << 0.0;
    QTest::newRow("cut header") << adifHeader(false, 128000, 4, {true}).left(9) << 1 << 0 << ""
                                << false << 0 << 0.0;
}

void TestSoundInfo::adif() {
    QFETCH(QByteArray, header);
    QFETCH(int, status);
    const QString file = path(QStringLiteral("adif.aac"));
    // A cut header is the whole file; the others are padded to 16000 bytes.
    const QByteArray bytes = status == 1 && header.size() < 10
                                 ? header
                                 : header + QByteArray(16000 - header.size(), '\x21');
    QVERIFY(AudioFixtures::writeAll(file, bytes));
    TMP4Record r;
    ReadAacInfo(file, r);
    QTEST(int(r.Status), "status");
    if (status != 0)
        return;
    QTEST(int(r.Samplerate), "samplerate");
    QTEST(r.ChannelMode, "mode");
    QTEST(r.VBR, "vbr");
    QTEST(int(r.Bitrate), "bitrate");
    QFETCH(double, duration);
    QVERIFY(qAbs(r.Duration - duration) < 1e-9);
}

void TestSoundInfo::wav_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("codec");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QString>("mode");
    QTest::newRow("8-bit mono WAV")
        << "u8.wav" << QStringList{"-c:a", "pcm_u8"} << 1 << 22050 << 8 << "Mono";
    QTest::newRow("16-bit stereo WAV")
        << "s16.wav" << QStringList{"-c:a", "pcm_s16le"} << 2 << 44100 << 16 << "Stereo";
    QTest::newRow("AIFF") << "s16.aiff" << QStringList{"-c:a", "pcm_s16be"} << 2 << 48000 << 16
                          << "Stereo";
}

void TestSoundInfo::wav() {
    QFETCH(QString, name);
    QFETCH(QStringList, codec);
    QFETCH(int, channels);
    QFETCH(int, rate);
    const QString file = path(name);
    QVERIFY(ffmpegSine(file, 2.5, rate, channels, codec));
    RecordingPrompter prompter;
    TWAVRecord r;
    ReadWavInfo(file, r, prompter);
    QVERIFY(prompter.errors().isEmpty());
    QCOMPARE(int(r.Status), 0);
    QCOMPARE(int(r.Channels), channels);
    QCOMPARE(int(r.Samplerate), rate);
    QTEST(int(r.Resolution), "resolution");
    QTEST(r.ChannelMode, "mode");
    QCOMPARE(r.FileSize, quint32(QFileInfo(file).size()));
    QVERIFY2(qAbs(r.Duration - 2.5) < 0.001, qPrintable(QString::number(r.Duration)));
}

namespace {
QByteArray le16Bytes(int v) {
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF));
}

QByteArray le32Bytes(quint32 v) {
    return le16Bytes(int(v & 0xFFFF)) + le16Bytes(int(v >> 16));
}

QByteArray chunk(const char *id, const QByteArray &body, qint64 declared = -1) {
    return QByteArray(id, 4) + le32Bytes(quint32(declared < 0 ? body.size() : declared)) + body;
}

QByteArray formatChunk(int tag, int channels, int rate, int bits, int extra = 0) {
    const int align = channels * bits / 8;
    QByteArray body = le16Bytes(tag) + le16Bytes(channels) + le32Bytes(quint32(rate)) +
                      le32Bytes(quint32(rate * align)) + le16Bytes(align) + le16Bytes(bits);
    if (extra > 0)
        body += le16Bytes(extra - 2) + QByteArray(extra - 2, '\0');
    return chunk("fmt ", body);
}

// Samples that are not silence, so that a decoder has something to deliver.
QByteArray samples(int bytes) {
    QByteArray data;
    for (int i = 0; i < bytes; ++i)
        data.append(char((i * 37) & 0xFF));
    return data;
}

QByteArray riff(const QByteArray &chunks) {
    return QByteArray("RIFF", 4) + le32Bytes(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}
} // namespace

// The file list reads plain PCM WAV headers itself and leaves the rest to the engine;
// either way a row shows exactly what the engine says of the file.
void TestSoundInfo::wavHeaderAsTheEngine_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("16-bit stereo")
        << riff(formatChunk(1, 2, 44100, 16) + chunk("data", samples(44100 * 4 + 8)));
    QTest::newRow("8-bit mono, odd data")
        << riff(formatChunk(1, 1, 22050, 8) + chunk("data", samples(22051)));
    QTest::newRow("24-bit mono, part frame")
        << riff(formatChunk(1, 1, 48000, 24) + chunk("data", samples(3 * 4800 + 2)));
    QTest::newRow("32-bit stereo")
        << riff(formatChunk(1, 2, 96000, 32) + chunk("data", samples(8 * 9600)));
    QTest::newRow("8-bit stereo at 8 kHz")
        << riff(formatChunk(1, 2, 8000, 8) + chunk("data", samples(2 * 8000 * 3)));
    QTest::newRow("18-byte format")
        << riff(formatChunk(1, 2, 32000, 16, 2) + chunk("data", samples(4 * 3200)));
    QTest::newRow("LIST before data") << riff(
        formatChunk(1, 2, 44100, 16) + chunk("LIST", QByteArray("INFOISFT\4\0\0\0zv\0\0", 16)) +
        chunk("data", samples(4 * 4410)));
    QTest::newRow("chunk behind data")
        << riff(formatChunk(1, 1, 44100, 16) + chunk("data", samples(2 * 4410)) +
                chunk("LIST", QByteArray("INFO", 4)));
    QTest::newRow("truncated data")
        << riff(formatChunk(1, 2, 44100, 16) + chunk("data", samples(4 * 1000 + 3), 4 * 44100));
    QTest::newRow("data of two chunks' worth")
        << riff(formatChunk(1, 1, 11025, 16) + chunk("data", samples(2 * 1100), 2 * 500) +
                samples(2 * 600));
    // Left to the engine.
    QTest::newRow("odd chunk before data")
        << riff(formatChunk(1, 2, 44100, 16) + chunk("JUNK", QByteArray("x", 1)) +
                QByteArray(1, '\0') + chunk("data", samples(4 * 4410)));
    QTest::newRow("float") << riff(formatChunk(3, 2, 44100, 32) +
                                   chunk("data", QByteArray(8 * 4410, '\0')));
    QTest::newRow("four channels")
        << riff(formatChunk(1, 4, 44100, 16) + chunk("data", samples(8 * 4410)));
    QTest::newRow("data before format")
        << riff(chunk("data", samples(4 * 4410)) + formatChunk(1, 2, 44100, 16));
}

void TestSoundInfo::wavHeaderAsTheEngine() {
    QFETCH(QByteArray, bytes);
    const QString file = path(QStringLiteral("header.wav"));
    QVERIFY(AudioFixtures::writeAll(file, bytes));
    compareWithTheEngine(file, true);
}

namespace {
QByteArray be16Bytes(int v) {
    return QByteArray(1, char((v >> 8) & 0xFF)) + QByteArray(1, char(v & 0xFF));
}

QByteArray be32Bytes(quint32 v) {
    return be16Bytes(int(v >> 16)) + be16Bytes(int(v & 0xFFFF));
}

// An 80-bit extended float from its sign-and-exponent word and its mantissa.
QByteArray extended(int exponentWord, quint64 mantissa) {
    return be16Bytes(exponentWord) + be32Bytes(quint32(mantissa >> 32)) +
           be32Bytes(quint32(mantissa));
}

// A whole sample rate as COMM holds it: normalised, the top mantissa bit set.
QByteArray extendedRate(quint32 rate) {
    int exponent = 31;
    while (!(rate & (1u << exponent)))
        --exponent;
    return extended(16383 + exponent, quint64(rate) << (63 - exponent));
}

// A chunk with its pad byte after an odd body.
QByteArray aiffChunk(const char *id, const QByteArray &body, qint64 declared = -1) {
    QByteArray c =
        QByteArray(id, 4) + be32Bytes(quint32(declared < 0 ? body.size() : declared)) + body;
    if (body.size() & 1)
        c += '\0';
    return c;
}

QByteArray comm(int channels, quint32 frames, int bits, const QByteArray &rate) {
    return aiffChunk("COMM", be16Bytes(channels) + be32Bytes(frames) + be16Bytes(bits) + rate);
}

QByteArray comm(int channels, quint32 frames, int bits, quint32 rate) {
    return comm(channels, frames, bits, extendedRate(rate));
}

// SSND with its offset to the samples and a block size of 0.
QByteArray ssnd(const QByteArray &data, quint32 offset = 0, qint64 declared = -1) {
    const QByteArray body = be32Bytes(offset) + be32Bytes(0) + data;
    return aiffChunk("SSND", body, declared < 0 ? -1 : declared + 8);
}

QByteArray form(const QByteArray &chunks, const char *type = "AIFF", qint64 declared = -1) {
    return QByteArray("FORM", 4) + be32Bytes(quint32(declared < 0 ? chunks.size() + 4 : declared)) +
           QByteArray(type, 4) + chunks;
}
} // namespace

void TestSoundInfo::wavEngineFailure() {
    // A file the engine cannot open is still listed: its error is shown and the record
    // keeps the empty values.
    const QString file = path(QStringLiteral("text.wav"));
    QVERIFY(AudioFixtures::writeAll(file, QByteArray("this is not a sound file\n").repeated(40)));
    RecordingPrompter prompter;
    TWAVRecord r;
    ReadWavInfo(file, r, prompter);
    QCOMPARE(prompter.errors().size(), 1);
    QVERIFY(!prompter.errors().first().isEmpty());
    QCOMPARE(int(r.Status), 0);
    QCOMPARE(int(r.Resolution), 16);
    QCOMPARE(int(r.Samplerate), 0);
    QCOMPARE(r.ChannelMode, QStringLiteral("Stereo"));
    QCOMPARE(r.Duration, 0.0);
    QCOMPARE(r.FileSize, quint32(1000));
}

namespace {
// Set in the child of aiffWithoutTheEngine, which finds no FFmpeg module.
bool withoutTheEngine() {
    return qEnvironmentVariableIsSet("ZELVANORE_MODULE_DIR");
}

// Without the engine only the own reader answers: a file it takes is measured without an
// error, any other shows the engine's error.
void checkOwnReader(const QString &file, bool ownReader) {
    RecordingPrompter prompter;
    TWAVRecord r;
    ReadWavInfo(file, r, prompter);
    if (!ownReader) {
        QCOMPARE(prompter.errors(), QStringList{BassErrorText(AudioError::Init)});
        return;
    }
    QVERIFY2(prompter.errors().isEmpty(), qPrintable(prompter.errors().join(QLatin1Char('\n'))));
    QVERIFY(r.Samplerate > 0);
    QVERIFY(r.Duration > 0);
}
} // namespace

// The file list reads plain AIFF headers itself and leaves the rest to the engine; either
// way a row shows exactly what the engine says of the file. `ownReader` says which: the
// child of aiffWithoutTheEngine checks it.
void TestSoundInfo::aiffHeaderAsTheEngine_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ownReader");
    QTest::newRow("16-bit stereo at 44.1 kHz")
        << form(comm(2, 4410, 16, 44100) + ssnd(samples(4 * 4410))) << true;
    QTest::newRow("8-bit mono at 22.05 kHz")
        << form(comm(1, 22050, 8, 22050) + ssnd(samples(22050))) << true;
    QTest::newRow("24-bit mono at 48 kHz")
        << form(comm(1, 4800, 24, 48000) + ssnd(samples(3 * 4800))) << true;
    QTest::newRow("32-bit stereo at 96 kHz")
        << form(comm(2, 9600, 32, 96000) + ssnd(samples(8 * 9600))) << true;
    QTest::newRow("8-bit stereo at 8 kHz")
        << form(comm(2, 16000, 8, 8000) + ssnd(samples(2 * 16000))) << true;
    QTest::newRow("chunks before COMM and SSND")
        << form(aiffChunk("NAME", "Titel!") + comm(2, 4410, 16, 44100) +
                aiffChunk("ANNO", "Kommentar!") + ssnd(samples(4 * 4410)))
        << true;
    QTest::newRow("odd chunk and its pad byte")
        << form(comm(1, 2205, 16, 22050) + aiffChunk("AUTH", "Ich") + ssnd(samples(2 * 2205)))
        << true;
    QTest::newRow("no frame count, chunk behind SSND")
        << form(comm(2, 0, 16, 44100) + ssnd(samples(4 * 441)) + aiffChunk("ANNO", "Ende."))
        << true;
    QTest::newRow("frame count below the samples")
        << form(comm(1, 1000, 16, 11025) + ssnd(samples(2 * 1100))) << true;
    QTest::newRow("frame count above the samples")
        << form(comm(1, 5000, 16, 11025) + ssnd(samples(2 * 1100))) << true;
    // Cut short as an aborted recording is: FORM and SSND sizes tell the whole.
    QTest::newRow("cut short in SSND")
        << form(comm(2, 44100, 16, 44100) + ssnd(samples(4 * 44100))).left(12 + 26 + 16 + 4003)
        << true;
    // The walk ends at the very end of the file, where FFmpeg reads a zero tag.
    const QByteArray chunks = comm(1, 0, 16, 44100) + ssnd(samples(2 * 4410));
    QTest::newRow("FORM size of the whole file")
        << form(chunks, "AIFF", chunks.size() + 12) << true;
    QTest::newRow("SSND offset") << form(comm(2, 0, 16, 44100) +
                                         ssnd(QByteArray(12, '\0') + samples(4 * 4410), 12))
                                 << true;
    // Left to the engine.
    QTest::newRow("AIFC, mu-law") << form(aiffChunk("COMM", be16Bytes(1) + be32Bytes(8000) +
                                                                be16Bytes(16) + extendedRate(8000) +
                                                                "ulaw" + QByteArray("\5mulaw", 6)) +
                                              ssnd(samples(8000)),
                                          "AIFC")
                                  << false;
    QTest::newRow("four channels")
        << form(comm(4, 4410, 16, 44100) + ssnd(samples(8 * 4410))) << false;
    QTest::newRow("12-bit samples")
        << form(comm(1, 4410, 12, 44100) + ssnd(samples(2 * 4410))) << false;
    QTest::newRow("rate of 44100.75")
        << form(comm(2, 4410, 16, extended(16383 + 15, (quint64(44100) << 48) | (3ull << 46))) +
                ssnd(samples(4 * 4410)))
        << false;
    QTest::newRow("odd COMM") << form(aiffChunk("COMM", be16Bytes(2) + be32Bytes(4410) +
                                                            be16Bytes(16) + extendedRate(44100) +
                                                            "x") +
                                      ssnd(samples(4 * 4410)))
                              << false;
    QTest::newRow("ID3 tag longer than its chunk")
        << form(comm(2, 4410, 16, 44100) + aiffChunk("ID3 ", id3v2Tag(64).left(40)) +
                ssnd(samples(4 * 4410)))
        << false;
    QTest::newRow("frame count of 2^31")
        << form(comm(2, 0x80000000u, 16, 44100) + ssnd(samples(4 * 4410))) << false;
    QTest::newRow("no COMM") << form(ssnd(samples(4 * 4410))) << false;
    // The walk goes on past the end of the file.
    QTest::newRow("cut short before a chunk behind SSND")
        << form(comm(2, 4410, 16, 44100) + ssnd(samples(4 * 4410)) + aiffChunk("ANNO", "Ende."))
               .left(12 + 26 + 16 + 4003)
        << false;
    QTest::newRow("no whole frame in SSND, chunk behind")
        << form(comm(2, 0, 16, 44100) + ssnd(samples(3)) + aiffChunk("ANNO", QByteArray(400, 'x')))
        << false;
    QTest::newRow("samples past the end")
        << form(comm(2, 0, 16, 44100) + ssnd(samples(4 * 441), 3000, 4 * 441 + 4000)) << false;
}

void TestSoundInfo::aiffHeaderAsTheEngine() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ownReader);
    const QString file = path(QStringLiteral("header.aiff"));
    QVERIFY(AudioFixtures::writeAll(file, bytes));
    if (withoutTheEngine())
        checkOwnReader(file, ownReader);
    else
        compareWithTheEngine(file, ownReader);
}

// Real writers add chunks of their own (sox a comment before COMM); an ID3 chunk is left
// to the engine.
void TestSoundInfo::aiffFromRealWriters_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("ownReader");
    QTest::newRow("sox, 16-bit stereo")
        << "sox -n -r 44100 -b 16 -c 2 @out synth 1.3 sine 440" << true;
    QTest::newRow("sox, 8-bit mono") << "sox -n -r 8000 -b 8 -c 1 @out synth 0.7 sine 440" << true;
    QTest::newRow("ffmpeg, 24-bit stereo")
        << "ffmpeg -v error -f lavfi -i sine=duration=1.1:sample_rate=48000 -ac 2 -c:a pcm_s24be "
           "@out"
        << true;
    QTest::newRow("ffmpeg with an ID3 chunk")
        << "ffmpeg -v error -f lavfi -i sine=duration=0.9 -write_id3v2 1 -metadata title=Titel @out"
        << false;
}

void TestSoundInfo::aiffFromRealWriters() {
    QFETCH(QString, command);
    QFETCH(bool, ownReader);
    const QString file = path(QStringLiteral("written.aiff"));
    QFile::remove(file);
    QStringList arguments = command.split(QLatin1Char(' '));
    const QString program = arguments.takeFirst();
    arguments.replaceInStrings(QStringLiteral("@out"), file);
    const auto written = AudioFixtures::run(program, arguments);
    QVERIFY2(written.ok, written.err.constData());
    if (withoutTheEngine())
        checkOwnReader(file, ownReader);
    else
        compareWithTheEngine(file, ownReader);
}

// The AIFF rows again in a child that finds no FFmpeg module: the own reader takes
// exactly the rows marked for it.
void TestSoundInfo::aiffWithoutTheEngine() {
    if (withoutTheEngine())
        QSKIP("the child itself");
    QTemporaryDir noModules;
    QVERIFY(noModules.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELVANORE_MODULE_DIR"), noModules.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("aiffHeaderAsTheEngine"), QStringLiteral("aiffFromRealWriters")});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray shown = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             shown.constData());
}

void TestSoundInfo::mp4_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("mode");
    QTest::newRow("stereo M4A") << "s.m4a" << 2 << 44100 << "Stereo";
    QTest::newRow("mono MP4") << "m.mp4" << 1 << 32000 << "Mono";
}

void TestSoundInfo::mp4() {
    QFETCH(QString, name);
    QFETCH(int, channels);
    QFETCH(int, rate);
    const QString file = path(name);
    QVERIFY(ffmpegSine(file, 3.4, rate, channels, {QStringLiteral("-c:a"), QStringLiteral("aac")}));
    Probe p;
    QVERIFY(ffprobe(file, p));
    RecordingPrompter prompter;
    TMP4Record r;
    ReadMp4Info(file, r, prompter);
    QVERIFY(prompter.errors().isEmpty());
    QCOMPARE(int(r.Status), 0);
    QCOMPARE(int(r.Bitrate), 16);
    QTEST(r.ChannelMode, "mode");
    QCOMPARE(int(r.Samplerate), rate);
    QVERIFY(!r.VBR);
    QVERIFY2(qAbs(r.Duration - p.duration) < 0.05,
             qPrintable(QStringLiteral("%1 vs %2").arg(r.Duration).arg(p.duration)));
}

QTEST_GUILESS_MAIN(TestSoundInfo)
#include "tst_soundinfo.moc"
