#include "core/basserrortext.h"
#include "core/bassreinit.h"
#include "outside/audiodecoder.h"
#include "outside/audiooutput.h"
#include "outside/audioplaystream.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Playback goes to SDL's disk driver (run-test.sh sets SDL_AUDIODRIVER=disk and
// SDL_DISKAUDIOFILE), so the test can read what reached the "sound card".
class TestAudioPlayback : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playsToTheDevice();
    void pauseStopAndPosition();
    void decodeOnlyOutputCannotPlay();
    void initErrors();
    void reInitModes_data();
    void reInitModes();
    void reInitWithoutSound();
    void reInitInitFails();
    void reInitStartFails();

private:
    QTemporaryDir dir;
    QString wav;
};

void TestAudioPlayback::initTestCase() {
    QVERIFY(dir.isValid());
    QVERIFY(!qEnvironmentVariable("SDL_DISKAUDIOFILE").isEmpty());
    wav = dir.filePath("short.wav");
    QVERIFY(AudioFixtures::makeSine(wav, {"-ac", "2"}, 0.5));
}

void TestAudioPlayback::playsToTheDevice() {
    AudioOutput output;
    QVERIFY(output.hasOutputDevice());
    QVERIFY2(output.init(-1), qPrintable(BassErrorText(output.errorGetCode())));
    QVERIFY(!output.init(-1));
    QCOMPARE(output.errorGetCode(), 14);
    QVERIFY(output.start());

    int error = -1;
    auto stream = AudioPlayStream::open(output, wav, &error);
    QVERIFY(stream);
    QCOMPARE(error, 0);
    const qint64 length = stream->lengthBytes();
    QCOMPARE(length, qint64(22050 * 4));
    QVERIFY(stream->play(true));
    QCOMPARE(stream->isActive(), 1);
    QElapsedTimer t;
    t.start();
    while (stream->isActive() != 0 && t.elapsed() < 20000)
        QTest::qWait(10);
    QCOMPARE(stream->isActive(), 0);
    QVERIFY(stream->hasEnded());
    QCOMPARE(stream->position(), length);
    stream.reset();
    QVERIFY(output.free());

    // The device received exactly the decoded PCM in one piece, with only silence around
    // it: a loaded machine may let the device run a few empty periods before the data.
    QFile file(qEnvironmentVariable("SDL_DISKAUDIOFILE"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray played = file.readAll();
    QVERIFY2(played.size() >= length, qPrintable(QString::number(played.size())));
    auto dec = AudioDecoder::open(wav, &error);
    QVERIFY(dec);
    const QByteArray pcm = dec->read(length);
    QCOMPARE(pcm.size(), length);
    const qsizetype at = played.indexOf(pcm);
    QVERIFY2(at >= 0, "the decoded PCM did not reach the device in one piece");
    QCOMPARE(played.left(at).count('\0'), at);
    QCOMPARE(played.mid(at + length).count('\0'), played.size() - at - length);
}

void TestAudioPlayback::pauseStopAndPosition() {
    const QString longer = dir.filePath("longer.ogg");
    QVERIFY(AudioFixtures::makeSine(longer, {"-c:a", "libvorbis"}, 3.0));
    AudioOutput output;
    QVERIFY(output.init(1)); // the first device; the disk driver lists none, so its default
    QVERIFY(output.start());
    int error = 0;
    auto stream = AudioPlayStream::open(output, longer, &error);
    QVERIFY(stream);
    QVERIFY(!stream->pause());
    QCOMPARE(stream->errorGetCode(), 24);
    QVERIFY(stream->setPosition(stream->secondsToBytes(1.0)));
    QCOMPARE(stream->bytesToSeconds(stream->position()), 1.0);
    QVERIFY(!stream->setPosition(stream->lengthBytes() + 1000));
    QCOMPARE(stream->errorGetCode(), 7);
    QVERIFY(stream->play(false));
    QVERIFY(stream->pause());
    QCOMPARE(stream->isActive(), 3);
    const qint64 pausedAt = stream->position();
    QTest::qWait(50);
    QCOMPARE(stream->position(), pausedAt); // paused: nothing is consumed
    QVERIFY(stream->stop());
    QCOMPARE(stream->isActive(), 0);
    QVERIFY(!stream->hasEnded());
    // Stopping the whole output holds the stream even when it is told to play.
    QVERIFY(output.stop());
    QVERIFY(!stream->play(false));
    QCOMPARE(stream->errorGetCode(), 9);
    QVERIFY(output.start());
    QVERIFY(stream->play(true));
    QVERIFY(output.free());
    QVERIFY(!stream->play(true)); // freed with the output
    QCOMPARE(stream->errorGetCode(), 5);
}

void TestAudioPlayback::decodeOnlyOutputCannotPlay() {
    AudioOutput output;
    int error = 0;
    QVERIFY(!AudioPlayStream::open(output, wav, &error));
    QCOMPARE(error, 8);
    QVERIFY(output.init(0));
    QVERIFY(output.start());
    QVERIFY(!AudioPlayStream::open(output, wav, &error));
    QCOMPARE(error, 23);
    QVERIFY(!AudioPlayStream::open(output, dir.filePath("none.wav"), &error) && error != 0);
}

void TestAudioPlayback::initErrors() {
    AudioOutput output;
    QVERIFY(!output.start());
    QCOMPARE(output.errorGetCode(), 8);
    QVERIFY(!output.init(7));
    QCOMPARE(output.errorGetCode(), 23);
    QVERIFY(!output.init(-2));
    QCOMPARE(output.errorGetCode(), 23);
}

void TestAudioPlayback::reInitModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("device");
    QTest::newRow("decode only") << 0 << 0;
    QTest::newRow("default device") << 1 << -1;
    QTest::newRow("first device") << 2 << 1;
}

void TestAudioPlayback::reInitModes() {
    QFETCH(int, mode);
    QFETCH(int, device);
    AudioOutput output;
    QVERIFY(output.init(-1));
    RecordingPrompter prompter;
    QCOMPARE(BassReInit(mode, true, output, prompter), BassReInitResult::Started);
    QVERIFY(prompter.shown.isEmpty());
    QCOMPARE(output.device(), device);
    QVERIFY(output.isStarted());
    // Also from a fresh, never initialised output.
    AudioOutput fresh;
    QVERIFY(bassReInitSucceeded(BassReInit(mode, true, fresh, prompter)));
    QVERIFY(prompter.shown.isEmpty());
}

void TestAudioPlayback::reInitWithoutSound() {
    AudioOutput output;
    RecordingPrompter prompter;
    QCOMPARE(BassReInit(2, false, output, prompter), BassReInitResult::NotAvailable);
    QVERIFY(!output.isInitialised());
    QVERIFY(prompter.shown.isEmpty());
}

void TestAudioPlayback::reInitInitFails() {
    // A sound driver that does not exist: SDL cannot initialise its audio.
    const QByteArray saved = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    AudioOutput output;
    RecordingPrompter prompter;
    const BassReInitResult r = BassReInit(1, true, output, prompter);
    qputenv("SDL_AUDIODRIVER", saved);
    QCOMPARE(r, BassReInitResult::InitFailed);
    QCOMPARE(prompter.errors(), QStringList{BassErrorText(3)});
    // Decode only needs no driver.
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    RecordingPrompter quiet;
    const BassReInitResult decodeOnly = BassReInit(0, true, output, quiet);
    qputenv("SDL_AUDIODRIVER", saved);
    QCOMPARE(decodeOnly, BassReInitResult::Started);
}

namespace {
// An output whose start always fails, as a busy sound card would.
class RefusingOutput final : public AudioOutputControl {
public:
    QStringList calls;
    bool init(int device) override {
        calls << QStringLiteral("init %1").arg(device);
        return true;
    }
    bool start() override {
        calls << "start";
        return false;
    }
    bool stop() override {
        calls << "stop";
        return false;
    }
    bool free() override {
        calls << "free";
        return false;
    }
    int errorGetCode() const override { return 9; }
};
} // namespace

void TestAudioPlayback::reInitStartFails() {
    RefusingOutput output;
    RecordingPrompter prompter;
    QCOMPARE(BassReInit(2, true, output, prompter), BassReInitResult::StartFailed);
    QCOMPARE(output.calls, (QStringList{"stop", "free", "init 1", "start"}));
    QCOMPARE(prompter.errors(), QStringList{"Kann die Ausgabe über BASS.DLL nicht starten!"});
}

QTEST_GUILESS_MAIN(TestAudioPlayback)
#include "tst_audioplayback.moc"
