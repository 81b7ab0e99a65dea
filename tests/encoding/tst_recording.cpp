/*
 * Checks the recording rules as plain functions first (track names, stop time, threshold hint,
 * pause detection, free space) and then whole sessions that write MP3 and WAV files. A session
 * test hands its sound to useInput(), which must happen before the session opens its device, then
 * starts the session and calls tick() until it ends or enough is recorded. The results are judged
 * by decoding the files again and comparing length and peak with what the session reports.
 * Failures are brought about on purpose, by a capture device that vanishes and by encoders that do
 * not start or that quit early.
 */
#include "encoding/recordingrules.h"
#include "encoding/recordingsession.h"
#include "outside/audiodecoder.h"
#include "outside/audiolength.h"
#include "outside/consoletool.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {
// Frames per second of the input and of the decoded files. With 4 bytes per stereo frame, one
// second is 176400 bytes.
constexpr int Rate = 44100;

// Raw 16-bit stereo PCM: `parts` are (seconds, amplitude) pieces of a 440 Hz sine;
// amplitude 0 is silence.
QByteArray pcmOf(const QList<QPair<double, int>> &parts) {
    QByteArray pcm;
    for (const auto &[seconds, amplitude] : parts) {
        const int frames = int(seconds * Rate);
        // Zero-filled, so a silent piece is finished here and the loop below does not run for it.
        // 0.5 seconds give 22050 frames or 88200 bytes. The sine starts at phase 0 again in each
        // piece.
        QByteArray piece(frames * 4, '\0');
        for (int i = 0; i < frames && amplitude != 0; ++i) {
            const auto s = qint16(std::lround(amplitude * std::sin(2 * M_PI * 440.0 * i / Rate)));
            qToLittleEndian<qint16>(s, piece.data() + i * 4);
            qToLittleEndian<qint16>(s, piece.data() + i * 4 + 2);
        }
        pcm += piece;
    }
    return pcm;
}

// Drives the session until it ends by itself; the disk driver delivers faster than real
// time, so this takes a fraction of the recorded time.
QList<TRecordingSession::Event> runUntilEnded(TRecordingSession &session) {
    QList<TRecordingSession::Event> events;
    QElapsedTimer waited;
    waited.start();
    // The 60 seconds only guard against a session that never ends. In that case the events so far
    // are returned and the session is still recording.
    while (session.isRecording() && waited.elapsed() < 60000) {
        const auto event = session.tick();
        if (event != TRecordingSession::Event::None)
            events << event;
        QTest::qWait(20);
    }
    return events;
}

// A real capture device that goes away once `afterBytes` were taken, as an unplugged one
// does: from then on it delivers nothing and reports itself lost.
class VanishingCapture final : public AudioCapture {
public:
    VanishingCapture(std::unique_ptr<AudioRecorder> device, qint64 afterBytes)
        : m_device(std::move(device)), m_after(afterBytes) {}
    void start() override { m_device->start(); }
    void pause() override { m_device->pause(); }
    QByteArray take() override {
        // Tested before taking, so the block that crosses the limit is still delivered whole and
        // m_taken may end above m_after. Only the next call comes back empty.
        if (deviceLost())
            return {};
        const QByteArray pcm = m_device->take();
        m_taken += pcm.size();
        return pcm;
    }
    void setGain(int percent) override { m_device->setGain(percent); }
    bool deviceLost() const override { return m_taken >= m_after; }

private:
    std::unique_ptr<AudioRecorder> m_device;
    qint64 m_after;
    qint64 m_taken = 0;
};

// Returns -1 for a file that cannot be counted, which no length check accepts. 441000 frames give
// 10.0 seconds.
double decodedSeconds(const QString &path) {
    const qint64 frames = audioCountSampleFrames(path, Rate);
    return frames < 0 ? -1.0 : double(frames) / Rate;
}

// Highest level of either channel over the whole file, read block by block until an empty block
// marks the end. Returns -1 when the file cannot be opened.
int decodedPeak(const QString &path) {
    int error = 0;
    auto decoder = AudioDecoder::open(path, &error);
    if (!decoder)
        return -1;
    int peak = 0;
    for (;;) {
        const QByteArray block = decoder->read(65536);
        if (block.isEmpty())
            break;
        const AudioPeakLevels l =
            audioPeakLevels(block.constData(), block.size(), decoder->info().chans);
        peak = qMax(peak, qMax(l.left, l.right));
    }
    return peak;
}
} // namespace

class TestRecording : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fileNames_data();
    void fileNames();
    void stopTime_data();
    void stopTime();
    void thresholdHint_data();
    void thresholdHint();
    void pauseWatch_data();
    void pauseWatch();
    void driveShort();
    void recordsMp3ForTheStopTime();
    void newTrackAfterPause();
    void recordsWav_data();
    void recordsWav();
    void deviceLostKeepsTheRecording();
    void encoderFailures_data();
    void encoderFailures();

private:
    void useInput(const QByteArray &pcm);
    TRecordingSettings mp3Settings() const;

    QTemporaryDir m_dir;
    QString m_lame;
};

void TestRecording::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_lame = locateLame(QString());
    // A failure in initTestCase keeps Qt Test from running any of the test functions, so they can
    // rely on m_lame being set.
    QVERIFY2(!m_lame.isEmpty(), "lame is needed");
    // A small delay per buffer: many times real time, yet no flood of silence.
    qputenv("SDL_DISKAUDIODELAY", "1");
}

void TestRecording::useInput(const QByteArray &pcm) {
    // Each call writes a file under a new number, so the input of an earlier session is not
    // overwritten.
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("input%1.raw").arg(++n));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(pcm), pcm.size());
    qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(path));
}

// The settings that MP3 recordings share. Automatic stop and track splitting stay at their
// defaults, and a test switches on what it needs.
TRecordingSettings TestRecording::mp3Settings() const {
    TRecordingSettings s;
    s.lamePath = m_lame;
    s.lameSwitches = QStringLiteral("--preset standard -m j --nohist ");
    return s;
}

void TestRecording::fileNames_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("record side") << "/Musik/Seite A.mp3"
                                 << "/Musik/Seite A [1].mp3"
                                 << "/Musik/Seite A [2].mp3";
    // A "%d" that belongs to the name must come through unchanged and not be taken as the place
    // for the track number.
    QTest::newRow("percent in the name") << "/Musik/100%d Hits.wav"
                                         << "/Musik/100%d Hits [1].wav"
                                         << "/Musik/100%d Hits [2].wav";
    // The number goes in front of the last four characters, which normally are the dot and the
    // extension. "a.mp" is just four characters long, so nothing is left to stand before the
    // number.
    QTest::newRow("short name") << "a.mp"
                                << " [1]a.mp"
                                << " [2]a.mp";
}

void TestRecording::fileNames() {
    QFETCH(QString, fileName);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The pattern is made once per recording and then filled in with each track number.
    const QString pattern = RecordingFileNamePattern(fileName);
    QCOMPARE(RecordingTrackFileName(pattern, 1), first);
    QCOMPARE(RecordingTrackFileName(pattern, 2), second);
}

void TestRecording::stopTime_data() {
    QTest::addColumn<bool>("autoStop");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("s");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0:00:09") << true << 0 << 0 << 9 << false;
    QTest::newRow("0:00:10") << true << 0 << 0 << 10 << true;
    // The seconds field is 0 here and in the next row, yet both are accepted: the limit of 10
    // applies to the total, 60 and 3600 seconds, and not to the single field.
    QTest::newRow("0:01:00") << true << 0 << 1 << 0 << true;
    QTest::newRow("1:00:00") << true << 1 << 0 << 0 << true;
    // Without automatic stop the time is not used, so even 0 passes.
    QTest::newRow("0:00:00 without automatic stop") << false << 0 << 0 << 0 << true;
}

void TestRecording::stopTime() {
    QFETCH(bool, autoStop);
    QFETCH(int, h);
    QFETCH(int, m);
    QFETCH(int, s);
    QFETCH(bool, accepted);
    QCOMPARE(RecordingStopTimeAccepted(autoStop, RecordingStopSeconds(h, m, s)), accepted);
}

void TestRecording::thresholdHint_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("hint");
    const QString low = QStringLiteral("niedrig / sehr leise");
    const QString normal = QStringLiteral("normal");
    const QString high = QStringLiteral("hoch / nicht sehr leise");
    // Up to 7 the hint is low, from 9 to 13 normal and from 16 on high. Positions 8, 14 and 15 lie
    // between these ranges and keep the previous hint. The other rows start from a different hint
    // than they expect, which shows that the text is really set.
    QTest::newRow("0") << 0 << normal << low;
    QTest::newRow("7") << 7 << normal << low;
    QTest::newRow("8 keeps") << 8 << low << low;
    QTest::newRow("9") << 9 << low << normal;
    QTest::newRow("13") << 13 << high << normal;
    QTest::newRow("14 keeps") << 14 << normal << normal;
    QTest::newRow("15 keeps") << 15 << high << high;
    QTest::newRow("16") << 16 << normal << high;
    QTest::newRow("20") << 20 << low << high;
}

void TestRecording::thresholdHint() {
    QFETCH(int, position);
    QFETCH(QString, previous);
    QFETCH(QString, hint);
    QCOMPARE(RecordingThresholdHint(position, previous), hint);
}

void TestRecording::pauseWatch_data() {
    // Levels fed every 500 ms as "left/right"; the times (ms) at which a new track is due.
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("pauseSeconds");
    QTest::addColumn<QStringList>("levels");
    QTest::addColumn<QList<int>>("newTracks");
    const QStringList loud(6, QStringLiteral("9000/9000"));
    const QStringList quiet(6, QStringLiteral("2500/2500"));
    // Threshold 10 lets 2500 still count as quiet. The loud part covers 500 to 3000 ms, the first
    // quiet level comes at 3500, and 2000 ms later the track is due at 5500.
    QTest::newRow("pause of 2 s at the threshold")
        << 10 << 2 << (loud + quiet + loud) << QList<int>{5500};
    // 2501 is one above the limit, and a single loud side is enough to prevent a pause.
    QTest::newRow("one side above is no pause")
        << 10 << 2 << (loud + QStringList(6, QStringLiteral("2501/0")) + loud) << QList<int>{};
    // The quiet part begins at 3500 ms and would have to last until 6500, but the level at 6500 is
    // loud again.
    QTest::newRow("too short a pause") << 10 << 3 << (loud + quiet + loud) << QList<int>{};
    // Silence from 3500 to 5000 ms is broken on the right side at 5500. The count begins anew at
    // 6000, so the track is due at 8000 and not at 5500.
    QTest::newRow("a break in the silence starts the pause again")
        << 10 << 2
        << (loud + QStringList(4, QStringLiteral("0/0")) + QStringList{QStringLiteral("0/3000")} +
            quiet)
        << QList<int>{8000};
    // After a new track, quiet is no pause until both sides were loud 15 s after it.
    QStringList guarded = loud + quiet + QStringList(30, QStringLiteral("9000/9000")) + quiet;
    // The first new track at 5500 ms sets the guard until 20500. Loud levels go on to 21000 and
    // clear it, so the quiet that begins at 21500 brings a second track at 23500.
    QTest::newRow("new track guard clears after 15 s")
        << 10 << 2 << guarded << QList<int>{5500, 23500};
    QStringList guardedQuiet = loud + quiet + QStringList(20, QStringLiteral("9000/9000")) + quiet;
    // Here the loud part ends at 16000 ms, before the guard can clear at 20500, so the quiet from
    // 16500 on has no effect.
    QTest::newRow("guard still set 10 s later") << 10 << 2 << guardedQuiet << QList<int>{5500};
    // With threshold 0 even a level of 1 is sound. The pause begins with the first 0/0 at 5500 ms
    // and is complete one second later.
    QTest::newRow("threshold 0: only digital silence")
        << 0 << 1 << (loud + QStringList(4, QStringLiteral("1/1")) + QStringList(3, "0/0"))
        << QList<int>{6500};
}

void TestRecording::pauseWatch() {
    QFETCH(int, threshold);
    QFETCH(int, pauseSeconds);
    QFETCH(QStringList, levels);
    QFETCH(QList<int>, newTracks);
    TRecordPauseWatch watch(threshold, pauseSeconds);
    QList<int> due;
    for (int i = 0; i < levels.size(); ++i) {
        const QStringList lr = levels.at(i).split(QLatin1Char('/'));
        // The first level counts as 500 ms, not 0. All levels are fed even after a hit, so a
        // surplus track shows up in the comparison too.
        const int time = (i + 1) * 500;
        if (watch.feed(time, lr.at(0).toInt(), lr.at(1).toInt()))
            due << time;
    }
    QCOMPARE(due, newTracks);
}

void TestRecording::driveShort() {
    const QString file = m_dir.filePath(QStringLiteral("x.mp3"));
    // Zero is never short. The file itself is not created here, only its folder exists.
    QVERIFY(!RecordingDriveShort(file, 0));
    // More than any disk holds.
    QVERIFY(RecordingDriveShort(file, std::numeric_limits<int>::max()));
}

void TestRecording::recordsMp3ForTheStopTime() {
    // Two seconds longer than the stop time, so the tone lasts through the whole recording.
    useInput(pcmOf({{12.0, 12000}}));
    TRecordingSettings s = mp3Settings();
    s.autoStop = true;
    s.stopSeconds = 10;
    TRecordingSession session(s);
    const QString target = m_dir.filePath(QStringLiteral("Stop.mp3"));
    QVERIFY2(session.start(target), qPrintable(session.errorText()));
    const auto events = runUntilEnded(session);
    QCOMPARE(events, QList{TRecordingSession::Event::AutoStopped});
    QCOMPARE(session.files(), QStringList{target});
    const double recorded = session.recordedMs() / 1000.0;
    // Sound arrives in blocks and the session ends with the first one that passes the stop time,
    // so it may run over by at most one block.
    QVERIFY(recorded > 10.0 && recorded <= 10.0 + TRecordingSession::BlockMs / 1000.0);
    // One MP3 frame is 1152 samples (26 ms).
    QVERIFY2(std::abs(decodedSeconds(target) - recorded) < 0.03,
             qPrintable(QString::number(decodedSeconds(target))));
    // Half the input amplitude: MP3 does not keep exact sample values, but a silent or badly
    // damped file is caught.
    QVERIFY(decodedPeak(target) > 6000);
}

void TestRecording::newTrackAfterPause() {
    useInput(pcmOf({{2.0, 12000}, {3.0, 0}, {2.0, 12000}}));
    TRecordingSettings s = mp3Settings();
    s.newTrack = true;
    s.pauseSeconds = 2;
    s.threshold = 10;
    TRecordingSession session(s);
    QVERIFY(session.start(m_dir.filePath(QStringLiteral("Seite A.mp3"))));
    // With track splitting on, even the first file carries a number and differs from the name
    // given to start().
    QCOMPARE(session.fileName(), m_dir.filePath(QStringLiteral("Seite A [1].mp3")));
    QList<TRecordingSession::Event> events;
    QElapsedTimer waited;
    waited.start();
    // Past the second tone; the silence after the input's end is within the new track's guard.
    while (session.counter() < 3 && waited.elapsed() < 30000 &&
           (session.counter() < 2 || session.recordedMs() < 4000)) {
        if (const auto e = session.tick(); e != TRecordingSession::Event::None)
            events << e;
        QTest::qWait(20);
    }
    // There is no stop time here, so the session has to be stopped by hand for the last file to be
    // finished.
    QVERIFY(session.stop());
    QCOMPARE(events, QList{TRecordingSession::Event::NewTrack});
    const QStringList expected{m_dir.filePath(QStringLiteral("Seite A [1].mp3")),
                               m_dir.filePath(QStringLiteral("Seite A [2].mp3"))};
    QCOMPARE(session.files(), expected);
    // The first file ends in the pause once it lasted 2 s; the second holds the second tone.
    const double first = decodedSeconds(expected.at(0));
    // The tone ends at 2 seconds and the pause needs 2 more, which makes 4.0; the rest is room for
    // the block size.
    QVERIFY2(first > 4.0 && first < 4.5, qPrintable(QString::number(first)));
    QVERIFY(decodedPeak(expected.at(0)) > 6000);
    QVERIFY(decodedPeak(expected.at(1)) > 6000);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("Seite A [3].mp3"))));
}

void TestRecording::recordsWav_data() {
    QTest::addColumn<int>("channels");
    QTest::newRow("stereo") << 2;
    QTest::newRow("mono") << 1;
}

void TestRecording::recordsWav() {
    QFETCH(int, channels);
    useInput(pcmOf({{11.0, 8000}}));
    // No encoder path is set, as a WAV recording does not go through lame.
    TRecordingSettings s;
    s.format = RecordingFormat::Wav;
    s.wavChannels = channels;
    s.autoStop = true;
    s.stopSeconds = 10;
    TRecordingSession session(s);
    const QString target = m_dir.filePath(QStringLiteral("Wav%1.wav").arg(channels));
    QVERIFY(session.start(target));
    // Nothing is in place before the recording is complete.
    QVERIFY(!QFile::exists(target));
    runUntilEnded(session);
    QCOMPARE(session.files(), QStringList{target});
    int error = 0;
    auto decoder = AudioDecoder::open(target, &error);
    QVERIFY(decoder);
    QCOMPARE(decoder->info().freq, Rate);
    QCOMPARE(decoder->info().chans, channels);
    // Unlike MP3, WAV adds no padding, so the length must agree to the millisecond.
    QCOMPARE(qRound(decoder->lengthSeconds() * 1000), int(session.recordedMs()));
    // The samples are stored without loss and both sides of the input are equal, so the mono file
    // reaches the same peak. One step of difference is left for rounding.
    QVERIFY(qAbs(decodedPeak(target) - 8000) <= 1);
}

void TestRecording::deviceLostKeepsTheRecording() {
    useInput(pcmOf({{6.0, 12000}}));
    TRecordingSession session(mp3Settings());
    session.setCaptureOpener([](int device, int *error) -> std::unique_ptr<AudioCapture> {
        auto real = AudioRecorder::open(device, Rate, 2, error);
        if (!real)
            return nullptr;
        // 2 * 44100 * 4 = 352800 bytes, so the device disappears after 2 of the 6 seconds of
        // input.
        return std::make_unique<VanishingCapture>(std::move(real), 2 * Rate * 4);
    });
    const QString target = m_dir.filePath(QStringLiteral("Lost.mp3"));
    QVERIFY(session.start(target));
    const auto events = runUntilEnded(session);
    QCOMPARE(events, QList{TRecordingSession::Event::DeviceLost});
    QCOMPARE(session.errorText(), TRecordingSession::deviceLostText(target));
    // lame was finished the normal way: the file is complete and holds what was taken.
    QCOMPARE(session.files(), QStringList{target});
    const double recorded = session.recordedMs() / 1000.0;
    // Not an exact 2.0, because the block that crosses the limit is still recorded.
    QVERIFY(recorded >= 2.0);
    QVERIFY2(std::abs(decodedSeconds(target) - recorded) < 0.03,
             qPrintable(QString::number(decodedSeconds(target))));
}

// "lame" and "dies" are keywords that the test replaces with real paths; other values are used as
// the path itself. `starts` tells whether start() succeeds: lame refusing its switches has already
// been launched, so that failure only shows up while recording.
void TestRecording::encoderFailures_data() {
    QTest::addColumn<QString>("lame");
    QTest::addColumn<QString>("switches");
    QTest::addColumn<bool>("starts");
    QTest::newRow("lame missing") << "/nonexistent/lame"
                                  << "--nohist" << false;
    QTest::newRow("lame refuses its switches") << "lame"
                                               << "--no-such-switch --nohist" << true;
    // An encoder that takes a second of sound and then dies in the middle of the recording.
    QTest::newRow("lame dies while recording") << "dies"
                                               << "--nohist" << true;
}

void TestRecording::encoderFailures() {
    QFETCH(QString, lame);
    QFETCH(QString, switches);
    QFETCH(bool, starts);
    useInput(pcmOf({{3.0, 8000}}));
    TRecordingSettings s;
    s.lamePath = lame == QLatin1String("lame") ? m_lame : lame;
    if (lame == QLatin1String("dies")) {
        s.lamePath = m_dir.filePath(QStringLiteral("dying-lame.sh"));
        QFile script(s.lamePath);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // 176400 bytes are one second of sound. The script reads them and exits with an error
        // while the 3 seconds of input are still coming.
        script.write("#!/bin/sh\nhead -c 176400 >/dev/null\nexit 1\n");
        // Closed before it is run, so that the text is on disk and the system does not refuse to
        // execute a file that is open for writing.
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }
    s.lameSwitches = switches;
    TRecordingSession session(s);
    const QString target = m_dir.filePath(QStringLiteral("Broken.mp3"));
    // A start that fails must leave a reason and no running session behind.
    if (!session.start(target)) {
        QVERIFY(!starts);
        QVERIFY(!session.errorText().isEmpty());
        QVERIFY(!session.isRecording());
        return;
    }
    QVERIFY(starts);
    const auto events = runUntilEnded(session);
    QCOMPARE(events, QList{TRecordingSession::Event::EncoderFailed});
    // A file the encoder did not finish must not be listed as a recording.
    QVERIFY(session.files().isEmpty());
    QVERIFY2(session.errorText().contains(QStringLiteral("unvollständig")),
             qPrintable(session.errorText()));
}

// These tests need an event loop but no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
