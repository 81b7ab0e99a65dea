#include "metadata/mpeginfo.h"
#include "support/audiofixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One MPEG-1 Layer III frame, 128 kbit/s, 44.1 kHz, unpadded: 417 bytes. `b3` carries the
// channel mode (0x44 joint stereo, 0xC4 single channel).
QByteArray frame(uchar b3 = 0x44) {
    QByteArray f(417, '\0');
    f[0] = char(0xFF);
    f[1] = char(0xFB);
    f[2] = char(0x90);
    f[3] = char(b3);
    return f;
}

QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

// A frame carrying `tag` ("Xing", "Info", "VBRI") at `offset`, with a frame count.
QByteArray vbrFrame(const QByteArray &tag, int offset, bool withCount, quint32 count,
                    uchar b3 = 0x44) {
    QByteArray f = frame(b3);
    // VBRI: version, delay, quality and byte count come before the frame count.
    const QByteArray body = tag == "VBRI" ? tag + QByteArray(10, '\0') + be32(count)
                                          : tag + be32(withCount ? 1 : 0) + be32(count);
    f.replace(offset, body.size(), body);
    return f;
}

QByteArray frames(int n, uchar b3 = 0x44) {
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += frame(b3);
    return out;
}

QByteArray padTo(QByteArray bytes, qsizetype size) {
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

QByteArray syncsafe(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (21 - 7 * i)) & 0x7F);
    return b;
}

// An ID3v2 tag with one APIC frame holding `picture`; version 4 with `footer` adds a footer.
QByteArray id3WithPicture(const QByteArray &picture, int version, bool footer) {
    QByteArray body = QByteArray("\0image/jpeg\0\x03\0", 14) + picture;
    QByteArray frameHeader = "APIC";
    frameHeader += version == 4 ? syncsafe(quint32(body.size())) : be32(quint32(body.size()));
    frameHeader += QByteArray(2, '\0');
    const QByteArray frames = frameHeader + body;
    QByteArray tag = "ID3";
    tag += char(version);
    tag += '\0';
    tag += char(footer ? 0x10 : 0);
    tag += syncsafe(quint32(frames.size()));
    tag += frames;
    if (footer)
        tag += QByteArray("3DI") + char(version) + '\0' + char(0x10) +
               syncsafe(quint32(frames.size()));
    return tag;
}

struct Mutagen {
    int bitrate = 0;
    int samplerate = 0;
    int mode = -1;
    double length = 0;
    int bitrateMode = 0; // 1 CBR, 2 VBR
};

QString python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3"))
               ? QStringLiteral("/usr/bin/python3")
               : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

bool mutagenInfo(const QString &path, Mutagen &m) {
    const auto r = AudioFixtures::run(
        python(), {QStringLiteral("-c"),
                   QStringLiteral("import sys, mutagen.mp3\n"
                                  "i = mutagen.mp3.MP3(sys.argv[1]).info\n"
                                  "print(i.bitrate, i.sample_rate, i.mode, i.length, "
                                  "int(i.bitrate_mode))"),
                   path});
    const QList<QByteArray> f = r.out.simplified().split(' ');
    if (!r.ok || f.size() != 5)
        return false;
    m = {f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toDouble(), f[4].toInt()};
    return true;
}

// The stream bitrate ffprobe reports (the header's for CBR, an average for VBR), in kbit/s.
int ffprobeBitrate(const QString &path) {
    const auto r = AudioFixtures::run(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
         QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=bit_rate"),
         QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), path});
    return r.ok ? r.out.trimmed().toInt() / 1000 : -1;
}

TMpegInfo measure(const QString &path, qint64 from = 0, int *result = nullptr) {
    QFile file(path);
    TMpegInfo info;
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return info;
    const int r = info.ReadFromStream(file);
    if (result)
        *result = r;
    return info;
}

} // namespace

class TestMpegInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void frameLength_data();
    void frameLength();
    void parseHeader_data();
    void parseHeader();
    void crafted_data();
    void crafted();
    void falseSyncsReadOnce();
    void lameFiles_data();
    void ffmpegInfoFrame_data();
    void ffmpegInfoFrame();
    void lameFiles();
    void leadingTag_data();
    void leadingTag();

private:
    QTemporaryDir m_dir;
    QString lameMp3(const QString &name, double seconds, int rate, int channels,
                    const QStringList &switches);
};

void TestMpegInfo::initTestCase() {
    QVERIFY(m_dir.isValid());
}

QString TestMpegInfo::lameMp3(const QString &name, double seconds, int rate, int channels,
                              const QStringList &switches) {
    const QString wav = m_dir.filePath(name + QStringLiteral(".wav"));
    const QString mp3 = m_dir.filePath(name + QStringLiteral(".mp3"));
    if (QFile::exists(mp3))
        return mp3;
    if (!AudioFixtures::writeSineWav(wav, seconds, rate, channels))
        return {};
    const auto r =
        AudioFixtures::run(QStringLiteral("lame"), QStringList{QStringLiteral("--silent")} +
                                                       switches + QStringList{wav, mp3});
    return r.ok ? mp3 : QString();
}

void TestMpegInfo::frameLength_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("layer");
    QTest::addColumn<bool>("padding");
    QTest::addColumn<int>("samplerate");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("expected");
    QTest::newRow("MPEG-1 L3 128k 44.1") << 1 << 3 << false << 44100 << 128 << 417;
    QTest::newRow("MPEG-1 L3 padded") << 1 << 3 << true << 44100 << 128 << 418;
    QTest::newRow("MPEG-2 L3 64k 22.05") << 2 << 3 << false << 22050 << 64 << 208;
    QTest::newRow("MPEG-2.5 L3 8k 8000") << 3 << 3 << false << 8000 << 8 << 72;
    QTest::newRow("MPEG-2 L2 uses 144000") << 2 << 2 << false << 22050 << 64 << 417;
    QTest::newRow("L1 padded slot is 4 bytes") << 1 << 1 << true << 44100 << 32 << 36;
    QTest::newRow("no samplerate") << 1 << 3 << false << 0 << 128 << -2;
}

void TestMpegInfo::frameLength() {
    QFETCH(int, version);
    QFETCH(int, layer);
    QFETCH(bool, padding);
    QFETCH(int, samplerate);
    QFETCH(int, bitrate);
    QFETCH(int, expected);
    QCOMPARE(TMpegInfo::GetFrameLength(version, layer, padding, samplerate, bitrate), expected);
}

void TestMpegInfo::parseHeader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("samplerate");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("length");
    QTest::newRow("MPEG-1 L3 joint stereo")
        << QByteArray("\xFF\xFB\x90\x64", 4) << true << 1 << 3 << 128 << 44100 << 1 << 417;
    QTest::newRow("MPEG-2 L3 mono, CRC")
        << QByteArray("\xFF\xF2\x80\xC0", 4) << true << 2 << 3 << 64 << 22050 << 3 << 208;
    QTest::newRow("MPEG-2.5 L3 8 kHz")
        << QByteArray("\xFF\xE3\x18\xC0", 4) << true << 3 << 3 << 8 << 8000 << 3 << 72;
    QTest::newRow("broken sync") << QByteArray("\xFF\xDB\x90\x64", 4) << false << 0 << 0 << 0 << 0
                                 << 0 << 65535;
    QTest::newRow("reserved version")
        << QByteArray("\xFF\xEB\x90\x64", 4) << false << 0 << 3 << 0 << 0 << 0 << 65535;
    QTest::newRow("reserved layer")
        << QByteArray("\xFF\xF9\x90\x64", 4) << false << 1 << 4 << 0 << 0 << 0 << 65535;
    QTest::newRow("bitrate index 15")
        << QByteArray("\xFF\xF3\xFF\xF3", 4) << false << 2 << 3 << 0 << 0 << 0 << 65535;
    QTest::newRow("reserved sampling rate")
        << QByteArray("\xFF\xFB\x9C\x64", 4) << false << 1 << 3 << 128 << 0 << 1 << 65535;
    QTest::newRow("L2 32k stereo refused")
        << QByteArray("\xFF\xFD\x10\x00", 4) << false << 1 << 2 << 32 << 44100 << 0 << 65535;
    QTest::newRow("L2 32k mono allowed")
        << QByteArray("\xFF\xFD\x10\xC0", 4) << true << 1 << 2 << 32 << 44100 << 3 << 104;
    QTest::newRow("L2 320k mono refused")
        << QByteArray("\xFF\xFD\xD0\xC0", 4) << false << 1 << 2 << 320 << 44100 << 3 << 65535;
    QTest::newRow("free format unpadded")
        << QByteArray("\xFF\xFB\x00\x64", 4) << false << 1 << 3 << 0 << 44100 << 1 << 65535;
}

void TestMpegInfo::parseHeader() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    const QByteArray buffer = QByteArray(3, 'x') + bytes;
    const TMpegHeader h = TMpegInfo::ParseFrameHeader(
        reinterpret_cast<const uchar *>(buffer.constData()), buffer.size(), 3);
    QCOMPARE(h.Valid, valid);
    QTEST(int(h.FrameLength), "length");
    if (QByteArray(QTest::currentDataTag()) == "broken sync")
        return; // nothing decoded behind a missing sync
    QTEST(int(h.Version), "version");
    QTEST(int(h.Layer), "layer");
    QTEST(h.Bitrate, "bitrate");
    QTEST(h.Samplerate, "samplerate");
    QTEST(int(h.ChannelMode), "mode");
    // The header must not be read past the end of the buffer.
    QVERIFY(!TMpegInfo::ParseFrameHeader(reinterpret_cast<const uchar *>(buffer.constData()),
                                         buffer.size() - 1, 3)
                 .Valid);
}

void TestMpegInfo::crafted_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<bool>("vbr");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<int>("duration");

    QTest::newRow("CBR chain") << frames(400) << 0 << qint64(0) << 128 << false << 400 << 10;
    QTest::newRow("Info tag is no VBR header") << vbrFrame("Info", 36, true, 5, 0x44) + frames(399)
                                               << 0 << qint64(0) << 128 << false << 400 << 10;
    QTest::newRow("Xing without frame count moves to the second frame")
        << vbrFrame("Xing", 36, false, 0) + frames(399) << 0 << qint64(417) << 128 << false << 399
        << 10;
    // 44.1 * 62597 / (100 * 1152 / 8) = 191.70 -> 191; 62597 * 8 / 191000 = 2.6 -> 2
    QTest::newRow("Xing average bitrate truncated")
        << padTo(vbrFrame("Xing", 36, true, 100) + frames(3), 417 + 62597) << 0 << qint64(0) << 191
        << true << 100 << 2;
    QTest::newRow("Xing of a mono MPEG-1 frame sits at +21")
        << vbrFrame("Xing", 21, true, 399, 0xC4) + frames(399, 0xC4) << 0 << qint64(0) << 127
        << true << 399 << 10;
    QTest::newRow("Xing at the stereo offset of a mono frame is not seen")
        << vbrFrame("Xing", 36, true, 10, 0xC4) + frames(399, 0xC4) << 0 << qint64(0) << 128
        << false << 400 << 10;
    QTest::newRow("VBRI file of two frames")
        << vbrFrame("VBRI", 36, true, 1) + frames(1) << 0 << qint64(0) << 127 << true << 1 << 0;
    QTest::newRow("two plain frames") << frames(2) << 13 << qint64(-1) << 0 << false << 0 << 0;
    QTest::newRow("trailing bytes count in the payload")
        << frames(10) + QByteArray(1000, 'T') << 0 << qint64(0) << 128 << false << 12 << 0;
    QTest::newRow("false syncs before the first frame")
        << QByteArray("\xFF\xF3", 2).repeated(500) + frames(400) << 0 << qint64(1000) << 128
        << false << 400 << 10;
    QTest::newRow("free format never accepted") << QByteArray("\xFF\xFB\x02\x44", 4).repeated(200)
                                                << 13 << qint64(-1) << 0 << false << 0 << 0;
    QTest::newRow("shorter than four bytes")
        << QByteArray("\xFF\xFB\x90", 3) << 13 << qint64(-1) << 0 << false << 0 << 0;
    QTest::newRow("empty") << QByteArray() << 13 << qint64(-1) << 0 << false << 0 << 0;
    const QByteArray smallTag = id3WithPicture(QByteArray(100, 'p'), 3, false);
    QTest::newRow("behind a leading ID3v2 tag")
        << smallTag + frames(400) << 0 << qint64(smallTag.size()) << 128 << false << 400 << 10;
    QTest::newRow("ID3v2 size past the end: search from byte 0")
        << QByteArray("ID3\x03\0\0\x7F\x7F\x7F\x7F", 10) + frames(400) << 0 << qint64(10) << 128
        << false << 400 << 10;
    QTest::newRow("chain across the 512-byte window")
        << QByteArray(500, '\0') + frames(400) << 0 << qint64(500) << 128 << false << 400 << 10;
    QTest::newRow("chain across the 16 KB first window")
        << QByteArray(16380, '\0') + frames(400) << 0 << qint64(16380) << 128 << false << 400 << 10;
    QTest::newRow("chain across the 64 KB window")
        << QByteArray(65530, '\0') + frames(400) << 0 << qint64(65530) << 128 << false << 400 << 10;
    QTest::newRow("chain behind 70 KB of false syncs")
        << QByteArray("\xFF\xFB\x90\x00", 4).repeated(17500) + frames(400) << 0 << qint64(70000)
        << 128 << false << 400 << 10;
}

// A file of false sync words (each a valid header whose next frame is not there) is read
// through once, not once per candidate.
void TestMpegInfo::falseSyncsReadOnce() {
    class CountingBuffer : public QBuffer {
    public:
        qint64 bytesRead = 0;

    protected:
        qint64 readData(char *data, qint64 maxSize) override {
            const qint64 n = QBuffer::readData(data, maxSize);
            bytesRead += qMax<qint64>(0, n);
            return n;
        }
    };
    QByteArray bytes = QByteArray("\xFF\xFB\x90\x00", 4).repeated(512 * 1024);
    CountingBuffer buffer;
    buffer.setBuffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    TMpegInfo info;
    QCOMPARE(info.ReadFromStream(buffer), 13);
    QVERIFY(!info.Valid);
    QVERIFY2(buffer.bytesRead < 2 * bytes.size(), qPrintable(QString::number(buffer.bytesRead)));
}

void TestMpegInfo::crafted() {
    QFETCH(QByteArray, file);
    QFETCH(int, result);
    const QString path = m_dir.filePath(QStringLiteral("crafted.mp3"));
    QVERIFY(AudioFixtures::writeAll(path, file));
    int r = -1;
    const TMpegInfo info = measure(path, 0, &r);
    QCOMPARE(r, result);
    QCOMPARE(info.Valid, result == 0);
    QTEST(info.FirstHeaderPosition, "position");
    QCOMPARE(info.FileSize, qint64(file.size()));
    if (result != 0)
        return;
    QTEST(int(info.Bitrate), "bitrate");
    QTEST(info.Vbr, "vbr");
    QTEST(info.FrameCount, "frameCount");
    QTEST(info.Duration, "duration");
    QCOMPARE(info.Samplerate, 44100);
}

void TestMpegInfo::lameFiles_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("samplerate");
    QTest::addColumn<bool>("vbr");
    QTest::newRow("CBR 128 44.1 kHz stereo")
        << 44100 << 2 << QStringList{"-b", "128"} << 1 << 44100 << false;
    QTest::newRow("VBR -V 2 with Xing header")
        << 44100 << 2 << QStringList{"-V", "2"} << 1 << 44100 << true;
    QTest::newRow("MPEG-2 mono 22.05 kHz")
        << 22050 << 1 << QStringList{"-m", "m", "-b", "64"} << 2 << 22050 << false;
    QTest::newRow("MPEG-2 mono VBR")
        << 22050 << 1 << QStringList{"-m", "m", "-V", "5"} << 2 << 22050 << true;
    QTest::newRow("MPEG-2.5 8 kHz")
        << 8000 << 2 << QStringList{"--resample", "8", "-b", "24"} << 3 << 8000 << false;
}

void TestMpegInfo::lameFiles() {
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(QStringList, switches);
    const QString path =
        lameMp3(QStringLiteral("lame%1").arg(QTest::currentDataTag()).remove(QLatin1Char(' ')), 7.3,
                rate, channels, switches);
    QVERIFY(!path.isEmpty());
    Mutagen m;
    QVERIFY2(mutagenInfo(path, m), "mutagen did not read the file");

    const TMpegInfo info = measure(path);
    QVERIFY(info.Valid);
    QCOMPARE(info.FirstHeaderPosition, qint64(0));
    QCOMPARE(info.Layer, 3);
    QTEST(info.Version, "version");
    QTEST(info.Samplerate, "samplerate");
    QCOMPARE(info.Samplerate, m.samplerate);
    QCOMPARE(int(info.ChannelMode), m.mode);
    QTEST(info.Vbr, "vbr");
    QCOMPARE(info.Vbr, m.bitrateMode == 2);
    QCOMPARE(info.FileSize, QFileInfo(path).size());
    // An average is truncated here and rounded by ffprobe, from slightly different byte counts.
    const int probed = ffprobeBitrate(path);
    if (info.Vbr)
        QVERIFY2(qAbs(int(info.Bitrate) - probed) <= 3,
                 qPrintable(QStringLiteral("%1 vs %2").arg(info.Bitrate).arg(probed)));
    else
        QCOMPARE(int(info.Bitrate), probed);
    QVERIFY2(qAbs(info.Duration - m.length) <= 1.0,
             qPrintable(QStringLiteral("%1 vs %2").arg(info.Duration).arg(m.length)));
}

void TestMpegInfo::ffmpegInfoFrame_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("kbits");
    // ffmpeg opens a CBR stream with an "Info" frame of a smaller bitrate than the audio.
    QTest::newRow("32 kHz mono 48 kbit/s") << 32000 << 48;
    QTest::newRow("8 kHz mono 8 kbit/s") << 8000 << 8;
}

void TestMpegInfo::ffmpegInfoFrame() {
    QFETCH(int, rate);
    QFETCH(int, kbits);
    const QString path = m_dir.filePath(QStringLiteral("ffmpeg%1.mp3").arg(rate));
    const auto r = AudioFixtures::run(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=d=60:sample_rate=%1").arg(rate), QStringLiteral("-ac"),
         QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
         QStringLiteral("-b:a"), QStringLiteral("%1k").arg(kbits), path});
    QVERIFY2(r.ok, r.err.constData());
    Mutagen m;
    QVERIFY2(mutagenInfo(path, m), "mutagen did not read the file");

    const TMpegInfo info = measure(path);
    QVERIFY(info.Valid);
    QVERIFY(!info.Vbr);
    QCOMPARE(int(info.Bitrate), kbits);
    QVERIFY2(qAbs(info.Duration - m.length) <= 1.0,
             qPrintable(QStringLiteral("%1 vs %2").arg(info.Duration).arg(m.length)));
}

void TestMpegInfo::leadingTag_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("footer");
    QTest::newRow("ID3v2.3 cover with MPEG frames inside") << 3 << false;
    QTest::newRow("ID3v2.4 with footer") << 4 << true;
}

void TestMpegInfo::leadingTag() {
    QFETCH(int, version);
    QFETCH(bool, footer);
    const QString song =
        lameMp3(QStringLiteral("song"), 20.0, 44100, 2, {QStringLiteral("-b"), "128"});
    const QString decoy =
        lameMp3(QStringLiteral("decoy"), 4.0, 8000, 1, {QStringLiteral("-m"), "m", "-b", "8"});
    QVERIFY(!song.isEmpty() && !decoy.isEmpty());

    // A picture that starts like a JPEG, runs of bytes looking like frame headers and a
    // copy of real 8 kHz mono frames.
    const QByteArray picture = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) +
                               QByteArray("\xFF\xF3", 2).repeated(2000) +
                               AudioFixtures::readAll(decoy) + QByteArray(40000, '\x55');
    const QByteArray tag = id3WithPicture(picture, version, footer);
    const QByteArray audio = AudioFixtures::readAll(song);
    const QString tagged = m_dir.filePath(QStringLiteral("tagged.mp3"));
    QVERIFY(AudioFixtures::writeAll(tagged, tag + audio));

    const TMpegInfo plain = measure(song);
    const TMpegInfo info = measure(tagged);
    QVERIFY(plain.Valid && info.Valid);
    QCOMPARE(info.FirstHeaderPosition, qint64(tag.size()));
    QCOMPARE(info.FileSize, qint64(tag.size() + audio.size()));
    QCOMPARE(info.Samplerate, 44100);
    QCOMPARE(info.ChannelMode, plain.ChannelMode);
    QCOMPARE(info.Bitrate, quint16(128));
    QCOMPARE(info.Duration, plain.Duration);
    QCOMPARE(info.FrameCount, plain.FrameCount);
    QVERIFY(qAbs(info.Duration - 20) <= 1);

    // The picture really holds a chain that passes the check: searched from inside the
    // tag, it is taken for minutes of 8 kHz mono.
    const TMpegInfo fromInside = measure(tagged, 10);
    QVERIFY(fromInside.Valid);
    QVERIFY(fromInside.FirstHeaderPosition < tag.size());
    QCOMPARE(fromInside.Samplerate, 8000);
    QCOMPARE(int(fromInside.ChannelMode), 3);
    QVERIFY(fromInside.Duration > 300);
}

QTEST_GUILESS_MAIN(TestMpegInfo)
#include "tst_mpeginfo.moc"
