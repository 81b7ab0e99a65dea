/*
 * Runs LocateMissingFiles against real files in a temporary folder and checks three things
 * afterwards: the bytes of the playlist, the files on disk and the questions that were asked.
 * makeFixture must run first, because request reads the playlist that it wrote and passes on its
 * root as the start folder. Answers are queued in a RecordingPrompter before the call, and the
 * same object then holds the dialogs that were shown. The callback handed to LocateMissingFiles
 * stands in for the window that chooses between several finds.
 */
#include "core/folderscan.h"
#include "core/prompter.h"
#include "playlists/playlistcontents.h"
#include "playlists/playlistlocate.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace AudioFixtures;

// A playlist in Listen/ whose files were moved from Old/ to New/ (beside each other).
class TestPlaylistLocate : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    QString m_playlist;

    // Each call replaces the temporary folder, and the previous one is deleted with its files.
    // Old/ is not created, so entries that point there are missing when the run starts.
    void makeFixture(const QByteArray &playlistText) {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The closing slash is part of m_root, since the tests append names such as "New/a.mp3"
        // directly.
        m_root = m_dir->path() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(m_root + "Listen"));
        QVERIFY(QDir().mkpath(m_root + "New"));
        QVERIFY(QDir().mkpath(m_root + "Other"));
        QVERIFY(writeAll(m_root + "New/a.mp3", "bytes of a"));
        QVERIFY(writeAll(m_root + "New/b.wav", "bytes of b"));
        m_playlist = m_root + "Listen/list.zvt";
        // The temporary path is known only at run time, so test rows write ROOT/ for it. The
        // replacement works on a copy because QByteArray::replace changes its object.
        QVERIFY(writeAll(m_playlist, QByteArray(playlistText).replace("ROOT/", m_root.toUtf8())));
    }

    // With allRows false the run covers only the focused row, which is row 0, the first entry. The
    // rows are read again from disk on each call.
    PlaylistLocateRequest request(bool allRows) const {
        QuietPrompter quiet;
        PlaylistLocateRequest r;
        r.playlistPath = m_playlist;
        r.rows = ReadPlaylistContents(m_playlist, true, quiet).rows;
        r.focusedRow = 0;
        r.allRows = allRows;
        r.startFolders = m_root;
        return r;
    }

    // The scan callback runs the real folder scan, so finds depend on what the fixture wrote to
    // disk.
    static PlaylistToolRun makeRun(RecordingPrompter &prompter) {
        return PlaylistToolRun{
            prompter, [](const FolderScanRequest &r) { return RunFolderScan(r, nullptr); }, {}, {}};
    }

private Q_SLOTS:
    // "In Playliste anpassen": a climbing entry stays relative, a full path stays full.
    void adjustWritesTheNewPaths_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        // The playlist lies in Listen/, so ../Old/a.mp3 means Old/a.mp3 under the root. The find
        // New/a.mp3 is written back as ../New/a.mp3, and the closing "1" line stays.
        QTest::newRow("relative and full") << QByteArray("../Old/a.mp3\nROOT/Old/b.wav\n1\n")
                                           << QByteArray("../New/a.mp3\nROOT/New/b.wav\n1\n");
        // An entry with backslashes is recognised as a relative path and comes back with forward
        // slashes, while the CRLF line ends are kept.
        QTest::newRow("Windows entry") << QByteArray("..\\Old\\a.mp3\r\nROOT/Old/b.wav\r\n1\r\n")
                                       << QByteArray("../New/a.mp3\r\nROOT/New/b.wav\r\n1\r\n");
    }
    void adjustWritesTheNewPaths() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        makeFixture(text);
        RecordingPrompter prompter;
        // Buttons count from 1 in the order of the choices checked below: 1 Abbrechen, 2
        // Verschieben, 3 Kopieren, 4 In Playliste anpassen. The second argument is the tick box.
        prompter.messageDlgPLAnswers << messageDlgPLResult(4, true); // for all finds
        prompter.yesNoAnswers << true; // go on in the folder of the first find
        PlaylistToolRun run = makeRun(prompter);
        const PlaylistLocateResult result =
            LocateMissingFiles(request(true), run, [](const QStringList &) { return -1; });

        QCOMPARE(readAll(m_playlist), expected.replace("ROOT/", m_root.toUtf8()));
        QVERIFY(result.written);
        QCOMPARE(result.adjusted, 2);
        // The start folder handed back is the folder of the finds, no longer the root that the
        // request named.
        QCOMPARE(result.startFolders, m_root + "New/");
        QCOMPARE(result.rows.at(1).path, m_root + "New/b.wav");
        QVERIFY(result.rows.at(1).found);
        // One question for the first find; the ticked box answered the second.
        QCOMPARE(prompter.texts(RecordingPrompter::Kind::MessageDlgPL).size(), 1);
        const RecordingPrompter::Shown &asked = prompter.shown.first();
        // The last text is the caption of the tick box, not a fifth button.
        QCOMPARE(asked.choices,
                 (QStringList{"Abbrechen", "Verschieben", "Kopieren", "In Playliste anpassen",
                              "Antwort auf alle gefundenen Datei anwenden"}));
        QVERIFY(asked.text.startsWith("Datei wurde gefunden in:\r\"" + m_root + "New/a.mp3\""));
        QCOMPARE(prompter.questions().size(), 1);
        QVERIFY(prompter.errors().isEmpty());
    }

    // Copy and move put the file back into the old folder, which is created; the playlist
    // stays as it was.
    void copyAndMoveRestoreTheFile_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("sourceKept");
        QTest::newRow("Verschieben") << 2 << false;
        QTest::newRow("Kopieren") << 3 << true;
    }
    void copyAndMoveRestoreTheFile() {
        QFETCH(int, button);
        QFETCH(bool, sourceKept);
        makeFixture("../Old/a.mp3\n1\n");
        RecordingPrompter prompter;
        prompter.messageDlgPLAnswers << messageDlgPLResult(button, false);
        PlaylistToolRun run = makeRun(prompter);
        // There is a single a.mp3 under the root, so the -1 of the selection callback does not
        // cancel this run.
        const PlaylistLocateResult result =
            LocateMissingFiles(request(false), run, [](const QStringList &) { return -1; });
        QCOMPARE(readAll(m_root + "Old/a.mp3"), QByteArray("bytes of a"));
        QCOMPARE(QFile::exists(m_root + "New/a.mp3"), sourceKept);
        // The old entry is valid again once the file is back in Old/, so the playlist needs no new
        // text.
        QCOMPARE(readAll(m_playlist), QByteArray("../Old/a.mp3\n1\n"));
        QVERIFY(!result.written);
        QCOMPARE(result.found, 1);
        QVERIFY(prompter.questions().isEmpty()); // one row: no question about the folder
        QCOMPARE(prompter.shown.first().choices.last(), QString()); // no "apply to all"
        // No temporary copies are left next to the restored file.
        QCOMPARE(QDir(m_root + "Old").entryList(QDir::Files | QDir::Hidden), QStringList{"a.mp3"});
    }

    // Any cancel ends the run without writing, even after an earlier entry was adjusted.
    void cancelWritesNothing_data() {
        QTest::addColumn<QList<quint32>>("answers");
        QTest::addColumn<bool>("twoFinds"); // a.mp3 lies in New and Other
        // b.wav is adjusted first, then the question for a.mp3 is cancelled. In the other row
        // a.mp3 has two finds and the selection callback cancels with -1.
        QTest::newRow("Abbrechen after an adjust")
            << QList<quint32>{messageDlgPLResult(4, false), messageDlgPLResult(1, false)} << false;
        QTest::newRow("selection window left")
            << QList<quint32>{messageDlgPLResult(4, false)} << true;
    }
    void cancelWritesNothing() {
        QFETCH(QList<quint32>, answers);
        QFETCH(bool, twoFinds);
        const QByteArray text("ROOT/Old/b.wav\n../Old/a.mp3\n1\n");
        makeFixture(text);
        if (twoFinds)
            QVERIFY(writeAll(m_root + "Other/a.mp3", "other a"));
        // Read back from disk because makeFixture has already put the real root in place of ROOT/.
        const QByteArray before = readAll(m_playlist);
        RecordingPrompter prompter;
        for (quint32 a : answers)
            prompter.messageDlgPLAnswers << a;
        // The no keeps the next search from being narrowed to New/, so a.mp3 can be found in
        // Other/ as well.
        prompter.yesNoAnswers << false;
        PlaylistToolRun run = makeRun(prompter);
        QStringList offered;
        const PlaylistLocateResult result =
            LocateMissingFiles(request(true), run, [&offered](const QStringList &paths) {
                offered = paths;
                return -1;
            });
        QVERIFY(result.cancelled);
        QVERIFY(!result.written);
        QCOMPARE(readAll(m_playlist), before);
        QVERIFY(prompter.infos().isEmpty());
        if (twoFinds)
            QCOMPARE(offered, (QStringList{m_root + "New/a.mp3", m_root + "Other/a.mp3"}));
    }

    void nothingFoundIsReported() {
        makeFixture("ROOT/Old/zzz.mp3\n1\n");
        RecordingPrompter prompter;
        PlaylistToolRun run = makeRun(prompter);
        const PlaylistLocateResult result =
            LocateMissingFiles(request(true), run, [](const QStringList &) { return 0; });
        QCOMPARE(result.found, 0);
        QCOMPARE(prompter.infos(), QStringList{"Keine Dateien gefunden!"});
        QVERIFY(prompter.texts(RecordingPrompter::Kind::MessageDlgPL).isEmpty());
    }
};

// No widget is created here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestPlaylistLocate)
#include "tst_playlistlocate.moc"
