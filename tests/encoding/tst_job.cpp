#include "encoding/job.h"
#include "encoding/prozessvar.h"

#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstJob : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FTemp;
    QString FWav44, FWav22, FWav32, FJunk, FMp3;

    QString path(const QString &name) const { return FTemp.filePath(name); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(FTemp.isValid());
        QDir(FTemp.path()).mkpath(QStringLiteral("in"));
        FWav44 = path(QStringLiteral("in/Lied ä 44.wav"));
        FWav22 = path(QStringLiteral("in/low 22.wav"));
        FWav32 = path(QStringLiteral("in/mid 32.wav"));
        FJunk = path(QStringLiteral("in/junk.wav"));
        QVERIFY(AudioFixtures::writeSineWav(FWav44, 1.0, 44100, 2));
        QVERIFY(AudioFixtures::writeSineWav(FWav22, 1.0, 22050, 2));
        QVERIFY(AudioFixtures::writeSineWav(FWav32, 1.0, 32000, 2));
        QVERIFY(AudioFixtures::writeAll(FJunk, QByteArray(4000, 'x')));
        FMp3 = AudioFixtures::makeMp3(path(QStringLiteral("in")), QStringLiteral("song.mp3"));
        QVERIFY(!FMp3.isEmpty());
    }

    void outputNameFor_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("encode into folder")
            << "/Musik/Über Alles/Lied eins.wav" << 8 << false << "/out/"
            << "/out/Lied eins.mp3";
        QTest::newRow("encode beside") << "/Musik/Über Alles/Lied eins.wav" << 8 << true << "/out/"
                                       << "/Musik/Über Alles/Lied eins.mp3";
        QTest::newRow("folder without slash") << "/m/a.mp3" << 9 << false << "/out"
                                              << "/out/a.wav";
        QTest::newRow("decode beside") << "/m/a.mp3" << 9 << true << "/out/"
                                       << "/m/a.wav";
        QTest::newRow("re-encode keeps extension") << "/m/a.MP3" << 10 << false << "/out/"
                                                   << "/out/a.MP3";
        QTest::newRow("aiff") << "/m/x.aiff" << 8 << false << "/o/"
                              << "/o/x.mp3";
        QTest::newRow("dots in name") << "/m/a.b.c.wav" << 8 << true << ""
                                      << "/m/a.b.c.mp3";
        QTest::newRow("dot in folder only") << "/m.d/noext" << 8 << true << ""
                                            << "/m.d/noext.mp3";
        QTest::newRow("ogg to wav") << "/m/o.ogg" << 0 << false << "/o/"
                                    << "/o/o.wav";
        QTest::newRow("ogg to mp3") << "/m/o.ogg" << 1 << false << "/o/"
                                    << "/o/o.mp3";
        QTest::newRow("wma to wav") << "/m/w.wma" << 2 << false << "/o/"
                                    << "/o/w.wav";
        QTest::newRow("m4a to mp3") << "/m/q.m4a" << 5 << false << "/o/"
                                    << "/o/q.mp3";
        QTest::newRow("aac to wav") << "/m/q.aac" << 6 << false << "/o/"
                                    << "/o/q.wav";
    }
    void outputNameFor() {
        QFETCH(QString, input);
        QFETCH(int, kind);
        QFETCH(bool, beside);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QCOMPARE(OutputNameFor(input, JobKind(kind), beside, folder), expected);
    }

    void mirrorSourceFolder_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("relative");
        QTest::newRow("umlauts and blanks") << "/Musik/Älbum x/x.wav"
                                            << "Musik/Älbum x/x.mp3";
        QTest::newRow("file in root") << "/x.wav"
                                      << "x.mp3";
        QTest::newRow("deep") << "/a/b/c/d.wav"
                              << "a/b/c/d.mp3";
    }
    void mirrorSourceFolder() {
        QFETCH(QString, input);
        QFETCH(QString, relative);
        const QString out = path(QStringLiteral("mirror/"));
        const QString output = OutputNameFor(input, JobEncode, false, out);
        const QString mirrored = MirrorSourceFolder(output, input);
        QCOMPARE(mirrored, out + relative);
        QVERIFY(QFileInfo(QFileInfo(mirrored).path()).isDir());
    }

    void mirrorSourceFolderFails() {
        const QString blocker = path(QStringLiteral("blocker"));
        QVERIFY(AudioFixtures::writeAll(blocker, "file, not folder"));
        QCOMPARE(MirrorSourceFolder(blocker + QStringLiteral("/x.mp3"), QStringLiteral("/a/x.wav")),
                 QString());
    }

    void recodeName_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mp3") << "/out/a.mp3"
                             << "/out/a_Recode.MP3";
        QTest::newRow("blanks") << "/out/Lied ü.MP3"
                                << "/out/Lied ü_Recode.MP3";
        QTest::newRow("no extension") << "/o.d/a"
                                      << "/o.d/a_Recode.MP3";
    }
    void recodeName() {
        QFETCH(QString, output);
        QFETCH(QString, expected);
        QCOMPARE(RecodeNameFor(output), expected);
    }

    void logFileName_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        QTest::newRow("evening") << "/logs/" << QDateTime(QDate(2026, 12, 14), QTime(18, 5, 9))
                                 << "/logs/Zelvanore_Encode_LogFile_14.12.2026_18.05.09.log";
        QTest::newRow("morning, no slash") << "/l" << QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5))
                                           << "/l/Zelvanore_Encode_LogFile_02.01.2027_03.04.05.log";
    }
    void logFileName() {
        QFETCH(QString, folder);
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        QCOMPARE(JobLogFileName(folder, when), expected);
    }

    void saveLog() {
        const QString file =
            JobLogFileName(FTemp.path(), QDateTime(QDate(2026, 1, 1), QTime(1, 2, 3)));
        const QStringList lines{QStringLiteral("Protokoll"), QStringLiteral("---------"), QString(),
                                QStringLiteral("Ende Zeit: 01:02:03 ä")};
        QVERIFY(SaveJobLog(file, lines));
        QCOMPARE(QString::fromUtf8(AudioFixtures::readAll(file)),
                 QStringLiteral("Protokoll\n---------\n\nEnde Zeit: 01:02:03 ä\n"));
        QVERIFY(!SaveJobLog(path(QStringLiteral("no/such/folder/x.log")), lines));
    }

    void sliderBitrate() {
        QCOMPARE(SliderBitrate(1), 8);
        QCOMPARE(SliderBitrate(14), 160);
        QCOMPARE(SliderBitrate(15), 192);
        QCOMPARE(SliderBitrate(18), 320);
        QCOMPARE(SliderBitrate(0), 0);
        QCOMPARE(SliderBitrate(19), 0);
    }

    void prozessVarReset() {
        TProzessVar v;
        v.counter = 7;
        v.done = 5;
        v.percentColumn = 14;
        v.carriedLine = QStringLiteral("half");
        v.switches = QStringLiteral("-b 128 ");
        const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
        v.Reset(now);
        QCOMPARE(v.counter, 1);
        QCOMPARE(v.done, 0);
        QCOMPARE(v.percentColumn, 0);
        QVERIFY(v.carriedLine.isEmpty());
        QCOMPARE(v.jobStart, now);
        QCOMPARE(FormatJobTime(3600 + 62), QStringLiteral("01:01:02"));
        QCOMPARE(FormatJobTime(-5), QStringLiteral("00:00:00"));
    }

    // Refusals, skips and the kinds a job takes.
    void buildList_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("names"); // "*" in front: a missing file
        QTest::addColumn<int>("minSlider");
        QTest::addColumn<int>("maxSlider");
        QTest::addColumn<bool>("preset");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("errors"); // "%p" stands for the temp folder

        const QString noWav = QStringLiteral(
            "Keine Dateien für diese Funktion gefunden!\rEs müssen *.WAV-Dateien in der Liste "
            "enthalten sein!");
        const QString high = QStringLiteral(
            "In den [Optionen] wurde %1 kbps gewählt.\rLame unterstützt das ab einer Samplingrate "
            "von 32.000 Hz, das erfüllt die Datei \"%p/in/low 22.wav\" nicht!\r\rLöschen Sie die "
            "Datei aus der Liste oder stellen Sie auf maximal 160 kbps!\rEncoding wird "
            "abgebrochen.");

        QTest::newRow("only mp3, encode") << 8 << QStringList{"in/song.mp3"} << 10 << 18 << false
                                          << false << QStringList{} << QStringList{noWav};
        QTest::newRow("nothing, decode")
            << 9 << QStringList{"in/Lied ä 44.wav"} << 10 << 18 << false << false << QStringList{}
            << QStringList{QStringLiteral("Keine Dateien für diese Funktion gefunden!\rEs müssen "
                                          "*.MP3-Dateien in der Liste enthalten sein!")};
        QTest::newRow("only missing wav") << 8 << QStringList{"*in/gone.wav"} << 10 << 18 << false
                                          << false << QStringList{} << QStringList{noWav};
        QTest::newRow("missing skipped")
            << 8 << QStringList{"*in/gone.wav", "in/Lied ä 44.wav", "in/song.mp3"} << 10 << 14
            << false << true << QStringList{"in/Lied ä 44.wav"}
            << QStringList{QStringLiteral("Datei \"%p/in/gone.wav\" nicht gefunden.\rDatei wird "
                                          "übersprungen.")};
        QTest::newRow("junk wav reported")
            << 8 << QStringList{"in/junk.wav", "in/mid 32.wav"} << 10 << 18 << false << true
            << QStringList{"in/mid 32.wav"}
            << QStringList{QStringLiteral("Kein gültigen Header für \"%p/in/junk.wav\" "
                                          "gefunden!\rDatei wird übersprungen.")};
        QTest::newRow("22 kHz at max 320")
            << 8 << QStringList{"in/Lied ä 44.wav", "in/low 22.wav"} << 10 << 18 << false << false
            << QStringList{} << QStringList{high.arg(320)};
        QTest::newRow("22 kHz at min 192") << 8 << QStringList{"in/low 22.wav"} << 15 << 14 << false
                                           << false << QStringList{} << QStringList{high.arg(192)};
        QTest::newRow("22 kHz at 160") << 8 << QStringList{"in/low 22.wav"} << 10 << 14 << false
                                       << true << QStringList{"in/low 22.wav"} << QStringList{};
        QTest::newRow("22 kHz with preset")
            << 8 << QStringList{"in/low 22.wav"} << 10 << 18 << true << true
            << QStringList{"in/low 22.wav"} << QStringList{};
        QTest::newRow("32 kHz at 320") << 8 << QStringList{"in/mid 32.wav"} << 18 << 18 << false
                                       << true << QStringList{"in/mid 32.wav"} << QStringList{};
        QTest::newRow("22 kHz decode ignores sliders")
            << 9 << QStringList{"in/song.mp3", "in/low 22.wav"} << 18 << 18 << false << true
            << QStringList{"in/song.mp3"} << QStringList{};
    }
    void buildList() {
        QFETCH(int, kind);
        QFETCH(QStringList, names);
        QFETCH(int, minSlider);
        QFETCH(int, maxSlider);
        QFETCH(bool, preset);
        QFETCH(bool, result);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, errors);

        QStringList paths;
        for (QString name : names)
            paths << path(name.startsWith(QLatin1Char('*')) ? name.mid(1) : name);
        JobListSettings settings;
        settings.encodeFolder = path(QStringLiteral("out-never-existing/"));
        settings.minSlider = minSlider;
        settings.maxSlider = maxSlider;
        settings.expertOrPreset = preset;
        RecordingPrompter prompter;
        TJobList list;
        list.paths << QStringLiteral("left over");
        list.total = 99;

        QCOMPARE(
            Fill_With_Filter_To_WAVMP3List(JobKind(kind), true, paths, settings, prompter, list),
            result);
        QStringList expectedPaths;
        qint64 expectedTotal = 0;
        for (const QString &name : listed) {
            expectedPaths << path(name);
            expectedTotal += QFileInfo(path(name)).size() / 1000;
        }
        QCOMPARE(list.paths, expectedPaths);
        QCOMPARE(list.total, expectedTotal);
        QStringList expectedErrors;
        for (QString e : errors)
            expectedErrors << e.replace(QStringLiteral("%p"), FTemp.path());
        QCOMPARE(prompter.errors(), expectedErrors);
        QVERIFY(prompter.questions().isEmpty());
    }

    // The overwrite question: asked once for the first existing output, No refuses all.
    void overwrite_data() {
        QTest::addColumn<bool>("subFolder");
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << false << true;
        QTest::newRow("no") << false << false;
        QTest::newRow("sub-folder, yes") << true << true;
        QTest::newRow("sub-folder, no") << true << false;
    }
    void overwrite() {
        QFETCH(bool, subFolder);
        QFETCH(bool, answer);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        JobListSettings settings;
        settings.encodeFolder = out.path() + QLatin1Char('/');
        settings.subFolder = subFolder;
        const QStringList inputs{FWav44, FWav32};
        QStringList existing;
        for (const QString &in : inputs) {
            QString output = OutputNameFor(in, JobEncode, false, settings.encodeFolder);
            if (subFolder)
                output = MirrorSourceFolder(output, in);
            QVERIFY(AudioFixtures::writeAll(output, "old"));
            existing << output;
        }
        RecordingPrompter prompter;
        prompter.yesNoAnswers.enqueue(answer);
        TJobList list;
        QCOMPARE(Fill_With_Filter_To_WAVMP3List(JobEncode, true, inputs, settings, prompter, list),
                 answer);
        QCOMPARE(prompter.questions(),
                 QStringList{QStringLiteral("\"") + existing.first() +
                             QStringLiteral("\" ist schon vorhanden!\rSollen ALLE schon vorhanden "
                                            "Dateien überschrieben werden?")});
        QCOMPARE(list.paths, answer ? inputs : QStringList{});

        // Without the ask flag nobody is asked.
        RecordingPrompter silent;
        QVERIFY(Fill_With_Filter_To_WAVMP3List(JobEncode, false, inputs, settings, silent, list));
        QVERIFY(silent.questions().isEmpty());
        QCOMPARE(list.paths, inputs);
    }
};

QTEST_GUILESS_MAIN(TstJob)
#include "tst_job.moc"
