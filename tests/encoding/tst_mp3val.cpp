// mp3val's arguments and output reader (on recorded output), and runs of the real mp3val
// over MP3 files made by lame and damaged on purpose.
#include "encoding/mp3val.h"
#include "support/audiofixtures.h"
#include "support/childprocesses.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace AudioFixtures;

namespace {
QByteArray recorded(const QString &name) {
    return readAll(QStringLiteral(ZV_SOURCE_DIR "/tests/data/mp3val/") + name);
}

// A 3-second MP3 with an ID3v2 tag (mp3val warns about a file without any tag).
QString makeTaggedMp3(const QString &folder, const QString &name) {
    // The WAV keeps a fixed name and is made only once per folder; it stays there and shows up in
    // later directory listings.
    const QString wav = folder + QStringLiteral("/source.wav");
    const QString mp3 = folder + QLatin1Char('/') + name;
    if (!QFile::exists(wav) && !writeSineWav(wav, 3.0))
        return QString();
    // "--id3v2-only" keeps the tag at the front, so the file ends in audio data. Cutting bytes off
    // the end therefore hits the last frame and not a tag.
    const ProcessResult made = run(QStringLiteral("lame"), {"--quiet", "-b", "128", "--tt", "Titel",
                                                            "--id3v2-only", wav, mp3});
    // An empty path reports failure; callers test for it before using the file.
    return made.ok ? mp3 : QString();
}

// The damage done to a file: bytes cut out of the middle (frames broken off), garbage put
// into the middle, or the last frame cut short.
QByteArray damaged(const QByteArray &good, const QString &kind) {
    // Three seconds at 128 kbit/s are about 48000 bytes, so the damage lands near byte 24000, well
    // away from the tag and the last frame.
    const qsizetype middle = good.size() / 2;
    if (kind == QLatin1String("cut"))
        return good.left(middle) + good.mid(middle + 1000);
    if (kind == QLatin1String("garbage")) {
        QByteArray junk;
        // A fixed formula keeps the garbage the same on every run: 11, 48, 85 and so on, wrapping
        // at 256. 0xFF is always followed by 0x24, whose top three bits are not set, so the
        // garbage never imitates a frame sync.
        for (int i = 0; i < 700; ++i)
            junk.append(char((i * 37 + 11) & 0xFF));
        return good.left(middle) + junk + good.mid(middle);
    }
    // Every other kind ends up here, including "truncated". At 128 kbit/s a frame is 417 bytes at
    // 44.1 kHz or 384 at 48 kHz, so losing 150 leaves a begun but incomplete frame.
    return good.left(good.size() - 150);
}

// Decodes the whole file; ffmpeg's complaints, empty when it decodes cleanly.
QByteArray decodeErrors(const QString &path) {
    // The null output decodes everything and stores nothing. Only standard error is returned; the
    // exit code is not looked at.
    return run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "null", "-"}).err;
}

struct RunResult {
    // Keeps this value when a run does not finish in time, so a timeout cannot be mistaken for OK
    // or Fehler.
    TMp3ValStatus status = TMp3ValStatus::Ungeprueft;
    QStringList lines;
};

// Runs the tool on one file and blocks in an event loop until it is done. Callers see a timeout,
// or more than one finished signal, as the status Ungeprueft together with the lines read so far.
RunResult runOnce(const QString &tool, const QString &file, TMp3ValMode mode,
                  bool deleteBackups = false) {
    TMp3ValRun run(tool);
    RunResult result;
    QObject::connect(&run, &TMp3ValRun::lineRead,
                     [&result](const QString &line) { result.lines << line; });
    // Listening starts before start(), so no early line is lost. wait() counts only emissions that
    // come after it is called, so finished must arrive from the event loop and not from inside
    // start().
    QSignalSpy finished(&run, &TMp3ValRun::finished);
    run.start(file, mode, deleteBackups);
    if (!finished.wait(60000) || finished.size() != 1)
        return result;
    result.status = finished.first().first().value<TMp3ValStatus>();
    return result;
}

// A stand-in for mp3val in a plug-in folder: a shell script with `body`.
QString fakeTool(const QString &folder, const QByteArray &body) {
    const QString path = folder + QStringLiteral("/mp3val");
    writeAll(path, "#!/bin/sh\n" + body + "\n");
    // Without the execute bit the script could not be started, and the test would see a start
    // failure in place of the behaviour in `body`.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}
} // namespace

// The tests share nothing but the tool path, and those that write files each use their own
// temporary folder, so their order does not matter. Only initTestCase has to come first; if it
// fails, Qt runs none of the others, not even those that work on recorded output alone.
class TestMp3Val : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void arguments_data();
    void arguments();
    void faultLines_data();
    void faultLines();
    void recordedOutputs_data();
    void recordedOutputs();
    void linesSplitAnywhere();
    void damagedFilesAreRepaired_data();
    void damagedFilesAreRepaired();
    void cleanFileStaysUntouched();
    void crashRestoresTheFile();
    void startFailureIsReported();
    void batchLogAndRemoval();
    void cancelKillsAndReaps();

private:
    // Set once by initTestCase and only read afterwards.
    QString m_tool;
};

void TestMp3Val::initTestCase() {
    // Lets QSignalSpy store the status argument of finished, which runOnce later takes out of a
    // QVariant.
    qRegisterMetaType<TMp3ValStatus>();
    m_tool = QStandardPaths::findExecutable(QStringLiteral("mp3val"));
    QVERIFY2(!m_tool.isEmpty(), "mp3val is needed");
}

void TestMp3Val::arguments_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("deleteBackups");
    QTest::addColumn<QStringList>("expected");
    // Blanks, quotes and a semicolon would break a shell command line; here the path has to stay
    // one untouched list entry.
    const QString file = QStringLiteral("/home/anna/Musik/Lied \"1\"; rm -rf.mp3");
    // Deleting backups is asked for but must add no switch, because a check makes none.
    QTest::newRow("check") << int(TMp3ValMode::Check) << true << QStringList{file};
    QTest::newRow("repair keeping backups")
        << int(TMp3ValMode::Repair) << false << QStringList{file, "-f"};
    QTest::newRow("repair deleting backups")
        << int(TMp3ValMode::Repair) << true << QStringList{file, "-nb", "-f"};
}

void TestMp3Val::arguments() {
    QFETCH(int, mode);
    QFETCH(bool, deleteBackups);
    QFETCH(QStringList, expected);
    // The file is always the first expected entry, so it serves as the input as well and needs no
    // column of its own.
    QCOMPARE(Mp3ValArguments(expected.first(), TMp3ValMode(mode), deleteBackups), expected);
}

void TestMp3Val::faultLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("fault");
    QTest::newRow("warning") << R"(WARNING: "/m/a.mp3" (offset 0x60bb): MPEG stream error)" << true;
    QTest::newRow("lower case") << "warning: something" << true;
    // "Warning" counts anywhere in the line and in any case, whereas the file name in the "file
    // named error" row shows that "error" does not.
    QTest::newRow("mixed case inside") << "Note: Warning about tags" << true;
    QTest::newRow("error") << R"(ERROR: "/m/a.mp3": Unknown file format)" << true;
    QTest::newRow("info") << R"(INFO: "/m/a.mp3": 117 MPEG frames, +ID3v2, CBR)" << false;
    QTest::newRow("file named error") << R"(INFO: "/m/error.mp3": 117 MPEG frames)" << false;
    QTest::newRow("fixed") << R"(FIXED: "/m/a.mp3": File was rebuilt)" << false;
}

void TestMp3Val::faultLines() {
    QFETCH(QString, line);
    QFETCH(bool, fault);
    QCOMPARE(IsMp3ValFaultLine(line), fault);
}

void TestMp3Val::recordedOutputs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("clean") << "clean" << int(TMp3ValStatus::OK) << "Done!";
    QTest::newRow("damaged") << "damaged" << int(TMp3ValStatus::Fehler) << "Done!";
    // The warnings that led to the repair decide the status; a later FIXED line does not turn it
    // back to OK.
    QTest::newRow("repair") << "repair" << int(TMp3ValStatus::Fehler) << "Done!";
    QTest::newRow("unreadable") << "unreadable" << int(TMp3ValStatus::Fehler) << "Done!";
    // Never analysed, and its only line has no line end.
    QTest::newRow("missing") << "missing" << int(TMp3ValStatus::Fehler)
                             << "Cannot open input file \"Fehlt.mp3\" or it is empty";
}

void TestMp3Val::recordedOutputs() {
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(QString, lastLine);
    TMp3ValOutputReader reader;
    QStringList lines = reader.Read(recorded(name + ".stdout"), false);
    lines += reader.Read(recorded(name + ".stderr"), false);
    // Ends the output and so releases a last line without a line end, which the "missing"
    // recording depends on.
    lines += reader.Read({}, true);
    QCOMPARE(int(reader.Status()), status);
    // Guards the call to last() below, which is not allowed on an empty list.
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), lastLine);
    const QString all = QString::fromUtf8(recorded(name + ".stdout") + recorded(name + ".stderr"));
    // Joining the lines must give back both recordings in order, so nothing is lost, doubled or
    // altered. trimmed() removes the final line end, which makes no line of its own.
    QCOMPARE(lines.join(QLatin1Char('\n')), all.trimmed());
}

// However the pipe cuts the output, the same lines come out and a warning split in two
// is still seen.
void TestMp3Val::linesSplitAnywhere() {
    const QByteArray text = recorded("damaged.stdout");
    TMp3ValOutputReader whole;
    const QStringList expected = whole.Read(text, true);
    // Pins the reference to four lines; otherwise two empty lists would compare equal in the loop
    // and prove nothing.
    QCOMPARE(expected.size(), 4);
    // Runs from 1 to size - 1, so both halves hold at least one byte and each position is tried,
    // including those just before and just after a line end.
    for (qsizetype cut = 1; cut < text.size(); ++cut) {
        TMp3ValOutputReader reader;
        QStringList lines = reader.Read(text.left(cut), false);
        lines += reader.Read(text.mid(cut), false);
        lines += reader.Read({}, true);
        QCOMPARE(lines, expected);
        QCOMPARE(reader.Status(), TMp3ValStatus::Fehler);
    }
}

void TestMp3Val::damagedFilesAreRepaired_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("frames cut in the middle") << "cut";
    QTest::newRow("garbage in the middle") << "garbage";
    QTest::newRow("last frame cut short") << "truncated";
}

void TestMp3Val::damagedFilesAreRepaired() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString good = makeTaggedMp3(dir.path(), "good.mp3");
    QVERIFY(!good.isEmpty());
    const QByteArray broken = damaged(readAll(good), kind);

    // Both passes start from a fresh copy of the same broken bytes, so the second does not profit
    // from the first repair. The blank in the file names also shows that real runs cope with such
    // paths.
    for (const bool deleteBackups : {false, true}) {
        const QString file = dir.path() + (deleteBackups ? "/ohne Kopie.mp3" : "/mit Kopie.mp3");
        QVERIFY(writeAll(file, broken));
        const RunResult check = runOnce(m_tool, file, TMp3ValMode::Check);
        QCOMPARE(check.status, TMp3ValStatus::Fehler);
        QCOMPARE(check.lines.first(), "Analyzing file \"" + QFileInfo(file).fileName() + "\"...");
        QCOMPARE(readAll(file), broken); // a check never writes

        const RunResult repair = runOnce(m_tool, file, TMp3ValMode::Repair, deleteBackups);
        QCOMPARE(repair.status, TMp3ValStatus::Fehler); // it reports what it found first
        QVERIFY(repair.lines.join('\n').contains("FIXED"));
        // A backup must exist exactly when deleting was not asked for.
        QCOMPARE(QFile::exists(file + ".bak"), !deleteBackups);
        if (!deleteBackups)
            QCOMPARE(readAll(file + ".bak"), broken);
        QVERIFY(readAll(file) != broken);
        // Two independent judges: ffmpeg must decode the repaired file without complaint, and
        // mp3val must find nothing in a new check.
        QCOMPARE(decodeErrors(file), QByteArray());
        QCOMPARE(runOnce(m_tool, file, TMp3ValMode::Check).status, TMp3ValStatus::OK);
    }
    // Our own safety copies are gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"good.mp3", "mit Kopie.mp3", "mit Kopie.mp3.bak", "ohne Kopie.mp3",
                          "source.wav"}));
}

void TestMp3Val::cleanFileStaysUntouched() {
    QTemporaryDir dir;
    // The tag is needed: an untagged file draws a warning and could never reach the status OK.
    const QString file = makeTaggedMp3(dir.path(), "Lied.mp3");
    QVERIFY(!file.isEmpty());
    const QByteArray before = readAll(file);
    QCOMPARE(runOnce(m_tool, file, TMp3ValMode::Check).status, TMp3ValStatus::OK);
    // Even in repair mode a file without faults must keep its bytes and gain no backup.
    QCOMPARE(runOnce(m_tool, file, TMp3ValMode::Repair).status, TMp3ValStatus::OK);
    QCOMPARE(readAll(file), before);
    QVERIFY(!QFile::exists(file + ".bak"));
}

// A tool that ruins the file and dies: the file is "Fehler", the log says so, and the
// copy taken before the repair is back.
void TestMp3Val::crashRestoresTheFile() {
    QTemporaryDir dir;
    const QString file = makeTaggedMp3(dir.path(), "Lied.mp3");
    QVERIFY(!file.isEmpty());
    const QByteArray before = readAll(file);
    // The file comes first among the arguments, so the script finds it in $1. It prints a normal
    // first line, empties the file, then kills itself with a signal, which ends the process as a
    // crash and not with an ordinary exit code.
    const QString tool = fakeTool(dir.path(), R"(echo "Analyzing file \"$1\"..."
: > "$1"
kill -SEGV $$)");
    const RunResult repair = runOnce(tool, file, TMp3ValMode::Repair);
    QCOMPARE(repair.status, TMp3ValStatus::Fehler);
    QVERIFY(repair.lines.contains("mp3val wurde unerwartet beendet."));
    QVERIFY(repair.lines.contains("Die Originaldatei \"" + file + "\" wurde wiederhergestellt."));
    // The script left the file empty, so equal bytes can only come from the copy put back.
    QCOMPARE(readAll(file), before);
}

void TestMp3Val::startFailureIsReported() {
    QTemporaryDir dir;
    // Written without fakeTool, so it lacks the execute bit and the start itself fails. The MP3
    // named below does not exist, which does not matter because no tool gets to open it.
    const QString notRunnable = dir.path() + "/mp3val";
    QVERIFY(writeAll(notRunnable, "kein Programm"));
    const RunResult result = runOnce(notRunnable, dir.path() + "/a.mp3", TMp3ValMode::Check);
    QCOMPARE(result.status, TMp3ValStatus::Fehler);
    // Exactly one line: a failed start must not be reported as an unexpected end as well.
    QCOMPARE(result.lines.size(), 1);
    QVERIFY(result.lines.first().startsWith("mp3val konnte nicht gestartet werden"));
}

// A check over a damaged and a good file with "OK" files removed: the log's frame around
// each file and at the end, and only the damaged file left.
void TestMp3Val::batchLogAndRemoval() {
    QTemporaryDir dir;
    const QString good = makeTaggedMp3(dir.path(), "b.mp3");
    QVERIFY(!good.isEmpty());
    const QString bad = dir.path() + "/a.mp3";
    QVERIFY(writeAll(bad, damaged(readAll(good), "garbage")));

    // Handed over in reverse, so the check on the first entry shows that the batch sorts by
    // itself.
    TMp3ValBatch batch(m_tool, {good, bad});
    QCOMPARE(batch.entries().first().path, bad); // sorted
    QStringList log;
    QStringList states;
    connect(&batch, &TMp3ValBatch::logLine, this, [&log](const QString &l) { log << l; });
    connect(&batch, &TMp3ValBatch::stateText, this, [&states](const QString &s) { states << s; });
    QSignalSpy finished(&batch, &TMp3ValBatch::runFinished);
    // The last argument asks for files with status OK to be removed from the list after the run.
    batch.start(TMp3ValMode::Check, false, true);
    QVERIFY(batch.running());
    QVERIFY(finished.wait(60000));
    QVERIFY(!batch.running());

    QCOMPARE(batch.entries().size(), 1);
    QCOMPARE(batch.entries().first().path, bad);
    QCOMPARE(batch.entries().first().status, TMp3ValStatus::Fehler);
    // The order matters: removal begins only after the checking has been reported as finished.
    QCOMPARE(states, (QStringList{"Dateien prüfen...", "Bearbeitung abgeschloßen.",
                                  "Dateien mit Status OK entfernen...",
                                  "Dateien mit Status OK wurden entfernt."}));
    const QString dashes = "---------------------------------";
    // Just the end of the log is compared in full, since the lines before it hold mp3val's own
    // findings. The first "Done!" belongs to b.mp3, the last file in sorted order.
    const QStringList tail{"Done!",
                           "",
                           "",
                           "",
                           "OK: " + good,
                           dashes,
                           "Dateien mit Status OK wurden entfernt.",
                           dashes,
                           "",
                           dashes,
                           "Dateien prüfen beendet.",
                           dashes,
                           ""};
    // Picks the last 13 lines: with a log of 30, mid() would start at index 17.
    QCOMPARE(log.mid(log.size() - tail.size()), tail);
    QCOMPARE(log.first(), QStringLiteral("Analyzing file \"a.mp3\"..."));
    // One per file, so both were really run.
    QCOMPARE(log.count("Done!"), 2);
    QVERIFY(batch.repairedFiles().isEmpty());
}

void TestMp3Val::cancelKillsAndReaps() {
    QTemporaryDir dir;
    const QString file = dir.path() + "/a.mp3";
    QVERIFY(writeAll(file, "x"));
    // "exec" replaces the shell with sleep, so the process the batch kills is the sleeping one.
    // Without it, killing the shell could leave sleep running on its own.
    TMp3ValBatch batch(fakeTool(dir.path(), "exec sleep 60"), {file});
    QSignalSpy finished(&batch, &TMp3ValBatch::runFinished);
    batch.start(TMp3ValMode::Check, false, false);
    // Waits until the script has reached sleep, so that cancel() meets a running tool and not one
    // still starting. The limit of 30 s stays below the 60 s the tool would live.
    QTRY_VERIFY_WITH_TIMEOUT(ChildProcesses().join(' ').contains("sleep"), 30000);
    batch.cancel();
    QVERIFY(!batch.running());
    // Checked straight after cancel() with no event loop in between, so cancel() itself must wait
    // until the killed process is gone.
    QCOMPARE(ChildProcesses(), QStringList());
    // Gives a queued runFinished the chance to arrive, so the count of zero below shows that a
    // cancelled batch sends none.
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 0);
}

QTEST_GUILESS_MAIN(TestMp3Val)
#include "tst_mp3val.moc"
