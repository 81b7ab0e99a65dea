/*
 * Runs TRenameRun over real files in temporary folders and checks each result from several sides:
 * the returned counts and outcomes, the messages kept by the recording prompter, and the names and
 * bytes on disk. A test builds rows of folder, old name and new name, passes settings and prompter
 * to the run, and calls it once. The two helpers for renaming without replacing and for rewriting
 * a playlist's bytes are also called directly. German messages are compared literally, so a
 * changed wording breaks these tests. Each test has its own folder, so none depends on another.
 */
#include "core/settingsrecord.h"
#include "filelist/filelist.h"
#include "playlists/renamerun.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace AudioFixtures;

namespace {
// Makes a folder refuse new names: without write permission, and for root (whom the
// permission does not stop) with the immutable flag. False when neither can be had.
class ReadOnlyFolder {
public:
    // The object must end before the temporary folder is removed, or the folder could not be
    // emptied. Declaring it after the QTemporaryDir ensures this, even when a test returns early.
    explicit ReadOnlyFolder(const QString &path) : m_path(path) {
        if (::geteuid() != 0) {
            // Reading and entering stay allowed, so the files inside can still be opened; only
            // adding, removing or renaming entries is refused.
            m_ok = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        m_ok = setImmutable(true);
    }
    // Without root rights the owner's full access is set again whether or not the constructor
    // succeeded. As root the flag is cleared only if this object set it.
    ~ReadOnlyFolder() {
        if (::geteuid() != 0)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        else if (m_ok)
            setImmutable(false);
    }
    bool ok() const { return m_ok; }

private:
    // Reads the folder's flags, changes the one bit and writes them back, so other flags keep
    // their values. Returns false if the folder cannot be opened or the file system refuses either
    // call; the test is then skipped.
    bool setImmutable(bool on) {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString m_path;
    bool m_ok = false;
};

// The folder is given without a slash at its end; it is added here.
TFileListStr row(const QString &folder, const QString &oldName, const QString &newName) {
    return {oldName, newName, folder + QLatin1Char('/'), -1};
}
} // namespace

// The rename of the tool's rows on real files: collisions, failures, the file list, the
// playlists and the log.
class TestRenameRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Taken names get "_1", then "_1_2"; a name equal to the old one ignoring case counts
    // as taken. The file arrives with its bytes and nothing else in the folder changes.
    void collisions_data() {
        // The other files lie in the folder beforehand. In the errors, %1 stands for the temporary
        // folder, whose path is known only when the test runs.
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("arrived");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("free") << QStringList{"b.mp3"} << "a.mp3"
                              << "c.mp3"
                              << "c.mp3" << QStringList{};
        QTest::newRow("taken") << QStringList{"b.mp3"} << "a.mp3"
                               << "b.mp3"
                               << "b_1.mp3"
                               << QStringList{"Dateiname \"%1/b.mp3\" existiert schon!\r"
                                              "Erweitere mit \"_1\"."};
        // Each try builds on the one before: b.mp3 is taken, so b_1.mp3 is tried; that is taken
        // too, so b_1_2.mp3 follows, not b_2.mp3. Every taken name gives its own message.
        QTest::newRow("taken twice")
            << QStringList{"b.mp3", "b_1.mp3"} << "a.mp3"
            << "b.mp3"
            << "b_1_2.mp3"
            << QStringList{"Dateiname \"%1/b.mp3\" existiert schon!\rErweitere mit \"_1\".",
                           "Dateiname \"%1/b_1.mp3\" existiert schon!\rErweitere mit \"_2\"."};
        // The file's own name counts as taken, so even a rename to the same name moves it to
        // a_1.mp3.
        QTest::newRow("same name") << QStringList{} << "a.mp3"
                                   << "a.mp3"
                                   << "a_1.mp3"
                                   << QStringList{"Dateiname \"%1/a.mp3\" existiert schon!\r"
                                                  "Erweitere mit \"_1\"."};
        // No file A.MP3 has to exist for this: the old name in another case is enough. The new
        // spelling is kept, with the suffix before the extension.
        QTest::newRow("same name other case")
            << QStringList{} << "a.mp3"
            << "A.MP3"
            << "A_1.MP3"
            << QStringList{"Dateiname \"%1/A.MP3\" existiert schon!\rErweitere mit \"_1\"."};
        // Without a dot there is no extension to keep behind the suffix, so it goes at the end.
        QTest::newRow("no extension") << QStringList{"b"} << "a"
                                      << "b"
                                      << "b_1"
                                      << QStringList{"Dateiname \"%1/b\" existiert schon!\r"
                                                     "Erweitere mit \"_1\"."};
    }

    void collisions() {
        QFETCH(QStringList, others);
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QString, arrived);
        QFETCH(QStringList, errors);
        QTemporaryDir dir;
        const QString folder = dir.path();
        // Each file holds its own name as content, so an overwritten or swapped one would show.
        for (const QString &other : others)
            QVERIFY(writeAll(folder + "/" + other, other.toUtf8()));
        QVERIFY(writeAll(folder + "/" + oldName, "moved bytes"));

        RecordingPrompter prompter;
        TRenameRun run({}, prompter);
        const TRenameRun::Result result = run.run({row(folder, oldName, newName)});

        QCOMPARE(result.renamed, 1);
        QCOMPARE(result.outcomes.size(), 1);
        QCOMPARE(result.outcomes.first().newPath, folder + "/" + arrived);
        QCOMPARE(readAll(folder + "/" + arrived), QByteArray("moved bytes"));
        // The old name must be gone, so the file was moved and not copied.
        QVERIFY(!QFileInfo::exists(folder + "/" + oldName) || oldName == arrived);
        for (const QString &other : others)
            QCOMPARE(readAll(folder + "/" + other), other.toUtf8());
        QStringList expected;
        for (const QString &e : errors)
            expected << e.arg(folder);
        // The whole list is compared, so a missing, additional or misplaced message fails as well.
        QCOMPARE(prompter.errors(), expected);
        QCOMPARE(prompter.infos(), QStringList{"Es wurden 1 von 1 Dateien umbenannt."});
    }

    // A row that cannot be renamed reports why and the next row follows; no file is lost.
    void failureGoesOn_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only folder") << "readonly";
        QTest::newRow("file gone") << "gone";
        QTest::newRow("not a file name") << "dots";
    }

    void failureGoesOn() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString bad = dir.filePath("bad");
        const QString good = dir.filePath("good");
        QVERIFY(QDir().mkpath(bad) && QDir().mkpath(good));
        QVERIFY(writeAll(bad + "/a.mp3", "a"));
        QVERIFY(writeAll(good + "/b.mp3", "b"));
        // The bad row comes first; only then does the renamed second file prove that the run went
        // on.
        QList<TFileListStr> rows{row(bad, "a.mp3", kind == "dots" ? ".." : "neu.mp3"),
                                 row(good, "b.mp3", "neu.mp3")};
        // Held in a pointer because only one kind needs it, and because the lock has to last
        // through the run and end before the checks.
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (kind == "readonly") {
            readOnly = std::make_unique<ReadOnlyFolder>(bad);
            if (!readOnly->ok())
                QSKIP("no way to make a folder read-only here");
        } else if (kind == "gone") {
            // The row was built while the file existed and now names a missing one.
            QVERIFY(QFile::remove(bad + "/a.mp3"));
        }

        RecordingPrompter prompter;
        TRenameRun run({}, prompter);
        const TRenameRun::Result result = run.run(rows);
        readOnly.reset();

        QCOMPARE(result.renamed, 1);
        QCOMPARE(result.failed, 1);
        QCOMPARE(readAll(good + "/neu.mp3"), QByteArray("b"));
        QVERIFY(!QFileInfo::exists(bad + "/neu.mp3"));
        // In the other two cases the file must still lie under its old name with its bytes.
        if (kind != "gone")
            QCOMPARE(readAll(bad + "/a.mp3"), QByteArray("a"));
        QCOMPARE(prompter.errors().size(), 1);
        const QString shown = prompter.errors().first();
        // The ".." is refused as a name with a message of its own. For the other kinds only the
        // start is compared, not the reason that follows it.
        if (kind == "dots")
            QCOMPARE(shown, "Der neue Name \"..\" ist kein gültiger Dateiname!");
        else
            QVERIFY2(shown.startsWith("Datei \"" + bad + "/a.mp3\" kann nicht umbenannt werden!"),
                     qPrintable(shown));
        QCOMPARE(prompter.infos(), QStringList{"Es wurden 1 von 2 Dateien umbenannt."});
        // The outcome carries the same text that was shown to the user.
        QCOMPARE(result.outcomes.first().error, shown);
    }

    // A rename never replaces a file: the check and the rename are one step.
    void neverReplaces() {
        QTemporaryDir dir;
        QVERIFY(writeAll(dir.filePath("a"), "a") && writeAll(dir.filePath("b"), "b"));
        // The result is an error number, or 0 on success. EEXIST means the target was there, and
        // both files stay as they were.
        QCOMPARE(RenameNoReplace(dir.filePath("a"), dir.filePath("b")), EEXIST);
        QCOMPARE(readAll(dir.filePath("b")), QByteArray("b"));
        // The refused try left "a" in place, so it can be renamed to a free name now.
        QCOMPARE(RenameNoReplace(dir.filePath("a"), dir.filePath("c")), 0);
        QCOMPARE(readAll(dir.filePath("c")), QByteArray("a"));
    }

    // The main list's row shows the new name, and the open playlist counts as changed.
    void fileListFollows() {
        QTemporaryDir dir;
        const QString mp3 = makeMp3(dir.path(), "alt.mp3");
        QVERIFY(!mp3.isEmpty());
        RecordingPrompter prompter;
        TSettingsRecord::Options options;
        TFileList list(prompter, options);
        QCOMPARE(list.AddFilesToFileList({mp3}), 0);
        // Watches only from here on, so the signals from adding the file are not counted as coming
        // from the rename.
        QSignalSpy changed(&list, &TFileList::playlistChanged);

        TRenameRun run({}, prompter);
        // The list has to be known before the run starts, as the run updates its rows.
        run.setFileList(&list);
        run.run({row(dir.path(), "alt.mp3", "Neu.mp3")});

        QCOMPARE(list.fullPath(0), dir.filePath("Neu.mp3"));
        QVERIFY(!changed.isEmpty());
    }

    // The rewrite of one playlist's bytes: entries absolute and relative follow the rename,
    // everything else keeps its bytes.
    void playlistBytes_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("applied");
        // Renames: /m/Alt.mp3 -> /m/Neu.mp3 and /m/pl/sub/x y.mp3 -> /m/pl/sub/z.mp3, the
        // playlist in /m/pl.
        QTest::newRow("absolute") << QByteArray("/m/Alt.mp3\r\n1\r\n")
                                  << QByteArray("/m/Neu.mp3\r\n1\r\n") << 1;
        // Seen from /m/pl this is /m/Alt.mp3. Only the file name is exchanged; the entry stays
        // relative.
        QTest::newRow("parent step")
            << QByteArray("../Alt.mp3\n") << QByteArray("../Neu.mp3\n") << 1;
        // sub/../../ leads from /m/pl to /m, so the entry matches, but its detour is kept as
        // written.
        QTest::newRow("roundabout relative")
            << QByteArray("sub/../../Alt.mp3") << QByteArray("sub/../../Neu.mp3") << 1;
        // Two spellings of one file are two entries, and each counts.
        QTest::newRow("beside the playlist") << QByteArray("./sub/x y.mp3\nsub/x y.mp3\n")
                                             << QByteArray("./sub/z.mp3\nsub/z.mp3\n") << 2;
        // The path matches although its case differs. Only the name is replaced, so the folder
        // keeps its capital M.
        QTest::newRow("other case of a file that is gone")
            << QByteArray("/M/ALT.MP3\n") << QByteArray("/M/Neu.mp3\n") << 1;
        // Paths are found behind "File1=" and inside quoted fields, while the title "Alt" stays.
        // One hit in each form gives 2.
        QTest::newRow("pls and csv fields")
            << QByteArray("[playlist]\r\nFile1=../Alt.mp3\r\nTitle1=Alt\r\n"
                          "\"1\";\"Alt\";\"/m/Alt.mp3\";\"3\"\r\n")
            << QByteArray("[playlist]\r\nFile1=../Neu.mp3\r\nTitle1=Alt\r\n"
                          "\"1\";\"Alt\";\"/m/Neu.mp3\";\"3\"\r\n")
            << 2;
        // The last info line contains the complete old path and must still be left alone.
        QTest::newRow("m3u keeps its info lines")
            << QByteArray("#EXTM3U\n#EXTINF:3,Alt\n/m/Alt.mp3\n#EXTINF:1,/m/Alt.mp3 x\n")
            << QByteArray("#EXTM3U\n#EXTINF:3,Alt\n/m/Neu.mp3\n#EXTINF:1,/m/Alt.mp3 x\n") << 1;
        // The old path has to be the whole entry: the first line only ends with it, the second
        // only starts with it.
        QTest::newRow("longer paths stay") << QByteArray("/x/m/Alt.mp3\n/m/Alt.mp3.bak\n")
                                           << QByteArray("/x/m/Alt.mp3\n/m/Alt.mp3.bak\n") << 0;
        // The lone byte E4 is not valid UTF-8. Decoding and encoding the text again could change
        // it, so it must come through untouched.
        QTest::newRow("latin-1 stays latin-1") << QByteArray("/m/\xe4.mp3\r\n/m/Alt.mp3\r\n")
                                               << QByteArray("/m/\xe4.mp3\r\n/m/Neu.mp3\r\n") << 1;
        QTest::newRow("no line end at the end")
            << QByteArray("x\n/m/Alt.mp3") << QByteArray("x\n/m/Neu.mp3") << 1;
        // A backslash is no separator here, so this entry does not lead to /m/Alt.mp3.
        QTest::newRow("windows entry kept")
            << QByteArray("..\\Alt.mp3\n") << QByteArray("..\\Alt.mp3\n") << 0;
    }

    void playlistBytes() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, applied);
        QByteArray bytes = before;
        // The bytes are changed in place. The return value lists the renames applied, one for each
        // entry replaced, and is empty if nothing matched.
        const QList<TRenamedPath> done = RenameInPlaylistBytes(
            bytes, "/m/pl",
            {{"/m/Alt.mp3", "/m/Neu.mp3"}, {"/m/pl/sub/x y.mp3", "/m/pl/sub/z.mp3"}});
        QCOMPARE(bytes, after);
        QCOMPARE(done.size(), applied);
    }

    // The whole playlist step on real files: the question, the lists below the playlist
    // folder found and rewritten, a list without the file untouched, and the log saved.
    void playlistsAndLog() {
        QTemporaryDir dir;
        const QString music = dir.filePath("Musik");
        const QString lists = dir.filePath("Playlist");
        QVERIFY(QDir().mkpath(music) && QDir().mkpath(lists + "/Rock"));
        QVERIFY(writeAll(music + "/Alt.mp3", "x"));
        // The folder's path is written in the form it has on disk.
        const QByteArray m3u = "#EXTM3U\r\n#EXTINF:1,Alt\r\n" + QFile::encodeName(music) +
                               "/Alt.mp3\r\n#EXTINF:2,B\r\n/anderswo/b.mp3\r\n";
        // Two steps up lead from Playlist/Rock to the temporary folder and from there into Musik.
        // The second entry shares the folder but was not renamed, so it must stay.
        const QByteArray zvt = "../../Musik/Alt.mp3\r\n../../Musik/b.mp3\r\n1\r\n";
        const QByteArray pls = "[playlist]\r\nFile1=/anderswo/c.mp3\r\n";
        QVERIFY(writeAll(lists + "/eins.m3u", m3u));
        // Lies in a subfolder with its extension in capitals, and must be found all the same.
        QVERIFY(writeAll(lists + "/Rock/zwei.ZVT", zvt));
        QVERIFY(writeAll(lists + "/drei.pls", pls));

        TRenameRun::Settings settings;
        settings.renameInPlaylists = true;
        settings.writeLog = true;
        // This folder does not exist yet; the run has to create it for its log.
        settings.logFolder = dir.filePath("Logs") + "/";
        settings.playlistFolder = lists + "/";
        RecordingPrompter prompter;
        // One answer is enough: the question is asked once for all playlists, as checked below.
        prompter.yesNoAnswers << true;
        TRenameRun run(settings, prompter);
        const TRenameRun::Result result = run.run({row(music, "Alt.mp3", "Neu.mp3")});

        QCOMPARE(prompter.questions().size(), 1);
        // All three lists are found, but drei.pls does not name the renamed file, which leaves two
        // changed.
        QCOMPARE(result.playlistsFound, 3);
        QCOMPARE(result.playlistsChanged, 2);
        QByteArray m3uAfter = m3u;
        // The title "Alt" in the info line has no slash before it, so this replacement leaves it
        // alone, as the run must.
        m3uAfter.replace("/Alt.mp3", "/Neu.mp3");
        QCOMPARE(readAll(lists + "/eins.m3u"), m3uAfter);
        QCOMPARE(readAll(lists + "/Rock/zwei.ZVT"),
                 QByteArray("../../Musik/Neu.mp3\r\n../../Musik/b.mp3\r\n1\r\n"));
        QCOMPARE(readAll(lists + "/drei.pls"), pls);
        QCOMPARE(prompter.infos().last(),
                 "Es konnte in 2 Playlisten Umbenennungen durchgeführt werden. Siehe Log-File!");

        QVERIFY(QFileInfo(result.logFile).fileName().startsWith("Zelvanore_MP3_Rename_LogFile_"));
        const QByteArray log = readAll(result.logFile);
        // These are pieces of lines, searched anywhere in the log; what the log writes before them
        // is not compared.
        for (const QString &line :
             {QString("Rename Sounddateien>Start Umbenennung der Sounddateien"),
              QString(">Alter Name: \"%1/Alt.mp3\" -> Neuer Name : \"%1/Neu.mp3\"").arg(music),
              QString("Rename in Playlisten>Gefundene Playlisten: 3"),
              QString(">Keine Datei zum Umbenennen gefunden!"),
              QString(">Alter Dateiname: \"%1/Alt.mp3\" -> Neuer Dateiname: \"%1/Neu.mp3\".")
                  .arg(music)})
            QVERIFY2(log.contains(line.toLatin1()), qPrintable(line));
    }

    // No to the question leaves the playlists alone and asks for the option to go off.
    void playlistsDeclined() {
        QTemporaryDir dir;
        QVERIFY(writeAll(dir.filePath("Alt.mp3"), "x"));
        QVERIFY(writeAll(dir.filePath("l.m3u"), dir.filePath("Alt.mp3").toUtf8()));
        TRenameRun::Settings settings;
        settings.renameInPlaylists = true;
        settings.playlistFolder = dir.path() + "/";
        RecordingPrompter prompter;
        prompter.yesNoAnswers << false;
        TRenameRun run(settings, prompter);
        const TRenameRun::Result result = run.run({row(dir.path(), "Alt.mp3", "Neu.mp3")});
        QVERIFY(result.playlistsDeclined);
        // The playlist still names Alt.mp3, byte for byte.
        QCOMPARE(readAll(dir.filePath("l.m3u")), dir.filePath("Alt.mp3").toUtf8());
    }

    // A dry run names what would happen, collisions with earlier rows included, and
    // touches nothing.
    void dryRun() {
        QTemporaryDir dir;
        QVERIFY(writeAll(dir.filePath("a.mp3"), "a") && writeAll(dir.filePath("b.mp3"), "b"));
        TRenameRun::Settings settings;
        settings.dryRun = true;
        RecordingPrompter prompter;
        TRenameRun run(settings, prompter);
        // Both rows want x.mp3. Nothing is created on disk, so the run must remember the name
        // given to the first row to see that it is taken for the second, which then gets x_1.mp3.
        const TRenameRun::Result result =
            run.run({row(dir.path(), "a.mp3", "x.mp3"), row(dir.path(), "b.mp3", "x.mp3")});
        QCOMPARE(result.outcomes.size(), 2);
        QCOMPARE(result.outcomes.at(0).newPath, dir.filePath("x.mp3"));
        QCOMPARE(result.outcomes.at(1).newPath, dir.filePath("x_1.mp3"));
        // The full listing shows that both files kept their names and that no x.mp3 was made.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.mp3", "b.mp3"}));
    }
};

QTEST_GUILESS_MAIN(TestRenameRun)
#include "tst_renamerun.moc"
