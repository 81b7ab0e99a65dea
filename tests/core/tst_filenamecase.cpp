#include "core/filenamecase.h"
#include "core/numberformat.h"

#include <QTest>

class TestFileNameCase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { NumberFormat::installProcessDefault(); }
    void changes_data();
    void changes();
};

void TestFileNameCase::changes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const int first = int(NameCase::OneCharBig), words = int(NameCase::OneCarWordBig);
    QTest::newRow("first letter") << first << "hELLO wORLD.MP3"
                                  << "Hello world.mp3";
    QTest::newRow("first ASCII letter after digits") << first << "01 - song.mp3"
                                                     << "01 - Song.mp3";
    QTest::newRow("no ASCII letter") << first << "ÄÖ 12.MP3"
                                     << "äö 12.Mp3";
    QTest::newRow("words") << words << "the (best)_of.mp3"
                           << "The (Best)_Of.mp3";
    QTest::newRow("words brackets") << words << "A [LIVE]{x} y.WAV"
                                    << "A [Live]{X} Y.wav";
    QTest::newRow("words umlaut") << words << "über älles.mp3"
                                  << "Über Älles.mp3";
    QTest::newRow("all small") << int(NameCase::AllSmall) << "ÜBER Song.MP3"
                               << "über song.mp3";
    QTest::newRow("all big") << int(NameCase::AllBig) << "über song.mp3"
                             << "ÜBER SONG.MP3";
    QTest::newRow("extension") << int(NameCase::ExtSmall) << "My Song.MP3"
                               << "My Song.mp3";
    QTest::newRow("extension only last") << int(NameCase::ExtSmall) << "A.B.WAV"
                                         << "A.B.wav";
    QTest::newRow("no extension") << int(NameCase::ExtSmall) << "README"
                                  << "README";
    QTest::newRow("empty") << words << ""
                           << "";
}

void TestFileNameCase::changes() {
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(ChangeNameCase(name, NameCase(mode)), expected);
}

QTEST_GUILESS_MAIN(TestFileNameCase)
#include "tst_filenamecase.moc"
