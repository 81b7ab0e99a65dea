/*
 * Runs the command-line rename on short MP3 files and compares its output, its exit status and the
 * folder's contents afterwards. One sine WAV is made before the tests and lame encodes it anew for
 * each data row into a fresh temporary folder, so a file renamed in one row cannot disturb the
 * next. One test covers runs that succeed, the other runs that must leave the folder as it was.
 */
#include "support/audiofixtures.h"
#include "support/clirun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace AudioFixtures;
using namespace CliRunner;

// "zelvanore-cli rename": renaming by pattern without a window, on MP3 files lame made
// and tagged.
class TestRenameCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Source for the encoder, filled in by initTestCase; tagged() cannot work before that.
    QString m_wav;

    // A tagged MP3 in `folder`.
    QString tagged(const QString &folder, const QString &name, const QString &title,
                   const QString &track) {
        const QString path = folder + "/" + name;
        // Returns an empty string when lame fails, because QVERIFY needs a void function; callers
        // therefore have to check isEmpty().
        const ProcessResult r = run("lame", {"--quiet", "--tt", title, "--tn", track, m_wav, path});
        return r.ok ? path : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_wav = m_dir.filePath("quelle.wav");
        QVERIFY(writeSineWav(m_wav, 0.3));
    }

    // The rows on standard output, what is on disk afterwards and the exit status; a dry
    // run only tells.
    void renames_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("onDisk");
        const QStringList before{"05 - Song.mp3", "a.mp3", "b.mp3"};
        QTest::newRow("dry run") << QStringList{"--pattern", "%N2 - %T", "--dry-run"}
                                 << QStringList{"a.mp3\t05 - Song_1.mp3", "b.mp3\t12 - Zwei.mp3"}
                                 << before;
        // Track 5 and title Song give "05 - Song", which is already taken, so a.mp3 gets "_1". The
        // dry run lists the same suffix, so it looks for taken names too.
        QTest::newRow("rename") << QStringList{"--pattern", "%N2 - %T"}
                                << QStringList{"a.mp3\t05 - Song_1.mp3", "b.mp3\t12 - Zwei.mp3"}
                                << QStringList{"05 - Song.mp3", "05 - Song_1.mp3", "12 - Zwei.mp3"};
        // Starting at 9 with step 3 and width 3, the counter gives 009 and then 012, in the order
        // of the arguments. %T3 keeps three characters of the title: Song becomes Son.
        QTest::newRow("counter") << QStringList{"--pattern",      "%C %T3", "--counter-start", "9",
                                                "--counter-step", "3",      "--counter-width", "3"}
                                 << QStringList{"a.mp3\t009 Son.mp3", "b.mp3\t012 Zwe.mp3"}
                                 << QStringList{"009 Son.mp3", "012 Zwe.mp3", "05 - Song.mp3"};
    }

    void renames() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, onDisk);
        QTemporaryDir dir;
        // Plain text under the very name a.mp3 would get; it is read again at the end to prove
        // that it was not overwritten.
        QVERIFY(writeAll(dir.filePath("05 - Song.mp3"), "schon da"));
        QVERIFY(!tagged(dir.path(), "a.mp3", "Song", "5").isEmpty());
        QVERIFY(!tagged(dir.path(), "b.mp3", "Zwei", "12").isEmpty());

        const CliRun r = runCli(QStringList{"rename"} + options +
                                QStringList{dir.filePath("a.mp3"), dir.filePath("b.mp3")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QStringList rows;
        for (const QStringList &record : records(r.out)) {
            QCOMPARE(record.size(), 2);
            // Only the file names go into the rows, since the temporary folder differs on each
            // run; the folder is checked separately.
            rows << QFileInfo(record.at(0)).fileName() + "\t" + QFileInfo(record.at(1)).fileName();
            QCOMPARE(QFileInfo(record.at(1)).absolutePath(), dir.path());
        }
        QCOMPARE(rows, listed);
        // entryList sorts by name, so the expected lists must be written in that order.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), onDisk);
        QCOMPARE(readAll(dir.filePath("05 - Song.mp3")), QByteArray("schon da"));
    }

    // Usage errors give 2 and rename nothing; a failed rename gives 1 and an empty new path.
    void exitStatus_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("no pattern") << QStringList{"rename", "@/a.mp3"} << 2 << "--pattern";
        QTest::newRow("invalid pattern")
            << QStringList{"rename", "--pattern", "%T:%I", "@/a.mp3"} << 2 << "--pattern";
        QTest::newRow("width out of range")
            << QStringList{"rename", "--pattern", "%C", "--counter-width", "16", "@/a.mp3"} << 2
            << "--counter-width braucht eine Zahl von 1 bis 15.";
        QTest::newRow("missing file")
            << QStringList{"rename", "--pattern", "%T", "@/fehlt.mp3"} << 1 << "nicht gefunden!";
        // The pattern itself is accepted and the failure comes with the file, hence status 1 and
        // not 2.
        QTest::newRow("name refused") << QStringList{"rename", "--pattern", "%Rx=.", "@/x"} << 1
                                      << "kein gültiger Dateiname!";
    }

    void exitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(!tagged(dir.path(), "a.mp3", "Song", "5").isEmpty());
        QVERIFY(writeAll(dir.filePath("x"), "x"));
        // Puts the folder of this run in place of "@", which the static rows cannot know. Any "@"
        // is replaced, so a row must not use it for anything else.
        for (QString &a : arguments)
            a.replace("@", dir.path());
        const CliRun r = runCli(arguments);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.mp3", "x"}));
    }
};

QTEST_GUILESS_MAIN(TestRenameCli)
#include "tst_renamecli.moc"
