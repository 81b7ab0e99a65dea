/*
 * Copies the songs of a playlist into a target folder and checks the files, the dialogs and the
 * new playlist that can be written for the copies. initTestCase() makes the source songs once;
 * preparePlaylist() then builds a playlist folder per test and fills a FakeManager from it. Run
 * queues the user's answers, passes them to PlaylistSongCopyExecute through callbacks and records
 * what was asked. Answers must be queued before execute(), while the fake manager collects
 * selections, tree rebuilds and status texts for the checks afterwards.
 */
#include "core/numberformat.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "playlists/playlistcontents.h"
#include "playlists/playlistsongcopy.h"
#include "playlists/ui/playlistmanageraccess.h"
#include "playlists/ui/playlistsongcopyrun.h"
#include "support/audiofixtures.h"
#include "support/folderguards.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// "Kopieren" of the playlist manager, against real MP3 and WAV files and a real playlist.
class TestPlaylistSongCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void copyWithTemplate_data();
    void copyWithTemplate();
    void flatCopyKeepsExistingFiles();
    void existingTargetReplacedWhole();
    void newPlaylistRefused_data();
    void newPlaylistRefused();
    void unwritableFolderEndsTheCopy();
    void nothingForRootOrCancel_data();
    void nothingForRootOrCancel();

private:
    QTemporaryDir m_dir;
    // Full paths of the source songs: an MP3 with tags, one saved without any, a WAV file, and a
    // path where no file is ever made.
    QString m_music, m_tagged, m_bare, m_wav, m_missing;
};

namespace {

// The manager window as far as the copy needs it: a selected playlist with its rows.
class FakeManager final : public PlaylistManagerAccess {
public:
    QString folder;
    QStringList node;
    // Filled from the real playlist reader by preparePlaylist(). showRows() discards what it gets,
    // so the rows stay as prepared during a run.
    QList<PlaylistContentRow> shownRows;
    // Every selectNode() call in order, while `node` holds just the latest one.
    QList<QStringList> selected;
    int rebuilds = 0;
    QStringList status;

    QWidget *window() override { return nullptr; }
    QString playlistFolder() const override { return folder; }
    // Read from disk on every call, so a playlist written during the run is part of the next tree.
    PlaylistTree tree() const override { return ReadPlaylistTree(folder); }
    QStringList selectedNode() const override { return node; }
    // No selected node means the "[..]" root, whose path is the playlist folder itself.
    QString selectedPath() const override {
        return node.isEmpty() ? folder : PlaylistNodePath(folder, node);
    }
    QList<PlaylistContentRow> rows() const override { return shownRows; }
    int focusedRow() const override { return -1; }
    void selectNode(const QStringList &texts) override {
        node = texts;
        selected << texts;
    }
    void showRows(const QList<PlaylistContentRow> &) override {}
    void selectRow(int) override {}
    void collapseAll() override {}
    void rebuildTree() override { ++rebuilds; }
    void showStatus(const QString &text) override { status << text; }
    void setToolEnabled(const QString &, bool) override {}
    bool fileNameAsTitle() const override { return true; }
    bool findFullWord() const override { return false; }
    bool autoRescanSubFolders() const override { return false; }
};

QByteArray bytes(const QString &path) {
    return AudioFixtures::readAll(path);
}

// A playlist "Mix.zvt" in a fresh playlist folder listing `entries`, selected in `manager`.
QString preparePlaylist(const QString &root, const QStringList &entries, FakeManager &manager) {
    manager.folder = root + "/Listen/";
    QDir().mkpath(manager.folder);
    const QString list = manager.folder + "Mix.zvt";
    AudioFixtures::writeAll(list, (entries.join("\n") + "\n1\n").toUtf8());
    // A prompter of its own that is thrown away, so messages from reading the list do not mix with
    // those the test checks.
    RecordingPrompter quiet;
    manager.node = {"Mix.zvt"};
    manager.shownRows = ReadPlaylistContents(list, true, quiet).rows;
    return list;
}

// One user session: the answers prepared by the test, and the prompts shown. The tag readers are
// kept here too, since the copy works with references to them.
struct Run {
    RecordingPrompter prompter;
    TID3v1 v1;
    TID3v2 v2;
    QStringList folderPrompts;
    // When the list runs out the input box returns a null string, so a test that expects no
    // question can leave it empty and check inputTitles.
    QStringList names; // answers of the input box, in order
    QStringList inputTitles;

    // The callbacks capture this object by reference and the target by value. An empty target
    // plays the user who closes the folder dialog without choosing.
    void execute(FakeManager &manager, const QString &target, const QString &templ) {
        PlaylistSongCopyExecute({manager, prompter, v1, v2, templ,
                                 [&, target](const QString &prompt) {
                                     folderPrompts << prompt;
                                     return target;
                                 },
                                 [&](const QString &title, const QString &prompt) {
                                     inputTitles << title + "|" + prompt;
                                     return names.isEmpty() ? QString() : names.takeFirst();
                                 },
                                 nullptr});
    }
};

} // namespace

void TestPlaylistSongCopy::initTestCase() {
    NumberFormat::installProcessDefault();
    QVERIFY(m_dir.isValid());
    m_music = m_dir.filePath("Musik");
    QDir().mkpath(m_music);
    m_tagged = AudioFixtures::makeMp3(m_music, "tagged.mp3", 0.3);
    QVERIFY(!m_tagged.isEmpty());
    // Tag values that are awkward as folder names: a slash would split the artist into two
    // folders, and ".." as the album would lead out of the artist's folder.
    TID3v2 v2;
    v2.SetArtist("AC/DC");
    v2.SetAlbum("..");
    v2.SetYear("1980");
    v2.SetGenre("Rock");
    QVERIFY(v2.SaveToFile(m_tagged));
    // Gets no tags, so the placeholder names for unknown artist, album and genre are used for it,
    // as they are for the WAV file.
    m_bare = AudioFixtures::makeMp3(m_music, "bare.mp3", 0.3);
    QVERIFY(!m_bare.isEmpty());
    m_wav = m_music + "/ton.wav";
    QVERIFY(AudioFixtures::writeSineWav(m_wav, 0.2, 8000, 1));
    m_missing = m_music + "/weg.mp3";
}

void TestPlaylistSongCopy::copyWithTemplate_data() {
    QTest::addColumn<QString>("templ");
    // Listed in the order of the sources in the test and without the missing file, because the two
    // lists are matched by index.
    QTest::addColumn<QStringList>("targets"); // tagged, bare, wav

    // The album ".." may not climb out of the target; "/" in the artist makes no folder.
    QTest::newRow("default") << QString("%I\\%A")
                             << QStringList{"AC-DC/--/tagged.mp3",
                                            "Unbekannter Künstler/Unbekanntes Album/bare.mp3",
                                            "Unbekannter Künstler/Unbekanntes Album/ton.wav"};
    QTest::newRow("empty is the default")
        << QString("")
        << QStringList{"AC-DC/--/tagged.mp3", "Unbekannter Künstler/Unbekanntes Album/bare.mp3",
                       "Unbekannter Künstler/Unbekanntes Album/ton.wav"};
    // The "4" is the same in all three names and equals the number of rows in the playlist, the
    // missing song included, not the three files copied. The backslash at the end of the template
    // adds no further folder.
    QTest::newRow("genre, year, trailing separator")
        << QString("%G\\%J - %n\\")
        << QStringList{"Rock/1980 - 4/tagged.mp3", "Unbekanntes Genre/0000 - 4/bare.mp3",
                       "Unbekanntes Genre/0000 - 4/ton.wav"};
}

void TestPlaylistSongCopy::copyWithTemplate() {
    QFETCH(QString, templ);
    QFETCH(QStringList, targets);
    QTemporaryDir root;
    FakeManager manager;
    // The missing song stands between two existing ones, so the test also shows that the copy goes
    // on after it and reports no error.
    preparePlaylist(root.path(), {m_tagged, m_missing, m_bare, m_wav}, manager);
    const QString stick = root.filePath("Stick") + "/";
    QDir().mkpath(stick);

    Run run;
    run.prompter.yesNoAnswers << true;
    run.prompter.messageDlgPLAnswers << messageDlgPLResult(2, true); // "Ja", new playlist
    // Typed without an extension; the new file becomes "Auf dem Stick.zvt".
    run.names << "Auf dem Stick";
    run.execute(manager, stick, templ);

    QCOMPARE(run.prompter.errors(), QStringList());
    QCOMPARE(run.folderPrompts, QStringList{"Dateien der Playliste kopieren in"});
    // The question shows the target as it was chosen, trailing slash included.
    QCOMPARE(run.prompter.questions(),
             QStringList{QString("Möchten Sie die Songs der Playliste \"Mix.zvt\" nach \"%1\" "
                                 "kopieren?")
                             .arg(stick)});
    const QStringList sources{m_tagged, m_bare, m_wav};
    QStringList written;
    for (int i = 0; i < targets.size(); ++i) {
        const QString target = stick + targets.at(i);
        QVERIFY2(QFileInfo::exists(target), qPrintable(target));
        // The copies are byte for byte the sources; the tags are read for the folder names and not
        // changed.
        QCOMPARE(bytes(target), bytes(sources.at(i)));
        written << target;
    }
    QCOMPARE(run.prompter.infos(), QStringList{"Songs der Playliste \"Mix.zvt\" wurden kopiert."});

    // The new playlist: asked for under "[..]", the copies and the selection line.
    QCOMPARE(run.inputTitles, QStringList{"Speichern in: [..]|Name der Playliste "});
    const QString newList = manager.folder + "Auf dem Stick.zvt";
    // Paths of the copies in playlist order, then the selection line. The missing song has no
    // line, since no file was written for it.
    QCOMPARE(bytes(newList), (written.join("\n") + "\n1\n").toUtf8());
    // First the root, which is where the new playlist is to be saved, then the playlist itself;
    // the tree is rebuilt once for it.
    QCOMPARE(manager.selected, (QList<QStringList>{{}, {"Auf dem Stick.zvt"}}));
    QCOMPARE(manager.rebuilds, 1);
}

void TestPlaylistSongCopy::flatCopyKeepsExistingFiles() {
    QTemporaryDir root;
    FakeManager manager;
    preparePlaylist(root.path(), {m_tagged, m_missing, m_wav}, manager);
    const QString stick = root.filePath("Stick") + "/";
    QDir().mkpath(stick);
    // A different file with the name of the first song. In a flat copy it must survive, so the
    // song takes the free name "tagged (2).mp3".
    QVERIFY(AudioFixtures::writeAll(stick + "tagged.mp3", "schon da"));

    Run run;
    run.prompter.yesNoAnswers << true;
    run.prompter.messageDlgPLAnswers << messageDlgPLResult(1, false); // "Nein"
    // The template is passed although "Nein" was answered, to show that it has no effect on a flat
    // copy.
    run.execute(manager, stick, "%I\\%A");

    const QStringList shown = run.prompter.texts(RecordingPrompter::Kind::MessageDlgPL);
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().startsWith("Wenn in den zu kopierenden Dateien \"MP3-Dateien\""));
    QCOMPARE(bytes(stick + "tagged.mp3"), QByteArray("schon da"));
    QCOMPARE(bytes(stick + "tagged (2).mp3"), bytes(m_tagged));
    QCOMPARE(bytes(stick + "ton.wav"), bytes(m_wav));
    // The old file, the numbered copy and the WAV: three entries, so no folder was made from the
    // template and nothing was left for the missing song.
    QCOMPARE(QDir(stick).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 3);
    QCOMPARE(manager.status, QStringList{"Songs der Playliste \"Mix.zvt\" wurden kopiert."});
    QVERIFY(run.inputTitles.isEmpty()); // no new playlist asked for
}

// Uses TPlaylistSongCopy directly, without the manager and its questions. With folders made from
// the tags an existing target is replaced, in contrast to the flat copy, which keeps it and
// numbers the new file.
void TestPlaylistSongCopy::existingTargetReplacedWhole() {
    QTemporaryDir root;
    const QString stick = root.filePath("Stick") + "/";
    const QString target = stick + "Unbekannter Künstler/Unbekanntes Album/bare.mp3";
    QDir().mkpath(QFileInfo(target).path());
    QVERIFY(AudioFixtures::writeAll(target, "alt"));

    RecordingPrompter prompter;
    TID3v1 v1;
    TID3v2 v2;
    TPlaylistSongCopy copy(prompter, v1, v2);
    PlaylistContentRow row;
    row.path = m_bare;
    row.found = true;
    // The empty template falls back to the default folders, which is why the target path above
    // uses the two placeholder names.
    const auto result = copy.run({{row}, stick, true, QString()});
    QVERIFY(result.complete);
    QCOMPARE(result.copies, QStringList{target});
    QVERIFY(prompter.shown.isEmpty());
    QCOMPARE(bytes(target), bytes(m_bare));
    // The copy is written beside the target and renamed over it: no stray files.
    QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestPlaylistSongCopy::newPlaylistRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    // There is no Mix.m3u on disk, only Mix.zvt, so the clash is found by the name without its
    // extension.
    QTest::newRow("exists")
        << "Mix.m3u"
        << "Eine Playliste unter diesen Namen existiert schon!\rBitte einen neuen Namen eingeben.";
    // Would land one level above the playlist folder; the test therefore also checks that no file
    // appears in the temporary root.
    QTest::newRow("folder in the name") << "../Mix"
                                        << "\"../Mix\" ist kein gültiger Name für "
                                           "eine Playliste!";
    QTest::newRow("dots") << ".."
                          << "\"..\" ist kein gültiger Name für eine Playliste!";
}

void TestPlaylistSongCopy::newPlaylistRefused() {
    QFETCH(QString, name);
    QFETCH(QString, error);
    QTemporaryDir root;
    FakeManager manager;
    const QString list = preparePlaylist(root.path(), {m_wav}, manager);
    const QByteArray before = bytes(list);
    const QString stick = root.filePath("Stick") + "/";
    QDir().mkpath(stick);

    Run run;
    run.prompter.yesNoAnswers << true;
    // A flat copy with a new playlist wanted: the songs are copied first, and the refusal concerns
    // just the name of the list.
    run.prompter.messageDlgPLAnswers << messageDlgPLResult(1, true);
    run.names << name;
    run.execute(manager, stick, {});

    QCOMPARE(run.prompter.errors(), QStringList{error});
    QCOMPARE(bytes(list), before);
    QCOMPARE(QDir(manager.folder).entryList(QDir::Files), QStringList{"Mix.zvt"});
    QCOMPARE(QDir(root.path()).entryList(QDir::Files), QStringList());
    // No rebuild, because no playlist was added that the tree would have to show.
    QCOMPARE(manager.rebuilds, 0);
}

void TestPlaylistSongCopy::unwritableFolderEndsTheCopy() {
    QTemporaryDir root;
    FakeManager manager;
    preparePlaylist(root.path(), {m_bare, m_wav}, manager);
    const QString stick = root.filePath("Stick") + "/";
    QDir().mkpath(stick);
    // Declared after `root`, so it is destroyed before the temporary folder is removed. Without
    // the protection in effect the test would prove nothing, hence the skip.
    FolderGuards::WriteProtectedFolder guard(stick);
    if (!guard.ok())
        QSKIP("needs root to protect a folder from writes");

    Run run;
    run.prompter.yesNoAnswers << true;
    run.prompter.messageDlgPLAnswers << messageDlgPLResult(2, true);
    // Queued although it should not be needed: if the input box did open, a playlist named "Nie"
    // would appear and the last check would fail.
    run.names << "Nie";
    run.execute(manager, stick, {});

    // Both songs need the same folder and there is exactly one error, so the copy stops at the
    // first failure instead of trying the next song.
    QCOMPARE(run.prompter.errors(),
             QStringList{QString("Fehler beim erzeugen des Ordners \"%1\"")
                             .arg(stick + "Unbekannter Künstler/Unbekanntes Album/")});
    QVERIFY(run.prompter.infos().isEmpty());
    QVERIFY(run.inputTitles.isEmpty()); // nothing copied, so no playlist
    QVERIFY(!QFileInfo::exists(manager.folder + "Nie.zvt"));
}

void TestPlaylistSongCopy::nothingForRootOrCancel_data() {
    QTest::addColumn<bool>("root");
    // Just a marker: empty means no folder was chosen, while any other text is replaced by the
    // real target path in the test.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("yes");
    QTest::newRow("[..] selected") << true << "stick" << true;
    QTest::newRow("no folder chosen") << false << "" << true;
    QTest::newRow("question answered No") << false << "stick" << false;
}

void TestPlaylistSongCopy::nothingForRootOrCancel() {
    QFETCH(bool, root);
    QFETCH(QString, folder);
    QFETCH(bool, yes);
    QTemporaryDir dir;
    FakeManager manager;
    preparePlaylist(dir.path(), {m_wav}, manager);
    // Clears the selection but leaves the rows filled, so the copy has to stop because of the
    // selected root and not for lack of songs.
    if (root)
        manager.node.clear();
    const QString stick = dir.filePath("Stick") + "/";
    QDir().mkpath(stick);

    Run run;
    run.prompter.yesNoAnswers << yes;
    run.execute(manager, folder.isEmpty() ? QString() : stick, {});
    // None of the three cases may get as far as the box that asks about folders and a new
    // playlist, and the target must stay empty.
    QVERIFY(run.prompter.texts(RecordingPrompter::Kind::MessageDlgPL).isEmpty());
    QCOMPARE(QDir(stick).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// There is no QApplication, so no widget can be created here; the fake manager fits this by
// returning a null window.
QTEST_GUILESS_MAIN(TestPlaylistSongCopy)
#include "tst_playlistsongcopy.moc"
