/*
 * Runs the tag search over real files in a temporary tree and checks the hits, then checks the
 * text, playlist bytes and totals made from hits. initTestCase() builds the tree once and the
 * tests share it without changing it, so the expected names and counts depend on exactly the files
 * made there. The searches work in the background: run() starts a job, waits for its finished
 * signal and returns the hits, while the cancel test handles the job itself because it needs to
 * start it twice. The user matters as well, since root can read the locked folder and others
 * cannot.
 */
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "playlists/tagsearchjob.h"
#include "playlists/tagsearchresult.h"
#include "support/audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Options with one title term.
TagSearchOptions titleTerm(const QString &text, bool wholeWords) {
    TagSearchOptions options;
    options.terms.append({TagSearchTerm::Title, text});
    options.wholeWords = wholeWords;
    return options;
}

} // namespace

// The tag search run over a tree of real tagged MP3 files and playlists, and what is made
// of its hits.
class TestTagSearchJob : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_first;  // tree with sub-folders, a link loop and an unreadable folder
    QString m_second; // a second start folder
    QString m_lists;  // playlists

    // Returns the path of the new MP3, or an empty string if encoding or tagging fails. An empty
    // title means that this kind of tag is not written at all, so two empty titles give a file
    // without tags.
    QString makeTagged(const QString &folder, const QString &name, const QString &v1Title,
                       const QString &v2Title);
    QList<TagSearchHit> run(const TagSearchRequest &request, bool *cancelled = nullptr);
    QString at(const QString &relative) const { return m_dir.filePath(relative); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void mp3Mode_data();
    void mp3Mode();
    void playlistMode();
    void cancelLeavesCleanState();
    void outputLines_data();
    void outputLines();
    void playlistBytes();
    void sums();
};

QString TestTagSearchJob::makeTagged(const QString &folder, const QString &name,
                                     const QString &v1Title, const QString &v2Title) {
    QDir().mkpath(folder);
    const QString mp3 = AudioFixtures::makeMp3(folder, name, 0.3);
    if (mp3.isEmpty())
        return {};
    if (!v1Title.isEmpty()) {
        TID3v1 v1;
        v1.setTitle(v1Title);
        if (!v1.SaveToFile(mp3))
            return {};
    }
    if (!v2Title.isEmpty()) {
        TID3v2 v2;
        v2.SetTitle(v2Title);
        if (!v2.SaveToFile(mp3))
            return {};
    }
    return mp3;
}

void TestTagSearchJob::initTestCase() {
    m_first = at("Musik");
    m_second = at("Mehr Musik");
    m_lists = at("Listen");
    // The titles tell the search rules apart: "Love Song" holds Love as a whole word, "Lovers"
    // only as a part, and both.mp3 has Hate in ID3v1 but Love in ID3v2.
    QVERIFY(!makeTagged(m_first + "/A", "love.mp3", "", "Love Song").isEmpty());
    QVERIFY(!makeTagged(m_first + "/A", "lovers.mp3", "Lovers", "").isEmpty());
    QVERIFY(!makeTagged(m_first + "/B/C", "both.mp3", "Hate", "Love").isEmpty());
    QVERIFY(!makeTagged(m_first + "/B", "notag.mp3", "", "").isEmpty());
    QVERIFY(!makeTagged(m_second, "second.mp3", "Love", "").isEmpty());
    // A link back to the top and a folder nobody may read (root reads it all the same).
    QVERIFY(QFile::link(m_first, m_first + "/B/loop"));
    QVERIFY(!makeTagged(m_first + "/Gesperrt", "locked.mp3", "Nothing", "").isEmpty());
    // The permissions go last, because without them locked.mp3 could no longer be created in the
    // folder.
    QVERIFY(QFile::setPermissions(m_first + "/Gesperrt", QFileDevice::Permissions()));

    QDir().mkpath(m_lists);
    // weg.mp3 is never created, so this list has one dead entry between two good ones. The closing
    // 0 is not an entry.
    QVERIFY(AudioFixtures::writeAll(
        m_lists + "/eigene.zvt",
        (m_first + "/A/love.mp3\n" + m_lists + "/weg.mp3\n" + m_first + "/A/lovers.mp3\n0\n")
            .toUtf8()));
    // song.wav is there to be passed over: it is not an MP3, so this playlist adds one hit,
    // second.mp3.
    QVERIFY(AudioFixtures::writeAll(m_lists + "/fremde.m3u",
                                    ("#EXTM3U\n#EXTINF:1,x\n" + m_second +
                                     "/second.mp3\n#EXTINF:1,y\n" + m_first + "/A/song.wav\n")
                                        .toUtf8()));
}

void TestTagSearchJob::cleanupTestCase() {
    // Without its permissions the folder could not be emptied, and the temporary directory could
    // not remove the tree.
    QFile::setPermissions(m_first + "/Gesperrt",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QList<TagSearchHit> TestTagSearchJob::run(const TagSearchRequest &request, bool *cancelled) {
    TagSearchJob job;
    job.setRequest(request);
    QSignalSpy hits(&job, &TagSearchJob::hitFound);
    QSignalSpy finished(&job, &BackgroundJob::finished);
    // Failure to start, a timeout of 60 seconds and a mismatch in the hit count all give an empty
    // list. cancelled is left untouched in the first two cases.
    if (!job.start() || !finished.wait(60000))
        return {};
    if (cancelled)
        *cancelled = finished.first().first().toBool();
    // Every hit was also reported on its own.
    if (hits.size() != job.hits().size())
        return {};
    return job.hits();
}

void TestTagSearchJob::mp3Mode_data() {
    QTest::addColumn<QString>("folders"); // relative to the test folder, ";"-separated
    QTest::addColumn<int>("mode");        // 0 title "Love" whole words, 1 the same NOT, 2 no tag
    QTest::addColumn<QStringList>("names");

    QTest::newRow("whole words, two folders")
        << "Musik; Mehr Musik" << 0 << QStringList{"both.mp3", "love.mp3", "second.mp3"};
    QTest::newRow("whole words, one folder") << "Musik" << 0 << QStringList{"both.mp3", "love.mp3"};
    // notag.mp3 is missing here although it does not contain Love: NOT finds only files that have
    // a tag. both.mp3 stays out because its ID3v2 title matches.
    QTest::newRow("NOT") << "Musik;Mehr Musik" << 1 << QStringList{"locked.mp3", "lovers.mp3"};
    QTest::newRow("no tag") << "Musik;Mehr Musik" << 2 << QStringList{"notag.mp3"};
}

void TestTagSearchJob::mp3Mode() {
    QFETCH(QString, folders);
    QFETCH(int, mode);
    QFETCH(QStringList, names);

    TagSearchRequest request;
    // The blank after a semicolon in the first row is trimmed before the path is built. Each
    // folder gets a semicolon, so the request ends with one and the search has to cope with the
    // empty last part.
    for (const QString &folder : folders.split(QLatin1Char(';')))
        request.folders += at(folder.trimmed()) + QLatin1Char(';');
    request.options = titleTerm(QStringLiteral("Love"), mode != 2);
    request.options.notText = mode == 1;
    request.options.noTagOnly = mode == 2;
    const bool root = ::geteuid() == 0;
    // Only root gets into the locked folder, so for other users its file cannot be expected.
    if (!root)
        names.removeAll(QStringLiteral("locked.mp3"));

    // Starts as true so that a run that fails before writing it is noticed by the check below.
    bool cancelled = true;
    const QList<TagSearchHit> hits = run(request, &cancelled);
    QVERIFY(!cancelled);
    QStringList found;
    for (const TagSearchHit &hit : hits) {
        QVERIFY(hit.exists);
        QVERIFY(hit.playlist.isEmpty());
        found << QFileInfo(hit.file).fileName();
    }
    found.sort();
    QCOMPARE(found, names);
}

void TestTagSearchJob::playlistMode() {
    TagSearchRequest request;
    request.folders = m_lists;
    request.inPlaylists = true;
    // No term: every MP3 entry is a hit, the missing one too.
    QList<TagSearchHit> hits = run(request);
    // Three entries from eigene.zvt and one from fremde.m3u. The index checks also fix the order:
    // playlist by playlist, and entries as they stand in the file.
    QCOMPARE(hits.size(), 4);
    const QString own = m_lists + "/eigene.zvt";
    const QString m3u = m_lists + "/fremde.m3u";
    QCOMPARE(hits.at(0).file, m_first + "/A/love.mp3");
    QCOMPARE(hits.at(0).playlist, own);
    QCOMPARE(hits.at(1).file, m_lists + "/weg.mp3");
    QCOMPARE(hits.at(1).playlist, own);
    QVERIFY(!hits.at(1).exists);
    QVERIFY(hits.at(0).exists);
    QCOMPARE(hits.at(3).file, m_second + "/second.mp3");
    QCOMPARE(hits.at(3).playlist, m3u);

    request.options = titleTerm(QStringLiteral("Love"), true);
    hits = run(request);
    // Lovers is no whole word and weg.mp3 has no tag to read, so love.mp3 and second.mp3 remain.
    QCOMPARE(hits.size(), 2);
    QCOMPARE(hits.at(0).file, m_first + "/A/love.mp3");
    QCOMPARE(hits.at(1).playlist, m3u);
}

void TestTagSearchJob::cancelLeavesCleanState() {
    TagSearchRequest request;
    request.folders = m_first + ";" + m_second;
    TagSearchJob job;
    job.setRequest(request);
    QSignalSpy finished(&job, &BackgroundJob::finished);
    QVERIFY(job.start());
    // Cancelled straight after the start, so the number of hits found so far is open; below it is
    // only held against the upper limit.
    job.cancel();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!job.isRunning());
    const qsizetype partial = job.hits().size();

    // The next start begins afresh: all seven files, none twice.
    QVERIFY(job.start());
    // The spy still holds the signal of the first run, so the result of this one is read with
    // last().
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.last().first().toBool(), false);
    QStringList files;
    for (const TagSearchHit &hit : job.hits())
        files << hit.file;
    // A request without terms finds each of the six MP3s once; without root the locked one drops
    // out. Following the link loop would bring files in twice, which the comparison with the set
    // would show.
    const int expected = ::geteuid() == 0 ? 6 : 5;
    QCOMPARE(files.size(), expected);
    QCOMPARE(files.size(), QSet<QString>(files.begin(), files.end()).size());
    QVERIFY(partial <= expected);
}

void TestTagSearchJob::outputLines_data() {
    QTest::addColumn<bool>("playlistMode");
    QTest::addColumn<bool>("asPath");
    QTest::addColumn<QString>("line");

    QTest::newRow("MP3, as path") << false << true << "/m/Rock/a b.mp3";
    QTest::newRow("MP3, name first") << false << false << "a b.mp3, /m/Rock/";
    QTest::newRow("playlist, as path") << true << true << "/l/x.zvt, /m/Rock/a b.mp3";
    QTest::newRow("playlist, names first") << true << false << "x.zvt, /l/; a b.mp3, /m/Rock/";
}

void TestTagSearchJob::outputLines() {
    QFETCH(bool, playlistMode);
    QFETCH(bool, asPath);
    QFETCH(QString, line);

    const TagSearchHit hit{"/m/Rock/a b.mp3", playlistMode ? "/l/x.zvt" : "", true};
    // A second hit in another folder, missing on disk, shows that each hit gets its own line
    // whether or not the file exists.
    const TagSearchHit second{"/n/c.mp3", playlistMode ? "/l/y.m3u" : "", false};
    const QStringList lines = TagSearchOutputLines({hit, second}, playlistMode, asPath);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), line);
}

void TestTagSearchJob::playlistBytes() {
    // Only the file paths count: the playlist of the first hit and the missing file of the second
    // change nothing. The text is UTF-8 and ends with a line holding 0, as in eigene.zvt.
    const QByteArray bytes =
        TagSearchPlaylistBytes({{"/m/ä.mp3", "/l/x.zvt", true}, {"/n/c.mp3", "", false}});
    QCOMPARE(bytes, QString::fromUtf8("/m/ä.mp3\n/n/c.mp3\n0\n").toUtf8());
}

void TestTagSearchJob::sums() {
    const QString mp3 = m_first + "/A/love.mp3";
    const TagSearchFileSums one = TagSearchFileSumsOf(mp3);
    // Kilobytes are counted in thousands and rounded down, and so are seconds, which makes 0.3 s a
    // 0.
    QCOMPARE(one.kiloBytes, QFileInfo(mp3).size() / 1000);
    QCOMPARE(one.seconds, 0); // 0.3 s
    const TagSearchFileSums missing = TagSearchFileSumsOf(m_lists + "/weg.mp3");
    QCOMPARE(missing.kiloBytes, 0);

    TagSearchTotals totals;
    // true adds a file and false takes it away again, so the last two calls cancel out. The
    // missing file adds nothing to the sums but still counts, which leaves 2 files, 1234 KB and
    // 3725 s, or 1:02:05.
    totals.change({1234, 3725}, true);
    totals.change(missing, true);
    totals.change({1000000, 100}, true);
    totals.change({1000000, 100}, false);
    QCOMPARE(totals.count(), 2);
    QCOMPARE(totals.countText(), QStringLiteral("Anzahl markierter Dateien: 2 "));
    QCOMPARE(totals.playTimeText(), QStringLiteral("Spielzeit: 01:02:05 min"));
    QCOMPARE(totals.sizeText(), QStringLiteral("Speicherplatz: 1.234 KB"));
    // Another 360000 s are 100 hours: the hours run on past 99 instead of wrapping into days.
    totals.change({2000000, 360000}, true);
    QCOMPARE(totals.sizeText(), QStringLiteral("Speicherplatz: 2.001.234 KB"));
    QCOMPARE(totals.playTimeText(), QStringLiteral("Spielzeit: 101:02:05 min"));
}

// No widgets are needed, but the macro still supplies the application object whose event loop the
// signal spies wait on.
QTEST_GUILESS_MAIN(TestTagSearchJob)
#include "tst_tagsearchjob.moc"
