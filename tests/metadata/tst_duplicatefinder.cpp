// The duplicate finder on generated files: the methods and their options as tables, the
// checksum against an outside oracle, a generated tree against a comparison of the file
// contents, cancelling, and the HTML page read back by an HTML parser.
#include "core/crc32.h"
#include "metadata/duplicatefinder.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "support/audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace AudioFixtures;

// Lets QTest::addColumn and QFETCH carry the options as a table column. The macro has to stand
// outside any namespace and before the first use.
Q_DECLARE_METATYPE(DuplicateOptions)

namespace {

// A file of the table: "folder/name=size" filled with "x", "folder/name=size:c" filled
// with c, or "-folder/name" listed but never written (a file gone before the compare).
struct Planned {
    QString path;
    // A negative size marks a file that is listed but not written; 0 stands for a real, empty
    // file.
    qint64 size = -1;
    char fill = 'x';
};

// Cuts at the first "=" and then at the first ":" behind it: "a/1.mp3=4000:a" becomes the path
// a/1.mp3 with 4000 bytes of "a", and "x.mp3=300" keeps the fill "x". A path therefore can't
// contain "=", and a colon must be followed by the fill character.
Planned planned(const QString &plan) {
    Planned p;
    if (plan.startsWith(QLatin1Char('-'))) {
        p.path = plan.mid(1);
        return p;
    }
    const int eq = plan.indexOf(QLatin1Char('='));
    p.path = plan.left(eq);
    QString size = plan.mid(eq + 1);
    const int colon = size.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        p.fill = size.at(colon + 1).toLatin1();
        size = size.left(colon);
    }
    p.size = size.toLongLong();
    return p;
}

// Writes the planned files below `root`; the full paths in the table's order.
QStringList makeFiles(const QString &root, const QStringList &plans) {
    QStringList paths;
    for (const QString &plan : plans) {
        const Planned p = planned(plan);
        const QString path = root + QLatin1Char('/') + p.path;
        // Added before the size is looked at, so a file that isn't written still appears in the
        // list handed to the finder.
        paths << path;
        if (p.size < 0)
            continue;
        QDir().mkpath(QFileInfo(path).absolutePath());
        // One failed write empties the whole result; groups() notices it by comparing the number
        // of paths with the number of plans.
        if (!writeAll(path, QByteArray(p.size, p.fill)))
            return {};
    }
    return paths;
}

// The groups as lines "group<TAB>path below root<TAB>reasons".
QStringList describe(const QList<DuplicateGroup> &groups, const QString &root) {
    QStringList lines;
    // Cuts off the root and the slash behind it, so each path must begin with exactly this root.
    const auto relative = [&root](const QString &path) { return path.mid(root.size() + 1); };
    for (int g = 0; g < groups.size(); ++g) {
        // The head has no reasons, so its line ends with a tab; the expected texts in the tables
        // need that tab too.
        lines << QStringLiteral("%1\t%2\t").arg(g + 1).arg(relative(groups[g].head.path));
        // Path and reasons go into one arg() call, so a "%1" inside a file name would not be taken
        // for a place marker.
        for (const DuplicateEntry &e : groups[g].duplicates)
            lines << QStringLiteral("%1\t%2\t%3")
                         .arg(g + 1)
                         .arg(relative(e.path), e.reasons.join(QStringLiteral(", ")));
    }
    return lines;
}

DuplicateOptions byName(bool ignoreExt = false, bool sizeCheck = false, qint64 tolerance = 0) {
    DuplicateOptions o;
    o.method = DuplicateMethod::Name;
    o.ignoreExtensions = ignoreExt;
    o.sizeCheck = sizeCheck;
    o.sizeTolerance = tolerance;
    return o;
}

// Bounds are in kByte, and an upper bound of 0 means none: the checksum rows with the defaults
// still find files of 4000 bytes.
DuplicateOptions byMethod(DuplicateMethod method, qint64 minK = 0, qint64 maxK = 0) {
    DuplicateOptions o;
    o.method = method;
    o.minKByte = minK;
    o.maxKByte = maxK;
    return o;
}

// "T|A|L" title, artist, album of one tag version; empty for no tag of that version.
struct TagPlan {
    QString v1;
    QString v2;
};

// An empty plan leaves that tag version out of the file. The result is false as soon as one save
// fails, and a version 1 tag written before that stays in the file.
bool writeTags(const QString &path, const TagPlan &plan) {
    if (!plan.v1.isEmpty()) {
        // value() gives an empty string beyond the end, so "Title|Artist|" and "Title|Artist" both
        // mean an empty album.
        const QStringList f = plan.v1.split(QLatin1Char('|'));
        TID3v1 v1;
        v1.setTitle(f.value(0));
        v1.setArtist(f.value(1));
        v1.setAlbum(f.value(2));
        if (!v1.SaveToFile(path))
            return false;
    }
    if (!plan.v2.isEmpty()) {
        const QStringList f = plan.v2.split(QLatin1Char('|'));
        TID3v2 v2;
        v2.SetTitle(f.value(0));
        v2.SetArtist(f.value(1));
        v2.SetAlbum(f.value(2));
        if (!v2.SaveToFile(path))
            return false;
    }
    return true;
}

} // namespace

// All tests share one temporary directory and one MP3 made at the start. What a test writes goes
// below a new numbered name, so files of an earlier row can't turn up as duplicates in a later
// one.
class TestDuplicateFinder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void groups_data();
    void groups();
    void checksum_data();
    void checksum();
    void tags_data();
    void tags();
    void crcGroupsEqualContentGroups();
    void cancelInCompareGivesNothing();
    void jobFindsAndCancels_data();
    void jobFindsAndCancels();
    void htmlPageKeepsNamesAsText();

private:
    QTemporaryDir m_dir;
    QString m_mp3;
    // Counts on through all tests and rows, because Qt Test runs them on the same object;
    // freshRoot() and checksum() both draw their numbers from it.
    int m_case = 0;
    // Gives a new path but doesn't create the folder. makeFiles() creates it on the way to the
    // first file, while the other tests call mkpath themselves.
    QString freshRoot() { return m_dir.filePath(QStringLiteral("case%1").arg(++m_case)); }
};

// If this fails, Qt Test runs none of the test functions, so they can rely on m_mp3.
void TestDuplicateFinder::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The length of 2.6 seconds lets tags() tell cutting to whole seconds (0:02) from rounding
    // (0:03).
    m_mp3 = makeMp3(m_dir.path(), QStringLiteral("plain.mp3"), 2.6);
    QVERIFY(!m_mp3.isEmpty());
}

// Expected lines have the form describe() builds: group number, path, reasons. The first file of a
// group in list order is its head, so the order of the files in a row is part of the test.
void TestDuplicateFinder::groups_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<DuplicateOptions>("options");
    QTest::addColumn<QStringList>("expected");
    const QString same = DuplicateReason::name;
    QTest::newRow("same name in two folders")
        << QStringList{"a/Song.mp3=10", "b/Song.mp3=20", "b/Other.mp3=10"} << byName()
        << QStringList{"1\ta/Song.mp3\t", "1\tb/Song.mp3\t" + same};
    QTest::newRow("letter case of names ignored")
        << QStringList{"a/song.MP3=10", "b/SONG.mp3=10"} << byName()
        << QStringList{"1\ta/song.MP3\t", "1\tb/SONG.mp3\t" + same};
    QTest::newRow("wav and mp3 apart without ignoring extensions")
        << QStringList{"a/Song.wav=10", "b/Song.mp3=10"} << byName() << QStringList{};
    QTest::newRow("wav and mp3 meet with extensions ignored")
        << QStringList{"a/Song.wav=10", "b/Song.mp3=10"} << byName(true)
        << QStringList{"1\ta/Song.wav\t", "1\tb/Song.mp3\t" + DuplicateReason::nameWithoutExt};
    // A second criterion adds a second reason behind the first, joined by a comma.
    QTest::newRow("size check, equal sizes")
        << QStringList{"a/Song.mp3=5000", "b/Song.mp3=5000"} << byName(false, true)
        << QStringList{"1\ta/Song.mp3\t",
                       "1\tb/Song.mp3\t" + same + ", " + DuplicateReason::sizeEqual};
    QTest::newRow("size check without tolerance, sizes differ")
        << QStringList{"a/Song.mp3=5000", "b/Song.mp3=5001"} << byName(false, true)
        << QStringList{};
    // The tolerance itself lies outside: a difference of 99 is below 100 and matches, while the
    // difference of 100 in the next row doesn't.
    QTest::newRow("tolerance 100, 5000 and 5099")
        << QStringList{"a/Song.mp3=5000", "b/Song.mp3=5099"} << byName(false, true, 100)
        << QStringList{"1\ta/Song.mp3\t",
                       "1\tb/Song.mp3\t" + same + ", " + DuplicateReason::sizeNear};
    QTest::newRow("tolerance 100, 5000 and 5100")
        << QStringList{"a/Song.mp3=5000", "b/Song.mp3=5100"} << byName(false, true, 100)
        << QStringList{};
    // b is placed under a; c (too far from a) takes b again, and b never heads a group.
    QTest::newRow("a duplicate is found again but never heads")
        << QStringList{"a/Song.mp3=5000", "b/Song.mp3=5090", "c/Song.mp3=5180"}
        << byName(false, true, 100)
        << QStringList{
               "1\ta/Song.mp3\t", "1\tb/Song.mp3\t" + same + ", " + DuplicateReason::sizeNear,
               "2\tc/Song.mp3\t", "2\tb/Song.mp3\t" + same + ", " + DuplicateReason::sizeNear};
    // Compared by size alone, with different names. Against x, y differs by 50, which is below 60
    // and counts as near; z differs by 0 and gets the reason for equal sizes. The lambda is there
    // because byMethod() takes no tolerance.
    QTest::newRow("sizes within the tolerance")
        << QStringList{"x.mp3=300", "y.mp3=350", "z.mp3=300"} <<
        [] {
            DuplicateOptions o = byMethod(DuplicateMethod::Size);
            o.sizeTolerance = 60;
            return o;
        }()
        << QStringList{"1\tx.mp3\t", "1\ty.mp3\t" + DuplicateReason::sizeNear,
                       "1\tz.mp3\t" + DuplicateReason::sizeEqual};
    // Only a and c have the same bytes. File b has their size but another fill, and d has their
    // fill but is one byte shorter.
    QTest::newRow("checksum: equal size, other content is no duplicate")
        << QStringList{"a/1.mp3=4000:a", "b/2.mp3=4000:b", "c/3.mp3=4000:a", "d/4.mp3=3999:a"}
        << byMethod(DuplicateMethod::Crc)
        << QStringList{"1\ta/1.mp3\t", "1\tc/3.mp3\t" + DuplicateReason::checksum};
    QTest::newRow("checksum: three copies form one group")
        << QStringList{"a/1.mp3=10:q", "b/2.mp3=10:q", "c/3.mp3=10:q"}
        << byMethod(DuplicateMethod::Crc)
        << QStringList{"1\ta/1.mp3\t", "1\tb/2.mp3\t" + DuplicateReason::checksum,
                       "1\tc/3.mp3\t" + DuplicateReason::checksum};
    // The bytes are identical here, so the extension alone keeps the two files apart.
    QTest::newRow("checksum: other extension is no duplicate")
        << QStringList{"a/1.mp3=10:q", "b/1.wav=10:q"} << byMethod(DuplicateMethod::Crc)
        << QStringList{};
    // 1999 bytes is 1 kByte by integer division, 2000 bytes is 2.
    QTest::newRow("size bounds in kByte of 1000 bytes")
        << QStringList{"a/s.mp3=1999", "b/s.mp3=1999", "c/t.mp3=2000", "d/t.mp3=2000"}
        << byMethod(DuplicateMethod::Crc, 2, 2)
        << QStringList{"1\tc/t.mp3\t", "1\td/t.mp3\t" + DuplicateReason::checksum};
    // The same four files with the bound on the other side: 1999 / 1000 is 1 and passes the
    // maximum of 1, 2000 / 1000 is 2 and drops out.
    QTest::newRow("upper bound") << QStringList{"a/s.mp3=1999", "b/s.mp3=1999", "c/t.mp3=2000",
                                                "d/t.mp3=2000"}
                                 << byMethod(DuplicateMethod::Crc, 0, 1)
                                 << QStringList{"1\ta/s.mp3\t",
                                                "1\tb/s.mp3\t" + DuplicateReason::checksum};
    // The missing file stands first in the list and would have been the head; b moves up in its
    // place.
    QTest::newRow("a file gone before the compare is left out")
        << QStringList{"-a/Song.mp3", "b/Song.mp3=5", "c/Song.mp3=5"} << byName()
        << QStringList{"1\tb/Song.mp3\t", "1\tc/Song.mp3\t" + same};
}

void TestDuplicateFinder::groups() {
    QFETCH(QStringList, files);
    QFETCH(DuplicateOptions, options);
    QFETCH(QStringList, expected);
    const QString root = freshRoot();
    const QStringList paths = makeFiles(root, files);
    QCOMPARE(paths.size(), files.size());
    const QList<DuplicateGroup> groups = DuplicateFinder(paths, options).run();
    QCOMPARE(describe(groups, root), expected);
    // AddDuplicateDetails() fills the entries in place, so it works on a copy. The grouping was
    // already checked without the details.
    QList<DuplicateGroup> detailed = groups;
    AddDuplicateDetails(detailed);
    for (const DuplicateGroup &group : detailed) {
        QCOMPARE(group.head.size, QFileInfo(group.head.path).size());
        QVERIFY(group.head.created.isValid());
        for (const DuplicateEntry &entry : group.duplicates)
            QCOMPARE(entry.size, QFileInfo(entry.path).size());
    }
}

void TestDuplicateFinder::checksum_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("abc") << QByteArray("abc");
    // The file exists but has no bytes; this must succeed and not be taken for a read error.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("check value") << QByteArray("123456789");
    // Longer than one read block, with an odd end.
    QByteArray big(3 * 1024 * 1024 + 77, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator generator(20);
    for (char &c : big)
        c = char(generator.bounded(256));
    QTest::newRow("three blocks and a bit") << big;
}

void TestDuplicateFinder::checksum() {
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QStringLiteral("crc-%1.bin").arg(++m_case));
    QVERIFY(writeAll(path, content));
    // Python's zlib is the oracle.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys,zlib;print('%08X'%zlib.crc32(open(sys.argv[1],'rb')"
                                 ".read()))"),
                  path});
    // Needs python3 on the search path; if it can't be started, this fails.
    QVERIFY(python.waitForFinished());
    const QString expected = QString::fromLatin1(python.readAllStandardOutput()).trimmed();
    // A Python error would leave the output empty; without this check the comparison below would
    // blame the checksum code for it.
    QCOMPARE(expected.size(), 8);
    // Checks the oracle itself against a fixed value before the other rows rely on it.
    if (content == "abc")
        QCOMPARE(expected, QStringLiteral("352441C2"));
    quint32 crc = 0;
    // The return value tells whether the file could be read, the checksum comes back through the
    // reference. A checksum of 0 is therefore no sign of failure: it is the right result for the
    // empty file.
    QVERIFY(FileCrc32(path, crc));
    QCOMPARE(Crc32::hexText(crc), expected);
    // The same bytes in a single update must give the same value, so the result can't depend on
    // how the file is cut into blocks.
    Crc32 inOne;
    inOne.update(content.constData(), content.size());
    QCOMPARE(Crc32::hexText(inOne.value()), expected);
}

void TestDuplicateFinder::tags_data() {
    QTest::addColumn<QString>("aV1");
    QTest::addColumn<QString>("aV2");
    QTest::addColumn<QString>("bV1");
    QTest::addColumn<QString>("bV2");
    QTest::addColumn<bool>("emptyFields");
    QTest::addColumn<bool>("ignoreVersions");
    QTest::addColumn<bool>("match");
    QTest::newRow("v2, letter case differs") << ""
                                             << "Title|Artist|Album"
                                             << ""
                                             << "TITLE|artist|ALBUM" << false << false << true;
    QTest::newRow("v1, letter case differs") << "Title|Artist|Album"
                                             << ""
                                             << "title|ARTIST|album"
                                             << "" << false << false << true;
    QTest::newRow("v2, other album") << ""
                                     << "Title|Artist|Album"
                                     << ""
                                     << "Title|Artist|Other" << false << false << false;
    // This row and the next write the same tags and differ in the option alone, which decides
    // whether an empty album matches "Album".
    QTest::newRow("empty album is no match") << ""
                                             << "Title|Artist|Album"
                                             << ""
                                             << "Title|Artist|" << false << false << false;
    QTest::newRow("empty album counts with empty fields as duplicate")
        << ""
        << "Title|Artist|Album"
        << ""
        << "Title|Artist|" << true << false << true;
    // File a has just a version 2 tag and b just a version 1 tag with the same texts. They meet
    // when versions are ignored, as the next row shows.
    QTest::newRow("v2 against v1 apart") << ""
                                         << "Title|Artist|Album"
                                         << "Title|Artist|Album"
                                         << "" << false << false << false;
    QTest::newRow("v2 against v1 with versions ignored") << ""
                                                         << "Title|Artist|Album"
                                                         << "Title|Artist|Album"
                                                         << "" << false << true << true;
    // Both relaxing options are on, and a file without a tag still must not match; otherwise every
    // untagged file would be a duplicate of every tagged one.
    QTest::newRow("file without tag") << ""
                                      << "Title|Artist|Album"
                                      << ""
                                      << "" << true << true << false;
}

void TestDuplicateFinder::tags() {
    QFETCH(QString, aV1);
    QFETCH(QString, aV2);
    QFETCH(QString, bV1);
    QFETCH(QString, bV2);
    QFETCH(bool, emptyFields);
    QFETCH(bool, ignoreVersions);
    QFETCH(bool, match);
    const QString root = freshRoot();
    QVERIFY(QDir().mkpath(root));
    // Both files are copies of one MP3, so only the tags written below can tell them apart.
    const QString a = copyInto(m_mp3, root, QStringLiteral("eins.mp3"));
    const QString b = copyInto(m_mp3, root, QStringLiteral("zwei.mp3"));
    QVERIFY(writeTags(a, {aV1, aV2}));
    QVERIFY(writeTags(b, {bV1, bV2}));
    DuplicateOptions options = byMethod(DuplicateMethod::Tags);
    options.emptyFieldsMatch = emptyFields;
    options.ignoreTagVersions = ignoreVersions;
    const QStringList expected =
        match ? QStringList{"1\teins.mp3\t", "1\tzwei.mp3\t" + DuplicateReason::tags}
              : QStringList{};
    QList<DuplicateGroup> groups = DuplicateFinder({a, b}, options).run();
    QCOMPARE(describe(groups, root), expected);
    // Without a match there are no groups, and groups[0] below would reach past the end.
    if (!match)
        return;
    // The length column reads the MP3 stream (2.6 s, whole seconds shown).
    AddDuplicateDetails(groups);
    QVERIFY2(groups[0].head.seconds >= 2 && groups[0].head.seconds < 3,
             qPrintable(QString::number(groups[0].head.seconds)));
    QCOMPARE(DuplicateLengthText(groups[0].head.seconds), QStringLiteral("0:02"));
}

void TestDuplicateFinder::crcGroupsEqualContentGroups() {
    // Many files of a few sizes; contents drawn from a small pool, so equal sizes with
    // different contents are common and the checksums decide.
    const QString root = freshRoot();
    QRandomGenerator generator(7);
    QList<QByteArray> pool;
    for (int i = 0; i < 24; ++i) {
        // Four sizes (1000, 1500, 2000 and 2500 bytes) with six contents each, so the size alone
        // can't decide.
        QByteArray bytes(1000 + 500 * (i % 4), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(generator.bounded(256));
        pool << bytes;
    }
    // The 160 files draw from 24 contents, so there must be duplicates. They spread over 15
    // folders, and each file has its own name, so names give no hint.
    for (int i = 0; i < 160; ++i) {
        const QString folder = root + QStringLiteral("/d%1/e%2").arg(i % 5).arg(i % 3);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeAll(folder + QStringLiteral("/f%1.mp3").arg(i),
                         pool[generator.bounded(int(pool.size()))]));
    }
    // A link back up: the walk must end and list each file once.
    QVERIFY(QFile::link(root, root + QStringLiteral("/d0/loop")));

    FolderScanRequest request;
    request.startFolders = root;
    request.kindNames = {QStringLiteral("MP3")};
    const QStringList files = CollectScanFiles(request, nullptr).found;
    // A file reached a second time through the link would raise this number.
    QCOMPARE(files.size(), 160);

    // The brute-force answer: by equal bytes, heads in list order.
    QMap<QByteArray, QStringList> byContent;
    // Keeps the first path of each content in list order. The map is sorted by the bytes, so
    // walking through it would give the groups in another order than the finder does.
    QStringList order;
    for (const QString &path : files) {
        const QByteArray bytes = readAll(path);
        if (!byContent.contains(bytes))
            order << path;
        byContent[bytes] << path;
    }
    QList<QStringList> expected;
    for (const QString &first : order) {
        const QStringList same = byContent.value(readAll(first));
        // A content that occurs once has no duplicate and forms no group.
        if (same.size() > 1)
            expected << same;
    }
    QList<QStringList> found;
    for (const DuplicateGroup &group :
         DuplicateFinder(files, byMethod(DuplicateMethod::Crc)).run()) {
        // The head goes first and its duplicates follow, the same shape as the expected lists.
        QStringList paths{group.head.path};
        for (const DuplicateEntry &e : group.duplicates) {
            paths << e.path;
            QCOMPARE(e.reasons, QStringList{DuplicateReason::checksum});
        }
        found << paths;
    }
    // Two empty lists would compare equal, so this makes sure that something was really compared.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(found, expected);
}

void TestDuplicateFinder::cancelInCompareGivesNothing() {
    const QString root = freshRoot();
    const QStringList paths =
        makeFiles(root, {"a/Song.mp3=5", "b/Song.mp3=5", "a/Tune.mp3=5", "b/Tune.mp3=5"});
    std::atomic_bool cancel{false};
    int reports = 0;
    const QList<DuplicateGroup> groups =
        DuplicateFinder(paths, byName()).run(&cancel, [&](const DuplicateProgress &progress) {
            ++reports;
            // A failing QCOMPARE in here leaves the lambda, not the test function, but the failure
            // is still recorded.
            QCOMPARE(progress.total, 4);
            cancel = true; // after the first file, which has a duplicate already
        });
    // A single report for four files shows that the flag is looked at before the next file is
    // finished.
    QCOMPARE(reports, 1);
    // a/Song.mp3 already had its partner b/Song.mp3 at that moment; a cancelled run drops such
    // partial results.
    QVERIFY(groups.isEmpty());
}

void TestDuplicateFinder::jobFindsAndCancels_data() {
    QTest::addColumn<bool>("cancelAtStart");
    QTest::newRow("runs to the end") << false;
    QTest::newRow("cancelled at the start") << true;
}

void TestDuplicateFinder::jobFindsAndCancels() {
    QFETCH(bool, cancelAtStart);
    const QString root = freshRoot();
    QStringList plans;
    // File i and file i + 200 share a name but lie in different folders: 5 goes to d5/n5.mp3 and
    // 205 to d25/n5.mp3. No path comes twice, so 300 files are written. Their sizes all differ,
    // which doesn't matter to the name method.
    for (int i = 0; i < 300; ++i)
        plans << QStringLiteral("d%1/n%2.mp3=%3").arg(i % 30).arg(i % 200).arg(i);
    QVERIFY(!makeFiles(root, plans).isEmpty());
    DuplicateSearchJob job;
    job.setRequest({root, {QStringLiteral("MP3")}, QString(), true}, byName());
    // The spies have to be connected before start(), or a signal sent early would be missed.
    QSignalSpy finished(&job, &BackgroundJob::finished);
    QSignalSpy comparing(&job, &DuplicateSearchJob::comparing);
    QVERIFY(job.start());
    if (cancelAtStart)
        job.cancel();
    // wait() runs an event loop and counts just what arrives during the wait, so a job cancelled
    // right after its start must also report its end through the loop.
    QVERIFY(finished.wait(60000));
    // The first argument of finished is true for a cancelled job.
    QCOMPARE(finished.first().first().toBool(), cancelAtStart);
    if (cancelAtStart) {
        QVERIFY(job.groups().isEmpty());
        return;
    }
    // Sent once per run, with the number of files the folder scan found.
    QCOMPARE(comparing.size(), 1);
    QCOMPARE(comparing.first().first().toInt(), 300);
    // Names n0..n99 appear twice, so 100 groups of two.
    QCOMPARE(job.groups().size(), 100);
    for (const DuplicateGroup &group : job.groups())
        QCOMPARE(group.duplicates.size(), 1);
}

void TestDuplicateFinder::htmlPageKeepsNamesAsText() {
    const QString root = freshRoot();
    // Written unescaped, the first name would open a script element and a comment that swallows
    // the rest of the page. The second has an ampersand, quotes and an Omega, which Latin-1 lacks,
    // so it needs a character reference. Windows doesn't allow some of these characters in file
    // names.
    const QStringList names{QStringLiteral("<script>alert(1)<!--.mp3"),
                            QStringLiteral("Größe & \"Ωmega\".mp3")};
    QStringList paths;
    // Each name goes into folder a and then b, so every name forms one group and the groups keep
    // the order of names.
    for (const QString &name : names)
        for (const QString &folder : {QStringLiteral("a"), QStringLiteral("b")})
            paths << makeFiles(root, {folder + QLatin1Char('/') + name + QStringLiteral("=1234")});
    const QList<DuplicateGroup> groups = DuplicateFinder(paths, byName()).run();
    QCOMPARE(groups.size(), 2);
    const QString page = m_dir.filePath(QStringLiteral("dubletten.htm"));
    QString error;
    QVERIFY2(SaveDuplicateHtml(page, groups, error), qPrintable(error));

    // The page as a browser's parser reads it: tags opened, cell texts, the title.
    const char *script = R"(
import sys, json
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(s):
        super().__init__(convert_charrefs=True); s.tags=[]; s.cells=[]; s.cell=None; s.title=''; s.intitle=False; s.charset=''
    def handle_starttag(s, t, a):
        s.tags.append(t)
        if t=='td': s.cell=''
        if t=='title': s.intitle=True
        if t=='meta' and ('http-equiv','Content-Type') in a: s.charset=dict(a)['content']
    def handle_endtag(s, t):
        if t=='td': s.cells.append(s.cell); s.cell=None
        if t=='title': s.intitle=False
    def handle_data(s, d):
        if s.cell is not None: s.cell+=d
        if s.intitle: s.title+=d
p=P(); p.feed(open(sys.argv[1],'rb').read().decode('latin-1'))
print(json.dumps({'tags':p.tags,'cells':p.cells,'title':p.title,'charset':p.charset}))
)";
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(script), page});
    QVERIFY(python.waitForFinished());
    QCOMPARE(python.exitCode(), 0);
    // json.dumps writes plain ASCII with escapes, so the umlauts survive whatever encoding
    // Python's output has. Unreadable output gives an empty object, which the next check catches.
    const QJsonObject parsed = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    QVERIFY(!parsed.isEmpty());
    QStringList tags;
    for (const QJsonValue &v : parsed.value(QStringLiteral("tags")).toArray())
        tags << v.toString();
    QVERIFY(!tags.contains(QStringLiteral("script")));
    // Each group has a table body of its own.
    QCOMPARE(tags.count(QStringLiteral("tbody")), 2);
    QCOMPARE(parsed.value(QStringLiteral("title")).toString(),
             QStringLiteral("Zelvanore - Dubletten Übersicht"));
    QVERIFY(parsed.value(QStringLiteral("charset")).toString().contains(QStringLiteral("8859-1")));
    QStringList cells;
    for (const QJsonValue &v : parsed.value(QStringLiteral("cells")).toArray())
        cells << v.toString();
    // Per group: the spacer row, then two rows of six cells; the name is the second cell.
    QCOMPARE(cells.size(), 2 * (1 + 2 * 6));
    // Cell 0 is the spacer, 1 to 6 are the head's row and 7 to 12 the duplicate's, so the name
    // stands at 2 and 8. The second group starts at 13.
    QCOMPARE(cells.at(2), names.at(0));
    QCOMPARE(cells.at(8), names.at(0));
    QCOMPARE(cells.at(13 + 2), names.at(1));
    // The fourth cell of a row shows the size, 1234 bytes with the German thousands point.
    QCOMPARE(cells.at(13 + 4), QStringLiteral("1.234"));
    // The last cell of the duplicate's row holds the reason.
    QCOMPARE(cells.at(13 + 12), DuplicateReason::name);
}

// No window is needed, but the search job's signals need the event loop of the core application
// this macro creates.
QTEST_GUILESS_MAIN(TestDuplicateFinder)
#include "tst_duplicatefinder.moc"
