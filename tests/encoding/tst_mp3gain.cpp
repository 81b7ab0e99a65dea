// MP3 normalising through mp3gain: the switches, the output reader on recorded output of
// the real tool, and real runs on MP3 files made by lame.
#include "encoding/mp3gain.h"
#include "encoding/normjob.h"
#include "encoding/profile.h"
#include "outside/consoletool.h"

#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// Covers MP3 normalising in three stages that need more and more of the system: settings become an
// argument list, stored tool output goes through the reader, and a whole job runs on a file made
// on the spot. Each stage is a test function paired with a data function, and Qt runs the test
// once per row. The first two stages start no program; the last one needs lame, ffmpeg and mp3gain
// installed.
Q_DECLARE_METATYPE(TNormalizeSettings)

namespace {

QByteArray recorded(const QString &name) {
    return AudioFixtures::readAll(QStringLiteral(ZV_SOURCE_DIR "/tests/data/mp3gain/") + name);
}

// The loudest sample of the file as FFmpeg decodes it; -1 when it does not decode.
int decodedPeak(const QString &path) {
    // With "-v error" ffmpeg writes to standard error only when something is wrong, while the raw
    // samples go to standard output through "-".
    const AudioFixtures::ProcessResult r = AudioFixtures::run(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
         QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    // Output on standard error counts as a failure even after a good exit, because ffmpeg can skip
    // damaged frames and still end normally.
    if (!r.ok || r.out.isEmpty() || !r.err.isEmpty())
        return -1;
    int peak = 0;
    // Two bytes make one sample, so a stray last byte is left out: with 5 bytes, i takes 0 and 2,
    // and 4 fails because 5 < 5 is false. Widening to int before abs() keeps -32768 valid as
    // 32768.
    for (qsizetype i = 0; i + 1 < r.out.size(); i += 2)
        peak = qMax(peak, std::abs(int(qFromLittleEndian<qint16>(r.out.constData() + i))));
    return peak;
}

} // namespace

class TestMp3Gain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switches_data();
    void switches();
    void recordedOutput_data();
    void recordedOutput();
    void realRun_data();
    void realRun();

private:
    // Holds one subfolder per realRun row and is deleted together with the test object.
    QTemporaryDir m_dir;
};

void TestMp3Gain::switches_data() {
    // A column of a custom type works only because the type is declared to Qt's meta-type system
    // above.
    QTest::addColumn<TNormalizeSettings>("settings");
    QTest::addColumn<QStringList>("expected");
    TNormalizeSettings track;
    // Untouched settings must already mean track mode, and their default target must add no "-d".
    QTest::newRow("track mode, defaults") << track << QStringList{"-r", "-c", "-f"};
    TNormalizeSettings album;
    album.Gain_NormTrack = false;
    album.Gain_NormAlbum = true;
    // "-d" carries the distance from 89 dB, not the target itself: 91.5 - 89 gives "2.5", and 80 -
    // 89 in the next row gives "-9.0", with one decimal kept.
    album.Gain_ManualValue = 91.5;
    album.GainNoCliping = true;
    QTest::newRow("album mode, 91.5 dB, no clipping")
        << album << QStringList{"-a", "-d", "2.5", "-k", "-c", "-f"};
    TNormalizeSettings lower = track;
    lower.Gain_ManualValue = 80;
    lower.GainTimeDate = true;
    lower.GainWriteTemp = true;
    lower.GainTagNoSave = true;
    lower.GainTagNoCalc = true;
    // "-s" takes its letter as a separate argument, so two tag options give four list entries. The
    // comparison is by position, so a changed order fails too.
    QTest::newRow("every box") << lower << QStringList{"-r", "-d", "-9.0", "-p", "-t", "-s",
                                                       "s",  "-s", "r",    "-c", "-f"};
    TNormalizeSettings constant = track;
    // Set on top of the track settings without clearing them, so the row also shows that constant
    // gain wins over track mode.
    constant.Gain_NormNormal = true;
    constant.Gain_NormNormalKonst = -4;
    constant.Gain_ManualValue = 95; // only track and album mode take the target
    QTest::newRow("constant gain") << constant << QStringList{"-g", "-4", "-c", "-f"};
}

void TestMp3Gain::switches() {
    QFETCH(TNormalizeSettings, settings);
    QFETCH(QStringList, expected);
    QCOMPARE(Mp3GainSwitches(settings), expected);
}

void TestMp3Gain::recordedOutput_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("constantMode");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("noChange");
    // -1 stands for no figure seen.
    QTest::addColumn<int>("percent");
    QTest::addColumn<QStringList>("log");
    const QStringList track{"Lied.mp3", "Applying mp3 gain change of 4 to Lied.mp3..."};
    // A piece size above the length of the recording delivers it in one read; the next row feeds
    // the same bytes singly and must end the same.
    QTest::newRow("track mode, whole") << "track" << false << 100000 << 0 << 0 << 86 << track;
    QTest::newRow("track mode, a byte a piece") << "track" << false << 1 << 0 << 0 << 86 << track;
    QTest::newRow("constant gain counts the written lines")
        << "constant" << true << 7 << 0 << 0 << 86
        << QStringList{"Applying gain change of 3 to Konstant.mp3...", "done"};
    // Same recording as the row before: the mode decides whether a figure is found, but leaves the
    // log alone.
    QTest::newRow("constant output read in track mode shows no figure")
        << "constant" << false << 7 << 0 << 0 << -1
        << QStringList{"Applying gain change of 3 to Konstant.mp3...", "done"};
    // A file that needs no change raises both counters, so noChange is a part of errors and not an
    // alternative to it.
    QTest::newRow("nothing to change")
        << "nochange" << false << 5 << 1 << 1 << -1
        << QStringList{"Lied.mp3", "No changes to Lied.mp3 are necessary"};
    QTest::newRow("not an MP3") << "broken" << false << 3 << 1 << 0 << -1
                                << QStringList{
                                       "Kaputt.mp3",
                                       "Can't find any valid MP3 frames in file Kaputt.mp3"};
    QTest::newRow("missing file") << "missing" << false << 3 << 1 << 0 << -1
                                  << QStringList{"Fehlt.mp3", "Can't open Fehlt.mp3 for reading"};
}

void TestMp3Gain::recordedOutput() {
    QFETCH(QString, name);
    QFETCH(bool, constantMode);
    QFETCH(int, pieceSize);
    QFETCH(int, errors);
    QFETCH(int, noChange);
    QFETCH(int, percent);
    QFETCH(QStringList, log);
    const QByteArray out = recorded(name + QStringLiteral(".stdout"));
    const QByteArray err = recorded(name + QStringLiteral(".stderr"));
    // One of the two streams may be silent, but with both empty the reader would have nothing to
    // prove.
    QVERIFY(!out.isEmpty() || !err.isEmpty());

    // Standard output first, as mp3gain names the file before it works on it; then the
    // progress on standard error, cut into pieces as a pipe may deliver them.
    TMp3GainOutputReader reader(constantMode);
    QStringList logged;
    for (qsizetype at = 0; at < out.size(); at += pieceSize)
        reader.Read(out.mid(at, pieceSize), false, false);
    // Starts at the reader's own "no figure" value, so the comparison below holds until the first
    // percentage turns up.
    int lastPercent = -1;
    for (qsizetype at = 0; at < err.size(); at += pieceSize) {
        reader.Read(err.mid(at, pieceSize), false, true);
        // The figure only ever grows while one pass runs.
        QVERIFY(reader.Percent() >= lastPercent);
        lastPercent = reader.Percent();
    }
    // Each stream is ended on its own by an empty read with the second argument true; until then a
    // last line without a line end cannot be told from an unfinished one.
    reader.Read({}, true, false);
    reader.Read({}, true, true);
    logged << reader.TakeLog();
    QCOMPARE(logged, log);
    QCOMPARE(reader.Errors(), errors);
    QCOMPARE(reader.NoChangeLines(), noChange);
    QCOMPARE(reader.Percent(), percent);
    if (percent >= 0)
        QCOMPARE(reader.PercentText(), QString::number(percent) + QLatin1Char('%'));
}

void TestMp3Gain::realRun_data() {
    QTest::addColumn<QString>("kind");
    // Stored as int, so the enum needs no meta-type declaration.
    QTest::addColumn<int>("outcome"); // JobItemOutcome
    QTest::newRow("track mode raises a quiet file") << "track" << int(JobItemOutcome::Ok);
    QTest::newRow("constant gain of 2 steps") << "constant" << int(JobItemOutcome::Ok);
    QTest::newRow("not an MP3: counted, untouched") << "junk" << int(JobItemOutcome::Failed);
    QTest::newRow("mp3gain missing: untouched") << "noTool" << int(JobItemOutcome::Failed);
}

void TestMp3Gain::realRun() {
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    const QString mp3Gain = locateMp3Gain(QString());
    // Comes before the kinds differ, so even the "noTool" row needs mp3gain installed; that row
    // merely withholds the path from the job.
    QVERIFY2(!mp3Gain.isEmpty(), "mp3gain is needed");
    const QString folder = m_dir.filePath(kind);
    QVERIFY(QDir().mkpath(folder));
    QString path;
    if (kind == QLatin1String("junk")) {
        path = folder + QStringLiteral("/Kaputt.mp3");
        // An MPEG frame starts with a 0xFF byte, and a run of 'x' (0x78) never contains one.
        QVERIFY(AudioFixtures::writeAll(path, QByteArray(5000, 'x')));
    } else {
        // A quiet sine, so that track mode has to raise it.
        const QString wav = folder + QStringLiteral("/leise.wav");
        QVERIFY(AudioFixtures::makeSoxSineWav(wav, 4, 0.1));
        path = folder + QStringLiteral("/Lied.mp3");
        QVERIFY(AudioFixtures::run(QStringLiteral("lame"),
                                   {QStringLiteral("--quiet"), QStringLiteral("-b"),
                                    QStringLiteral("128"), wav, path})
                    .ok);
    }
    // Taken before the job, which works on this very file.
    const QByteArray before = AudioFixtures::readAll(path);
    const int peakBefore = kind == QLatin1String("junk") ? -1 : decodedPeak(path);

    TNormRunSettings s;
    s.mp3 = true;
    s.mp3GainPath = kind == QLatin1String("noTool") ? QString() : mp3Gain;
    if (kind == QLatin1String("constant")) {
        s.norm.Gain_NormNormal = true;
        s.norm.Gain_NormNormalKonst = 2;
    }
    RecordingPrompter prompter;
    TNormJob job({path}, s, prompter);
    QEventLoop loop;
    // The loop ends only through this signal, and quit() does nothing on a loop that is not yet
    // running, so finished has to arrive after exec() has begun.
    connect(&job, &BackgroundJob::finished, &loop, &QEventLoop::quit);
    QVERIFY(job.start());
    loop.exec();

    QCOMPARE(job.itemResults().size(), 1);
    QCOMPARE(int(job.itemResults().first().outcome), outcome);
    const TNormResult &r = job.result();
    QVERIFY(!r.cancelled);
    const QByteArray after = AudioFixtures::readAll(path);
    if (outcome == int(JobItemOutcome::Failed)) {
        QVERIFY(r.errors >= 1);
        QCOMPARE(after, before);
        QVERIFY(r.log.contains(
            QStringLiteral("Beendet. Es sind %1 Fehler aufgetreten.").arg(r.errors)));
        return;
    }
    QCOMPARE(r.errors, 0);
    QVERIFY(r.log.contains(QStringLiteral("Normalisieren beendet.")));
    // The frames themselves were changed, and the file still decodes, louder.
    QVERIFY(after.left(before.size()) != before);
    const int peakAfter = decodedPeak(path);
    // One mp3gain step is 1.5 dB, a factor of about 1.19, which misses the 1.2 limit; the two
    // steps of the "constant" row give about 1.41.
    QVERIFY2(peakBefore > 0 && peakAfter > peakBefore * 1.2,
             qPrintable(QStringLiteral("%1 -> %2").arg(peakBefore).arg(peakAfter)));
}

QTEST_GUILESS_MAIN(TestMp3Gain)
#include "tst_mp3gain.moc"
