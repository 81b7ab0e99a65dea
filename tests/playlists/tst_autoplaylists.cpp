/*
 * Builds a small folder tree for each test and runs two tools on it: one writes a playlist per
 * folder with matching songs, the other collects playlists found anywhere in the tree. Both get
 * their folder scan through a PlaylistToolRun and put their questions to a prompter, whose yes and
 * no answers are queued beforehand. The tests then compare the files on disk, the messages shown
 * and the log. The playlist folder lies inside the searched tree, so that the tools' own files
 * could be found again.
 */
#include "core/folderscan.h"
#include "playlists/autoplaylists.h"
#include "playlists/playlistcollect.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace AudioFixtures;

// Automatic playlists and the drive search over generated folder trees.
class TestAutoPlaylists : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;  // ends with "/"
    QString m_lists; // the playlist folder, inside the searched tree

    // The scan runs directly inside the call, without a thread. The cancel value is captured by
    // copy because the lambda is called after makeRun has returned.
    static PlaylistToolRun makeRun(RecordingPrompter &prompter, bool cancel = false) {
        return PlaylistToolRun{prompter,
                               [cancel](const FolderScanRequest &r) {
                                   // Set before the scan begins, so a cancelled run is stopped
                                   // from the outset and does not depend on timing.
                                   const std::atomic_bool stop{cancel};
                                   return RunFolderScan(r, &stop);
                               },
                               {},
                               {}};
    }
    // The folder must begin and end with "/", as both are cut off: "/tmp/x/Music/Rock/" gives
    // "tmp_x_music_rock - Typ MP3.zvt".
    static QString nameOf(const QString &folder) {
        // The folder's absolute path lower-cased, "/" as "_".
        return folder.mid(1).chopped(1).toLower().replace('/', '_') + " - Typ MP3.zvt";
    }
    // Gives paths relative to the folder, which has to end with "/". Hidden files are included so
    // that leftovers with a leading dot are seen, and the list is sorted because the iterator
    // promises no order. A missing folder gives an empty list.
    QStringList filesBelow(const QString &folder) const {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(folder.size());
        files.sort();
        return files;
    }

private Q_SLOTS:
    // Runs before every data row, so each row gets a fresh tree and the previous one is deleted.
    // The .ogg file is there to be passed over when only MP3 is asked for.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = m_dir->path() + '/';
        m_lists = m_root + "Listen/";
        for (const char *folder : {"Music/Rock", "Music/Pop", "Listen"})
            QVERIFY(QDir().mkpath(m_root + folder));
        QVERIFY(writeAll(m_root + "Music/Rock/a.mp3", "a"));
        QVERIFY(writeAll(m_root + "Music/Rock/b.mp3", "b"));
        QVERIFY(writeAll(m_root + "Music/Pop/c.mp3", "c"));
        QVERIFY(writeAll(m_root + "Music/Pop/d.ogg", "d"));
    }

    void names_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("name");
        QTest::newRow("folder") << "/Music/Rock/"
                                << "MP3"
                                << "music_rock - Typ MP3.zvt";
        QTest::newRow("kinds") << "/a/B c/"
                               << "MP3, OGG"
                               << "a_b c - Typ MP3, OGG.zvt";
        // Nothing remains of the root once its slash is gone, so the name begins with the blank
        // before the dash.
        QTest::newRow("root") << "/"
                              << "WAV"
                              << " - Typ WAV.zvt";
    }
    void names() {
        QFETCH(QString, folder);
        QFETCH(QString, kinds);
        QFETCH(QString, name);
        QCOMPARE(AutoPlaylistName(folder, kinds), name);
    }

    // Names beyond the file system's 255 bytes are cut and numbered, never split inside a
    // character.
    void longNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fitted");
        QTest::addColumn<int>("counterAfter");
        // A name that fits is left as it is and uses up no number, so the counter stays at 1.
        QTest::newRow("fits") << "short - Typ MP3.zvt"
                              << "short - Typ MP3.zvt" << 1;
        // "(1)" takes 3 bytes and ".zvt" 4, which leaves 248 of the 255 for the name itself. The
        // number 1 is then used up and the counter moves to 2.
        QTest::newRow("too long") << QString(260, 'x') + ".zvt" << QString(249 - 1, 'x') + "(1).zvt"
                                  << 2;
        // "ä" takes two bytes: 124 of them fill 248 bytes.
        QTest::newRow("two-byte letters")
            << QString(200, QChar(0xE4)) + ".zvt" << QString(124, QChar(0xE4)) + "(1).zvt" << 2;
    }
    void longNames() {
        QFETCH(QString, name);
        QFETCH(QString, fitted);
        QFETCH(int, counterAfter);
        int counter = 1;
        const QString result = FitAutoPlaylistName(name, counter);
        QCOMPARE(result, fitted);
        // The limit counts bytes in UTF-8, not characters, which makes a difference for the
        // umlauts.
        QVERIFY(result.toUtf8().size() <= MaxFileNameBytes);
        QCOMPARE(counter, counterAfter);
    }

    void createsOnePlaylistPerFolder_data() {
        QTest::addColumn<bool>("subCategories");
        QTest::newRow("flat") << false;
        QTest::newRow("sub-categories") << true;
    }
    void createsOnePlaylistPerFolder() {
        QFETCH(bool, subCategories);
        RecordingPrompter prompter;
        // Answers the one question of this tool, whether to use sub-categories.
        prompter.yesNoAnswers << subCategories;
        PlaylistToolRun run = makeRun(prompter);
        QVERIFY(CreateAutoPlaylists("MP3", m_root + "Music/", true, m_lists, run));

        const QString rock = m_root + "Music/Rock/";
        const QString pop = m_root + "Music/Pop/";
        const QString category = m_lists + "Auto Playlisten/";
        // With sub-categories the song folder's whole path is rebuilt below the category, without
        // its leading slash; otherwise the files lie side by side, and the path within the name
        // keeps them apart.
        const QString rockFile = (subCategories ? category + rock.mid(1) : category) + nameOf(rock);
        const QString popFile = (subCategories ? category + pop.mid(1) : category) + nameOf(pop);
        QCOMPARE(readAll(rockFile), (rock + "a.mp3\n" + rock + "b.mp3\n1\n").toUtf8());
        QCOMPARE(readAll(popFile), (pop + "c.mp3\n1\n").toUtf8());
        // One file for each of the two folders that hold songs themselves; Music, which has only
        // subfolders, gets none.
        QCOMPARE(filesBelow(category).size(), 2);
        QCOMPARE(
            prompter.infos(),
            QStringList{"Playlisten wurden in der Kategorie \"Auto Playlisten\" gespeichert."});
        // a.mp3, b.mp3 and c.mp3 are counted, d.ogg is not.
        QVERIFY(run.log.contains("Erzeuge Playlisten aus: 3 Dateien"));
        QVERIFY(run.log.contains("Speichere Auto-Playliste: " + rockFile));
    }

    void nothingFoundOrCancelledWritesNoPlaylist_data() {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("no finds") << "WMA" << false;
        QTest::newRow("cancelled") << "MP3" << true;
    }
    void nothingFoundOrCancelledWritesNoPlaylist() {
        QFETCH(QString, kinds);
        QFETCH(bool, cancel);
        RecordingPrompter prompter;
        PlaylistToolRun run = makeRun(prompter, cancel);
        QVERIFY(CreateAutoPlaylists(kinds, m_root + "Music/", true, m_lists, run));
        // A cancelled scan ends like one without finds: the same message, no question, and still a
        // result of true.
        QCOMPARE(prompter.infos(),
                 QStringList{QStringLiteral("Keine Sounddateien für \"%1\" gefunden!").arg(kinds)});
        QVERIFY(prompter.questions().isEmpty());
        QVERIFY(filesBelow(m_lists).isEmpty());
    }

    // The drive search: finds inside the playlist folder stay where they are; copies
    // replace, moves never overwrite.
    void driveSearch_data() {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("subCategories");
        QTest::addColumn<bool>("csv");
        QTest::newRow("copy flat") << false << false << false;
        QTest::newRow("copy with sub-categories and CSV") << false << true << true;
        QTest::newRow("move flat") << true << false << false;
    }
    void driveSearch() {
        QFETCH(bool, move);
        QFETCH(bool, subCategories);
        QFETCH(bool, csv);
        QVERIFY(writeAll(m_root + "Music/Rock/rock.m3u", "#EXTM3U\n"));
        QVERIFY(writeAll(m_root + "Music/pop.zvt", "pop\n"));
        QVERIFY(writeAll(m_root + "Music/table.csv", "csv\n"));
        QVERIFY(writeAll(m_lists + "own.zvt", "own\n"));
        const QString category = m_lists + "Playlisten gefunden/";
        // A file already collected earlier under the flat name of pop.zvt.
        QVERIFY(QDir().mkpath(category));
        QVERIFY(writeAll(category + "pop.zvt", "older\n"));

        RecordingPrompter prompter;
        // The answers are used up in the order of the questions: move or copy, sub-categories, CSV
        // files.
        prompter.yesNoAnswers << move << subCategories << csv;
        PlaylistToolRun run = makeRun(prompter);
        QVERIFY(SearchPlaylistsOnDrive(m_root, true, m_lists, run));

        // Where a found file should end up: below its full former path, or directly in the
        // category under its bare name.
        const auto target = [&](const QString &rel) {
            return subCategories ? category + m_root.mid(1) + rel
                                 : category + QFileInfo(rel).fileName();
        };
        QCOMPARE(readAll(target("Music/Rock/rock.m3u")), QByteArray("#EXTM3U\n"));
        // Nothing stands in the way of rock.m3u, so a move takes it from its old place while a
        // copy leaves it there.
        QCOMPARE(QFile::exists(m_root + "Music/Rock/rock.m3u"), !move);
        // A move leaves the older file and its source alone; a copy replaces it.
        const QByteArray popBytes = readAll(target("Music/pop.zvt"));
        QCOMPARE(popBytes, QByteArray(move ? "older\n" : "pop\n"));
        // Holds in every row: a copy keeps its source, and the move is refused because of the
        // older file.
        QVERIFY(QFile::exists(m_root + "Music/pop.zvt"));
        QCOMPARE(QFile::exists(target("Music/table.csv")), csv);
        // The table is collected only in a copying row and otherwise not touched, so the source is
        // still there in each case.
        QCOMPARE(QFile::exists(m_root + "Music/table.csv"), true);
        // Nothing of the playlist folder was collected, and nothing left half-written.
        for (const QString &file : filesBelow(category)) {
            QVERIFY2(!file.contains("own.zvt") && !QFileInfo(file).fileName().startsWith('.'),
                     qPrintable(file));
        }
        QCOMPARE(prompter.infos(), QStringList{"Playlisten wurden in der Kategorie \"Playlisten "
                                               "gefunden\" gespeichert."});
        QCOMPARE(run.log.first(), "Suchen in Ordner: " + m_root);
        QCOMPARE(run.log.last(), QStringLiteral("Playlisten suchen beendent."));
    }
};

QTEST_GUILESS_MAIN(TestAutoPlaylists)
#include "tst_autoplaylists.moc"
