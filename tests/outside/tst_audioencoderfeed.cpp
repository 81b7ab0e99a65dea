#include "outside/audiodecoder.h"
#include "outside/audioencoderfeed.h"
#include "support/audiofixtures.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>

namespace {
// True when no process (not even a zombie) with this id is left.
bool gone(qint64 pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}
} // namespace

class TestAudioEncoderFeed : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void feedsLame();
    void stopsEarly();
    void childDies_data();
    void childDies();
    void programMissing();
    void lameRejectsItsArguments();

private:
    std::unique_ptr<AudioDecoder> openSource();
    QTemporaryDir dir;
    QString ogg;
};

void TestAudioEncoderFeed::initTestCase() {
    QVERIFY(dir.isValid());
    QVERIFY(QFileInfo::exists("/usr/bin/lame"));
    ogg = dir.filePath("source.ogg");
    QVERIFY(AudioFixtures::makeSine(ogg, {"-ac", "2", "-c:a", "libvorbis"}, 5.0));
}

std::unique_ptr<AudioDecoder> TestAudioEncoderFeed::openSource() {
    int error = 0;
    return AudioDecoder::open(ogg, &error);
}

void TestAudioEncoderFeed::feedsLame() {
    auto source = openSource();
    QVERIFY(source);
    const double seconds = source->lengthSeconds();
    const QString mp3 = dir.filePath("out.mp3");
    AudioEncoderFeed feed(*source);
    QVERIFY(feed.start("/usr/bin/lame", {"--nohist", "-b", "128", "-", mp3}));
    const qint64 pid = feed.processId();
    QVERIFY(pid > 0);
    QList<int> percents;
    const bool ok = feed.run(65536, [&](qint64 written, qint64 total) {
        percents << int(written * 100 / total);
        return true;
    });
    QVERIFY2(ok, qPrintable(feed.childErrorOutput()));
    QCOMPARE(feed.errorGetCode(), 0);
    QCOMPARE(feed.exitCode(), 0);
    QCOMPARE(feed.bytesWritten(), source->lengthBytes());
    QCOMPARE(feed.percent(), 100);
    QVERIFY(percents.size() > 10);
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    QCOMPARE(percents.last(), 100);
    QVERIFY(gone(pid));

    // The MP3 lasts as long as the source, within two MP3 frames.
    int error = 0;
    auto result = AudioDecoder::open(mp3, &error);
    QVERIFY(result);
    QCOMPARE(result->info().freq, 44100);
    QCOMPARE(result->info().chans, 2);
    QVERIFY2(std::abs(result->lengthSeconds() - seconds) <= 2 * 1152.0 / 44100,
             qPrintable(QStringLiteral("%1 vs %2").arg(result->lengthSeconds()).arg(seconds)));
}

void TestAudioEncoderFeed::stopsEarly() {
    auto source = openSource();
    QVERIFY(source);
    AudioEncoderFeed feed(*source);
    QVERIFY(feed.start("/usr/bin/lame", {"--nohist", "-b", "128", "-", dir.filePath("early.mp3")}));
    const qint64 pid = feed.processId();
    int blocks = 0;
    QVERIFY(!feed.run(65536, [&](qint64, qint64) { return ++blocks < 3; }));
    QVERIFY(feed.wasCancelled());
    QVERIFY(!feed.isActive());
    QVERIFY(feed.percent() < 100);
    QVERIFY(gone(pid));
}

void TestAudioEncoderFeed::childDies_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("ends at once") << "/bin/false" << QStringList();
    QTest::newRow("stops reading") << "/usr/bin/head" << QStringList{"-c", "100"};
}

void TestAudioEncoderFeed::childDies() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    auto source = openSource();
    QVERIFY(source);
    AudioEncoderFeed feed(*source);
    qint64 pid = 0;
    bool ok = true;
    if (feed.start(program, arguments)) {
        pid = feed.processId();
        ok = feed.run(65536, {});
    } else {
        ok = false;
    }
    QVERIFY(!ok);
    QCOMPARE(feed.errorGetCode(), -1);
    QVERIFY(!feed.isActive());
    QVERIFY(pid == 0 || gone(pid));
}

void TestAudioEncoderFeed::programMissing() {
    auto source = openSource();
    QVERIFY(source);
    AudioEncoderFeed feed(*source);
    QVERIFY(!feed.start(dir.filePath("no-such-lame"), {"-"}));
    QCOMPARE(feed.errorGetCode(), 33);
    QVERIFY(!feed.childErrorOutput().isEmpty());
    QCOMPARE(feed.feedBlock(4096), -1);
}

void TestAudioEncoderFeed::lameRejectsItsArguments() {
    auto source = openSource();
    QVERIFY(source);
    AudioEncoderFeed feed(*source);
    // It starts, however fast it ends: the feed reports its refusal.
    QVERIFY(feed.start("/usr/bin/lame", {"--no-such-switch", "-", dir.filePath("x.mp3")}));
    QVERIFY(!feed.run(65536, {}));
    QCOMPARE(feed.errorGetCode(), -1);
    QVERIFY2(feed.childErrorOutput().contains("no-such-switch"),
             qPrintable(feed.childErrorOutput()));
}

QTEST_GUILESS_MAIN(TestAudioEncoderFeed)
#include "tst_audioencoderfeed.moc"
