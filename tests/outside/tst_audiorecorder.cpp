#include "outside/audioerror.h"
#include "outside/audiorecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {
constexpr int Rate = 44100;
constexpr int FrameBytes = 4;

// Half a second of a loud sine (left louder than right), then half a second of silence.
QByteArray loudThenSilent() {
    QByteArray pcm(Rate * FrameBytes, '\0');
    for (int i = 0; i < Rate / 2; ++i) {
        const double s = std::sin(2 * M_PI * 440.0 * i / Rate);
        qToLittleEndian<qint16>(qint16(std::lround(20000 * s)), pcm.data() + i * FrameBytes);
        qToLittleEndian<qint16>(qint16(std::lround(-9000 * s)), pcm.data() + i * FrameBytes + 2);
    }
    return pcm;
}

int peakOf(const QByteArray &pcm, int offset) {
    int peak = 0;
    for (qsizetype at = offset; at + 2 <= pcm.size(); at += FrameBytes)
        peak = qMax(peak, std::abs(int(qFromLittleEndian<qint16>(pcm.constData() + at))));
    return peak;
}

// Takes until `bytes` arrived; the disk driver delivers the file at its own pace.
QByteArray takeAtLeast(AudioRecorder &recorder, qsizetype bytes) {
    QByteArray got;
    QElapsedTimer waited;
    waited.start();
    while (got.size() < bytes && waited.elapsed() < 20000) {
        got += recorder.take();
        QTest::qWait(10);
    }
    return got;
}
} // namespace

class TestAudioRecorder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void captureFromFile_data();
    void captureFromFile();
    void peakLevels();
    void openFailures_data();
    void openFailures();

private:
    QTemporaryDir m_dir;
    QByteArray m_pcm;
};

void TestAudioRecorder::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_pcm = loudThenSilent();
    const QString path = m_dir.filePath(QStringLiteral("in.raw"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(m_pcm), m_pcm.size());
    file.close();
    // The disk driver reads its "capture device" from this file; a small delay per buffer
    // keeps it from filling memory with silence once the file has ended.
    qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(path));
    qputenv("SDL_DISKAUDIODELAY", "1");
}

void TestAudioRecorder::captureFromFile_data() {
    QTest::addColumn<int>("gain");
    QTest::newRow("as captured") << 100;
    QTest::newRow("half volume") << 50;
    QTest::newRow("muted") << 0;
}

void TestAudioRecorder::captureFromFile() {
    QFETCH(int, gain);
    QVERIFY(!AudioRecorder::deviceNames().isEmpty());
    int error = -1;
    auto recorder = AudioRecorder::open(0, Rate, 2, &error);
    QVERIFY(recorder);
    QCOMPARE(error, AudioError::Ok);
    recorder->setGain(gain);
    recorder->start();
    const QByteArray got = takeAtLeast(*recorder, m_pcm.size());
    QVERIFY(got.size() >= m_pcm.size());
    QCOMPARE(got.size() % FrameBytes, 0);
    QVERIFY(!recorder->deviceLost());

    QByteArray expected = m_pcm;
    for (qsizetype at = 0; at < expected.size(); at += 2) {
        const int s = qFromLittleEndian<qint16>(expected.constData() + at);
        qToLittleEndian<qint16>(qint16(s * gain / 100), expected.data() + at);
    }
    QCOMPARE(got.left(m_pcm.size()), expected);
    // After the file the driver delivers silence.
    QCOMPARE(peakOf(got.mid(m_pcm.size()), 0), 0);
}

void TestAudioRecorder::peakLevels() {
    const qsizetype half = m_pcm.size() / 2;
    const AudioPeakLevels loud = audioPeakLevels(m_pcm.constData(), half);
    QCOMPARE(loud.left, peakOf(m_pcm.left(half), 0));
    QCOMPARE(loud.right, peakOf(m_pcm.left(half), 2));
    QVERIFY(loud.left > loud.right);
    const AudioPeakLevels quiet = audioPeakLevels(m_pcm.constData() + half, half);
    QCOMPARE(quiet.left, 0);
    QCOMPARE(quiet.right, 0);
    // The most negative sample has the full scale as its magnitude.
    QByteArray extreme(4, '\0');
    qToLittleEndian<qint16>(qint16(-32768), extreme.data() + 2);
    QCOMPARE(audioPeakLevels(extreme.constData(), extreme.size()).right, 32768);
    // A trailing half frame is not read.
    QCOMPARE(audioPeakLevels(extreme.constData(), 3).right, 0);
}

void TestAudioRecorder::openFailures_data() {
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("error");
    QTest::newRow("no such device") << QByteArray("disk") << 99 << AudioError::Device;
    QTest::newRow("no sound driver") << QByteArray("nonesuch") << 0 << AudioError::Driver;
}

void TestAudioRecorder::openFailures() {
    QFETCH(QByteArray, driver);
    QFETCH(int, device);
    QFETCH(int, error);
    const QByteArray before = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", driver);
    int got = 0;
    const bool opened = AudioRecorder::open(device, Rate, 2, &got) != nullptr;
    qputenv("SDL_AUDIODRIVER", before);
    QVERIFY(!opened);
    QCOMPARE(got, error);
}

QTEST_GUILESS_MAIN(TestAudioRecorder)
#include "tst_audiorecorder.moc"
