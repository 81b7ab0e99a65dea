/*
 * Starts encode, decode and re-encode jobs by action name and judges them by the files on disk,
 * the rows of the list and the texts recorded on the way. A test creates its audio in a temporary
 * folder, builds a Fixture around it, adds the files to the list and queues the answers to the
 * coming questions. Only then does it call EncodeFileExecute, which returns when the job is over,
 * so the results can be checked on the next line. What has to be seen during a job is collected
 * through signals and callbacks connected beforehand. The last test needs no job: it saves and
 * loads a profile through replaced file dialogs.
 */
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "core/statusline.h"
#include "encoding/encodejob.h"
#include "encoding/jobstart.h"
#include "encoding/lameinstallation.h"
#include "encoding/profile.h"
#include "encoding/ui/encodeaction.h"
#include "encoding/ui/profileactions.h"
#include "encoding/ui/progresswindow.h"
#include "filelist/filelist.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"

#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The program's encode actions over a real file list, real lame and the progress window.
class TstEncodeAction : public QObject {
    Q_OBJECT

    TLameInstallation FLame;
    // Shared by all tests and handed to each Fixture by reference. The fixtures are locals of the
    // test methods, so these objects outlive them.
    TID3v1 m_v1;
    TID3v2 m_v2;

    // Everything one action run needs, with outputs going to `out` (not created).
    struct Fixture {
        // The order of the members matters. list is built from prompter and settings.options,
        // which have to exist before it, and action comes after the objects it works on, so it is
        // destroyed before them.
        RecordingPrompter prompter;
        TSettingsRecord settings;
        TOrdnerVerwaltung folders;
        TProgramFlags flags;
        TProfil profil;
        TFileList list{prompter, settings.options};
        RecordingStatus status;
        std::unique_ptr<TEncodeAction> action;
        QStringList titles;
        QStringList shownLogs;
        int quickWindows = 0;

        Fixture(const TLameInstallation &lame, TID3v1 &v1, TID3v2 &v2, const QString &out,
                const QString &logs) {
            // With this option off the outputs go to encodeFolder; decodeAndReEncode turns it on
            // to get the WAV beside its source. The next option has finished files loaded into the
            // list.
            settings.options.toSaveNoUse = false;
            settings.options.codeFilesLoad = true;
            folders.encodeFolder = out;
            folders.logFolder = logs;
            // Tests change settings and profil after this point and expect the action to follow,
            // so the context has to refer to these members and not copy them.
            action = std::make_unique<TEncodeAction>(TEncodeAction::Context{list, settings, folders,
                                                                            flags, profil, lame, v1,
                                                                            v2, prompter},
                                                     nullptr);
            action->setStatusLine(&status);
            action->setTitleSink([this](const QString &t) { titles << t; });
            action->setLogViewer([this](const QString &p) { shownLogs << p; });
            // Only counts the calls and leaves folders as it is. After a "change folder" answer
            // the action therefore carries on with the same encode folder.
            action->setQuickSaveFolder([this] { ++quickWindows; });
        }
    };

private Q_SLOTS:
    // Skipping in initTestCase skips every test of the class, including the profile test that does
    // not start lame.
    void initTestCase() {
        FLame = TLameInstallation::find(QString());
        if (!FLame.installed())
            QSKIP("lame is not installed");
    }

    // "Erzeuge MP3" over three WAV files and an MP3 row: the question, the missing encode
    // folder made on request, the progress window's labels, tagged outputs loaded into
    // the list, and with the erase option only the WAV sources gone.
    void encodeThroughWindow() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Two levels are missing here, "neu" and the folder below it, so creating only the last
        // one would not be enough. The blank and the umlaut go into the output paths as well.
        const QString out = dir.filePath(QStringLiteral("neu/Ausgabe Ä/"));
        Fixture f(FLame, m_v1, m_v2, out, dir.path() + QLatin1Char('/'));
        f.settings.options.eraseFilesAfterEncode = true;
        QStringList wavs;
        // Names with a blank and with parentheses have to reach lame as one argument each.
        for (const char *name : {"Erstes Lied.wav", "zwei.wav", "drei (live).wav"}) {
            wavs << dir.filePath(QString::fromUtf8(name));
            QVERIFY(AudioFixtures::writeSineWav(wavs.last(), 1.0));
        }
        const QString mp3 = AudioFixtures::makeMp3(dir.path(), QStringLiteral("bleibt.mp3"));
        QVERIFY(!mp3.isEmpty());
        // The order is used below: zwei.wav is the second file, and its MP3 is expected to carry
        // track number 2.
        f.list.AddFilesToFileList(wavs + QStringList{mp3});
        QCOMPARE(f.list.rowCount(), 4);

        // One answer for each question, in the order they come. The first value is the number of
        // the button, the second the state of the check box.
        f.prompter.messageDlgPLAnswers << messageDlgPLResult(2, false)
                                       << messageDlgPLResult(2, false); // "Ja", "Ordner anlegen"
        QStringList label22, label303, label30;
        // The labels as they stand whenever the window has shown news: a fast job may be
        // over before any timer would have looked.
        connect(f.action.get(), &TEncodeAction::progressShown, this, [&](TProgress *window) {
            // The window is the context object, so the connection ends with it. The lists are
            // captured by reference, which works because they live until after EncodeFileExecute
            // has returned.
            connect(window, &TProgress::titleChanged, window, [&, window] {
                label22 << window->label(QStringLiteral("Label22"))->text();
                label303 << window->label(QStringLiteral("Label303"))->text();
                label30 << window->label(QStringLiteral("Label30"))->text();
            });
        });
        QVERIFY(f.action->EncodeFileExecute(QStringLiteral("EncodeFile")));

        const QStringList asked = f.prompter.texts(RecordingPrompter::Kind::MessageDlgPL);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0], EncodeJobQuestion(JobEncode, false, out).message);
        QCOMPARE(asked[1], EncodeFolderMissingText(out));
        QVERIFY(f.prompter.errors().isEmpty());
        QVERIFY(label303.contains(QStringLiteral("Encode:")));
        // Three of three: the MP3 row is not part of the job and is not counted.
        QVERIFY(label22.contains(QStringLiteral("3/3")));
        QVERIFY(std::any_of(label30.cbegin(), label30.cend(),
                            [](const QString &t) { return t.startsWith(QLatin1String("LAME")); }));
        QVERIFY(std::any_of(f.titles.cbegin(), f.titles.cend(), [](const QString &t) {
            return t.endsWith(QLatin1String("% - Zelvanore"));
        }));
        // The percentage in the title must not outlast the job; the last title set is the bare
        // program name.
        QCOMPARE(f.titles.last(), QStringLiteral("Zelvanore"));

        QStringList rows;
        for (int r = 0; r < f.list.rowCount(); ++r)
            rows << f.list.fullPath(r);
        // Sorted on both sides, so the test checks which files are listed and not in which order.
        rows.sort();
        // Four rows again: the three WAV rows have left the list together with their files, and
        // three outputs have come in beside the MP3.
        QStringList expected{mp3, out + QStringLiteral("Erstes Lied.mp3"),
                             out + QStringLiteral("zwei.mp3"),
                             out + QStringLiteral("drei (live).mp3")};
        expected.sort();
        QCOMPARE(rows, expected);
        for (const QString &wav : wavs)
            QVERIFY2(!QFileInfo::exists(wav), qPrintable(wav));
        QVERIFY(QFileInfo::exists(mp3));
        // The title comes from the file name without its extension.
        const TTagRecord tag = ReadTags(out + QStringLiteral("zwei.mp3"), true, m_v1, m_v2);
        QCOMPARE(tag.V2Title, QStringLiteral("zwei"));
        QCOMPARE(tag.V2Track, QStringLiteral("2"));
        QVERIFY(f.shownLogs.isEmpty());
    }

    // The questions before the job: cancel, a folder change that asks again, the
    // sub-folder box, and an encode folder that cannot be made.
    void questions_data() {
        // Each row lists the answers to all questions of one run. The button numbers depend on the
        // question: changing the folder is 4 in the first one and 3 in the one about the missing
        // folder, while 1 cancels in both.
        QTest::addColumn<QList<quint32>>("answers");
        QTest::addColumn<bool>("blockFolder"); // a file stands where the folder must go
        QTest::addColumn<bool>("runs");
        QTest::addColumn<int>("quickWindows");
        QTest::addColumn<bool>("subFolder");
        QTest::addColumn<QString>("error");

        QTest::newRow("Abbrechen") << QList<quint32>{messageDlgPLResult(1, false)} << false << false
                                   << 0 << false << QString();
        // After the folder change the same question comes again, so the second answer belongs to
        // it and not to the missing folder.
        QTest::newRow("Ordner wechseln, then Abbrechen")
            << QList<quint32>{messageDlgPLResult(4, false), messageDlgPLResult(1, false)} << false
            << false << 1 << false << QString();
        // The box is ticked only in the first answer. The second one has the missing folder
        // created.
        QTest::newRow("Ja with the sub-folder box")
            << QList<quint32>{messageDlgPLResult(2, true), messageDlgPLResult(2, false)} << false
            << true << 0 << true << QString();
        QTest::newRow("folder missing, Abbrechen")
            << QList<quint32>{messageDlgPLResult(2, false), messageDlgPLResult(1, false)} << false
            << false << 0 << false << QString();
        // After this folder change nothing is asked again: the folder is created and the job runs,
        // with two answers in all.
        QTest::newRow("folder missing, Ordner wechsel, made")
            << QList<quint32>{messageDlgPLResult(2, false), messageDlgPLResult(3, false)} << false
            << true << 1 << false << QString();
        // The user agrees to create the folder, but that fails, so the action reports an error and
        // no job starts.
        QTest::newRow("folder cannot be made")
            << QList<quint32>{messageDlgPLResult(2, false), messageDlgPLResult(2, false)} << true
            << false << 0 << false << QStringLiteral("konnte nicht angelegt werden!");
    }

    void questions() {
        QFETCH(QList<quint32>, answers);
        QFETCH(bool, blockFolder);
        QFETCH(bool, runs);
        QFETCH(int, quickWindows);
        QFETCH(bool, subFolder);
        QFETCH(QString, error);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A plain file named "block" stands where a directory would be needed, so block/out cannot
        // be created.
        if (blockFolder)
            QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("block")), "x"));
        const QString out =
            dir.filePath(blockFolder ? QStringLiteral("block/out/") : QStringLiteral("out/"));
        Fixture f(FLame, m_v1, m_v2, out, dir.path() + QLatin1Char('/'));
        // The source lies in a folder of its own, which gives the sub-folder case a path to
        // rebuild below the encode folder.
        const QString wav = dir.filePath(QStringLiteral("in/a.wav"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("in"))));
        QVERIFY(AudioFixtures::writeSineWav(wav, 0.5));
        f.list.AddFilesToFileList({wav});
        for (quint32 a : answers)
            f.prompter.messageDlgPLAnswers << a;

        QCOMPARE(f.action->EncodeFileExecute(QStringLiteral("EncodeFile")), runs);
        QCOMPARE(f.quickWindows, quickWindows);
        QCOMPARE(f.flags.encodeCreateSubordner, subFolder);
        // An answer left over would mean that an expected question never came.
        QVERIFY(f.prompter.messageDlgPLAnswers.isEmpty());
        if (error.isEmpty())
            QVERIFY2(f.prompter.errors().isEmpty(), qPrintable(f.prompter.errors().join('|')));
        else
            QVERIFY(f.prompter.errors().value(0).contains(error));
        QString expected = out + QStringLiteral("a.mp3");
        // mid(1) removes the leading slash. With the temporary folder /tmp/t the source
        // /tmp/t/in/a.wav becomes tmp/t/in/a.mp3 below out.
        if (subFolder) // the input's folder, without its root, below the encode folder
            expected = out + dir.filePath(QStringLiteral("in/a.mp3")).mid(1);
        // The output exists exactly when the action reported a run, so a cancelled start must not
        // leave a file behind.
        QCOMPARE(QFileInfo::exists(expected), runs);
        QCOMPARE(QFileInfo::exists(wav), true); // the erase option is off
    }

    // Refusals before any question about the folder: no file of the kind, and the bitrate
    // a 22 050 Hz file cannot take (not with a preset, and not for a constant 128 kbit/s
    // whose hidden maximum slider adds no switch).
    void refusals_data() {
        // An empty error text marks the rows in which the job has to run.
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("file"); // "mp3" or "wav22"
        QTest::addColumn<int>("mode");     // LameBitrateMode
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("error");

        const QString noWav =
            QStringLiteral("Es müssen *.WAV-Dateien in der Liste enthalten sein!");
        QTest::newRow("MP3 only, Erzeuge MP3")
            << "EncodeFile"
            << "mp3" << int(LameBitrateMode::Variable) << 3 << noWav;
        QTest::newRow("WAV only, Erzeuge WAV")
            << "DecodeFile"
            << "wav22" << int(LameBitrateMode::Variable) << 3
            << QStringLiteral("Es müssen *.MP3-Dateien in der Liste enthalten sein!");
        // Preset 0 leaves the bitrate settings in force, and their upper limit of 320 is too high
        // for this file. The next row differs only in the preset and is accepted.
        QTest::newRow("22 kHz, VBR up to 320")
            << "EncodeFile"
            << "wav22" << int(LameBitrateMode::Variable) << 0
            << QStringLiteral("In den [Optionen] wurde 320 kbps gewählt.");
        QTest::newRow("22 kHz, preset Standard")
            << "EncodeFile"
            << "wav22" << int(LameBitrateMode::Variable) << 3 << QString();
        QTest::newRow("22 kHz, constant 128")
            << "EncodeFile"
            << "wav22" << int(LameBitrateMode::Constant) << 0 << QString();
    }

    void refusals() {
        QFETCH(QString, actionName);
        QFETCH(QString, file);
        QFETCH(int, mode);
        QFETCH(int, preset);
        QFETCH(QString, error);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("out/"));
        // The folder exists from the start, so the question about a missing one does not come and
        // a single answer is enough.
        QVERIFY(QDir().mkpath(out));
        Fixture f(FLame, m_v1, m_v2, out, dir.path() + QLatin1Char('/'));
        f.profil.lame.setBitrateMode(LameBitrateMode(mode));
        f.profil.lame.setPreset(preset);
        QString path;
        if (file == QLatin1String("mp3")) {
            path = AudioFixtures::makeMp3(dir.path(), QStringLiteral("x.mp3"));
        } else {
            path = dir.filePath(QStringLiteral("x.wav"));
            // 22050 Hz in two channels; the sampling rate is what the bitrate check reacts to.
            QVERIFY(AudioFixtures::writeSineWav(path, 0.5, 22050, 2));
        }
        QVERIFY(!path.isEmpty());
        f.list.AddFilesToFileList({path});
        // Queued for the refused rows too, where the action ends before it is needed. That is why
        // this test does not check for leftover answers.
        f.prompter.messageDlgPLAnswers << messageDlgPLResult(2, false);

        const bool ran = f.action->EncodeFileExecute(actionName);
        QCOMPARE(ran, error.isEmpty());
        if (error.isEmpty()) {
            QVERIFY2(f.prompter.errors().isEmpty(), qPrintable(f.prompter.errors().join('|')));
            QVERIFY(QFileInfo::exists(out + QStringLiteral("x.mp3")));
        } else {
            QCOMPARE(f.prompter.errors().size(), 1);
            QVERIFY2(f.prompter.errors()[0].contains(error), qPrintable(f.prompter.errors()[0]));
            // A refusal has to come before anything is written to the output folder.
            QVERIFY(QDir(out).isEmpty());
        }
    }

    // "Erzeuge WAV" beside the source and "MP3 Neu Codieren" into a folder that already
    // holds a file of the same name.
    void decodeAndReEncode() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("out/"));
        QVERIFY(QDir().mkpath(out));
        const QString mp3 = AudioFixtures::makeMp3(dir.path(), QStringLiteral("Lied ö.mp3"));
        QVERIFY(!mp3.isEmpty());

        Fixture decode(FLame, m_v1, m_v2, out, dir.path() + QLatin1Char('/'));
        // Set after the Fixture was built. The WAV is then expected beside the MP3 although
        // encodeFolder points to out.
        decode.settings.options.toSaveNoUse = true;
        decode.list.AddFilesToFileList({mp3});
        decode.prompter.messageDlgPLAnswers << messageDlgPLResult(2, false);
        QVERIFY(decode.action->EncodeFileExecute(QStringLiteral("DecodeFile")));
        QCOMPARE(decode.prompter.texts(RecordingPrompter::Kind::MessageDlgPL).value(0),
                 EncodeJobQuestion(JobDecode, true, out).message);
        const QString wav = dir.filePath(QStringLiteral("Lied ö.wav"));
        // 44 bytes is the size of a plain WAV header, so anything above that means sound data was
        // written.
        QVERIFY(QFileInfo(wav).size() > 44);
        // The source stays in the list, and the new WAV is loaded next to it.
        QCOMPARE(decode.list.rowCount(), 2);

        // Occupies the name the re-encoded file would get. The result has to step aside to "Lied
        // ö_Recode.MP3" and not replace this copy.
        QVERIFY(QFile::copy(mp3, out + QStringLiteral("Lied ö.mp3")));
        Fixture recode(FLame, m_v1, m_v2, out, dir.path() + QLatin1Char('/'));
        recode.settings.options.toSaveNoUse = true; // a re-encode still goes to `out`
        recode.list.AddFilesToFileList({mp3, wav});
        recode.prompter.messageDlgPLAnswers << messageDlgPLResult(2, false);
        QVERIFY(recode.action->EncodeFileExecute(QStringLiteral("ReEncodeFile")));
        QVERIFY(QFileInfo(out + QStringLiteral("Lied ö_Recode.MP3")).size() > 0);
        // Compares the whole list, so this has to be the one and only status text of the job.
        QCOMPARE(recode.status.texts, QStringList{QStringLiteral("MP3-ReEncodierung beendet.")});
        QVERIFY(QFileInfo::exists(mp3));
    }

    // With "Normalisieren" on, WAV files are normalised where they are WAV (the sources
    // before an encode, the outputs after a decode) and mp3gain works on the MP3 side
    // (the outputs after an encode, the sources before a decode).
    void normalisingStep_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("useMp3Gain");
        QTest::newRow("encode: own normaliser on the sources") << "EncodeFile" << false;
        QTest::newRow("encode: mp3gain on the outputs") << "EncodeFile" << true;
        QTest::newRow("decode: mp3gain on the sources") << "DecodeFile" << true;
        QTest::newRow("decode: own normaliser on the outputs") << "DecodeFile" << false;
    }
    void normalisingStep() {
        QFETCH(QString, action);
        QFETCH(bool, useMp3Gain);
        // Decides which kind of source is made and which extension the output gets; the rest of
        // the test is the same for both directions.
        const bool decode = action == QLatin1String("DecodeFile");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("out/"));
        QVERIFY(QDir().mkpath(out));
        QString source;
        if (decode) {
            source = AudioFixtures::makeMp3(dir.path(), QStringLiteral("lied.mp3"), 2.0);
        } else {
            source = dir.filePath(QStringLiteral("lied.wav"));
            QVERIFY(AudioFixtures::writeSineWav(source, 2.0));
        }
        QVERIFY(!source.isEmpty());
        // Kept to see afterwards whether the job changed the source itself, since normalising
        // works on the file in place.
        const QByteArray sourceBefore = AudioFixtures::readAll(source);

        Fixture f(FLame, m_v1, m_v2, out, dir.path() + QLatin1Char('/'));
        f.profil.norm.cbx_Norm = true;
        f.profil.norm.UseMp3Gain = useMp3Gain;
        f.list.AddFilesToFileList({source});
        f.prompter.messageDlgPLAnswers << messageDlgPLResult(2, false);
        QVERIFY(f.action->EncodeFileExecute(action));

        const QString output =
            out + (decode ? QStringLiteral("lied.wav") : QStringLiteral("lied.mp3"));
        const QByteArray sourceAfter = AudioFixtures::readAll(source);
        const QByteArray outputAfter = AudioFixtures::readAll(output);
        QVERIFY(outputAfter.size() > 1000);
        // True if the source is the file that gets normalised: decoding with mp3gain (true and
        // true) or encoding with the own normaliser (false and false). In the two mixed cases it
        // is the output.
        const bool sourceSide = decode == useMp3Gain;
        // Checks both directions: the source has to change when it is the normalised side and has
        // to stay identical byte for byte when it is not.
        QCOMPARE(sourceAfter != sourceBefore, sourceSide);
        if (useMp3Gain) {
            // mp3gain leaves its APE tag behind in the file it worked on.
            QVERIFY((sourceSide ? sourceAfter : outputAfter).contains("APETAGEX"));
            // The counterpart must not carry the tag, which shows that mp3gain worked on one side
            // only.
            QVERIFY(!(sourceSide ? outputAfter : sourceAfter).contains("APETAGEX"));
        } else {
            // The normalised WAV peaks at 98 % of full scale, as sox measures it.
            const AudioFixtures::ProcessResult stat = AudioFixtures::run(
                QStringLiteral("sox"),
                {sourceSide ? source : output, QStringLiteral("-n"), QStringLiteral("stat")});
            // The stat effect of sox writes its figures to the error stream, not to standard
            // output.
            const QString text = QString::fromUtf8(stat.err);
            const qsizetype at = text.indexOf(QStringLiteral("Maximum amplitude:"));
            QVERIFY2(at >= 0, qPrintable(text));
            // 18 is the length of "Maximum amplitude:". The rest of that line is the peak as a
            // fraction of full scale, about 0.98.
            const double peak =
                text.mid(at + 18).section(QLatin1Char('\n'), 0, 0).trimmed().toDouble();
            // 98 % of the largest 16-bit value, 32767, is 32111 when cut to a whole number. The
            // tolerance of 40 steps is about 0.12 % of full scale.
            QVERIFY2(std::abs(peak * 32768 - 32111) <= 40, qPrintable(text));
        }
    }

    // Closing the progress window asks; Yes stops lame, keeps the sources and loads
    // nothing.
    void cancelFromWindow() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("out/"));
        QVERIFY(QDir().mkpath(out));
        Fixture f(FLame, m_v1, m_v2, out, dir.path() + QLatin1Char('/'));
        // The erase option is on, so a source that survives shows that a cancelled job does not
        // delete it.
        f.settings.options.eraseFilesAfterEncode = true;
        const QString wav = dir.filePath(QStringLiteral("lang.wav"));
        // Two minutes of sound, so that lame is still busy when the window is closed 300 ms after
        // it appears.
        QVERIFY(AudioFixtures::writeSineWav(wav, 120.0));
        f.list.AddFilesToFileList({wav});
        f.prompter.messageDlgPLAnswers << messageDlgPLResult(2, false);
        // The answer to the question that closing the window brings up. Without the Yes the job
        // would not be cancelled.
        f.prompter.yesNoAnswers << true;
        connect(f.action.get(), &TEncodeAction::progressShown, this, [](TProgress *window) {
            // The job may end and take the window with it before the timer fires; the guarded
            // pointer is then null and close() is not called.
            QPointer<TProgress> w(window);
            QTimer::singleShot(300, window, [w] {
                if (w)
                    w->close();
            });
        });
        // The result is true although the job was cancelled: it tells that a job was started, not
        // that it was finished.
        QVERIFY(f.action->EncodeFileExecute(QStringLiteral("EncodeFile")));
        QCOMPARE(f.prompter.questions(),
                 QStringList{QStringLiteral("Sie möchten den Vorgang Abbrechen?")});
        QVERIFY(QFileInfo::exists(wav));
        QCOMPARE(f.list.rowCount(), 1);
        // The partly written MP3 must not stay behind either.
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("lang.mp3")));
        QVERIFY(!f.action->Running());
    }

    // "Profil speichern" adds the suffix and sets the label; "Profil laden" brings the
    // settings back and remembers the folder; a cancelled dialog changes nothing.
    void profileActions() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        RecordingPrompter prompter;
        TOrdnerVerwaltung folders;
        folders.profileFolder = dir.path() + QLatin1Char('/');
        TProfil profil;
        // Three values from two parts of the profile, which have to come back after saving,
        // resetting and loading.
        profil.lame.setBitrateMode(LameBitrateMode::Average);
        profil.lame.abrBitrate = 200;
        profil.cut.EnabledEndCut = true;
        TProfileActions actions(
            profil, folders, prompter, [] { return false; }, nullptr);
        QStringList dialogFolders, filters;
        QString chosen;
        // Stands in for both file dialogs. chosen is captured by reference, so each step below
        // sets the user's choice first; an empty text plays the cancelled dialog.
        const auto dialog = [&](QWidget *, const QString &, const QString &folder,
                                const QString &filter) {
            dialogFolders << folder;
            filters << filter;
            return chosen;
        };
        actions.setSaveDialog(dialog);
        actions.setOpenDialog(dialog);

        // Given without an extension, so that the .zvs in the returned path and in the label has
        // to come from the action.
        chosen = dir.filePath(QStringLiteral("Mein Profil"));
        const QString saved = chosen + QStringLiteral(".zvs");
        QCOMPARE(actions.Profilspeichern(), saved);
        QVERIFY(QFileInfo::exists(saved));
        QCOMPARE(actions.labelText(), QStringLiteral("Mein Profil.zvs"));

        // The copy has to be taken before the reset below, since actions works on profil itself.
        const TProfil expected = profil;
        profil = TProfil();
        chosen.clear();
        QVERIFY(actions.Profilladen().isEmpty());
        // The cancelled load must leave the reset profile as it is and not bring in the saved one.
        QCOMPARE(profil, TProfil());

        chosen = saved;
        // Created after the cancelled load, so it counts only the signal of the successful one.
        QSignalSpy loaded(&actions, &TProfileActions::profileLoaded);
        QCOMPARE(actions.Profilladen(), saved);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(profil, expected);
        QCOMPARE(folders.lastProfileFolder, dir.path() + QLatin1Char('/'));
        QCOMPARE(dialogFolders.first(), folders.profileFolder);
        // One save and two load dialogs were opened. If all three used the same filter, a single
        // entry remains.
        filters.removeDuplicates();
        QCOMPARE(filters, QStringList{QStringLiteral("Zelvanore Profil (*.zvs)")});
        QVERIFY(prompter.errors().isEmpty());
    }
};

// Needs the full widget application, unlike a test without windows, because the jobs show
// TProgress with its labels.
QTEST_MAIN(TstEncodeAction)
#include "tst_encodeaction.moc"
