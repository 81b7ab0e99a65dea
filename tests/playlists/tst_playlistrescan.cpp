/*
 * Runs RescanPlaylist on playlists that differ from a small music folder and compares the
 * rewritten file, the returned rows, the dialogs and the status texts. initTestCase() makes the
 * sound files once and the tests leave them alone; a test writes its own playlist before it
 * rescans. request() describes that playlist and makeRun() connects the recording prompter and
 * status to the real folder scan, so no window opens. The counts in the expected messages follow
 * from the files made at the start, so another sound file there changes them.
 */
#include "core/folderscan.h"
#include "playlists/playlistrescan.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace AudioFixtures;

// Rescans of real playlists against a real music folder: a.wav, b.wav and sub/c.wav.
class TestPlaylistRescan : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both folders end in a slash, so names are simply appended; they are empty until
    // initTestCase() has run.
    QString m_music;
    QString m_lists;

    QString song(const QString &name) const { return m_music + name; }

    // Needs at least one entry: the first one tells the rescan which folder to search. rowsBefore
    // is the count from which the reported difference is measured.
    PlaylistRescanRequest request(const QString &playlist, const QStringList &entries) const {
        PlaylistRescanRequest r;
        r.playlistPath = playlist;
        r.nodeText = QFileInfo(playlist).fileName();
        r.firstRowPath = entries.first();
        r.rowsBefore = int(entries.size());
        return r;
    }

    // The run keeps references to the prompter and the status, so both must outlive it; the tests
    // declare them first for that reason.
    static PlaylistToolRun makeRun(RecordingPrompter &prompter, RecordingStatus &status,
                                   bool cancel = false) {
        return PlaylistToolRun{prompter,
                               [cancel](const FolderScanRequest &r) {
                                   // The stop flag is set before the scan starts, so a cancelled
                                   // scan gives the same result on every run and needs no second
                                   // thread.
                                   const std::atomic_bool stop{cancel};
                                   return RunFolderScan(r, &stop);
                               },
                               [&status](const QString &t) { status.ShowStatus(t); },
                               {}};
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_music = m_dir.filePath(QStringLiteral("Musik")) + QLatin1Char('/');
        m_lists = m_dir.filePath(QStringLiteral("Listen")) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(m_music + QStringLiteral("sub")));
        QVERIFY(QDir().mkpath(m_lists));
        // One second of sound each, which is the length expected later in the rows and in the
        // #EXTINF lines.
        QVERIFY(writeSineWav(song(QStringLiteral("a.wav")), 1.0));
        QVERIFY(writeSineWav(song(QStringLiteral("b.wav")), 1.0));
        QVERIFY(writeSineWav(song(QStringLiteral("sub/c.wav")), 1.0));
        // No sound file, so it must not turn up in a rewritten playlist or in the counts.
        QVERIFY(writeAll(song(QStringLiteral("notes.txt")), "no sound"));
    }

    void rewritesWithTheFolderContents_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("subFolders");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("expectedLines");

        const QString a = song(QStringLiteral("a.wav"));
        const QString b = song(QStringLiteral("b.wav"));
        const QString c = song(QStringLiteral("sub/c.wav"));
        const QString x = song(QStringLiteral("gone"));
        // Five entries before and two files found give 3 removed. The result is in scan order, a
        // before b, although the playlist had b first; the closing "1" is the selection line.
        QTest::newRow("three fewer")
            << "fewer.zvt" << QStringList{b, x + "1.wav", x + "2.wav", x + "3.wav", a} << false
            << "Playlisten wurden aktuallisiert. Es wurden 3 Dateien entfernt!"
            << QStringList{a, b, "1"};
        // Two before and two after make a difference of 0, so the message says no update was
        // needed, yet the file is still rewritten in the new order.
        QTest::newRow("as many, rewritten in scan order")
            << "equal.zvt" << QStringList{b, a} << false
            << "Keine Playlisten aktuallisierung nötig!" << QStringList{a, b, "1"};
        // One entry grows to three because sub/c.wav is included, hence 2 added.
        QTest::newRow("more with sub-folders")
            << "more.zvt" << QStringList{a} << true
            << "Playlisten wurden aktuallisiert. Es wurden 2 Dateien hinzugefügt!"
            << QStringList{a, b, c, "1"};
        // The format follows the file: a header, an #EXTINF line with seconds and title before
        // each path, and no selection line at the end.
        QTest::newRow("M3U stays M3U")
            << "list.m3u" << QStringList{b} << false
            << "Playlisten wurden aktuallisiert. Es wurden 1 Dateien hinzugefügt!"
            << QStringList{"#EXTM3U", "#EXTINF:1,a", a, "#EXTINF:1,b", b};
    }
    void rewritesWithTheFolderContents() {
        QFETCH(QString, name);
        QFETCH(QStringList, entries);
        QFETCH(bool, subFolders);
        QFETCH(QString, message);
        QFETCH(QStringList, expectedLines);

        const QString playlist = m_lists + name;
        // The .m3u row is also written with a closing "1" line; it does not disturb the count,
        // since that comes from the request and not from the file.
        QVERIFY(writeAll(playlist, (entries.join('\n') + "\n1\n").toUtf8()));
        RecordingPrompter prompter;
        // The recorded answer to the sub-folder question, which therefore decides whether c.wav is
        // found.
        prompter.yesNoAnswers << subFolders;
        RecordingStatus status;
        PlaylistToolRun run = makeRun(prompter, status);
        const PlaylistRescanResult result = RescanPlaylist(request(playlist, entries), run);

        QCOMPARE(result.outcome, PlaylistRescanResult::Rewritten);
        // cleanPath drops the trailing slash of m_music, as the question names the folder without
        // it.
        QCOMPARE(prompter.questions(),
                 QStringList{QStringLiteral("Soll auch in Subordnern des Ordners \"%1\" gesucht "
                                            "werden?")
                                 .arg(QDir::cleanPath(m_music))});
        QCOMPARE(prompter.infos(), QStringList{message});
        QVERIFY(prompter.errors().isEmpty());
        QVERIFY(status.texts.contains(message));
        QCOMPARE(status.texts.last(), QStringLiteral("Sounddateien aktuallisieren beendent."));
        QCOMPARE(readAll(playlist), (expectedLines.join('\n') + '\n').toUtf8());
        // The new rows are what the window shows: the finds with their lengths.
        QCOMPARE(result.rows.size(), expectedLines.size() - (name.endsWith(".m3u") ? 3 : 1));
        QCOMPARE(result.rows.first().path, song(QStringLiteral("a.wav")));
        QCOMPARE(result.rows.first().seconds, 1);
        QVERIFY(run.log.contains(QString(53, '=')));
    }

    // Selecting a playlist rescans it without a question or an information box.
    void automaticShowsNoBox() {
        const QString playlist = m_lists + QStringLiteral("auto.zvt");
        const QStringList entries{song(QStringLiteral("a.wav"))};
        QVERIFY(writeAll(playlist, (entries.first() + "\n1\n").toUtf8()));
        RecordingPrompter prompter;
        RecordingStatus status;
        PlaylistToolRun run = makeRun(prompter, status);
        PlaylistRescanRequest r = request(playlist, entries);
        // An automatic run takes the sub-folder choice from automaticSubFolders instead of asking,
        // so no answer is queued in the prompter.
        r.automatic = true;
        r.automaticSubFolders = true;
        // One entry before and three sound files found, sub/c.wav included, give a difference of
        // 2.
        QCOMPARE(RescanPlaylist(r, run).difference, 2);
        QVERIFY(prompter.shown.isEmpty());
        QVERIFY(status.texts.contains(
            QStringLiteral("Playlisten wurden aktuallisiert. Es wurden 2 Dateien hinzugefügt!")));
        QVERIFY(readAll(playlist).contains("sub/c.wav"));
    }

    void cancelAndMissingFolderChangeNothing_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("error");
        QTest::newRow("cancelled scan") << true << song(QStringLiteral("a.wav"))
                                        << int(PlaylistRescanResult::Cancelled) << QString();
        // No such folder is created, and the error names it without a trailing slash.
        const QString gone = m_dir.filePath(QStringLiteral("Weg"));
        QTest::newRow("folder gone")
            << false << gone + "/a.wav" << int(PlaylistRescanResult::FolderMissing)
            << QStringLiteral("Ordner \"%1\" existiert nicht! Rescan Abgebrochen!").arg(gone);
    }
    // Both ways of stopping must leave the playlist byte for byte as it was and return no rows;
    // they differ in the outcome, in the error box and in the log line about the cancelled search.
    void cancelAndMissingFolderChangeNothing() {
        QFETCH(bool, cancel);
        QFETCH(QString, firstRow);
        QFETCH(int, outcome);
        QFETCH(QString, error);
        const QString playlist = m_lists + QStringLiteral("keep.zvt");
        // The second entry lies outside the music folder, so a rewrite from scan results would
        // lose it and show up in the comparison.
        const QByteArray before = (firstRow + "\n/x/y.wav\n1\n").toUtf8();
        QVERIFY(writeAll(playlist, before));
        RecordingPrompter prompter;
        RecordingStatus status;
        PlaylistToolRun run = makeRun(prompter, status, cancel);
        const PlaylistRescanResult result =
            RescanPlaylist(request(playlist, {firstRow, QStringLiteral("/x/y.wav")}), run);
        QCOMPARE(int(result.outcome), outcome);
        QVERIFY(result.rows.isEmpty());
        QCOMPARE(readAll(playlist), before);
        QVERIFY(prompter.infos().isEmpty());
        QCOMPARE(prompter.errors(), error.isEmpty() ? QStringList{} : QStringList{error});
        QCOMPARE(run.log.contains(QStringLiteral("Suche wurde Abgebrochen!")), cancel);
    }
};

QTEST_GUILESS_MAIN(TestPlaylistRescan)
#include "tst_playlistrescan.moc"
