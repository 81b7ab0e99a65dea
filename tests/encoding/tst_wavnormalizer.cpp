// The own WAV normaliser: the peak it reaches checked with sox, the shape of the signal,
// the header rules, the files with lying headers, and that a failing or stopped run
// leaves the original as it was.
#include "encoding/wavnormalizer.h"

#include "support/audiofixtures.h"
#include "support/folderguards.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

namespace {

QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// A chunk with its pad byte; `statedSize` lies about the body's length when given.
QByteArray chunk(const char *id, const QByteArray &body, qint64 statedSize = -1) {
    // The sign is tested in 64 bits, so a stated 0xFFFFFFF0 counts as given. The pad byte after an
    // odd body is not part of the stated length.
    QByteArray c = QByteArray(id, 4) + le32(quint32(statedSize < 0 ? body.size() : statedSize));
    c += body;
    if (body.size() % 2)
        c += '\0';
    return c;
}
// Builds the 16 fixed bytes plus `extra`. Bytes per sample are the bits rounded up: 24-bit mono
// gives (24 + 7) / 8 = 3, and 16-bit stereo gives 2 * 2 = 4 with a byte rate of 32000.
QByteArray fmtBody(quint16 tag, quint16 bits, quint16 channels = 1, const QByteArray &extra = {}) {
    const quint32 rate = 8000;
    const quint16 align = quint16(channels * ((bits + 7) / 8));
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits) +
           extra;
}
QByteArray riff(const QByteArray &chunks) {
    // The RIFF size counts "WAVE" and the chunks but not the eight bytes before them.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}
QByteArray samples16(const QList<int> &values) {
    QByteArray b;
    for (int v : values)
        b += le16(quint16(qint16(v)));
    return b;
}
// 8-bit WAV samples are unsigned with 128 as silence: -25 is stored as 103 and -128 as 0. decode()
// subtracts the 128 again.
QByteArray samples8(const QList<int> &values) {
    QByteArray b;
    for (int v : values)
        b += char(quint8(v + 128));
    return b;
}
QByteArray pcm(int bits, const QList<int> &values) {
    return bits == 8 ? samples8(values) : samples16(values);
}
QList<int> decode(int bits, const QByteArray &data) {
    QList<int> values;
    if (bits == 8) {
        for (char c : data)
            values << int(quint8(c)) - 128;
    } else {
        for (qsizetype i = 0; i + 1 < data.size(); i += 2)
            values << qFromLittleEndian<qint16>(data.constData() + i);
    }
    return values;
}
// A sine ramp over `count` samples reaching `peak`, so that pass 2 spans several blocks.
QList<int> ramp(int count, int peak) {
    // One wave takes about 628 samples and peaks near i = 157. Truncation keeps the top just short
    // of `peak`: ramp(200, 8000) reaches 7999, so headers() measures the peak instead of assuming
    // it.
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values << int(peak * std::sin(i * 0.01));
    return values;
}

struct Run {
    NormFileResult result = NormFailed;
    QStringList log;
    int goOnCalls = 0;
};

// Runs the normaliser once and records its log. `stopAtGoOn` counts goOn calls from 1: with 3 the
// answers are true, true, false, and with -1 the counter never matches. A fourth call would get
// true again, so the normaliser has to stop at the first refusal.
Run normalize(const QString &path, int percent, int stopAtGoOn = -1) {
    Run run;
    TWavNormalizer::Hooks hooks;
    hooks.log = [&run](const QString &line) { run.log << line; };
    hooks.goOn = [&run, stopAtGoOn] { return ++run.goOnCalls != stopAtGoOn; };
    TWavNormalizer normalizer(percent, hooks);
    run.result = normalizer.normalize(path);
    return run;
}

// The mode bits; the "user" bits Qt adds say what this process may do, not the file's mode.
QFile::Permissions modeOf(const QString &path) {
    return QFile::permissions(path) & QFile::Permissions(0x7077);
}

bool noTempLeft(const QString &folder) {
    // Hidden is needed because the names looked for begin with a dot, and QDir leaves such files
    // out by default.
    return QDir(folder)
        .entryList({QStringLiteral(".*zvtmp*")}, QDir::Files | QDir::Hidden)
        .isEmpty();
}

} // namespace

// The tests write into one temporary folder, removed with this object, and keep apart by file name
// or by a subfolder per fault. edge.wav and header.wav are written anew for each row.
class TestWavNormalizer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void peakMatchesSox_data();
    void peakMatchesSox();
    void edgeCases_data();
    void edgeCases();
    void headers_data();
    void headers();
    void originalSurvivesFailure_data();
    void originalSurvivesFailure();
    void permissionsKept();

private:
    QTemporaryDir m_dir;
};

void TestWavNormalizer::peakMatchesSox_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<int>("percent");
    QTest::newRow("16-bit mono, quiet, raised") << 16 << 1 << "0.3" << 98;
    QTest::newRow("16-bit stereo, loud, lowered") << 16 << 2 << "0.9" << 50;
    QTest::newRow("8-bit mono, raised") << 8 << 1 << "0.25" << 98;
    QTest::newRow("8-bit stereo, raised") << 8 << 2 << "0.4" << 90;
}

void TestWavNormalizer::peakMatchesSox() {
    QFETCH(int, bits);
    QFETCH(int, channels);
    QFETCH(QString, volume);
    QFETCH(int, percent);
    const QString path = m_dir.filePath(QStringLiteral("sox-%1-%2.wav").arg(bits).arg(channels));
    // sox makes 1.5 seconds of a sine sweeping from 300 to 900 Hz, 12000 samples per channel at
    // 8000 Hz; `vol` sets how far the peak lies from the target.
    const auto made = AudioFixtures::run(
        QStringLiteral("sox"),
        {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-c"),
         QString::number(channels), QStringLiteral("-b"), QString::number(bits), path,
         QStringLiteral("synth"), QStringLiteral("1.5"), QStringLiteral("sine"),
         QStringLiteral("300-900"), QStringLiteral("vol"), volume});
    QVERIFY2(made.ok, made.err.constData());
    const QByteArray before = AudioFixtures::readAll(path);

    const Run run = normalize(path, percent);
    QCOMPARE(run.result, NormDone);

    // The peak lands where the target puts it: trunc(percent × full scale / 100).
    const double full = bits == 8 ? 127.0 : 32767.0;
    // At 98 percent the 16-bit target is 32111.66, cut to 32111, and the 8-bit target 124.46, cut
    // to 124. One step either way is allowed.
    QVERIFY(std::abs(AudioFixtures::soxPeak(path, bits) - std::floor(percent * full / 100.0)) <=
            1.0);

    // Only the samples changed, and each by the same factor: the shape is kept.
    const QByteArray after = AudioFixtures::readAll(path);
    QCOMPARE(after.size(), before.size());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    TWavNormHeader h;
    QCOMPARE(ReadWavNormHeader(file, h), WavNormHeaderStatus::Ok);
    QCOMPARE(after.left(h.dataOffset), before.left(h.dataOffset));
    const QList<int> s = decode(bits, before.mid(h.dataOffset, h.dataSize));
    const QList<int> t = decode(bits, after.mid(h.dataOffset, h.dataSize));
    // The gain is measured at the sample of greatest magnitude, where cutting off the fraction
    // distorts the quotient least. A sine sweep is not silent, so the divisor is not 0.
    qsizetype loudest = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (std::abs(s.at(i)) > std::abs(s.at(loudest)))
            loudest = i;
    const double gain = double(t.at(loudest)) / s.at(loudest);
    QVERIFY(percent < 60 ? gain < 1 : gain > 1);
    // The 1.5 leaves room for the fraction cut off each result plus the small error in a gain that
    // was itself taken from a cut-off value.
    for (qsizetype i = 0; i < s.size(); ++i)
        QVERIFY2(
            std::abs(t.at(i) - s.at(i) * gain) <= 1.5,
            qPrintable(QStringLiteral("sample %1: %2 -> %3").arg(i).arg(s.at(i)).arg(t.at(i))));
}

void TestWavNormalizer::edgeCases_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<QList<int>>("samples");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QList<int>>("expected"); // empty: unchanged

    // 98 percent of 32767 is 32111.66, less than one step from the peak 32112, so the file counts
    // as already being at its target.
    QTest::newRow("peak 32112 at 98 is left alone")
        << 16 << QList<int>{32112, -100, 5} << 98 << int(NormNothingToDo)
        << "Keine normalisieren nötig, wird übersprungen." << QList<int>{};
    // -32768 has no positive counterpart in 16 bits, so the peak is taken as 32767 and the gain is
    // 0.98. Results are cut toward zero: 777 gives 761.46 and so 761, -5 gives -4.9 and so -4.
    QTest::newRow("-32768 counts as 32767")
        << 16 << QList<int>{-32768, 1000, 777, -5} << 98 << int(NormDone)
        << "Volumen wird um -0,175 dB gesenkt" << QList<int>{-32112, 980, 761, -4};
    QTest::newRow("16-bit raised")
        << 16 << QList<int>{16000, -8000, 3} << 98 << int(NormDone)
        << "Volumen wird um 6,051 dB angehoben" << QList<int>{32111, -16055, 6};
    QTest::newRow("8-bit silence") << 8 << QList<int>{0, 0, 0, 0} << 98 << int(NormNothingToDo)
                                   << "Alle Null-Samples gefunden." << QList<int>{};
    QTest::newRow("16-bit silence") << 16 << QList<int>{0, 0} << 98 << int(NormNothingToDo)
                                    << "Alle Null-Samples gefunden." << QList<int>{};
    QTest::newRow("no samples at all") << 16 << QList<int>{} << 98 << int(NormNothingToDo)
                                       << "Alle Null-Samples gefunden." << QList<int>{};
    // The gain is 124.46 / 50 = 2.489, so -25 becomes -62.2 and then -62. The levels in the log
    // are the signed values, not the stored bytes.
    QTest::newRow("8-bit raised") << 8 << QList<int>{50, -25, 0} << 98 << int(NormDone)
                                  << "minimum Pegel gefunden: -25, maximum Pegel gefunden: 50"
                                  << QList<int>{124, -62, 0};
    QTest::newRow("8-bit -128 counts as 127")
        << 8 << QList<int>{-128, 10} << 98 << int(NormDone) << "Volumen wird um -0,175 dB gesenkt"
        << QList<int>{-125, 9};
}

void TestWavNormalizer::edgeCases() {
    QFETCH(int, bits);
    QFETCH(QList<int>, samples);
    QFETCH(int, percent);
    QFETCH(int, result);
    QFETCH(QString, logLine);
    QFETCH(QList<int>, expected);
    const QString path = m_dir.filePath(QStringLiteral("edge.wav"));
    // The data chunk is put together by hand to avoid a pad byte. chunk() would pad the three
    // samples of the raised 8-bit row, and decode() would read the pad as a fourth sample of -128.
    const QByteArray head = riff(chunk("fmt ", fmtBody(1, quint16(bits))) + "data" +
                                 le32(quint32(pcm(bits, samples).size())));
    const QByteArray before = head + pcm(bits, samples);
    QVERIFY(AudioFixtures::writeAll(path, before));

    const Run run = normalize(path, percent);
    QCOMPARE(int(run.result), result);
    QVERIFY2(run.log.contains(logLine), qPrintable(run.log.join(QLatin1Char('\n'))));
    const QByteArray after = AudioFixtures::readAll(path);
    if (expected.isEmpty())
        QCOMPARE(after, before);
    else
        QCOMPARE(decode(bits, after.mid(head.size())), expected);
}

void TestWavNormalizer::headers_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("dataOffset");
    QTest::addColumn<int>("dataLength"); // the bytes that change; 0 when the file is refused
    QTest::addColumn<QString>("message");

    const QByteArray fmt16 = chunk("fmt ", fmtBody(1, 16));
    const QByteArray data = samples16(ramp(200, 8000));
    // The length is given because the body contains zero bytes. It is 17, an odd number, so the
    // chunk gets a pad byte and takes 26 bytes in the file.
    const QByteArray list = chunk("LIST", QByteArray("INFOISFT\x05\0\0\0Test\0", 17));
    // 12 bytes up to the end of "WAVE", 24 for the fmt chunk with its own header, 8 for the id and
    // size of the data chunk: 44.
    const int plainOffset = 12 + 24 + 8;

    QTest::newRow("plain") << riff(fmt16 + chunk("data", data)) << plainOffset << int(data.size())
                           << QString();
    QTest::newRow("fact chunk and a longer fmt chunk")
        << riff(chunk("fmt ", fmtBody(1, 16, 2, le16(0))) + chunk("fact", le32(100)) +
                chunk("data", data))
        << 12 + 26 + 12 + 8 << int(data.size()) << QString();
    // Ten million bytes are stated and 400 are there; the 400 are scaled and the header keeps the
    // size it states.
    QTest::newRow("data size beyond the end: what is there")
        << riff(fmt16 + chunk("data", data, 10000000)) << plainOffset << int(data.size())
        << QString();
    // 401 bytes are stated: 200 samples change, while the odd byte, its pad byte and the LIST
    // chunk are compared as the unchanged tail.
    QTest::newRow("odd data size: the last byte and the chunks after it stay")
        << riff(fmt16 + chunk("data", data + "\x7f") + list) << plainOffset << int(data.size())
        << QString();
    QTest::newRow("chunks after the data stay")
        << riff(fmt16 + chunk("data", data) + list + chunk("id3 ", "ID3\x03")) << plainOffset
        << int(data.size()) << QString();
    // A fact chunk may stand between fmt and data, as a row above shows, but a LIST chunk there is
    // refused.
    QTest::newRow("LIST before the data")
        << riff(fmt16 + list + chunk("data", data)) << 0 << 0 << "Fehler im subchunk 2";
    QTest::newRow("no data chunk at all") << riff(fmt16) << 0 << 0 << "Fehler im subchunk 2";
    QTest::newRow("fact chunk longer than the file")
        << riff(fmt16 + chunk("fact", le32(1), 99999) + chunk("data", data)) << 0 << 0
        << "Fehler im subchunk 2";
    QTest::newRow("not RIFF") << QByteArray("RIFX") + riff(fmt16).mid(4) << 0 << 0
                              << "ist kein PCM-WAV file.";
    // The chunk states its 10 bytes truthfully, but that is too few for the 16 bytes of fixed
    // fields.
    QTest::newRow("fmt chunk cut off")
        << riff(chunk("fmt ", fmtBody(1, 16).left(10))) << 0 << 0 << "Fehler in subchunk 1";
    // The stated size is close to 4 GiB in a file of 444 bytes, so it has to be refused and not
    // used as a length to read.
    QTest::newRow("fmt chunk claims gigabytes")
        << riff(chunk("fmt ", fmtBody(1, 16), 0xFFFFFFF0) + chunk("data", data)) << 0 << 0
        << "Fehler in subchunk 1";
    QTest::newRow("32-bit float") << riff(chunk("fmt ", fmtBody(3, 32)) + chunk("data", data)) << 0
                                  << 0 << "Normalisieren funktioniert nur mit 8/16-bit Samples.";
    QTest::newRow("24-bit") << riff(chunk("fmt ", fmtBody(1, 24)) + chunk("data", data)) << 0 << 0
                            << "Normalisieren funktioniert nur mit 8/16-bit Samples.";
    QTest::newRow("extensible") << riff(chunk("fmt ", fmtBody(0xFFFE, 16, 6,
                                                              le16(22) + QByteArray(22, '\1'))) +
                                        chunk("data", data))
                                << 0 << 0 << "Normalisieren funktioniert nur mit 8/16-bit Samples.";
}

void TestWavNormalizer::headers() {
    QFETCH(QByteArray, file);
    QFETCH(int, dataOffset);
    QFETCH(int, dataLength);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(QStringLiteral("header.wav"));
    QVERIFY(AudioFixtures::writeAll(path, file));

    const Run run = normalize(path, 98);
    const QByteArray after = AudioFixtures::readAll(path);
    QCOMPARE(after.size(), file.size());
    // A refusal must leave exactly one log line, naming both the reason and the path, and the file
    // byte for byte as it was.
    if (dataLength == 0) {
        QCOMPARE(run.result, NormFailed);
        QVERIFY2(run.log.size() == 1 && run.log.first().contains(message) &&
                     run.log.first().contains(path),
                 qPrintable(run.log.join(QLatin1Char('\n'))));
        QCOMPARE(after, file);
        return;
    }
    QCOMPARE(run.result, NormDone);
    QCOMPARE(after.left(dataOffset), file.left(dataOffset));
    QCOMPARE(after.mid(dataOffset + dataLength), file.mid(dataOffset + dataLength));
    // Every sample of the data, and only those, went through the same gain.
    const QList<int> s = decode(16, file.mid(dataOffset, dataLength));
    const QList<int> t = decode(16, after.mid(dataOffset, dataLength));
    int peak = 0;
    for (int v : s)
        peak = qMax(peak, std::abs(v));
    // A sample at the peak of 7999 maps to 32111.66 and may be stored as 32111, within the allowed
    // step of one. The ramp is not silent, so the peak is not 0.
    for (qsizetype i = 0; i < s.size(); ++i)
        QVERIFY(std::abs(t.at(i) - s.at(i) * 98 * 32767.0 / (100.0 * peak)) <= 1.0);
}

void TestWavNormalizer::originalSurvivesFailure_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("write-protected file") << "readOnlyFile" << int(NormFailed) << "nicht öffnen.";
    QTest::newRow("write-protected folder")
        << "readOnlyFolder" << int(NormFailed) << "nicht öffnen.";
    QTest::newRow("full disk") << "fullDisk" << int(NormFailed) << "Fehler beim schreiben";
    // The digit says which goOn call is refused. In both cancel rows the pass 2 line stays the
    // last one, so cancelling writes nothing further to the log.
    QTest::newRow("cancel before pass 2")
        << "cancel1" << int(NormCancelled) << "Pass 2 - Amplifying...";
    QTest::newRow("cancel during pass 2")
        << "cancel3" << int(NormCancelled) << "Pass 2 - Amplifying...";
    QTest::newRow("file gone") << "missing" << int(NormFailed) << "nicht finden.";
}

void TestWavNormalizer::originalSurvivesFailure() {
    QFETCH(QString, fault);
    QFETCH(int, result);
    QFETCH(QString, logLine);
    const QString folder = m_dir.filePath(fault);
    QVERIFY(QDir().mkpath(folder));
    // Big enough for several blocks; small enough that a second copy does not fit the disk.
    const QByteArray data = samples16(ramp(100000, 4000));
    const QByteArray before = riff(chunk("fmt ", fmtBody(1, 16)) + chunk("data", data));
    std::unique_ptr<FolderGuards::TmpfsMount> disk;
    if (fault == QLatin1String("fullDisk")) {
        disk = std::make_unique<FolderGuards::TmpfsMount>(folder, "size=256k");
        if (!disk->ok())
            QSKIP("needs root to mount a small tmpfs");
    }
    const QString path = folder + QStringLiteral("/a.wav");
    QVERIFY(AudioFixtures::writeAll(path, before));
    if (fault == QLatin1String("readOnlyFile"))
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    // The folder is locked only after a.wav has been written into it, and the guard stays in place
    // until the test function ends.
    std::unique_ptr<FolderGuards::WriteProtectedFolder> locked;
    if (fault == QLatin1String("readOnlyFolder")) {
        locked = std::make_unique<FolderGuards::WriteProtectedFolder>(folder);
        if (!locked->ok())
            QSKIP("needs root to make a folder unwritable");
    }
    // a.wavx does not exist, while a.wav is still there for the check that the run left it alone.
    const QString target = fault == QLatin1String("missing") ? path + QStringLiteral("x") : path;
    const int stopAt = fault.startsWith(QLatin1String("cancel")) ? fault.right(1).toInt() : -1;

    const Run run = normalize(target, 98, stopAt);
    QCOMPARE(int(run.result), result);
    QVERIFY2(!run.log.isEmpty() && run.log.last().contains(logLine),
             qPrintable(run.log.join(QLatin1Char('\n'))));
    QCOMPARE(AudioFixtures::readAll(path), before);
    QVERIFY(noTempLeft(folder));
    if (fault == QLatin1String("readOnlyFile"))
        QCOMPARE(modeOf(path), QFile::ReadOwner | QFile::ReadGroup);
}

void TestWavNormalizer::permissionsKept() {
    const QString path = m_dir.filePath(QStringLiteral("perm.wav"));
    QVERIFY(AudioFixtures::writeAll(
        path, riff(chunk("fmt ", fmtBody(1, 16)) + chunk("data", samples16(ramp(500, 900))))));
    // This is mode 0640. The quiet ramp forces a real rewrite; a file that is skipped would keep
    // its mode without proving anything.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, mode));
    QCOMPARE(normalize(path, 98).result, NormDone);
    QCOMPARE(modeOf(path), mode);
}

QTEST_GUILESS_MAIN(TestWavNormalizer)
#include "tst_wavnormalizer.moc"
