// The switch text Tandrel builds from a profile file, and how it reads its command line.
#include "companion/tandrelcommand.h"
#include "companion/tandrelrun.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs each slot whose name has a _data twin once per row of that twin, so the rows hold
// the input and expected text while the slots of the plain name only compare.
class TestTandrelSwitches : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchesFromProfile_data();
    void switchesFromProfile();
    void missingProfileLeavesLameDefaults();
    void commandLine_data();
    void commandLine();

private:
    // Shared by the profile tests and removed with the test object. Each row writes the same
    // quick.zvs in it, and gone.zvs is never created.
    QTemporaryDir m_dir;
};

void TestTandrelSwitches::switchesFromProfile_data() {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<bool>("multiThread");
    QTest::addColumn<QString>("switches");

    // Profiles store list positions, not values: MinBit=12 gives 128 kbit/s and Quali=1 gives -q
    // 2. The expected text ends in a blank, which counts in the comparison.
    QTest::newRow("constant 128, good quality")
        << QByteArray("[TAB1]\nConstBit=1\nMinBit=12\nQuali=1\nMode=2\n") << false
        << "-b 128 -q 2 -m j --nohist ";
    // The stored quality runs against lame's scale as 9 minus the value: VBRV=4 gives -V 5, and
    // VBRV=9 further down gives -V 0. Positions 10 and 18 stand for 96 and 320.
    QTest::newRow("variable quality 4 from 96 to 320")
        << QByteArray("[TAB1]\nVBR=1\nVBRV=4\nConstBit=0\nMinBit=10\nMaxBit=18\n") << false
        << "-v -V 5 -b 96 -B 320 -q 5 -m j --nohist ";
    // Missing keys fall back to 96 kbit/s, -q 5 and joint stereo, so an empty file still yields a
    // full set of switches.
    QTest::newRow("empty file: constant 96")
        << QByteArray() << false << "-b 96 -q 5 -m j --nohist ";
    // The dialog drops these for a lame of 3.98 and later; a profile keeps them.
    QTest::newRow("old-generation switches always given")
        << QByteArray("[TAB1]\nConstBit=1\nMinBit=12\n[TAB2]\nNoShortBlock=1\nFilterOFF=1\n"
                      "SwitchZ=1\nSwitchX=3\n[TAB3]\nTempMask=1\n")
        << false << "-b 128 -q 5 -m j -X3 --notemp -Z -k --noshort --nohist ";
    // The dialog clears the filters when all are off, and free format outside constant mode.
    QTest::newRow("values as stored")
        << QByteArray("[TAB1]\nConstBit=0\nVBR=1\nVBRV=9\nMinBit=14\nMaxBit=12\nCBRFreeFormat=1\n"
                      "[TAB2]\nHPF=1\nHPF_Value=120\nFilterOFF=1\n")
        << false << "-v -V 0 -b 160 -B 128 -q 5 -m j --highpass 120 --freeformat -k --nohist ";
    // Average mode also starts with -v. MinBit=1 gives 8, the lowest rate used here, and the
    // absent MaxBit gives 320.
    QTest::newRow("average with the new routine")
        << QByteArray("[TAB1]\nConstBit=0\nABR=1\nABRV=200\nVBRRoutine=1\nMinBit=1\n") << false
        << "-v --vbr-new --abr 200 -b 8 -B 320 -q 5 -m j --nohist ";
    // A preset takes the place of the rate and quality switches, while the channel mode is still
    // added.
    QTest::newRow("variable preset")
        << QByteArray("[TAB1]\nConstBit=0\nVBR=1\nUsePreset=3\nMode=1\n") << false
        << "--preset standard -m s --nohist ";
    QTest::newRow("no bit reservoir")
        << QByteArray("[TAB2]\nBITRes=1\n") << false << "-b 96 -q 5 -m j --nores --nohist ";
    // With the multi-threaded lame, --nores must appear once only, although both the profile and
    // --mt ask for it.
    QTest::newRow("multi-threaded lame brings its own --nores")
        << QByteArray("[TAB2]\nBITRes=1\n") << true << "-b 96 -q 5 -m j --nores --mt --nohist ";
    QTest::newRow("mono, resample, replaygain, cpu")
        << QByteArray("[TAB1]\nMode=5\n[TAB2]\nAusgabefrequenz=8\n[TAB3]\nReplayGain=2\n"
                      "AMS_Optimize=3\nCoypright=1\n")
        << false << "-b 96 -q 5 -m m --noasm sse --replaygain-fast --resample 44.1 -c --nohist ";
    // The expert text replaces the switches built from the other keys and loses its outer blanks,
    // but --nohist is still added.
    QTest::newRow("expert field")
        << QByteArray("[TAB1]\nLAMECommandLineEnabled=1\nLAMECommandLine= -V2 \n") << false
        << "-V2 --nohist ";
}

void TestTandrelSwitches::switchesFromProfile() {
    QFETCH(QByteArray, profile);
    QFETCH(bool, multiThread);
    QFETCH(QString, switches);
    const QString path = m_dir.filePath(QStringLiteral("quick.zvs"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(profile);
    // Closing writes the buffered bytes out before profileSwitches() opens the file by its path.
    file.close();

    RecordingPrompter prompter;
    QString built;
    QVERIFY(TandrelRun::profileSwitches(path, multiThread, prompter, built));
    QCOMPARE(built, switches);
    QVERIFY(prompter.shown.isEmpty());
}

void TestTandrelSwitches::missingProfileLeavesLameDefaults() {
    const QString path = m_dir.filePath(QStringLiteral("gone.zvs"));
    RecordingPrompter prompter;
    // The preset text proves that the result is cleared and not just left alone.
    QString built = QStringLiteral("unchanged");
    // A missing profile is reported but still counts as success, with no switches at all. An
    // existing empty file differs: it gives the 96 kbit/s set without a message.
    QVERIFY(TandrelRun::profileSwitches(path, false, prompter, built));
    QCOMPARE(prompter.errors(), QStringList{"Zelvanore Profil " + path + " nicht gefunden!"});
    QCOMPARE(built, QString());
}

void TestTandrelSwitches::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("output");
    using A = TandrelCommand::Action;
    // Relative arguments are expected below the current folder, so the folder must stay the same
    // between building the rows and running them.
    const QString here = QDir::currentPath();
    QTest::newRow("mp3 in capitals decodes")
        << QStringList{"/Musik/Lied.MP3"} << int(A::Decode) << "/Musik/Lied.MP3"
        << "/Musik/Lied.wav";
    // Only an mp3 extension, in any case, leads to decoding; the wav, the ogg and the name without
    // extension are encoded.
    QTest::newRow("wav encodes") << QStringList{"/Musik/Lied.wav"} << int(A::Encode)
                                 << "/Musik/Lied.wav"
                                 << "/Musik/Lied.mp3";
    QTest::newRow("last extension only")
        << QStringList{"/M/a.b.Mp3"} << int(A::Decode) << "/M/a.b.Mp3"
        << "/M/a.b.wav";
    QTest::newRow("no extension") << QStringList{"/M/track"} << int(A::Encode) << "/M/track"
                                  << "/M/track.mp3";
    // A leading dot starts the name and not an extension, so .mp3 is appended instead of replacing
    // .ogg.
    QTest::newRow("hidden file") << QStringList{"/M/.ogg"} << int(A::Encode) << "/M/.ogg"
                                 << "/M/.ogg.mp3";
    QTest::newRow("relative path")
        << QStringList{"sub/../x.ogg"} << int(A::Encode) << here + "/x.ogg" << here + "/x.mp3";
    // The trailing slash is dropped from the folder, and playlist actions have no output path.
    QTest::newRow("playlist") << QStringList{"-ZVT", "/M/Alben/"} << int(A::Playlist) << "/M/Alben"
                              << QString();
    QTest::newRow("playlist with sub-folders")
        << QStringList{"-ZVTSubDir", "/M"} << int(A::PlaylistSubDirs) << "/M" << QString();
    // An unknown switch is taken as a file name in the current folder, and the second argument is
    // then ignored.
    QTest::newRow("switch compared case-sensitively")
        << QStringList{"-zvt", "/M"} << int(A::Encode) << here + "/-zvt" << here + "/-zvt.mp3";
    QTest::newRow("nothing given") << QStringList{} << int(A::Encode) << QString() << QString();
}

void TestTandrelSwitches::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, path);
    QFETCH(QString, output);
    const TandrelCommand command = TandrelCommand::parse(arguments);
    QCOMPARE(int(command.action), action);
    QCOMPARE(command.path, path);
    QCOMPARE(command.outputPath(), output);
}

QTEST_GUILESS_MAIN(TestTandrelSwitches)
#include "tst_tandrelswitches.moc"
