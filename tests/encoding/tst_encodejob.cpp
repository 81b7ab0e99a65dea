/*
 * Runs TEncodeJob from start() to its finish signal against the lame found on the machine, with
 * one shell script standing in for a lame that dies. The usual path is the same: write audio into
 * a temporary folder, fill a TJobList and the settings from settingsFor(), connect signal spies,
 * start the job, then compare its result, item list and log with the files on disk. initTestCase()
 * has to come first, since the lame path and version it finds go into the settings. The two tag
 * objects are shared too: jobs get them for tagging and ReadTags() gets them for the checks
 * afterwards.
 */
#include "encoding/encodejob.h"
#include "encoding/lameinstallation.h"
#include "encoding/lamesettings.h"
#include "encoding/prozessvar.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/mpeginfo.h"
#include "metadata/readtags.h"

#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Accepts a file only when an MPEG audio frame chain is found behind its ID3v2 tag.
bool isMp3(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The tag begins at offset 0, so its size is also the offset at which the audio should begin.
    const qint64 tag = Id3v2TagSizeAt(f, 0);
    f.seek(tag);
    TMpegInfo info;
    // A zero return is not enough by itself: the info must also be valid and count at least one
    // frame, so a file holding nothing but a tag is refused.
    return info.ReadFromStream(f) == 0 && info.Valid && info.FrameCount > 0;
}

// Counts in units of 1000 bytes and rounds down per file, before adding: files of 1999 and 1500
// bytes give 1 + 1 = 2, not 3. A missing file has size 0 and adds nothing, so call this while the
// sources still exist.
qint64 sizeKb(const QStringList &paths) {
    qint64 total = 0;
    for (const QString &p : paths)
        total += QFileInfo(p).size() / 1000;
    return total;
}

// The job log without its clock lines and with the output folder as "<out>", so the logs
// of two runs into two folders can be compared line by line.
QStringList comparableLog(const QStringList &log, const QString &outFolder) {
    // Heads of the lines that carry a time or a duration. These differ between two runs of the
    // same job, so they are matched by their start and dropped whole.
    static const QStringList clock{QStringLiteral("Erz. Datum: "), QStringLiteral("Start Zeit: "),
                                   QStringLiteral("Ende Zeit: "),
                                   QStringLiteral("Benötigt Zeit: ")};
    QStringList lines;
    // Taken by value, because replace() below changes the string in place and the caller's log
    // must stay as it is.
    for (QString line : log) {
        if (std::any_of(clock.cbegin(), clock.cend(),
                        [&line](const QString &head) { return line.startsWith(head); }))
            continue;
        // Swaps each occurrence of the folder in the line, so a message that names an output reads
        // the same for both runs.
        lines << line.replace(outFolder, QStringLiteral("<out>"));
    }
    return lines;
}

// Process ids whose parent is this test program.
QList<int> childProcesses() {
    QList<int> children;
    // The parent id in a stat file is plain decimal text, so the own id is turned into text once
    // and compared as such. Reading /proc ties this helper to Linux.
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const int pid = entry.toInt(&number);
        // Entries such as "self" or "sys" are not processes.
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can end between the listing and this open; it is then simply no child any
        // more.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so count from its ")".
        const QByteArray text = stat.readAll();
        // Skipping ")" and the blank behind it puts the state at index 0 and the parent at index
        // 1. For "42 (a b) S 7 ..." the rest is "S 7 ...", so field 1 is "7". Splitting the whole
        // line would shift the fields with each blank in the name.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self.toLatin1())
            children << pid;
    }
    return children;
}

} // namespace

// The members outlive the single test, so whatever one test leaves in them is still there for the
// next. Set only what every test may share; options of one job belong into its own
// TEncodeJobSettings.
class TstEncodeJob : public QObject {
    Q_OBJECT

private:
    // Filled once in initTestCase(); settingsFor() reads the path from here and builds the
    // switches for FVersion.
    TLameInstallation FLame;
    TLameVersion FVersion;
    // Both tag objects go to the jobs and then to ReadTags(), so their contents change during a
    // test. A test that fills one itself has to clear it first, as reEncodeCopiesTag() does.
    TID3v1 m_v1;
    TID3v2 m_v2;

    // Gives the settings all tests begin with: default lame settings for the given kind of job,
    // the found lame and the two folders. The remaining options keep their defaults until a test
    // changes them, which has to happen before the job is built from the settings.
    TEncodeJobSettings settingsFor(JobKind kind, const QString &encodeFolder,
                                   const QString &logFolder) {
        TEncodeJobSettings s;
        s.kind = kind;
        s.lamePath = FLame.path;
        // The call also gets switchSummary, the lines encodeJob() later looks for at the head of
        // the log.
        s.switches = EncodeJobSwitches(kind, TLameSettings(), FVersion, s.switchSummary);
        s.encodeFolder = encodeFolder;
        s.logFolder = logFolder;
        return s;
    }

    // Runs a job to its end; the job list is built from `inputs`.
    static TEncodeJobResult run(TEncodeJob &job, QSignalSpy &finished) {
        // A job that does not start yields an empty result, which the callers notice at their
        // first check of its files or outputs.
        if (!job.start())
            return {};
        // wait() reports only a signal that arrives while it waits. Should the job have finished
        // before that, the spy already holds the signal, so the second condition keeps such a run
        // from counting as a timeout.
        if (!finished.wait(120000) && finished.isEmpty())
            return {};
        // The spy must have been connected before the job started. The result is the first
        // argument of the first signal; tests that care whether there was more than one check the
        // spy's size themselves.
        return finished.constFirst().constFirst().value<TEncodeJobResult>();
    }

private Q_SLOTS:
    // Qt Test calls this before the other slots, and a skip in here skips all of them, so without
    // lame the program reports skipped tests instead of failures.
    void initTestCase() {
        FLame = TLameInstallation::find(QString());
        if (!FLame.installed())
            QSKIP("lame is not installed");
        // Comes after the check, since there is no version to derive without an installation.
        FVersion = TLameVersion::from(FLame);
    }

    // Three WAV files (the middle one may be junk or leave an older output behind) with the
    // after-job options: which outputs count, which are tagged, and what the caller is asked
    // to do afterwards.
    void encodeJob_data() {
        // "junk" and "junkStale" expect the same failure of the second file; they differ in
        // whether a file already lies at its output path.
        QTest::addColumn<QString>("middle"); // "good", "junk", "junkStale" (older output)
        QTest::addColumn<bool>("erase");
        QTest::addColumn<bool>("eraseList");
        QTest::addColumn<bool>("load");
        QTest::addColumn<bool>("shutdown");
        QTest::addColumn<bool>("protokoll");

        QTest::newRow("clean, no options") << "good" << false << false << false << false << false;
        QTest::newRow("clean, all options") << "good" << true << true << true << true << true;
        // Protokoll is off in this row, so a log file that turns up can only be owed to the error.
        QTest::newRow("junk, all options") << "junk" << true << true << true << true << false;
        QTest::newRow("junk with an older output")
            << "junkStale" << true << false << true << false << false;
    }

    void encodeJob() {
        QFETCH(QString, middle);
        QFETCH(bool, erase);
        QFETCH(bool, eraseList);
        QFETCH(bool, load);
        QFETCH(bool, shutdown);
        QFETCH(bool, protokoll);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("in"));
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        QDir(dir.path()).mkpath(QStringLiteral("log"));
        const QString out = dir.filePath(QStringLiteral("out/"));
        // One name holds a blank and one begins with a dash; both must come back unchanged in the
        // output names and in the titles made from them.
        const QStringList inputs{dir.filePath(QStringLiteral("in/Erstes Lied.wav")),
                                 dir.filePath(QStringLiteral("in/zwei.wav")),
                                 dir.filePath(QStringLiteral("in/-drei.wav"))};
        // The good files differ in length, sample rate and channels, so one job has to cope with
        // mixed sources.
        QVERIFY(AudioFixtures::writeSineWav(inputs[0], 1.0));
        if (middle == QLatin1String("good"))
            QVERIFY(AudioFixtures::writeSineWav(inputs[1], 1.5, 32000, 1));
        else // lame reads anything as raw samples, but refuses nine channels
            QVERIFY(AudioFixtures::writeSineWav(inputs[1], 0.5, 44100, 9));
        QVERIFY(AudioFixtures::writeSineWav(inputs[2], 0.5, 44100, 2));
        // Same order as the inputs, so one index serves both lists in all the checks below. The
        // base name is kept and only the ending changes.
        const QStringList outputs{out + QStringLiteral("Erstes Lied.mp3"),
                                  out + QStringLiteral("zwei.mp3"),
                                  out + QStringLiteral("-drei.mp3")};
        // If the job merely asked whether an output exists, this file would pass as a success. The
        // check of its bytes further down also shows that no tag was written into it.
        const QByteArray stale("an older file that is no MP3");
        if (middle == QLatin1String("junkStale"))
            QVERIFY(AudioFixtures::writeAll(outputs[1], stale));

        TJobList list;
        list.paths = inputs;
        // The job measures its overall progress against a total in the units of sizeKb().
        list.total = sizeKb(inputs);
        TProzessVar state;
        RecordingPrompter prompter;
        TEncodeJobSettings s = settingsFor(JobEncode, out, dir.filePath(QStringLiteral("log")));
        s.eraseAfterEncode = erase;
        s.eraseList = eraseList;
        s.codeFilesLoad = load;
        s.shutdownAfterJob = shutdown;
        s.protokoll = protokoll;
        TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
        // The spies are connected before run() starts the job, or the first signals would be
        // missed.
        QSignalSpy started(&job, &TEncodeJob::fileStarted);
        QSignalSpy display(&job, &TEncodeJob::displayChanged);
        QSignalSpy finished(&job, &TEncodeJob::jobFinished);
        const TEncodeJobResult r = run(job, finished);
        QVERIFY(!display.isEmpty());
        // Every update the window gets is whole: a new file goes on from the job's totals.
        int totalBar = 0;
        // Walks through all updates in the order they came. The overall bar may stand still but
        // never fall, not even when a new file begins and its own bar starts over.
        for (const QList<QVariant> &args : std::as_const(display)) {
            const TLameDisplay d = args.constFirst().value<TLameDisplay>();
            QVERIFY2(d.totalBar >= totalBar, "the job's bar went back");
            totalBar = d.totalBar;
            // An update may come without its text. If there is one, it has to agree with the bar:
            // a bar of 37 needs "37%".
            if (!d.totalPercentText.isEmpty())
                QCOMPARE(d.totalPercentText, QString::number(d.totalBar) + QLatin1Char('%'));
            if (!d.filePercentText.isEmpty())
                QCOMPARE(d.filePercentText, QString::number(d.fileBar) + QLatin1Char('%'));
        }
        const TLameDisplay last = display.constLast().constFirst().value<TLameDisplay>();
        // These hold in the junk rows as well: a failed last or middle file must not leave the
        // display short of the end.
        QCOMPARE(last.fileBar, 100);
        QCOMPARE(last.filePercentText, QStringLiteral("100%"));
        // However the throttled display fell, the last file's end shows the whole job done.
        QCOMPARE(last.totalPercentText, QStringLiteral("100%"));
        QCOMPARE(last.totalBar, 100);
        QCOMPARE(last.title, QStringLiteral("100% - Zelvanore"));
        QVERIFY(last.version.startsWith(QLatin1String("LAME")));
        // run() returns the first signal's result; this makes sure no second one followed.
        QCOMPARE(finished.size(), 1);
        QVERIFY(!job.isRunning());

        // Covers both junk rows; in either the second file is the one that fails.
        const bool junk = middle != QLatin1String("good");
        // A file that fails later is still announced, so the count is three in all rows.
        QCOMPARE(started.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The signal counts files from 1 and gives the number, the size of the job and, as its
            // fourth argument, the output path.
            QCOMPARE(started.at(i).at(0).toInt(), i + 1);
            QCOMPARE(started.at(i).at(1).toInt(), 3);
            QCOMPARE(started.at(i).at(3).toString(), outputs[i]);
        }
        QCOMPARE(r.files.size(), 3);
        QVERIFY(!r.cancelled);
        // One failed file is enough to set the flag for the whole job.
        QCOMPARE(r.errorFlag, junk);

        QStringList expectedProduced;
        // Checks each file's result and collects the outputs that count, so that `produced` can be
        // compared as a whole afterwards.
        for (int i = 0; i < 3; ++i) {
            const bool good = !(junk && i == 1);
            QCOMPARE(r.files[i].input, inputs[i]);
            QCOMPARE(r.files[i].output, outputs[i]);
            QCOMPARE(r.files[i].ok, good);
            QCOMPARE(r.files[i].tagged, good);
            // For the failed file there is either no output or the older one, so the checks for
            // MP3 data and tags do not apply.
            if (!good)
                continue;
            expectedProduced << outputs[i];
            QVERIFY2(isMp3(outputs[i]), qPrintable(outputs[i]));
            const TTagRecord tag = ReadTags(outputs[i], true, m_v1, m_v2);
            QVERIFY(tag.TagKind == 2 || tag.TagKind == 3);
            // These sources bring no tag, so the title comes from the file name: "Erstes Lied.mp3"
            // gives "Erstes Lied".
            QCOMPARE(tag.V2Title, QFileInfo(outputs[i]).completeBaseName());
            // The track field may have the form "1/3", so only the part before the slash counts.
            // The number is the place in the list, not among the outputs made: with the second
            // file failed, the third still carries 3.
            QCOMPARE(tag.V2Track.section(QLatin1Char('/'), 0, 0), QString::number(i + 1));
        }
        QCOMPARE(r.produced, expectedProduced);
        // The same ends as the job's items, in the list's order.
        QCOMPARE(job.itemResults().size(), 3);
        // Here the index starts at 0, while fileStarted counts from 1. The message is empty for a
        // good file and names the output path for a failed one.
        for (int i = 0; i < 3; ++i) {
            const JobItemResult &item = job.itemResults()[i];
            QCOMPARE(item.index, i);
            QCOMPARE(item.outcome, r.files[i].ok ? JobItemOutcome::Ok : JobItemOutcome::Failed);
            QCOMPARE(item.message,
                     r.files[i].ok
                         ? QString()
                         : QStringLiteral("Datei \"%1\" wurde nicht erzeugt.").arg(outputs[i]));
        }
        // The progress reaches 100 even when a file failed, because it tells how far the job is
        // and not how well it went.
        QCOMPARE(job.progress().done, 100);
        QCOMPARE(job.progress().text, QStringLiteral("Encode: 3/3 -drei.wav"));
        if (middle == QLatin1String("junkStale"))
            QCOMPARE(AudioFixtures::readAll(outputs[1]), stale); // never tagged or touched

        // After-job actions: only an error-free job erases, clears or loads.
        QCOMPARE(r.toTrash, (erase && !junk) ? inputs : QStringList());
        QCOMPARE(r.clearList, eraseList && !junk);
        QCOMPARE(r.toLoad, (load && !junk) ? outputs : QStringList());
        // Unlike the three actions above, the shutdown is still asked for after an error.
        QCOMPARE(r.shutdownRequested, shutdown);
        // The job takes the paths out of the caller's list in all rows, whether eraseList is set
        // or not. That is why the checks use `inputs`, and why a second job needs a freshly filled
        // list.
        QVERIFY(list.paths.isEmpty());

        const QStringList &log = job.Log();
        QCOMPARE(log.value(0), QStringLiteral("Protokoll"));
        QVERIFY(!s.switchSummary.isEmpty());
        // indexOf() gives the first match, so each summary line has to stand above the first
        // file's separator.
        for (const QString &line : s.switchSummary) // the switches are summed up at the head
            QVERIFY(log.indexOf(line) >= 0 &&
                    log.indexOf(line) <
                        log.indexOf(QStringLiteral(">--------------------------------------<")));
        // One separator per file, the failed one included.
        QCOMPARE(log.count(QStringLiteral(">--------------------------------------<")), 3);
        QVERIFY(log.contains(QStringLiteral("=========")));
        // These lines end in a time or a version that changes from run to run, so only their
        // beginning can be compared.
        const auto startsWith = [&log](const QString &head) {
            for (const QString &line : log)
                if (line.startsWith(head))
                    return true;
            return false;
        };
        QVERIFY(startsWith(QStringLiteral("Ende Zeit: ")));
        QVERIFY(startsWith(QStringLiteral("Benötigt Zeit: ")));
        QVERIFY(startsWith(QStringLiteral("LAME")));
        QCOMPARE(log.contains(QStringLiteral("Alle Dateien werden in den Papierkorb verschoben.")),
                 erase && !junk);
        QCOMPARE(log.contains(QStringLiteral("Dateiliste wird gelöscht.")), eraseList && !junk);
        // The log names the missing output in the same words as the item's message.
        QCOMPARE(log.contains(QStringLiteral("Datei \"%1\" wurde nicht erzeugt.").arg(outputs[1])),
                 junk);
        QCOMPARE(log.contains(QStringLiteral("PC wird herunter gefahren.")), shutdown);

        // The log is saved with Protokoll on or after an error, and only an error is shown.
        QCOMPARE(!r.logFile.isEmpty(), protokoll || junk);
        if (!r.logFile.isEmpty()) {
            // Only the folder and the beginning of the name are fixed, so the rest is left open
            // here.
            QVERIFY(r.logFile.startsWith(dir.filePath(QStringLiteral("log/")) +
                                         QStringLiteral("Zelvanore_Encode_LogFile_")));
            // The log file is UTF-8. The umlaut in the line searched for below would not match if
            // it had been written in another encoding.
            const QString saved = QString::fromUtf8(AudioFixtures::readAll(r.logFile));
            QVERIFY(saved.contains(QStringLiteral("Benötigt Zeit: ")));
            QVERIFY(saved.contains(QStringLiteral("Erz. Datum: ")));
        }
        // The list is compared whole, so exactly one message is expected after an error. A log
        // saved just because Protokoll is on must bring up none.
        QCOMPARE(prompter.errors(),
                 junk ? QStringList{QStringLiteral("Es ist ein Fehler bei der Codierung "
                                                   "aufgetreten!\rEs wird nun das Protokoll "
                                                   "angezeigt!")}
                      : QStringList());
    }

    // A warning leaves the output made: tagged, loaded and reported Ok. The job's log still
    // carries the warning and is saved and shown, and the sources stay where they are.
    void warningOutputCounts_data() {
        QTest::addColumn<QString>("extraSwitches");
        QTest::addColumn<int>("samplerate");
        QTest::addColumn<QString>("warning");

        // lame prints this warning and goes on encoding without the switch.
        QTest::newRow("ignored developer switch")
            << "--temporal-masking 1" << 44100 << "ignoring developer-only switch";
        // The large factor is meant to push the sine beyond full scale, which lame reports when
        // --clipdetect is given.
        QTest::newRow("clipping") << "--scale 100 --clipdetect" << 8000 << "clipping occurs";
    }

    void warningOutputCounts() {
        QFETCH(QString, extraSwitches);
        QFETCH(int, samplerate);
        QFETCH(QString, warning);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString in = dir.filePath(QStringLiteral("warnt.wav"));
        QVERIFY(AudioFixtures::writeSineWav(in, 1.0, samplerate, 1));
        const QString out = dir.filePath(QStringLiteral("warnt.mp3"));
        TJobList list;
        list.paths = {in};
        list.total = sizeKb(list.paths);
        TProzessVar state;
        RecordingPrompter prompter;
        TEncodeJobSettings s = settingsFor(JobEncode, dir.path(), dir.path());
        // Source, output and log share one folder in this test.
        s.besideSource = true;
        // No blank is put in front of the extra switches, so the string from settingsFor() must
        // already end in one. The blank added here keeps that rule for whatever follows.
        s.switches += extraSwitches + QLatin1Char(' ');
        // Erasing and loading are both switched on because a warning treats them differently: the
        // output is loaded, but the source is kept.
        s.eraseAfterEncode = true;
        s.codeFilesLoad = true;
        TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
        QSignalSpy finished(&job, &TEncodeJob::jobFinished);
        const TEncodeJobResult r = run(job, finished);

        QCOMPARE(r.files.size(), 1);
        QCOMPARE(r.files[0].output, out);
        // Warning and error are separate marks on a file, and only the error would cost the output
        // its place in `produced`.
        QVERIFY(r.files[0].encoderWarning);
        QVERIFY(!r.files[0].encoderError);
        QVERIFY(r.files[0].ok);
        QVERIFY(r.files[0].tagged);
        QVERIFY(isMp3(out));
        const TTagRecord tag = ReadTags(out, true, m_v1, m_v2);
        QCOMPARE(tag.V2Title, QStringLiteral("warnt"));
        QCOMPARE(r.produced, QStringList{out});
        QCOMPARE(r.toLoad, QStringList{out});
        QCOMPARE(job.itemResults().size(), 1);
        QCOMPARE(job.itemResults()[0].outcome, JobItemOutcome::Ok);
        QVERIFY(job.itemResults()[0].message.isEmpty());

        // The flag is set although the single item is Ok. It holds back the erasing, but does not
        // by itself stop the loading: `toLoad` was filled above, whereas in encodeJob() a failed
        // file leaves it empty.
        QVERIFY(r.errorFlag);
        QVERIFY(r.toTrash.isEmpty());
        QVERIFY(QFileInfo::exists(in));
        QVERIFY(!r.logFile.isEmpty());
        const QString saved = QString::fromUtf8(AudioFixtures::readAll(r.logFile));
        QVERIFY2(saved.contains(warning), qPrintable(saved));
        // The saved log has to carry the warning without also calling the output missing.
        QVERIFY(!saved.contains(QLatin1String("wurde nicht erzeugt")));
        QCOMPARE(prompter.errors().size(), 1);
    }

    // An output only counts when lame wrote it and reported no error: a file lame could not
    // read, switches it refused with an error, a file it refused without an error word, and
    // a lame that dies halfway.
    void failedOutput_data() {
        // The job kind travels through the table as an int and is cast back to JobKind in the
        // test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("extraSwitches");
        QTest::addColumn<bool>("encoderError");

        QTest::newRow("unreadable MP3") << int(JobDecode) << "kaputt.mp3"
                                        << "" << true;
        QTest::newRow("error from lame") << int(JobEncode) << "gut.wav"
                                         << "--preset 999" << true;
        // The one row without an encoder error: the job has to conclude the failure from the
        // output that is not there.
        QTest::newRow("nine channels") << int(JobEncode) << "neun.wav"
                                       << "" << false;
        QTest::newRow("lame dies halfway") << int(JobEncode) << "stirbt.wav"
                                           << "" << true;
    }

    void failedOutput() {
        QFETCH(int, kind);
        QFETCH(QString, input);
        QFETCH(QString, extraSwitches);
        QFETCH(bool, encoderError);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString in = dir.filePath(input);
        // The name of the input decides what is written into it, so a new row needs a name that
        // fits one of these branches. The 5000 equal bytes hold no 0xFF, without which no MPEG
        // frame can begin.
        if (input == QLatin1String("neun.wav"))
            QVERIFY(AudioFixtures::writeSineWav(in, 0.5, 44100, 9));
        else if (input.endsWith(QLatin1String(".wav")))
            QVERIFY(AudioFixtures::writeSineWav(in, 1.0));
        else
            QVERIFY(AudioFixtures::writeAll(in, QByteArray(5000, '\x5a')));
        TJobList list;
        list.paths = {in};
        list.total = sizeKb(list.paths);
        TProzessVar state;
        RecordingPrompter prompter;
        TEncodeJobSettings s = settingsFor(JobKind(kind), dir.path(), dir.path());
        s.besideSource = true;
        s.switches += extraSwitches + QLatin1Char(' ');
        // Replaces lame by a script. Its loop leaves the last argument in `last`, so it relies on
        // the output path coming last on the command line. It then writes 20000 bytes and kills
        // itself, which gives a partial file and an end by signal instead of an exit code.
        if (input == QLatin1String("stirbt.wav")) {
            const QString dying = dir.filePath(QStringLiteral("dying-lame.sh"));
            QVERIFY(AudioFixtures::writeAll(
                dying, "#!/bin/sh\nfor last; do :; done\n"
                       "head -c 20000 /dev/urandom > \"$last\"\nkill -KILL $$\n"));
            // A freshly written file may lack the right to be executed, and then the script could
            // not be started at all.
            QVERIFY(QFile::setPermissions(dying, QFile::permissions(dying) | QFile::ExeOwner));
            // Set after settingsFor(), so the switches are still those for the real lame's
            // version.
            s.lamePath = dying;
        }
        // Both options are on so that the empty lists below mean something.
        s.eraseAfterEncode = true;
        s.codeFilesLoad = true;
        TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
        QSignalSpy finished(&job, &TEncodeJob::jobFinished);
        const TEncodeJobResult r = run(job, finished);
        QCOMPARE(r.files.size(), 1);
        const QString out = r.files[0].output;
        // Only the base name is compared, since the ending depends on whether the row encodes or
        // decodes.
        QCOMPARE(QFileInfo(out).completeBaseName(), QFileInfo(in).completeBaseName());
        QCOMPARE(r.files[0].encoderError, encoderError);
        QVERIFY(!r.files[0].encoderWarning);
        // Also holds for the script's row, where 20000 bytes had already been written: the partial
        // output has to be removed.
        QVERIFY(!QFileInfo::exists(out));
        QVERIFY(!r.files[0].ok);
        QVERIFY(!r.files[0].tagged);
        QVERIFY(r.errorFlag);
        QVERIFY(r.produced.isEmpty());
        QVERIFY(r.toTrash.isEmpty());
        QVERIFY(r.toLoad.isEmpty());
        QVERIFY(QFileInfo::exists(in));
        QVERIFY(!r.logFile.isEmpty());
        QCOMPARE(prompter.errors().size(), 1);
        QCOMPARE(job.itemResults().size(), 1);
        QCOMPARE(job.itemResults()[0].outcome, JobItemOutcome::Failed);
        // The wording is the same for all four causes; the reason for the failure is found in the
        // log.
        QCOMPARE(job.itemResults()[0].message,
                 QStringLiteral("Datei \"%1\" wurde nicht erzeugt.").arg(out));
        // A killed lame leaves no message of its own, so the job writes the line. In the other
        // error rows lame's own output must have reached the log, recognised by the word "error"
        // in any case. The nine-channel row promises neither.
        if (input == QLatin1String("stirbt.wav")) {
            QVERIFY(job.Log().contains(QStringLiteral("lame wurde vorzeitig beendet.")));
        } else if (encoderError) {
            bool logged = false;
            for (const QString &line : job.Log())
                logged = logged || line.contains(QLatin1String("error"), Qt::CaseInsensitive);
            QVERIFY(logged);
        }
    }

    // The opposite direction: an MP3 becomes a WAV of the same base name next to it. The umlaut in
    // the name has to survive the way to lame and back.
    void decodeBack() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString mp3 = AudioFixtures::makeMp3(dir.path(), QStringLiteral("zurück.mp3"), 1.0);
        // An empty path from the fixture means there is no MP3, and going on would test nothing.
        QVERIFY(!mp3.isEmpty());
        TJobList list;
        list.paths = {mp3};
        list.total = sizeKb(list.paths);
        TProzessVar state;
        RecordingPrompter prompter;
        TEncodeJobSettings s = settingsFor(JobDecode, dir.path(), dir.path());
        s.besideSource = true;
        TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
        QSignalSpy finished(&job, &TEncodeJob::jobFinished);
        const TEncodeJobResult r = run(job, finished);
        const QString wav = dir.filePath(QStringLiteral("zurück.wav"));
        QCOMPARE(r.produced, QStringList{wav});
        QVERIFY(!r.errorFlag);
        // A WAV file has "RIFF" in bytes 0 to 3, a length in 4 to 7 and "WAVE" in 8 to 11. At 4
        // bytes per stereo sample a second takes 176400 bytes; the check asks for more than half,
        // 88200, so a bare header or an output cut off early fails.
        const QByteArray bytes = AudioFixtures::readAll(wav);
        QCOMPARE(job.CodingCaption(), QStringLiteral("Decode:"));
        QVERIFY(bytes.startsWith("RIFF"));
        QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
        // One second of 44.1 kHz stereo, give or take the decoder's padding.
        QVERIFY(bytes.size() > 44100 * 4 / 2);
        QVERIFY(prompter.errors().isEmpty());
    }

    // A source that already has a tag passes it on: title and artist must come from the old file's
    // tag and not from its name.
    void reEncodeCopiesTag() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString mp3 = AudioFixtures::makeMp3(dir.path(), QStringLiteral("alt.mp3"), 1.0);
        QVERIFY(!mp3.isEmpty());
        // The object may still hold fields read by an earlier test, and SaveToFile() would write
        // them into this source as well.
        m_v2.Clear();
        m_v2.SetTitle(QStringLiteral("Quellentitel"));
        m_v2.SetArtist(QStringLiteral("Künstlerin"));
        QVERIFY(m_v2.SaveToFile(mp3));
        TJobList list;
        list.paths = {mp3};
        list.total = sizeKb(list.paths);
        TProzessVar state;
        RecordingPrompter prompter;
        // Encode folder = source folder: the output must not overwrite its own source.
        TEncodeJobSettings s = settingsFor(JobReEncode, dir.path() + QLatin1Char('/'), dir.path());
        s.besideSource = true;
        s.eraseAfterEncode = true;
        TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
        QSignalSpy finished(&job, &TEncodeJob::jobFinished);
        const TEncodeJobResult r = run(job, finished);
        // The suffix keeps source and output apart in the shared folder. The ending is in
        // capitals, which matters where file names are case-sensitive.
        const QString recoded = dir.filePath(QStringLiteral("alt_Recode.MP3"));
        QCOMPARE(r.produced, QStringList{recoded});
        QVERIFY(isMp3(recoded));
        // The source must still be playable after the job, so it was neither overwritten nor cut
        // short.
        QVERIFY(isMp3(mp3));
        QCOMPARE(job.CodingCaption(), QStringLiteral("Encode:"));
        // Reads the tag back from the new file, so the texts cannot be leftovers of the SetTitle()
        // and SetArtist() calls above.
        const TTagRecord tag = ReadTags(recoded, true, m_v1, m_v2);
        QCOMPARE(tag.V2Title, QStringLiteral("Quellentitel"));
        QCOMPARE(tag.V2Artist, QStringLiteral("Künstlerin"));
        QVERIFY(r.toTrash.isEmpty()); // a re-encode never erases its sources
    }

    // After a rip to MP3 the n-th file of the job gets the disc's texts and entry n.
    void ripHandOverTagsFromTheDisc() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file names would give the titles "Track 1" and "Track 3"; finding the disc's titles
        // instead shows that the disc's texts win over the name.
        const QStringList inputs{dir.filePath(QStringLiteral("Track 1.wav")),
                                 dir.filePath(QStringLiteral("Track 3.wav"))};
        for (const QString &path : inputs)
            QVERIFY(AudioFixtures::writeSineWav(path, 0.5));
        TJobList list;
        list.paths = inputs;
        list.total = sizeKb(inputs);
        TProzessVar state;
        RecordingPrompter prompter;
        TEncodeJobSettings s = settingsFor(JobEncode, dir.path() + QLatin1Char('/'), dir.path());
        s.discTags.Artist = QStringLiteral("Band");
        s.discTags.Album = QStringLiteral("Platte");
        s.discTags.Year = QStringLiteral("1999");
        s.discTags.Genre = QStringLiteral("Rock");
        // Entry 0 is a placeholder, so the lists are read from 1. "Track 3.wav" is the second file
        // and takes entry 2: title "Drei", track "3" and comment "k3". The track number thus comes
        // from the entry and not from the place in the list, which would be 2.
        s.discTags.Titles = {QString(), QStringLiteral("Eins"), QStringLiteral("Drei"),
                             QStringLiteral("Drei")};
        s.discTags.TrackNumbers = {QString(), QStringLiteral("1"), QStringLiteral("3"),
                                   QStringLiteral("3")};
        s.discTags.Comments = {QString(), QStringLiteral("k1"), QStringLiteral("k3"),
                               QStringLiteral("k3")};
        TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
        QSignalSpy finished(&job, &TEncodeJob::jobFinished);
        const TEncodeJobResult r = run(job, finished);
        // Has to hold before the loop reads both entries.
        QCOMPARE(r.produced.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const TTagRecord tag = ReadTags(r.produced.at(i), true, m_v1, m_v2);
            QCOMPARE(tag.V2Artist, QStringLiteral("Band"));
            QCOMPARE(tag.V2Album, QStringLiteral("Platte"));
            QCOMPARE(tag.V2Year, QStringLiteral("1999"));
            QCOMPARE(tag.V2Genre, QStringLiteral("Rock"));
            QCOMPARE(tag.V2Title, s.discTags.Titles.at(i + 1));
            QCOMPARE(tag.V2Track.section(QLatin1Char('/'), 0, 0),
                     s.discTags.TrackNumbers.at(i + 1));
            QCOMPARE(tag.V2Comment, s.discTags.Comments.at(i + 1));
        }
    }

    // Four encoders give what one gives: the same bytes (lame writes no date, the tags are
    // the same), the same items and results in the list's order and the same log lines in
    // the same order, also when files fail in the middle (junk, a file gone after the list
    // was built) while the others around them are made, and when two sources have the same
    // name (the later output wins whole). The first file is the longest, so the files after
    // it end first.
    void sameAsOneEncoder_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("variant"); // "clean", "failures" or "same names"
        QTest::newRow("encode") << int(JobEncode) << "clean";
        QTest::newRow("encode with failures") << int(JobEncode) << "failures";
        QTest::newRow("encode two of the same name") << int(JobEncode) << "same names";
        QTest::newRow("decode") << int(JobDecode) << "clean";
    }

    void sameAsOneEncoder() {
        QFETCH(int, kind);
        QFETCH(QString, variant);
        const bool failures = variant == QLatin1String("failures");
        const bool sameNames = variant == QLatin1String("same names");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // With 20 seconds up front, four encoders finish later files while the first still runs,
        // so results kept in order of completion would differ from those of one encoder.
        const double seconds[] = {20.0, 1.0, 0.5, 1.5, 0.5, 1.0};
        QStringList inputs;
        for (int i = 0; i < 6; ++i) {
            const QString name = QStringLiteral("lied%1").arg(i + 1);
            if (kind == JobDecode) {
                inputs << AudioFixtures::makeMp3(dir.path(), name + QStringLiteral(".mp3"),
                                                 seconds[i]);
                // Checked per file, so a fixture that could not be made is not mistaken for a
                // failure of the job.
                QVERIFY(!inputs.last().isEmpty());
                continue;
            }
            // The fifth source is named as the first, in a folder of its own.
            inputs << (sameNames && i == 4 ? dir.filePath(QStringLiteral("zwei/lied1.wav"))
                                           : dir.filePath(name + QStringLiteral(".wav")));
            // Needed for the subfolder of the fifth source; for the others the folder exists
            // already and mkpath() just succeeds.
            QVERIFY(QDir().mkpath(QFileInfo(inputs[i]).path()));
            if (failures && i == 1) // lame reads anything as raw samples, but refuses nine channels
                QVERIFY(AudioFixtures::writeSineWav(inputs[i], 0.5, 44100, 9));
            else
                QVERIFY(AudioFixtures::writeSineWav(inputs[i], seconds[i], 44100, 1 + i % 2));
        }
        // Taken before the removal below. Afterwards the missing file would count as 0, and the
        // job would not see a total from the time the list was built.
        const qint64 total = sizeKb(inputs);
        if (failures) // gone after the list was built
            QVERIFY(QFile::remove(inputs[3]));

        // What is kept of a run once its job is gone. `outputs` holds the files' bytes in the
        // order of `result.files`.
        struct Run {
            TEncodeJobResult result;
            QStringList log;
            QList<JobItemResult> items;
            QList<QByteArray> outputs;
        };
        // Runs the same inputs with the given number of encoders. The results leave through
        // `into`, because QVERIFY and QCOMPARE exit with a plain return, which a lambda with a
        // return value would not allow.
        const auto runWith = [&](int encoders, Run &into) {
            // Each run has its own folder, out1/ or out4/, so the second does not overwrite the
            // first and the four-encoder files can still be read for their tags.
            const QString out = dir.filePath(QStringLiteral("out%1/").arg(encoders));
            QVERIFY(QDir().mkpath(out));
            // Filled anew for each run, since a job empties the list it is given.
            TJobList list;
            list.paths = inputs;
            list.total = total;
            TProzessVar state;
            RecordingPrompter prompter;
            TEncodeJobSettings s = settingsFor(JobKind(kind), out, dir.path());
            s.encoderCount = encoders;
            s.codeFilesLoad = true;
            TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
            QSignalSpy finished(&job, &TEncodeJob::jobFinished);
            // Keeps the highest number of files seen running at once, sampled at each change. The
            // connection ends with the job, which is destroyed before this lambda returns, so the
            // captured locals stay valid for it.
            int mostRunning = 0;
            connect(&job, &TEncodeJob::runningFilesChanged, this,
                    [&] { mostRunning = std::max(mostRunning, int(job.RunningFiles().size())); });
            into.result = run(job, finished);
            QCOMPARE(finished.size(), 1);
            // The setting is an upper limit, and with four encoders at least two files must really
            // have overlapped. Otherwise the comparison would only set one serial run against
            // another.
            QVERIFY(mostRunning <= encoders);
            if (encoders > 1)
                QVERIFY(mostRunning > 1);
            into.log = comparableLog(job.Log(), out);
            into.items = job.itemResults();
            // The bytes are read first, because replacing the folder turns the path into one that
            // can no longer be opened.
            for (TEncodeFileResult &file : into.result.files) {
                into.outputs << AudioFixtures::readAll(file.output);
                file.output.replace(out, QStringLiteral("<out>"));
            }
            // Goes over pointers so that both lists are changed in place instead of in copies.
            for (QStringList *paths : {&into.result.produced, &into.result.toLoad})
                for (QString &path : *paths)
                    path.replace(out, QStringLiteral("<out>"));
            for (JobItemResult &item : into.items)
                item.message.replace(out, QStringLiteral("<out>"));
        };
        Run one;
        Run four;
        runWith(1, one);
        runWith(4, four);

        // The single run is checked on its own first; two runs that are wrong in the same way
        // would otherwise compare as equal.
        QCOMPARE(one.result.files.size(), 6);
        QStringList made;
        for (int i = 0; i < 6; ++i) {
            // Index 1 has the nine channels and index 3 was removed.
            const bool good = !(failures && (i == 1 || i == 3));
            QCOMPARE(one.result.files[i].ok, good);
            if (good) {
                // Keeps the later comparison of bytes from passing on outputs that are empty in
                // both runs.
                QVERIFY(one.outputs[i].size() > 1000);
                made << one.result.files[i].output;
            }
        }
        QCOMPARE(one.result.produced, made);
        QCOMPARE(one.result.errorFlag, failures);
        // For decoding, `toLoad` is only compared between the two runs, further down.
        if (kind == JobEncode && !failures)
            QCOMPARE(one.result.toLoad, one.result.produced);

        QCOMPARE(four.outputs, one.outputs);
        QCOMPARE(four.result.produced, one.result.produced);
        QCOMPARE(four.result.toLoad, one.result.toLoad);
        QCOMPARE(four.result.errorFlag, one.result.errorFlag);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(four.result.files[i].input, one.result.files[i].input);
            QCOMPARE(four.result.files[i].output, one.result.files[i].output);
            QCOMPARE(four.result.files[i].ok, one.result.files[i].ok);
            QCOMPARE(four.result.files[i].tagged, one.result.files[i].tagged);
            QCOMPARE(four.items[i].index, one.items[i].index);
            QCOMPARE(four.items[i].outcome, one.items[i].outcome);
            QCOMPARE(four.items[i].message, one.items[i].message);
        }
        // Line by line and in order: although the files end in a different order with four
        // encoders, their log lines must not be mixed.
        QCOMPARE(four.log, one.log);
        if (kind == JobEncode) {
            // The same bytes also mean the same tags: each made file carries its number.
            for (int i = 0; i < 6; ++i) {
                if (!one.result.files[i].ok)
                    continue;
                // Sources 0 and 4 both become lied1.mp3, so the path of file 0 holds the output of
                // file 4. For i = 0 the expected track is therefore 5 instead of 1.
                const int last = sameNames && i == 0 ? 4 : i; // the later of the same name
                // Puts the real folder back in place of the marker. The copy is needed because
                // replace() would otherwise change the stored result.
                const QString path =
                    QString(four.result.files[i].output)
                        .replace(QStringLiteral("<out>"), dir.filePath(QStringLiteral("out4/")));
                const TTagRecord tag = ReadTags(path, true, m_v1, m_v2);
                QCOMPARE(tag.V2Track.section(QLatin1Char('/'), 0, 0), QString::number(last + 1));
            }
        }
    }

    // Cancel while four files run: every lame is gone, no output is left, the files after
    // them never start.
    void cancelFourRunning() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("out/"));
        QVERIFY(QDir().mkpath(out));
        QStringList inputs;
        for (int i = 0; i < 5; ++i) {
            inputs << dir.filePath(QStringLiteral("lang%1.wav").arg(i + 1));
            // Four long files keep all encoders busy until the cancel; the short fifth one is the
            // file that must never start.
            QVERIFY(AudioFixtures::writeSineWav(inputs[i], i < 4 ? 120.0 : 1.0));
        }
        TJobList list;
        list.paths = inputs;
        list.total = sizeKb(inputs);
        TProzessVar state;
        RecordingPrompter prompter;
        // The answer has to be queued before RequestCancel(), which asks the prompter.
        prompter.yesNoAnswers.enqueue(true);
        TEncodeJobSettings s = settingsFor(JobEncode, out, dir.path());
        s.encoderCount = 4;
        // Switched on so the last checks can show that a cancelled job drops the shutdown.
        s.shutdownAfterJob = true;
        TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
        QSignalSpy finished(&job, &TEncodeJob::jobFinished);
        // Started directly and not through run(), since the test has to act while the job is still
        // going.
        QVERIFY(job.start());
        // True once four files run and each has written something. A missing file has size 0, so
        // it counts as not yet writing. Cancelling earlier could leave nothing to clean up and
        // prove little.
        const auto allWriting = [&] {
            for (int i = 0; i < 4; ++i)
                if (QFileInfo(out + QStringLiteral("lang%1.mp3").arg(i + 1)).size() == 0)
                    return false;
            return job.RunningFiles().size() == 4;
        };
        QTRY_VERIFY_WITH_TIMEOUT(allWriting(), 60000);
        // Shows that the helper really sees the encoders, so the empty list after the cancel
        // carries weight.
        QCOMPARE(childProcesses().size(), 4);
        QVERIFY(job.RequestCancel());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        const TEncodeJobResult r = finished.constFirst().constFirst().value<TEncodeJobResult>();
        QVERIFY(r.cancelled);
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());
        // An ended process stays in /proc until its parent has collected it, so an empty list
        // means that each lame was ended and also waited for.
        QCOMPARE(childProcesses(), QList<int>());
        // Four and not five: a file that never started gets no entry at all.
        QCOMPARE(r.files.size(), 4);
        for (const TEncodeFileResult &file : r.files)
            QVERIFY(!file.ok);
        QVERIFY(r.produced.isEmpty());
        QVERIFY(!r.shutdownRequested);
        QVERIFY(job.RunningFiles().isEmpty());
    }

    // A pause holds lame and the files after it; resume lets the job run to its end.
    void pauseAndResume() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList inputs{dir.filePath(QStringLiteral("a.wav")),
                                 dir.filePath(QStringLiteral("b.wav"))};
        for (const QString &input : inputs)
            QVERIFY(AudioFixtures::writeSineWav(input, 0.5));
        TJobList list;
        list.paths = inputs;
        list.total = sizeKb(inputs);
        TProzessVar state;
        RecordingPrompter prompter;
        TEncodeJobSettings s = settingsFor(JobEncode, dir.path(), dir.path());
        s.besideSource = true;
        TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
        QSignalSpy started(&job, &TEncodeJob::fileStarted);
        // Listens to the base class's signal here, whose argument is a bool and not a
        // TEncodeJobResult, so run() cannot be used.
        QSignalSpy finished(&job, &BackgroundJob::finished);
        QVERIFY(job.start());
        // start() returns before a file has begun, and no events are handled between the two
        // calls, so the pause always comes first.
        job.pause(); // before the first file has started
        QVERIFY(job.isPaused());
        // Lets the event loop turn for 300 ms. Without the pause the first file would have had its
        // chance to start in that time.
        QTest::qWait(300);
        QCOMPARE(started.size(), 0);
        job.resume();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
        QCOMPARE(finished.first().first().toBool(), false);
        // Two starts and two items: the pause neither lost a file nor began one twice.
        QCOMPARE(started.size(), 2);
        QCOMPARE(job.itemResults().size(), 2);
        for (const JobItemResult &item : job.itemResults())
            QCOMPARE(item.outcome, JobItemOutcome::Ok);
        QVERIFY(isMp3(dir.filePath(QStringLiteral("b.mp3"))));
    }

    // Cancel while the second of three files runs: Yes ends the job and removes the
    // partial output, No lets the job run to its end.
    void cancel_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    // Both answers share the set-up and the first checks. The second file must be under way when
    // the question comes, so that there is one finished output, one partial output and one file
    // not yet begun.
    void cancel() {
        QFETCH(bool, answer);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("out/"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("out")));
        const QStringList inputs{dir.filePath(QStringLiteral("a.wav")),
                                 dir.filePath(QStringLiteral("b.wav")),
                                 dir.filePath(QStringLiteral("c.wav"))};
        QVERIFY(AudioFixtures::writeSineWav(inputs[0], 0.5));
        QVERIFY(AudioFixtures::writeSineWav(inputs[1], 240.0)); // long enough to catch it
        QVERIFY(AudioFixtures::writeSineWav(inputs[2], 0.5));
        TJobList list;
        list.paths = inputs;
        list.total = sizeKb(inputs);
        TProzessVar state;
        RecordingPrompter prompter;
        prompter.yesNoAnswers.enqueue(answer);
        TEncodeJobSettings s = settingsFor(JobEncode, out, dir.path());
        // With both options on, the No row must request erasing and shutdown, and the Yes row must
        // drop them.
        s.eraseAfterEncode = true;
        s.shutdownAfterJob = true;
        TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
        QSignalSpy finished(&job, &TEncodeJob::jobFinished);
        QVERIFY(job.start());
        const QString second = out + QStringLiteral("b.mp3");
        // The number alone is not enough: waiting for bytes in the output makes sure there is a
        // partial file to remove.
        QTRY_VERIFY_WITH_TIMEOUT(job.CurrentNumber() == 2 && QFileInfo(second).size() > 0, 60000);
        QCOMPARE(job.CurrentOutput(), second);
        // Returns whether the job is really being cancelled, so it has to equal the answer given.
        QCOMPARE(job.RequestCancel(), answer);
        QCOMPARE(prompter.questions(),
                 QStringList{QStringLiteral("Sie möchten den Vorgang Abbrechen?")});
        // The longer limit is for the No row, in which the 240-second file still has to be encoded
        // to its end.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 120000);
        const TEncodeJobResult r = finished.constFirst().constFirst().value<TEncodeJobResult>();
        QCOMPARE(r.cancelled, answer);
        // The first file was complete before the question, so it stays whatever the answer.
        QVERIFY(QFileInfo::exists(out + QStringLiteral("a.mp3")));
        if (answer) {
            QVERIFY(!QFileInfo::exists(second));
            QVERIFY(!QFileInfo::exists(out + QStringLiteral("c.mp3")));
            // The finished file and the interrupted one; the third never started and has no entry.
            QCOMPARE(r.files.size(), 2);
            QVERIFY(!r.files[1].ok);
            QCOMPARE(r.produced, QStringList{out + QStringLiteral("a.mp3")});
            // Not even the source of the finished first file is handed over for erasing once the
            // job was cancelled.
            QVERIFY(r.toTrash.isEmpty());
            QVERIFY(!r.shutdownRequested);
            QVERIFY(job.Log().contains(QStringLiteral("=========")));
        } else {
            // After No the job must end as if the question had never been asked, with all three
            // outputs and both after-job requests.
            QCOMPARE(r.files.size(), 3);
            QVERIFY(isMp3(second));
            QCOMPARE(r.produced.size(), 3);
            QCOMPARE(r.toTrash, inputs);
            QVERIFY(r.shutdownRequested);
        }
    }
};

// Supplies main() with a QCoreApplication, so the test runs without a display. The moc file has to
// be included because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstEncodeJob)
#include "tst_encodejob.moc"
