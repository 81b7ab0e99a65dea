// The playlist folder's tree as the manager and the tool bar's tree box read it.
#include "playlists/playlisttree.h"
#include "support/audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes `files` (paths relative to `root`, folders made on the way).
bool makeFiles(const QString &root, const QStringList &files) {
    // Every file gets the same two bytes, as only names and places count here. mkpath also
    // succeeds for a folder that exists, so files may share one.
    for (const QString &file : files) {
        const QString path = root + file;
        if (!QDir().mkpath(QFileInfo(path).path()) || !AudioFixtures::writeAll(path, "x\n"))
            return false;
    }
    return true;
}

// "text" for a playlist, "text/" for a category followed by its children in braces.
QString shape(const PlaylistTree &tree) {
    // Parts keep the tree's order, so comparing the text checks the sorting too. A category Rock
    // holding Best.zvt gives "Rock/{Best.zvt}", an empty one "Jazz/{}".
    QStringList parts;
    for (const PlaylistTreeNode &node : tree)
        parts << (node.playlist
                      ? node.text
                      : node.text + QStringLiteral("/{") + shape(node.children) + QLatin1Char('}'));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestPlaylistTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsCategoriesAndPlaylistsSorted();
    void linkLoopIsEnteredOnce();
    void readingStopsWhenAsked();
    void findsTheNodeOfAPath_data();
    void findsTheNodeOfAPath();
};

void TestPlaylistTree::readsCategoriesAndPlaylistsSorted() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    // Extensions count in any case (x.PLS, C.Csv). "notiz.txt", "lied.mp3" and the dotless "zvt"
    // must stay out, and a folder holding only a hidden file still shows, as an empty category.
    QVERIFY(makeFiles(root, {"b.m3u", "a.zvt", "Rock/Best.zvt", "Rock/alt/x.PLS", "notiz.txt",
                             "C.Csv", "lied.mp3", "Leer/.versteckt", "zvt"}));
    QVERIFY(QDir().mkpath(root + QStringLiteral("Jazz")));
    // Folders and playlists sort together, ignoring case: "alt" comes before "Best.zvt", and
    // "C.Csv" before "Jazz".
    QCOMPARE(shape(ReadPlaylistTree(root)),
             QStringLiteral("a.zvt b.m3u C.Csv Jazz/{} Leer/{} Rock/{alt/{x.PLS} Best.zvt}"));
    QVERIFY(ReadPlaylistTree(root + QStringLiteral("fehlt/")).isEmpty());
}

void TestPlaylistTree::linkLoopIsEnteredOnce() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    QVERIFY(makeFiles(root, {"Rock/a.zvt"}));
    // The link inside Rock leads back to Rock itself. It shows as a category but must have no
    // children, or the reading would go round in circles.
    QVERIFY(QFile::link(root + QStringLiteral("Rock"), root + QStringLiteral("Rock/zurück")));
    QCOMPARE(shape(ReadPlaylistTree(root)), QStringLiteral("Rock/{a.zvt zurück/{}}"));
}

void TestPlaylistTree::readingStopsWhenAsked() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    QVERIFY(makeFiles(root, {"a.zvt", "A/a.zvt", "B/b.zvt", "C/c.zvt"}));
    int calls = 0;
    // The first call says go on, the second says stop; exactly two calls prove that nothing is
    // asked after the stop.
    const PlaylistTree tree = ReadPlaylistTree(root, [&] { return ++calls < 2; });
    QCOMPARE(calls, 2);
    // A complete tree would give three slashes, one each for A, B and C.
    QVERIFY(shape(tree).count(QLatin1Char('/')) < 3);
}

void TestPlaylistTree::findsTheNodeOfAPath_data() {
    QTest::addColumn<QString>("path"); // relative to the playlist folder, "/" = outside it
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("in a category") << "Rock/Best.zvt" << QStringList{"Rock", "Best.zvt"};
    QTest::newRow("top level of the same name") << "Best.zvt" << QStringList{"Best.zvt"};
    QTest::newRow("two levels down")
        << "Rock/alt/Best.zvt" << QStringList{"Rock", "alt", "Best.zvt"};
    // The result carries the tree's spelling, not that of the path asked for.
    QTest::newRow("case differs") << "rock/BEST.ZVT" << QStringList{"Rock", "Best.zvt"};
    QTest::newRow("exact case wins") << "Pop.zvt" << QStringList{"Pop.zvt"};
    QTest::newRow("not in the tree") << "Rock/Neu.zvt" << QStringList{};
    // Rock.zvt lies beside the folder Rock, and must not be taken for it either.
    QTest::newRow("a category is no playlist") << "Rock" << QStringList{};
    QTest::newRow("outside the folder") << "/Best.zvt" << QStringList{};
}

void TestPlaylistTree::findsTheNodeOfAPath() {
    QFETCH(QString, path);
    QFETCH(QStringList, texts);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + QStringLiteral("/Listen/");
    QVERIFY(makeFiles(root, {"Best.zvt", "Rock/Best.zvt", "Rock/alt/Best.zvt", "POP.zvt", "Pop.zvt",
                             "Rock.zvt"}));
    QVERIFY(makeFiles(dir.path() + QLatin1Char('/'), {"Best.zvt"}));
    const PlaylistTree tree = ReadPlaylistTree(root);
    // "/Best.zvt" becomes a real file one level above Listen, with the same name as a playlist in
    // the tree.
    const QString full = path.startsWith(QLatin1Char('/')) ? dir.path() + path : root + path;
    const QStringList found = FindPlaylistNode(tree, root, full);
    QCOMPARE(found, texts);
    // The way back: the texts must lead to a playlist node and to an existing file.
    if (!texts.isEmpty()) {
        const PlaylistTreeNode *node = PlaylistNodeAt(tree, found);
        QVERIFY(node && node->playlist);
        QVERIFY(QFileInfo::exists(PlaylistNodePath(root, found)));
    }
}

QTEST_GUILESS_MAIN(TestPlaylistTree)
#include "tst_playlisttree.moc"
