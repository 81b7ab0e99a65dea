/*
 * Runs the convert command on short generated sounds and checks the files it leaves, the paths it
 * lists, its messages and its exit status. initTestCase makes two sources in a folder that the
 * later tests read or copy from but do not change, since convertsAFolder expects exactly those
 * two. The last two tests concern the modules: what still works when FFmpeg's is not found, and
 * that the built programs do not name the heavy libraries as dependencies.
 */
#include "core/basserrortext.h"
#include "encoding/profile.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"
#include "metadata/soundfile.h"
#include "metadata/soundinfo.h"
#include "outside/audioerror.h"
#include "support/audiofixtures.h"
#include "support/clirun.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace AudioFixtures;
using namespace CliRunner;

// "zelvanore-cli convert": the conversions without a window, run as a user runs them.
class TestConvertCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder with the shared sources, set once in initTestCase. An extra file put here would
    // be converted too and break the listing convertsAFolder expects, so other files go beside it
    // in m_dir.
    QString m_in;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_in = m_dir.filePath(QStringLiteral("in"));
        QVERIFY(QDir().mkpath(m_in));
        QVERIFY(makeSine(m_in + QStringLiteral("/eins.ogg"),
                         {"-ac", "2", "-c:a", "libvorbis", "-metadata", "title=Eins"}));
        // Mono at 22050 Hz, unlike the other source, so that a conversion forcing one fixed rate
        // would be noticed.
        QVERIFY(
            makeSine(m_in + QStringLiteral("/zwei.m4a"), {"-ac", "1", "-c:a", "aac"}, 2.0, 22050));
    }

    // A folder of sources into WAV or MP3 files, two at once: the outputs listed on standard
    // output in the order of the kinds, readable, with the Ogg title carried into the MP3.
    void convertsAFolder_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("wav") << "wav";
        QTest::newRow("mp3") << "mp3";
    }

    void convertsAFolder() {
        QFETCH(QString, target);
        const QString out = m_dir.filePath(QStringLiteral("out-") + target);
        // A profile of its own makes the bitrate known in advance: constant mode with the lowest
        // step at 96 kbit/s must give 96 for both MP3 files, whatever profile the program would
        // use by default.
        TProfil profil;
        profil.lame.setBitrateMode(LameBitrateMode::Constant);
        profil.lame.setPreset(0);
        profil.lame.setMinTrackBar(10); // 96 kbit/s
        RecordingPrompter prompter;
        const QString profile = m_dir.filePath(QStringLiteral("cbr96.zvs"));
        QVERIFY(SaveProfil(profile, profil, prompter));

        const CliRun r = runCli(
            {"convert", "--to", target, "--jobs", "2", "--profile", profile, "--out", out, m_in});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The Ogg file comes before the M4A file even though two encoders work at once and either
        // may finish first.
        const QStringList expected{out + "/eins." + target, out + "/zwei." + target};
        QStringList listed;
        // A row with one field stays the bare path; any further field would be joined on with a
        // tab and make the comparison fail.
        for (const QStringList &row : records(r.out))
            listed << row.join('\t');
        QCOMPARE(listed, expected);
        if (target == QLatin1String("wav")) {
            for (const QString &path : expected) {
                TWAVRecord wav;
                ReadWavInfo(path, wav, prompter);
                QVERIFY2(wav.Status == InfoMeasured, qPrintable(path));
                // The rate of the source is kept: 22050 for zwei.wav and 44100 for eins.wav.
                QCOMPARE(wav.Samplerate, quint32(path.endsWith("zwei.wav") ? 22050 : 44100));
            }
        } else {
            for (const QString &path : expected) {
                MPEGRecord mpeg;
                ReadMp3Info(path, mpeg);
                QVERIFY2(mpeg.Status == InfoMeasured, qPrintable(path));
                QCOMPARE(mpeg.Bitrate, quint16(96));
            }
            TID3v1 v1;
            TID3v2 v2;
            QCOMPARE(ReadTags(expected.first(), false, v1, v2).V2Title, QStringLiteral("Eins"));
        }
        // The sources stay.
        QVERIFY(QFileInfo::exists(m_in + QStringLiteral("/eins.ogg")));
    }

    // What fails is named on standard error and makes the exit status 1; what works is
    // still written and listed. Usage errors are 2.
    void exitStatus_data() {
        // "@in" stands for a folder that exitStatus makes afresh for each row, so its path is not
        // known here.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("error");

        QTest::newRow("no --to") << QStringList{"convert", "x.ogg"} << 2 << 0
                                 << "convert braucht --to wav oder --to mp3.";
        QTest::newRow("no path") << QStringList{"convert", "--to", "wav"} << 2 << 0
                                 << "convert braucht mindestens einen Pfad.";
        // The Ogg file is still converted, hence one listed file together with status 1.
        QTest::newRow("a WAV among the sources")
            << QStringList{"convert", "--to", "wav", "@in/eins.ogg", "@in/quelle.wav"} << 1 << 1
            << "ist keine OGG-, WMA-, MP4-, M4A- oder AAC-Datei.";
        // The damaged file comes first, so the row also shows that a failure does not stop the
        // sources after it.
        QTest::newRow("a damaged source")
            << QStringList{"convert", "--to", "wav", "@in/kaputt.m4a", "@in/eins.ogg"} << 1 << 1
            << "Die Datei ist beschädigt oder unvollständig.";
        // 0 is just below the range. The source is good, but a wrong option must stop the run
        // before anything is converted.
        QTest::newRow("encoders out of range")
            << QStringList{"convert", "--to", "wav", "--jobs", "0", "@in/eins.ogg"} << 2 << 0
            << "1 bis 32";
        QTest::newRow("a missing source") << QStringList{"convert", "--to", "mp3", "@in/fehlt.aac"}
                                          << 1 << 0 << "nicht gefunden.";
    }

    void exitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(int, listed);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in"));
        QVERIFY(QDir().mkpath(in));
        // Works on a copy, so the files added below do not end up in the folder shared with
        // convertsAFolder.
        QVERIFY(QFile::copy(m_in + QStringLiteral("/eins.ogg"), in + QStringLiteral("/eins.ogg")));
        QVERIFY(writeSineWav(in + QStringLiteral("/quelle.wav"), 0.5));
        // An MP4 cut in the middle of its data.
        QVERIFY(makeSine(in + QStringLiteral("/ganz.m4a"),
                         {"-ac", "2", "-c:a", "aac", "-movflags", "+faststart"}, 4.0));
        const QByteArray whole = readAll(in + QStringLiteral("/ganz.m4a"));
        // "+faststart" puts the index of an MP4 at the front. The first half therefore still has
        // it and looks like a proper file, but the sound data it points to breaks off.
        QVERIFY(writeAll(in + QStringLiteral("/kaputt.m4a"), whole.left(whole.size() / 2)));
        for (QString &a : arguments)
            a.replace(QStringLiteral("@in"), in);

        const CliRun r =
            runCli(arguments + QStringList{"--out", dir.filePath(QStringLiteral("out"))});
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QCOMPARE(int(records(r.out).size()), listed);
        // More than 44 bytes means that there is sound behind the WAV header.
        for (const QStringList &row : records(r.out))
            QVERIFY(QFileInfo(row.first()).size() > 44);
        // A source that breaks off must not leave a half-written output behind.
        QCOMPARE(QFileInfo::exists(dir.filePath(QStringLiteral("out/kaputt.wav"))), false);
    }

    // Without the FFmpeg module a conversion fails with the engine's message and leaves no
    // output, while what needs no decoding still runs: the help, and MP3 info.
    void withoutTheFfmpegModule() {
        const QString empty = m_dir.filePath(QStringLiteral("keine Module"));
        QVERIFY(QDir().mkpath(empty));
        const QString mp3 = AudioFixtures::makeMp3(m_dir.path(), QStringLiteral("ohne.mp3"));
        QVERIFY(!mp3.isEmpty());
        // The variable passes to programs started from now on. The folder exists but is empty, so
        // the modules cannot be found there.
        qputenv("ZELVANORE_MODULE_DIR", empty.toLocal8Bit());
        const QString out = m_dir.filePath(QStringLiteral("out-ohne"));
        const CliRun convert =
            runCli({"convert", "--to", "wav", "--out", out, m_in + QStringLiteral("/eins.ogg")});
        const CliRun help = runCli({"--help"});
        const CliRun info = runCli({"info", mp3});
        // Removed before the first check, because a failing check leaves the function and would
        // otherwise pass the setting on to later runs.
        qunsetenv("ZELVANORE_MODULE_DIR");
        QCOMPARE(convert.exitCode, 1);
        QVERIFY2(convert.err.contains(BassErrorText(AudioError::Init)), qPrintable(convert.err));
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/eins.wav")));
        QCOMPARE(help.exitCode, 0);
        QCOMPARE(info.exitCode, 0);
        // Row 1 follows the heading, and field 3 is its fourth column. value() gives an empty
        // result if either is absent, so the comparison fails instead of the test aborting.
        QCOMPARE(records(info.out).value(1).value(3), QStringLiteral("128 CBR"));
    }

    // The programs carry no link to FFmpeg's, SDL's or libcdio's libraries: the loader maps
    // them only when their module is opened.
    void programsDoNotLinkTheHeavyLibraries_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("zelvanore-cli") << "zelvanore-cli";
        QTest::newRow("zelvanore") << "zelvanore";
        QTest::newRow("tandrel") << "tandrel";
    }

    void programsDoNotLinkTheHeavyLibraries() {
        QFETCH(QString, program);
        QProcess readelf;
        // "readelf -d" prints the dynamic section, whose NEEDED entries name the libraries the
        // loader maps at start. Libraries opened later by a module do not appear there.
        readelf.start(QStringLiteral("readelf"),
                      {QStringLiteral("-d"), QStringLiteral(ZV_BINARY_DIR "/") + program});
        QVERIFY(readelf.waitForFinished(30000));
        QCOMPARE(readelf.exitCode(), 0);
        const QByteArray needed = readelf.readAllStandardOutput();
        // Guards the loop below: with output that lists no libraries at all, its checks would pass
        // without proving anything.
        QVERIFY(needed.contains("(NEEDED)"));
        // The names carry no version, so "libavcodec" matches whatever number follows ".so" in the
        // entry.
        for (const char *library :
             {"libavformat", "libavcodec", "libswresample", "libavutil", "libSDL2", "libcdio"})
            QVERIFY2(!needed.contains(library), needed.constData());
    }
};

QTEST_GUILESS_MAIN(TestConvertCli)
#include "tst_convertcli.moc"
