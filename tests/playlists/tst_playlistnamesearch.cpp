/*
 * Checks the search for playlists by name and the search for sound files inside playlists, each
 * with its continuation. TPlaylistManagerTools runs on a real folder of small playlists, but
 * FakeManager takes the place of the window and records selections, status texts and enabled
 * actions. The files are written once in initTestCase, and init clears the records between tests.
 * Each test makes its own tools object, so a search term or position does not carry over, and puts
 * its input in m_answers before it starts a search.
 */
#include "core/folderscan.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "playlists/playlistnamesearch.h"
#include "playlists/ui/playlistmanageraccess.h"
#include "playlists/ui/playlistmanagertools.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace AudioFixtures;

namespace {

// The manager window as the tools see it, over a real playlist folder.
class FakeManager final : public PlaylistManagerAccess {
public:
    QString folder;
    PlaylistTree shownTree;
    QStringList selected;
    // -1 means that no entry is selected.
    int selectedEntry = -1;
    bool wholeWords = false;
    QStringList statuses;
    QMap<QString, bool> enabled;

    QWidget *window() override { return nullptr; }
    QString playlistFolder() const override { return folder; }
    PlaylistTree tree() const override { return shownTree; }
    QStringList selectedNode() const override { return selected; }
    QString selectedPath() const override { return PlaylistNodePath(folder, selected); }
    QList<PlaylistContentRow> rows() const override { return {}; }
    int focusedRow() const override { return -1; }
    // Clears the entry as a window would when other contents appear. The tools therefore have to
    // select the node first and the row after it, or the recorded entry is lost.
    void selectNode(const QStringList &texts) override {
        selected = texts;
        selectedEntry = -1;
    }
    void showRows(const QList<PlaylistContentRow> &) override {}
    void selectRow(int row) override { selectedEntry = row; }
    void collapseAll() override {}
    // The tree is a snapshot of the folder, so files written later do not appear until the next
    // call.
    void rebuildTree() override { shownTree = ReadPlaylistTree(folder); }
    void showStatus(const QString &text) override { statuses << text; }
    // Keeps only the latest state of each action. An action that was not touched has no key, which
    // the checks below use through the default of value().
    void setToolEnabled(const QString &name, bool on) override { enabled[name] = on; }
    bool fileNameAsTitle() const override { return true; }
    bool findFullWord() const override { return wholeWords; }
    bool autoRescanSubFolders() const override { return false; }
};

// An MP3 file whose only tag is an ID3v1 tag with this title and artist.
QByteArray mp3WithId3v1(const QByteArray &title, const QByteArray &artist) {
    QByteArray tag("TAG");
    // ID3v1 fields have a fixed width, so texts are filled with zero bytes or cut to 30. The whole
    // tag must come to 128 bytes: 3 + 30 + 30 + 30 + 4 + 30 + 1.
    tag += title.leftJustified(30, '\0', true) + artist.leftJustified(30, '\0', true);
    tag += QByteArray(30, '\0') + QByteArray("1999") + QByteArray(30, '\0') + char(17);
    // ID3v1 is read from the last 128 bytes of a file, so the tag goes at the end. The zero bytes
    // before it are only filler, not audio.
    return QByteArray(2048, '\0') + tag;
}

} // namespace

class TestPlaylistNameSearch : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_lists;
    QString m_music;
    RecordingPrompter m_prompter;
    TSettingsRecord m_settings;
    TOrdnerVerwaltung m_folders;
    FakeManager m_manager;
    QStringList m_answers; // the input box's answers

    // The initialiser is positional, so the empty braces hold the places of members that these
    // searches do without.
    TPlaylistManagerTools makeTools() {
        return TPlaylistManagerTools(
            {m_manager,
             m_prompter,
             m_settings,
             m_folders,
             {},
             [](const FolderScanRequest &r) { return RunFolderScan(r, nullptr); },
             {},
             {},
             [this](const QString &, const QString &) {
                 // An empty answer list yields a null string, which the tools treat as a cancelled
                 // input box.
                 return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
             }});
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_lists = m_dir.filePath("Listen") + '/';
        m_music = m_dir.filePath("Musik") + '/';
        QVERIFY(QDir().mkpath(m_lists + "Best/Live"));
        QVERIFY(QDir().mkpath(m_music));
        QVERIFY(writeAll(m_music + "sunrise.mp3", mp3WithId3v1("Morning Glory", "Band")));
        // "Glory" is in the artist here and in the title of sunrise.mp3. Both are entries of Rock
        // Hits.zvt, which shows whether the continuation skips the rest of a playlist.
        QVERIFY(writeAll(m_music + "other.mp3", mp3WithId3v1("Evening", "Glory Days")));
        QVERIFY(writeSineWav(m_music + "glory.wav", 0.1));
        // Tree order: Best/Live/Rock live.zvt, Best/Rock Hits.zvt, Hardrock Rock.zvt, ...
        QVERIFY(writeAll(m_lists + "Best/Rock Hits.zvt",
                         (m_music + "sunrise.mp3\n" + m_music + "other.mp3\n1\n").toUtf8()));
        QVERIFY(writeAll(m_lists + "Best/Live/Rock live.zvt", "/nirgends/x.mp3\n1\n"));
        QVERIFY(writeAll(m_lists + "Hardrock Rock.zvt", "1\n"));
        QVERIFY(
            writeAll(m_lists + "Hardrock.m3u", ("#EXTM3U\n" + m_music + "glory.wav\n").toUtf8()));
        QVERIFY(writeAll(m_lists + "Pop.pls", "[playlist]\n"));
        m_manager.folder = m_lists;
        // Has to follow the writes above, since the tests all search this one snapshot.
        m_manager.rebuildTree();
    }

    // wholeWords is not reset. The name search sets it for each row, and "jazz" matches no
    // playlist in either mode.
    void init() {
        m_prompter.shown.clear();
        m_manager.statuses.clear();
        m_manager.enabled.clear();
        m_manager.selectNode({});
    }

    void wholeWordTest_data() {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<bool>("matches");
        QTest::newRow("word") << "Rock Hits.zvt" << true << true;
        // Only the first occurrence counts: ROCK is first found inside "Hardrock", so the separate
        // word "Rock" after it does not help.
        QTest::newRow("first occurrence inside a word") << "Hardrock Rock.zvt" << true << false;
        QTest::newRow("extension taken out") << "Best of rock.ZVT" << true << true;
        QTest::newRow("part of a word, no whole words") << "Hardrock.m3u" << false << true;
        QTest::newRow("part of a word, whole words") << "Hardrock.m3u" << true << false;
        QTest::newRow("absent") << "Pop.pls" << false << false;
    }
    void wholeWordTest() {
        QFETCH(QString, candidate);
        QFETCH(bool, wholeWords);
        QFETCH(bool, matches);
        // The term is passed in capitals, as the tools store it, while the candidates have mixed
        // case.
        QCOMPARE(PlaylistNameMatches(candidate, "ROCK", wholeWords), matches);
    }

    // The search walks the whole tree, collapsed branches included; the continuation goes
    // on after the selected node and ends with its own message.
    void playlistSearchAndContinuation_data() {
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<QList<QStringList>>("hits");
        // Best/Live comes before Best/Rock Hits.zvt because the walk goes down into a category
        // before moving on. Both Hardrock lists drop out, as their first "rock" is part of a word.
        QTest::newRow("whole words")
            << true
            << QList<QStringList>{{"Best", "Live", "Rock live.zvt"}, {"Best", "Rock Hits.zvt"}};
        QTest::newRow("any part") << false
                                  << QList<QStringList>{{"Best", "Live", "Rock live.zvt"},
                                                        {"Best", "Rock Hits.zvt"},
                                                        {"Hardrock Rock.zvt"},
                                                        {"Hardrock.m3u"}};
    }
    void playlistSearchAndContinuation() {
        QFETCH(bool, wholeWords);
        QFETCH(QList<QStringList>, hits);
        m_manager.wholeWords = wholeWords;
        TPlaylistManagerTools tools = makeTools();
        m_answers = QStringList{"rock"};
        tools.searchPlaylist();
        QCOMPARE(tools.searchTerm(), QStringLiteral("ROCK"));
        for (int i = 0; i < hits.size(); ++i) {
            if (i > 0)
                tools.searchPlaylistNext();
            QCOMPARE(m_manager.selected, hits.at(i));
            QCOMPARE(m_manager.statuses.last(), "Found: " + hits.at(i).last());
            QVERIFY(m_manager.enabled.value("acn_SearchPlaylistNext"));
        }
        QVERIFY(m_prompter.infos().isEmpty());
        // One call more than there are hits: it finds nothing, shows the closing message and
        // switches the continuation off.
        tools.searchPlaylistNext();
        QCOMPARE(m_prompter.infos(), QStringList{"Keine weitere Playliste mit \"ROCK\" gefunden!"});
        // The default is true, so the check also fails if the action was never set.
        QVERIFY(!m_manager.enabled.value("acn_SearchPlaylistNext", true));
    }

    void playlistSearchWithoutMatchOrAnswer() {
        TPlaylistManagerTools tools = makeTools();
        m_answers = QStringList{"jazz"};
        tools.searchPlaylist();
        QCOMPARE(m_prompter.infos(), QStringList{"Keine Playliste mit \"JAZZ\" gefunden!"});
        m_answers.clear(); // the input box cancelled
        tools.searchPlaylist();
        // Still the one message from "jazz", so cancelling shows nothing. It does clear the term
        // of the search before.
        QCOMPARE(m_prompter.shown.size(), 1);
        QVERIFY(tools.searchTerm().isEmpty());
    }

    // A term is looked for in file names and in the tags of MP3 files; the continuation
    // starts with the next playlist, not the next entry.
    void soundFileSearch_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QList<QStringList>>("playlists");
        QTest::addColumn<QList<int>>("entries");
        // Rock Hits.zvt also matches in its second entry, through the artist "Glory Days", but is
        // listed once with entry 0. The next hit is glory.wav, found by its file name.
        QTest::newRow("ID3v1 title, then file name")
            << "glory" << QList<QStringList>{{"Best", "Rock Hits.zvt"}, {"Hardrock.m3u"}}
            << QList<int>{0, 0};
        QTest::newRow("ID3v1 artist of the second entry")
            << "days" << QList<QStringList>{{"Best", "Rock Hits.zvt"}} << QList<int>{1};
        // The file does not exist, so there is no tag to read and the name in the playlist has to
        // be enough. The check at the end of the test also demands that no error is shown for it.
        QTest::newRow("file name of a missing entry")
            << "x.mp3" << QList<QStringList>{{"Best", "Live", "Rock live.zvt"}} << QList<int>{0};
    }
    void soundFileSearch() {
        QFETCH(QString, term);
        QFETCH(QList<QStringList>, playlists);
        QFETCH(QList<int>, entries);
        TPlaylistManagerTools tools = makeTools();
        m_answers = QStringList{term};
        tools.searchSoundFile();
        for (int i = 0; i < playlists.size(); ++i) {
            if (i > 0)
                tools.searchSoundFileNext();
            QCOMPARE(m_manager.selected, playlists.at(i));
            QCOMPARE(m_manager.selectedEntry, entries.at(i));
            QVERIFY(m_manager.enabled.value("acn_SearchSoundFileNext"));
        }
        // After the last expected playlist the continuation must end with its message, even if
        // that playlist holds further matching entries.
        tools.searchSoundFileNext();
        QCOMPARE(m_prompter.infos(),
                 QStringList{"Keine weitere Sounddatei mit \"" + term.toUpper() + "\" gefunden!"});
        QVERIFY(m_prompter.errors().isEmpty());
    }
};

QTEST_MAIN(TestPlaylistNameSearch)
#include "tst_playlistnamesearch.moc"
