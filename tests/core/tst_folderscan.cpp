#include "core/folderscan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

// Scans look at names only, so empty files with the right extensions are enough.
class TestFolderScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void findsChosenKinds_data();
    void findsChosenKinds();
    void startFolders_data();
    void startFolders();
    void countsFoldersAndReportsProgress();
    void cancelStopsBothWalks_data();
    void cancelStopsBothWalks();
    void symlinkLoopEnds();
    void wildcards_data();
    void wildcards();

private:
    void touch(const QString &relative);
    QString path(const QString &relative) const { return m_dir->path() + "/" + relative; }
    QStringList relative(const QStringList &found) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFolderScan::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // a: one of each kind and a sub-folder tree; b: one more file; empty: nothing
    for (const char *name :
         {"a/song.wav", "a/song.aiff", "a/Song.MP3", "a/notes.txt", "a/x/deep.mp3",
          "a/x/y/deeper.ogg", "a/x/y/Track.m4a", "a/z/other.mp4", "b/b.mp3", "b/wavfile.txt"})
        touch(QString::fromLatin1(name));
    QVERIFY(QDir().mkpath(path("empty")));
}

void TestFolderScan::touch(const QString &relative) {
    const QString full = path(relative);
    QVERIFY(QDir().mkpath(QFileInfo(full).path()));
    QFile file(full);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QStringList TestFolderScan::relative(const QStringList &found) const {
    QStringList out;
    for (const QString &p : found)
        out << QDir(m_dir->path()).relativeFilePath(p);
    return out;
}

void TestFolderScan::findsChosenKinds_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("override");
    QTest::addColumn<bool>("subFolders");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("WAV and MP3 without sub-folders: AIFF is never found")
        << "a" << QStringList{"WAV", "MP3"} << "" << false
        << QStringList{"a/song.wav", "a/Song.MP3"};
    QTest::newRow("kinds grouped per folder, then sub-folders depth first")
        << "a" << QStringList{"MP3", "OGG", "MP4", "M4A"} << "" << true
        << QStringList{"a/Song.MP3", "a/x/deep.mp3", "a/x/y/deeper.ogg", "a/x/y/Track.m4a",
                       "a/z/other.mp4"};
    QTest::newRow("kind order decides order inside a folder")
        << "a" << QStringList{"MP3", "WAV"} << "" << false
        << QStringList{"a/Song.MP3", "a/song.wav"};
    QTest::newRow("pattern override finds that one name")
        << "a" << QStringList{"WAV", "MP3"} << "Track.m4a" << true
        << QStringList{"a/x/y/Track.m4a"};
    QTest::newRow("override compares case as Linux does")
        << "a" << QStringList{} << "track.m4a" << true << QStringList{};
    QTest::newRow("no kinds, no finds") << "a" << QStringList{} << "" << true << QStringList{};
}

void TestFolderScan::findsChosenKinds() {
    QFETCH(QString, start);
    QFETCH(QStringList, kinds);
    QFETCH(QString, override);
    QFETCH(bool, subFolders);
    QFETCH(QStringList, expected);
    const FolderScanRequest request{path(start), kinds, override, subFolders};
    const FolderScanResult result = RunFolderScan(request, nullptr);
    QCOMPARE(relative(result.found), expected);
    QVERIFY(!result.cancelled);
}

void TestFolderScan::startFolders_data() {
    QTest::addColumn<QStringList>("parts"); // relative folders; "-" = missing
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two folders in order")
        << QStringList{"b", " a/x "} << QStringList{"b/b.mp3", "a/x/deep.mp3"};
    QTest::newRow("missing first folder stops the walk") << QStringList{"-", "b"} << QStringList{};
    QTest::newRow("missing second folder keeps the first's finds")
        << QStringList{"b", "-", "a/x"} << QStringList{"b/b.mp3"};
    QTest::newRow("empty parts are left out") << QStringList{"", "b", ""} << QStringList{"b/b.mp3"};
    QTest::newRow("same folder twice is scanned once")
        << QStringList{"b", "b/"} << QStringList{"b/b.mp3"};
}

void TestFolderScan::startFolders() {
    QFETCH(QStringList, parts);
    QFETCH(QStringList, expected);
    QStringList folders;
    for (QString p : parts) // blanks around a folder stay around its full path
        folders << (p == "-"                ? path("missing")
                    : p.trimmed().isEmpty() ? p
                                            : p.replace(p.trimmed(), path(p.trimmed())));
    const FolderScanRequest request{folders.join(';'), {"MP3"}, {}, true};
    QCOMPARE(relative(RunFolderScan(request, nullptr).found), expected);
}

void TestFolderScan::countsFoldersAndReportsProgress() {
    const FolderScanRequest request{path("a") + ";" + path("empty"), {"WAV", "MP3"}, {}, true};
    QList<int> counted, done;
    QStringList found;
    FolderScanProgress progress;
    progress.folderCounted = [&](int n) { counted << n; };
    progress.folderDone = [&](int n) { done << n; };
    progress.fileFound = [&](const QString &p) { found << p; };
    const FolderScanResult result = RunFolderScan(request, nullptr, progress);
    // a, a/x, a/x/y, a/z, empty
    QCOMPARE(result.foldersCounted, 5);
    QCOMPARE(counted, (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(done, (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(found, result.found);
    QCOMPARE(relative(found), (QStringList{"a/song.wav", "a/Song.MP3", "a/x/deep.mp3"}));

    const FolderScanRequest flat{path("a"), {"WAV"}, {}, false};
    QCOMPARE(CountScanFolders(flat, nullptr), 1);
}

void TestFolderScan::cancelStopsBothWalks_data() {
    QTest::addColumn<bool>("inCounting");
    QTest::newRow("cancel while counting") << true;
    QTest::newRow("cancel while collecting") << false;
}

void TestFolderScan::cancelStopsBothWalks() {
    QFETCH(bool, inCounting);
    std::atomic_bool cancel{false};
    FolderScanProgress progress;
    int countedAfterCancel = 0, doneAfterCancel = 0;
    // "Abbruch" pressed at the second folder of the chosen walk.
    progress.folderCounted = [&](int n) {
        if (cancel)
            ++countedAfterCancel;
        if (inCounting && n == 2)
            cancel = true;
    };
    progress.folderDone = [&](int n) {
        if (cancel)
            ++doneAfterCancel;
        if (!inCounting && n == 1)
            cancel = true;
    };
    const FolderScanRequest request{path("a"), {"MP3", "OGG"}, {}, true};
    const FolderScanResult result = RunFolderScan(request, &cancel, progress);
    QVERIFY(result.cancelled);
    // no folder is reported once the flag is set, and a cancelled count skips collecting
    QCOMPARE(countedAfterCancel, 0);
    QCOMPARE(doneAfterCancel, 0);
    QCOMPARE(relative(result.found), inCounting ? QStringList{} : QStringList{"a/Song.MP3"});
}

void TestFolderScan::symlinkLoopEnds() {
    QVERIFY(QFile::link(path("a"), path("a/x/loop")));
    QVERIFY(QFile::link(path("a/x"), path("a/z/back")));
    const FolderScanRequest request{path("a"), {"MP3"}, {}, true};
    const FolderScanResult result = RunFolderScan(request, nullptr);
    QCOMPARE(result.foldersCounted, 4);
    // each real folder once: the links lead to folders already walked
    QCOMPARE(relative(result.found), (QStringList{"a/Song.MP3", "a/x/deep.mp3"}));
}

void TestFolderScan::wildcards_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("matches");
    QTest::newRow("kind pattern any case") << "*.WAV"
                                           << "a.wav" << false << true;
    QTest::newRow("kind pattern needs the dot") << "*.WAV"
                                                << "wav" << false << false;
    QTest::newRow("longer extension") << "*.WAV"
                                      << "a.wave" << false << false;
    QTest::newRow("two dots") << "*.MP3"
                              << "a.b.mp3" << false << true;
    QTest::newRow("question mark") << "?.ogg"
                                   << "x.ogg" << true << true;
    QTest::newRow("brackets are plain") << "a[1].mp3"
                                        << "a[1].mp3" << true << true;
    QTest::newRow("bracket is no class") << "a[1].mp3"
                                         << "a1.mp3" << true << false;
    QTest::newRow("case counts when asked") << "A.mp3"
                                            << "a.mp3" << true << false;
    QTest::newRow("star backtracks") << "*a*b"
                                     << "xaxxab" << true << true;
}

void TestFolderScan::wildcards() {
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, matches);
    QCOMPARE(WildcardMatch(pattern, name, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive),
             matches);
}

QTEST_GUILESS_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
