// The normalising run: backup names and copies, a failed backup, the cancel question and
// the saved log.
#include "encoding/normjob.h"

#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What runJob hands back. The flag also stays false when start() refuses, so the tests look at
// job.result() as well to see what the run did.
struct Finished {
    bool cancelled = false;
};

// Runs the job to its end; `whileRunning` is called right after the start.
Finished runJob(TNormJob &job, const std::function<void()> &whileRunning = {}) {
    Finished f;
    QEventLoop loop;
    // Connected before start(), so that the end of the run cannot be missed. The lambda writes
    // into a local of runJob, which stays alive because loop.exec() does not return before quit().
    QObject::connect(&job, &BackgroundJob::finished, &loop, [&](bool cancelled) {
        f.cancelled = cancelled;
        loop.quit();
    });
    if (!job.start())
        return f;
    // Runs after start() but before the loop turns, so a cancel requested here comes before
    // signals queued for this thread are handled.
    if (whileRunning)
        whileRunning();
    loop.exec();
    return f;
}

} // namespace

class TestNormJob : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backupPath_data();
    void backupPath();
    void backupsThenNormalise();
    void failedBackupTouchesNothing();
    void cancelQuestion_data();
    void cancelQuestion();

private:
    QTemporaryDir m_dir;
};

void TestNormJob::backupPath_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("normEdit");
    QTest::addColumn<bool>("mp3");
    QTest::addColumn<QString>("expected");
    // The setting is split at its last slash: "/sicherung/" replaces the source folder and "_alt"
    // goes in before the extension, which turns a.wav into a_alt.wav.
    QTest::newRow("folder and name part") << "/musik/a.wav"
                                          << "/sicherung/_alt" << false << "/sicherung/a_alt.wav";
    // Without a slash in the setting the backup stays beside its source, and the extension keeps
    // its upper case.
    QTest::newRow("name part only") << "/musik/Lied.WAV"
                                    << "_Normalisiert" << false << "/musik/Lied_Normalisiert.WAV";
    QTest::newRow("folder only") << "/musik/a.wav"
                                 << "/sicherung/" << false << "/sicherung/a.wav";
    // An empty setting would name the source itself as its backup, so "_Original" takes the place
    // of the name part.
    QTest::newRow("empty setting") << "/musik/a.Wav"
                                   << "" << false << "/musik/a_Original.Wav";
    // The name part goes in before the first ".wav" of the whole path. Here that is inside the
    // folder name, so the folder part changes to "/x_b.wav.d" and the file name stays a.wav.
    QTest::newRow("first occurrence in the path") << "/x.wav.d/a.wav"
                                                  << "_b" << false << "/x_b.wav.d/a.wav";
    QTest::newRow("MP3 run") << "/musik/a.mp3"
                             << "_alt" << true << "/musik/a_alt.mp3";
}

void TestNormJob::backupPath() {
    QFETCH(QString, file);
    QFETCH(QString, normEdit);
    QFETCH(bool, mp3);
    QFETCH(QString, expected);
    QCOMPARE(NormBackupPath(file, normEdit, mp3), expected);
}

void TestNormJob::backupsThenNormalise() {
    // m_dir is shared by the whole class, so each test works in a subfolder of its own.
    const QString folder = m_dir.filePath(QStringLiteral("backup"));
    const QString saved = folder + QStringLiteral("/alt");
    QVERIFY(QDir().mkpath(saved));
    const QString a = folder + QStringLiteral("/a.wav");
    const QString b = folder + QStringLiteral("/b.wav");
    QVERIFY(AudioFixtures::makeSoxSineWav(a, 1) && AudioFixtures::makeSoxSineWav(b, 2.5));
    const QByteArray aBefore = AudioFixtures::readAll(a);
    const QByteArray bBefore = AudioFixtures::readAll(b);
    // An older backup is replaced.
    QVERIFY(AudioFixtures::writeAll(saved + QStringLiteral("/b_k.wav"), "alt"));

    TNormRunSettings s;
    s.norm.NormCheckBoxUerbschr = true;
    // The folder "alt" and the name part "_k" together send a.wav to alt/a_k.wav and b.wav to
    // alt/b_k.wav, where the older file is already waiting.
    s.norm.OverWriteName = saved + QStringLiteral("/_k");
    s.protokoll = true;
    s.logFolder = m_dir.filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(s.logFolder));
    RecordingPrompter prompter;
    TNormJob job({a, b}, s, prompter);
    QStringList captions;
    connect(&job, &TNormJob::displayChanged, this,
            [&captions](const TNormDisplay &d) { captions << d.caption; });
    const Finished f = runJob(job);

    QVERIFY(!f.cancelled);
    QCOMPARE(job.result().errors, 0);
    // The backups must match the bytes read before the run, which holds only if the copy is made
    // before the source is overwritten. For b it also shows that the old content "alt" is gone.
    QCOMPARE(AudioFixtures::readAll(saved + QStringLiteral("/a_k.wav")), aBefore);
    QCOMPARE(AudioFixtures::readAll(saved + QStringLiteral("/b_k.wav")), bBefore);
    QVERIFY(AudioFixtures::readAll(a) != aBefore);
    QVERIFY(AudioFixtures::readAll(b) != bBefore);
    QVERIFY(captions.contains(QStringLiteral("Normalisieren - Backup anlegen...")));
    // The backup caption is temporary: the last display sent must be back to the plain one.
    QCOMPARE(captions.last(), QStringLiteral("Normalisieren"));
    QVERIFY(job.result().log.contains(
        QStringLiteral("Backup: \"%1\"").arg(saved + QStringLiteral("/a_k.wav"))));
    // The log file holds the run's lines.
    QVERIFY(!job.result().logFile.isEmpty());
    QVERIFY(QFileInfo(job.result().logFile)
                .fileName()
                .startsWith(QStringLiteral("Zelvanore Normalisierung LogFile_")));
    const QString logText = QString::fromUtf8(AudioFixtures::readAll(job.result().logFile));
    QVERIFY(logText.contains(QStringLiteral("Beendet. Es sind 0 Fehler aufgetreten.")));
}

void TestNormJob::failedBackupTouchesNothing() {
    const QString folder = m_dir.filePath(QStringLiteral("nobackup"));
    QVERIFY(QDir().mkpath(folder));
    const QString a = folder + QStringLiteral("/a.wav");
    QVERIFY(AudioFixtures::makeSoxSineWav(a, 1));
    const QByteArray before = AudioFixtures::readAll(a);

    TNormRunSettings s;
    s.norm.NormCheckBoxUerbschr = true;
    s.norm.OverWriteName = folder + QStringLiteral("/fehlt/_k"); // a folder that is not there
    RecordingPrompter prompter;
    TNormJob job({a}, s, prompter);
    runJob(job);

    // A failed backup also counts as cancelled, so a caller that looks only at that flag still
    // sees that the run did not complete.
    QVERIFY(job.result().backupFailed);
    QVERIFY(job.result().cancelled);
    QCOMPARE(prompter.errors().size(), 1);
    QVERIFY(prompter.errors().first().contains(folder + QStringLiteral("/fehlt/a_k.wav")));
    QCOMPARE(AudioFixtures::readAll(a), before);
    // No item result means that the run ended before the first file was normalised, which fits the
    // unchanged bytes above.
    QVERIFY(job.itemResults().isEmpty());
}

void TestNormJob::cancelQuestion_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes stops, nothing changed") << true;
    QTest::newRow("No goes on") << false;
}

void TestNormJob::cancelQuestion() {
    QFETCH(bool, answer);
    // The answer becomes 1 or 0 in the name, so the two rows use the folders cancel1 and cancel0
    // and do not meet each other's files.
    const QString folder = m_dir.filePath(QStringLiteral("cancel%1").arg(answer));
    QVERIFY(QDir().mkpath(folder));
    // Long enough that the request comes while the first file is still being worked on.
    const QString a = folder + QStringLiteral("/a.wav");
    const QString b = folder + QStringLiteral("/b.wav");
    QVERIFY(AudioFixtures::makeSoxSineWav(a, 120) && AudioFixtures::makeSoxSineWav(b, 1));
    const QByteArray aBefore = AudioFixtures::readAll(a);
    const QByteArray bBefore = AudioFixtures::readAll(b);

    RecordingPrompter prompter;
    // The answer is queued before the run, because the question comes up while runJob is blocking.
    prompter.yesNoAnswers.enqueue(answer);
    TNormJob job({a, b}, TNormRunSettings(), prompter);
    bool red = false;
    connect(&job, &TNormJob::displayChanged, this, [&red](const TNormDisplay &d) {
        // Display changes keep coming after the red one, so the flag is latched: once the red
        // status has been seen, later updates cannot clear it.
        red = red ||
              (d.statusRed && d.status == QLatin1String("Abbruch angefordert! Bitte warten..."));
    });
    const Finished f = runJob(job, [&job] { job.requestCancel(); });

    QVERIFY(red);
    QCOMPARE(prompter.questions(), QStringList{QStringLiteral("Wollen Sie wirklich Abbrechen?")});
    QCOMPARE(f.cancelled, answer);
    QCOMPARE(job.result().cancelled, answer);
    QCOMPARE(job.result().log.contains(QStringLiteral("Normalisierung wurde abgebrochen!")),
             answer);
    // The comparison is itself compared with the answer: after Yes both files must be unchanged,
    // after No both must differ. The short second file shows whether the run really went on past
    // the first.
    QCOMPARE(AudioFixtures::readAll(a) == aBefore, answer);
    QCOMPARE(AudioFixtures::readAll(b) == bBefore, answer);
}

// The job needs an event loop but no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestNormJob)
#include "tst_normjob.moc"
