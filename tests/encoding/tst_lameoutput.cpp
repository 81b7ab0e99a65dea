#include "encoding/lameoutput.h"
#include "encoding/prozessvar.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {

const QDateTime Start(QDate(2026, 5, 1), QTime(10, 0, 0));
// Where the files were when lame's output was recorded (see tests/data/lame/README.md).
const QString Recorded = QStringLiteral("/tmp/zelvanore-aufnahme/");

// What a reader made of one run's output.
struct Outcome {
    QList<qint64> percents; // file percent after each piece that refreshed the display
    QStringList log;
    TLameDisplay display;
    bool error = false;
    bool failed = false;
    QString carried;
};

// Feeds `bytes` in pieces of random size (1..maxPiece; maxPiece 0 = one piece), one second
// apart, then the runner's closing call with nothing and Finished() true.
template <class Reader>
Outcome feed(const QByteArray &bytes, quint32 seed, int maxPiece, qint64 fileSize = 100,
             qint64 total = 100) {
    TProzessVar state;
    state.Reset(Start);
    state.total = total;
    state.StartFile(fileSize, Start);
    Outcome o;
    Reader reader(state, o.log);
    QRandomGenerator random(seed);
    QDateTime now = Start;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype n = maxPiece > 0 ? 1 + random.bounded(maxPiece) : bytes.size();
        now = now.addSecs(1);
        const int before = reader.Display().updates;
        reader.Read(bytes.mid(at, n), false, true, now);
        if (reader.Display().updates != before)
            o.percents << state.filePercent;
        at += n;
    }
    reader.Read(QByteArray(), true, true, now.addSecs(1));
    o.display = reader.Display();
    o.error = reader.ErrorFlag();
    o.failed = reader.FailedFlag();
    o.carried = state.carriedLine;
    return o;
}

QByteArray recorded(const char *name) {
    QFile file(QStringLiteral(ZV_SOURCE_DIR "/tests/data/lame/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstLameOutput : public QObject {
    Q_OBJECT

private:
    QByteArray m_encode, m_warning, m_decode;

private Q_SLOTS:
    void initTestCase() {
        m_encode = recorded("encode-cbr.stderr");
        QVERIFY(m_encode.contains("(100%)"));
        m_warning = recorded("warning.stderr");
        QVERIFY(m_warning.contains("Warning"));
        m_decode = recorded("decode.stderr");
        QVERIFY(m_decode.contains("Frame#"));
    }

    void splits_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("maxPiece");
        QTest::newRow("one piece") << 1u << 0;
        QTest::newRow("bytes") << 2u << 1;
        QTest::newRow("up to 3") << 3u << 3;
        QTest::newRow("up to 17") << 4u << 17;
        QTest::newRow("up to 100") << 5u << 100;
        QTest::newRow("up to 1000") << 6u << 1000;
    }

    void encodeSplits_data() { splits_data(); }
    void encodeSplits() {
        QFETCH(quint32, seed);
        QFETCH(int, maxPiece);
        const Outcome whole = feed<TEncodeOutputReader>(m_encode, 0, 0);
        const Outcome o = feed<TEncodeOutputReader>(m_encode, seed, maxPiece);

        QVERIFY(!o.percents.isEmpty());
        for (qsizetype i = 1; i < o.percents.size(); ++i)
            QVERIFY2(o.percents[i] >= o.percents[i - 1], "percentage went back");
        QCOMPARE(o.percents.last(), 100);
        QCOMPARE(o.display.filePercentText, QStringLiteral("100%"));
        QCOMPARE(o.display.totalPercentText, QStringLiteral("100%"));
        QCOMPARE(o.display.title, QStringLiteral("100% - Zelvanore"));
        QVERIFY(!o.error);
        QVERIFY(o.carried.isEmpty());

        QVERIFY(o.display.version.startsWith(QLatin1String("LAME 3.100")));
        QVERIFY(o.display.codingInfo.contains(QLatin1String("128 kbps")));
        QVERIFY(o.display.filter.startsWith(QLatin1String("polyphase lowpass filter")));
        // lame names both files; with long paths the output follows on a line of its own.
        const QString names = o.log.join(QLatin1Char(' '));
        QVERIFY2(names.contains(QStringLiteral("Encoding ") + Recorded +
                                QStringLiteral("Lied ü eins.wav")),
                 qPrintable(names));
        QVERIFY2(
            names.contains(QStringLiteral("to ") + Recorded + QStringLiteral("Lied ü eins.mp3")),
            qPrintable(names));
        // Nothing of the result may depend on where the pieces were cut.
        QCOMPARE(o.log, whole.log);
        QCOMPARE(o.display.version, whole.display.version);
        QCOMPARE(o.display.filter, whole.display.filter);
        QCOMPARE(o.display.codingInfo, whole.display.codingInfo);
    }

    void warningSplits_data() { splits_data(); }
    void warningSplits() {
        QFETCH(quint32, seed);
        QFETCH(int, maxPiece);
        const Outcome o = feed<TEncodeOutputReader>(m_warning, seed, maxPiece);
        QVERIFY(o.error);
        QVERIFY(!o.failed);
        QVERIFY(o.log.contains(
            QStringLiteral("Warning: many decoders cannot handle free format bitstreams")));
        QCOMPARE(o.percents.last(), 100);
    }

    void decodeSplits_data() { splits_data(); }
    void decodeSplits() {
        QFETCH(quint32, seed);
        QFETCH(int, maxPiece);
        const Outcome whole = feed<TDecodeOutputReader>(m_decode, 0, 0);
        const Outcome o = feed<TDecodeOutputReader>(m_decode, seed, maxPiece, 50, 200);
        QVERIFY(!o.percents.isEmpty());
        for (qsizetype i = 1; i < o.percents.size(); ++i)
            QVERIFY2(o.percents[i] >= o.percents[i - 1], "percentage went back");
        QCOMPARE(o.percents.last(), 100);
        if (maxPiece > 0 && maxPiece < 100) // small pieces show the frames one by one
            QVERIFY(o.percents.size() > 50);
        // 50 of 200 kilobytes: one quarter of the job.
        QCOMPARE(o.display.totalPercentText, QStringLiteral("25%"));
        QVERIFY(!o.error);
        QVERIFY(o.display.codingInfo.startsWith(Recorded + QStringLiteral("Lied ü eins.mp3")));
        QVERIFY(o.display.filter.startsWith(QLatin1String("skipping initial")));
        QVERIFY(o.display.filter.contains(QLatin1String(" skipping final")));
        QVERIFY(o.log.size() >= 3);
        QVERIFY(o.log.first().startsWith(QLatin1String("input:")));
        QVERIFY(o.log.at(1).startsWith(QLatin1String("output:")));
        QCOMPARE(o.log, whole.log);
        QCOMPARE(o.display.filter, whole.display.filter);
        for (const QString &line : o.log)
            QVERIFY2(!line.contains(QLatin1Char('\b')), qPrintable(line));
    }

    // One progress line as lame prints it, against what the window shows.
    void encodeLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("fileText");
        QTest::addColumn<QString>("fileEstimate");
        QTest::addColumn<QString>("totalEstimate");
        QTest::addColumn<QString>("totalText");
        QTest::newRow("12 percent")
            << "  1100/9188   (12%)|    0:01/    0:14|    0:01/    0:15|   20.528x|    0:13 "
            << "12%"
            << "00:00:14"
            << "00:00:42"
            << "37%";
        QTest::newRow("long estimate")
            << "  1100/9188   (50%)|    0:01/   12:34|    0:01/   12:40|   20.528x|    0:13 "
            << "50%"
            << "00:12:34"
            << "00:37:42"
            << "50%";
        QTest::newRow("hours") << "  1100/9188   (99%)|    0:01/ 1:02:03|    0:01/ 1:02:04|"
                                  "   20.528x|    0:13 "
                               << "99%"
                               << "01:02:03"
                               << "03:06:09"
                               << "66%";
        QTest::newRow("start") << "     0/       ( 0%)|    0:00/     :  |    0:00/     :  |"
                                  "         x|     :  "
                               << "0%"
                               << ""
                               << ""
                               << "33%";
    }
    void encodeLine() {
        QFETCH(QString, line);
        QFETCH(QString, fileText);
        QFETCH(QString, fileEstimate);
        QFETCH(QString, totalEstimate);
        QFETCH(QString, totalText);
        TProzessVar state;
        state.Reset(Start);
        state.total = 300;      // three files of 100 kB,
        state.doneBefore = 100; // the first one finished
        state.StartFile(100, Start);
        QStringList log;
        TEncodeOutputReader reader(state, log);
        reader.Read((line + QStringLiteral("\r")).toUtf8(), false, true, Start.addSecs(75));
        QCOMPARE(reader.Display().filePercentText, fileText);
        QCOMPARE(reader.Display().fileEstimate, fileEstimate);
        QCOMPARE(reader.Display().totalEstimate, totalEstimate);
        QCOMPARE(reader.Display().totalPercentText, totalText);
        QCOMPARE(reader.Display().totalElapsed, QStringLiteral("00:01:15"));
        QCOMPARE(state.lastLine, line);
        QVERIFY(log.isEmpty());
    }

    // `error`: the log is kept and shown; `failed`: the output is not to be trusted. A
    // warning is only the first: lame encodes anyway.
    void attentionLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("failed");
        QTest::newRow("warning") << "WARNING: ReplayGain exceeds the range" << true << false;
        QTest::newRow("ignored developer switch")
            << "WARNING: ignoring developer-only switch --temporal-masking 1" << true << false;
        QTest::newRow("clipping")
            << "WARNING: clipping occurs at the current gain. Set your decoder to decrease" << true
            << false;
        QTest::newRow("free format")
            << "Warning: many decoders cannot handle free format bitstreams" << true << false;
        QTest::newRow("error lower case") << "an error occurred" << true << true;
        QTest::newRow("error upper case") << "ERROR: input sound data is not PCM" << true << true;
        QTest::newRow("error writing") << "Error writing mp3 output" << true << true;
        QTest::newRow("usage") << "usage: lame [options] <infile> [outfile]" << true << true;
        QTest::newRow("file name with error")
            << "Encoding /m/Error Song.wav to /o/Error Song.mp3" << false << false;
        QTest::newRow("wrapped output name")
            << "Encoding /m/Error Song.wav\n      to /o/Error.mp3" << false << false;
        QTest::newRow("tag note") << "Writing LAME Tag...done" << false << false;
        QTest::newRow("no longer printed") << "CPU features: MMX" << false << false;
    }
    void attentionLines() {
        QFETCH(QString, line);
        QFETCH(bool, error);
        QFETCH(bool, failed);
        TProzessVar state;
        state.Reset(Start);
        QStringList log;
        TEncodeOutputReader reader(state, log);
        reader.Read(line.toUtf8().left(10), false, true, Start);
        QVERIFY(!reader.ErrorFlag()); // not a line before its end has come
        reader.Read(line.toUtf8().mid(10) + "\n", false, true, Start);
        QCOMPARE(reader.ErrorFlag(), error);
        QCOMPARE(reader.FailedFlag(), failed);
        if (error) // the job log names what went wrong
            QVERIFY(log.contains(line));
    }

    // Whatever lame prints, the display is refreshed at most once a second.
    void throttled() {
        TProzessVar state;
        state.Reset(Start);
        state.total = 100;
        state.StartFile(100, Start);
        QStringList log;
        TEncodeOutputReader reader(state, log);
        for (qsizetype at = 0; at < m_encode.size(); at += 40)
            reader.Read(m_encode.mid(at, 40), false, true, Start.addMSecs(at / 40));
        QCOMPARE(reader.Display().updates, 1);
        QVERIFY(!reader.ErrorFlag());
        QVERIFY(!log.isEmpty()); // the log still sees every piece
    }

    void padLameTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("padded");
        QTest::newRow("4") << "0:14"
                           << "00:00:14";
        QTest::newRow("5") << "12:34"
                           << "00:12:34";
        QTest::newRow("7") << "1:02:03"
                           << "01:02:03";
        QTest::newRow("8") << "11:02:03"
                           << "11:02:03";
        QTest::newRow("unknown") << ":"
                                 << "";
        QTest::newRow("junk") << "ab:cd"
                              << "";
    }
    void padLameTime() {
        QFETCH(QString, text);
        QFETCH(QString, padded);
        QCOMPARE(PadLameTime(text), padded);
    }
};

QTEST_GUILESS_MAIN(TstLameOutput)
#include "tst_lameoutput.moc"
