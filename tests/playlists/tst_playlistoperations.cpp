// The playlist manager's operations on a generated playlist folder, checked on disk.
#include "playlists/lastplaylistname.h"
#include "playlists/playlistcontents.h"
#include "playlists/playlistoperations.h"
#include "support/audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using AudioFixtures::readAll;
using AudioFixtures::writeAll;

// Qt Test runs init() before every test function and again before every data row, so a test may
// rename, move or trash whatever it likes without disturbing the next one. The German texts
// compared below are the messages users see, so a changed wording in the operations has to be
// changed here as well.
class TestPlaylistOperations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void newCategory_data();
    void newCategory();
    void renamePlaylist_data();
    void renamePlaylist();
    void renameCategoryTakesFreeName();
    void loadedPlaylistFollowsRenameAndMove();
    void moveNeverOverwrites();
    void cloneTwice();
    void rootIsNeverChanged();
    void deleteGoesToTrash();
    void removeEntry_data();
    void removeEntry();
    void clearReadOnly();

private:
    // Plain concatenation: it relies on m_folder ending in a slash, and names below a category are
    // passed with their own slash, such as "Rock/Rock.zvt".
    QString file(const QString &name) const { return m_folder + name; }
    // Held by pointer because init() replaces it for each run; assigning the new directory
    // destroys the old QTemporaryDir, which deletes its folder with everything left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

// Lays out two categories (Rock with the sub-category Hard, and an empty Pop) and three playlists.
// Several tests depend on exactly these names: rootIsNeverChanged lists the whole folder, and
// newCategory needs a.zvt to be a file and Rock/Hard a folder.
void TestPlaylistOperations::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The playlist folder sits one level below the temporary directory, so something written
    // through a step up would land where newCategory can still see it.
    m_folder = m_dir->path() + QStringLiteral("/Playlist/");
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("Rock/Hard")));
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("Pop")));
    // The two .zvt files hold an entry followed by a selection line, one with CRLF and one with LF
    // ends; tests that move, rename or clone compare these bytes, so a converted line end would
    // show up.
    QVERIFY(writeAll(file(QStringLiteral("a.zvt")), "/m/x.mp3\r\n1\r\n"));
    QVERIFY(writeAll(file(QStringLiteral("b.m3u")), "#EXTM3U\r\n"));
    QVERIFY(writeAll(file(QStringLiteral("Rock/Rock.zvt")), "/m/r.mp3\n1\n"));
}

void TestPlaylistOperations::newCategory_data() {
    QTest::addColumn<QStringList>("parent");
    QTest::addColumn<QString>("answer");
    // An empty node covers two outcomes, told apart by the error column: with an empty error the
    // answer is dropped silently, otherwise the message is reported.
    QTest::addColumn<QStringList>("node"); // empty: nothing made
    QTest::addColumn<QString>("error");

    // The answer is split at its slashes, and the missing parents are made too: "Jazz/Cool/Late"
    // gives three node parts and three nested folders.
    QTest::newRow("nested parts with parents")
        << QStringList() << "Jazz/Cool/Late" << QStringList{"Jazz", "Cool", "Late"} << "";
    QTest::newRow("below a category")
        << QStringList{"Rock"} << "Soft" << QStringList{"Rock", "Soft"} << "";
    QTest::newRow("empty answer") << QStringList() << "" << QStringList() << "";
    QTest::newRow("the root's text") << QStringList() << "[..]" << QStringList() << "";
    // From Rock this path would resolve to "Ausbruch" directly in the playlist folder, still
    // inside it, which is why the test also checks for that name by itself.
    QTest::newRow("a step up") << QStringList{"Rock"} << "../Ausbruch" << QStringList() << "";
    QTest::newRow("a dot part") << QStringList() << "./Neu" << QStringList() << "";
    QTest::newRow("an existing folder")
        << QStringList{"Rock"} << "Hard" << QStringList()
        << "Kategorie existiert schon!\rBitte neu Eingeben oder andere Kategorie wählen!";
    // a.zvt is a playlist file from init(), so no folder can be made below it. This reaches the
    // failure of the file system, unlike the row above, where the target is already a folder.
    QTest::newRow("a file in the way") << QStringList() << "a.zvt/Sub" << QStringList()
                                       << "Kategorie konnte nicht erzeugt werden!";
}

void TestPlaylistOperations::newCategory() {
    QFETCH(QStringList, parent);
    QFETCH(QString, answer);
    QFETCH(QStringList, node);
    QFETCH(QString, error);
    // Taken before the operation, so that the comparison at the end shows new entries beside the
    // playlist folder, for refused answers as well as for accepted ones.
    const QStringList before =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const PlaylistOperationResult result =
        TPlaylistOperations(m_folder).newCategory(parent, answer);
    QCOMPARE(result.ok, !node.isEmpty());
    QCOMPARE(result.error, error);
    if (result.ok) {
        QCOMPARE(result.node, node);
        QVERIFY(QFileInfo(m_folder + node.join('/')).isDir());
    }
    // Nothing outside the playlist folder, whatever the answer.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(!QFileInfo::exists(m_folder + "Ausbruch"));
}

// Every row renames Rock/Rock.zvt. The expected names show that the result keeps the type of the
// source: a missing or different extension becomes .zvt.
void TestPlaylistOperations::renamePlaylist_data() {
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("expected"); // empty: refused

    QTest::newRow("extension added") << "Pop"
                                     << "Pop.zvt";
    QTest::newRow("other extension replaced") << "Pop.m3u"
                                              << "Pop.zvt";
    QTest::newRow("extension case kept as typed") << "Pop.ZVT"
                                                  << "Pop.ZVT";
    // Just the part after the last dot counts as the extension: "Best.of.2020" loses "2020" and
    // keeps "Best.of", giving "Best.of.zvt".
    QTest::newRow("last extension replaced") << "Best.of.2020"
                                             << "Best.of.zvt";
    QTest::newRow("slash refused") << "../Pop"
                                   << "";
    QTest::newRow("empty refused") << ""
                                   << "";
    QTest::newRow("dot refused") << "."
                                 << "";
    QTest::newRow("dot-dot refused") << ".."
                                     << "";
    // Without the extension nothing is left as a name, so this is refused like the empty text.
    QTest::newRow("only the extension refused") << ".zvt"
                                                << "";
    // "Andere" becomes "Andere.zvt", the file the test puts next to the source, so the clash
    // appears only once the extension has been added.
    QTest::newRow("taken name refused") << "Andere"
                                        << "";
}

void TestPlaylistOperations::renamePlaylist() {
    QFETCH(QString, newText);
    QFETCH(QString, expected);
    const QString rock = file(QStringLiteral("Rock/Rock.zvt"));
    const QByteArray content = readAll(rock);
    // Different content from Rock.zvt, so a refused rename that still replaced this file would be
    // noticed.
    QVERIFY(writeAll(file(QStringLiteral("Rock/Andere.zvt")), "anders\n"));

    const PlaylistOperationResult result =
        TPlaylistOperations(m_folder).rename({"Rock", "Rock.zvt"}, newText);
    // A refusal must name the old file in its message and leave both the source and its neighbour
    // byte for byte as they were.
    if (expected.isEmpty()) {
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("Datei \"Rock.zvt\" konnte nicht umbenannt werden!"));
        QCOMPARE(readAll(rock), content);
        QCOMPARE(readAll(file(QStringLiteral("Rock/Andere.zvt"))), QByteArray("anders\n"));
        return;
    }
    QVERIFY(result.ok);
    // The returned node is the full path of texts from the root, parent category included, not
    // just the new file name.
    QCOMPARE(result.node, (QStringList{"Rock", expected}));
    QVERIFY(!QFileInfo::exists(rock));
    QCOMPARE(readAll(file("Rock/" + expected)), content);
}

// Categories treat a taken name differently from playlists: instead of refusing, the rename adds a
// number. Pop exists, so Rock becomes "Pop (2)" and brings its playlist along, while the old Pop
// stays a folder of its own.
void TestPlaylistOperations::renameCategoryTakesFreeName() {
    const TPlaylistOperations ops(m_folder);
    const PlaylistOperationResult taken = ops.rename({"Rock"}, QStringLiteral("Pop"));
    QVERIFY(taken.ok);
    QCOMPARE(taken.node, QStringList{"Pop (2)"});
    QVERIFY(QFileInfo::exists(file(QStringLiteral("Pop (2)/Rock.zvt"))));
    QVERIFY(QFileInfo(file(QStringLiteral("Pop"))).isDir());
    // A slash would turn the rename into a move, so it is refused for categories too.
    QVERIFY(!ops.rename({"Pop"}, QStringLiteral("a/b")).ok);
    QVERIFY(!ops.rename({"Weg"}, QStringLiteral("Da")).ok); // vanished meanwhile
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("Da"))));
}

// Shares one TLastPlaylistName with the operations, which must update it whenever the loaded file
// gets a new path. The steps build on each other: the file goes from Rock/Rock.zvt to
// Rock/Pop.zvt, Pop.zvt, Rock/Hard/Pop.zvt and at last Metal/Hard/Pop.zvt.
void TestPlaylistOperations::loadedPlaylistFollowsRenameAndMove() {
    TLastPlaylistName loaded(m_folder);
    // The trailing "*" marks the loaded playlist as changed. name() returns the text with the mark
    // and path() without it, so the mark must survive the rename but not end up in a file path.
    loaded.LastPlaylistName_Add_and_Set(file(QStringLiteral("Rock/Rock.zvt")) + "*",
                                        TLastPlaylistName::Keep);
    const TPlaylistOperations ops(m_folder, &loaded);
    // The loaded playlist may not be deleted, even though its stored name carries the change mark;
    // another playlist may.
    QVERIFY(!ops.mayDelete({"Rock", "Rock.zvt"}));
    QVERIFY(ops.mayDelete({"a.zvt"}));

    QVERIFY(ops.rename({"Rock", "Rock.zvt"}, QStringLiteral("Pop")).ok);
    QCOMPARE(loaded.name(), file(QStringLiteral("Rock/Pop.zvt*"))); // still marked changed
    // An empty target node stands for the playlist folder itself.
    QVERIFY(ops.move({"Rock", "Pop.zvt"}, {}).ok);
    QCOMPARE(loaded.path(), file(QStringLiteral("Pop.zvt")));
    // Puts the file two levels down, so the following rename of Rock changes a middle part of the
    // loaded path and not its file name.
    QVERIFY(ops.move({"Pop.zvt"}, {"Rock", "Hard"}).ok);
    // A category taking the loaded playlist along.
    QVERIFY(ops.rename({"Rock"}, QStringLiteral("Metal")).ok);
    QCOMPARE(loaded.path(), file(QStringLiteral("Metal/Hard/Pop.zvt")));
    QVERIFY(QFileInfo::exists(loaded.path()));
    // Another playlist changes nothing.
    QVERIFY(ops.rename({"a.zvt"}, QStringLiteral("c")).ok);
    QCOMPARE(loaded.path(), file(QStringLiteral("Metal/Hard/Pop.zvt")));
}

void TestPlaylistOperations::moveNeverOverwrites() {
    const TPlaylistOperations ops(m_folder);
    // Same file name as Rock/Rock.zvt but other content, so the two reads after the refused move
    // show that neither file replaced the other.
    QVERIFY(writeAll(file(QStringLiteral("Rock.zvt")), "oben\n"));
    const PlaylistOperationResult clash = ops.move({"Rock", "Rock.zvt"}, {});
    QVERIFY(!clash.ok);
    QVERIFY(!clash.error.isEmpty());
    QCOMPARE(readAll(file(QStringLiteral("Rock.zvt"))), QByteArray("oben\n"));
    QCOMPARE(readAll(file(QStringLiteral("Rock/Rock.zvt"))), QByteArray("/m/r.mp3\n1\n"));

    // A category cannot go below itself: Rock/Hard is part of what would be moved. The move must
    // fail with a message and leave the folders in place.
    const PlaylistOperationResult intoItself = ops.move({"Rock"}, {"Rock", "Hard"});
    QVERIFY(!intoItself.ok);
    QVERIFY(!intoItself.error.isEmpty());
    QVERIFY(QFileInfo(file(QStringLiteral("Rock/Hard"))).isDir());

    const PlaylistOperationResult category = ops.move({"Rock"}, {"Pop"});
    QVERIFY(category.ok);
    QCOMPARE(category.node, (QStringList{"Pop", "Rock"}));
    QVERIFY(QFileInfo::exists(file(QStringLiteral("Pop/Rock/Hard"))));
    QVERIFY(QFileInfo::exists(file(QStringLiteral("Pop/Rock/Rock.zvt"))));
    // Already there: nothing happens and nothing is reported.
    const PlaylistOperationResult same = ops.move({"a.zvt"}, {});
    // Not ok together with an empty error means nothing had to be done; a caller can tell this
    // from the failures above, which do carry a text.
    QVERIFY(!same.ok);
    QVERIFY(same.error.isEmpty());
}

// Both calls clone the same source. The second finds "Kopie (1) von Rock.zvt" taken and counts on
// to 2, and its content must still be that of the original.
void TestPlaylistOperations::cloneTwice() {
    const TPlaylistOperations ops(m_folder);
    const PlaylistOperationResult first = ops.clone({"Rock", "Rock.zvt"});
    const PlaylistOperationResult second = ops.clone({"Rock", "Rock.zvt"});
    QVERIFY(first.ok && second.ok);
    QCOMPARE(first.node, (QStringList{"Rock", "Kopie (1) von Rock.zvt"}));
    QCOMPARE(second.node, (QStringList{"Rock", "Kopie (2) von Rock.zvt"}));
    QCOMPARE(readAll(second.path), QByteArray("/m/r.mp3\n1\n"));
    QVERIFY(!ops.clone({"Rock"}).ok); // a category is no playlist
}

// An empty node addresses the playlist folder itself. No playlist is set as loaded here, so the
// refusals come from the empty node and not from the protection of the loaded file.
void TestPlaylistOperations::rootIsNeverChanged() {
    TLastPlaylistName loaded(m_folder);
    const TPlaylistOperations ops(m_folder, &loaded);
    QVERIFY(!ops.mayDelete({}));
    QVERIFY(!ops.remove({}).ok);
    QVERIFY(!ops.rename({}, QStringLiteral("Neu")).ok);
    QVERIFY(!ops.move({}, {"Rock"}).ok);
    QVERIFY(!ops.clone({}).ok);
    QVERIFY(QFileInfo(m_folder).isDir());
    // The folder is called Playlist, so this is where a move of the root into Rock would have put
    // it.
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("Rock/Playlist"))));
    // QDir::Name sorts case-sensitively, which puts the capitalised categories before the
    // lower-case playlists.
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"Pop", "Rock", "a.zvt", "b.m3u"}));
}

void TestPlaylistOperations::deleteGoesToTrash() {
    // Lies outside the playlist folder: sound files are deleted through the static
    // removeSoundFiles, which takes full paths instead of nodes.
    const QString sound = m_dir->path() + QStringLiteral("/song.wav");
    QVERIFY(writeAll(sound, "RIFF"));
    TLastPlaylistName loaded(m_folder);
    // Stored in capitals although the file on disk is a.zvt, to prove that the loaded playlist is
    // recognised in spite of the different case.
    loaded.LastPlaylistName_Add_and_Set(file(QStringLiteral("A.ZVT")), TLastPlaylistName::Keep);
    const TPlaylistOperations ops(m_folder, &loaded);
    QVERIFY(!ops.remove({"a.zvt"}).ok); // the loaded one, compared ignoring case
    QVERIFY(QFileInfo::exists(file(QStringLiteral("a.zvt"))));

    QVERIFY(ops.remove({"Rock"}).ok);
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("Rock"))));
    QVERIFY(ops.remove({"b.m3u"}).ok);
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("b.m3u"))));
    QVERIFY(TPlaylistOperations::removeSoundFiles({sound}));
    QVERIFY(!QFileInfo::exists(sound));
    // Everything went to the trash, not away.
    const QDir trash(QDir::homePath() + QStringLiteral("/.local/share/Trash/files"));
    QVERIFY(trash.exists(QStringLiteral("Rock/Rock.zvt")));
    QVERIFY(trash.exists(QStringLiteral("song.wav")));
    // The file is already gone, so the second removal has to report failure, as does removing a
    // playlist that was not there to begin with.
    QVERIFY(!TPlaylistOperations::removeSoundFiles({sound}));
    QVERIFY(!ops.remove({"weg.zvt"}).ok);
}

void TestPlaylistOperations::removeEntry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("entry");
    // The number of entries in the playlist before the removal, handed to RemovePlaylistEntry
    // along with the path.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("after"); // empty: unchanged, not found

    // File2, Title2 and Length2 go together and NumberOfEntries drops from 3 to 2, but the later
    // entry is not renumbered: File3 stays File3.
    QTest::newRow("pls second of three")
        << "l.pls"
        << QByteArray("[playlist]\r\nPlaylistName=l\r\nFile1=/m/a.mp3\r\nTitle1=a\r\nLength1=3\r\n"
                      "File2=/m/b.mp3\r\nTitle2=b\r\nLength2=4\r\nFile3=/m/c.mp3\r\nTitle3=c\r\n"
                      "Length3=5\r\nNumberOfEntries=3\r\nVersion=2\r\n")
        << "/m/b.mp3" << 3
        << QByteArray(
               "[playlist]\r\nPlaylistName=l\r\nFile1=/m/a.mp3\r\nTitle1=a\r\nLength1=3\r\n"
               "File3=/m/c.mp3\r\nTitle3=c\r\nLength3=5\r\nNumberOfEntries=2\r\nVersion=2\r\n");
    // The #EXTINF line directly above the path belongs to the entry and goes with it; the one of
    // b.mp3 stays, and so do the LF ends.
    QTest::newRow("m3u with its extinf, lf ends")
        << "l.m3u"
        << QByteArray("#EXTM3U\n#EXTINF:3,b.mp3 live\n/m/b.mp3\n#EXTINF:4,Ska\n/m/Ska.mp3\n")
        << "/m/Ska.mp3" << 2 << QByteArray("#EXTM3U\n#EXTINF:3,b.mp3 live\n/m/b.mp3\n");
    // "a.mp3" is also the end of "Ska.mp3", so a plain text search would hit the first song and
    // remove the wrong line.
    QTest::newRow("m3u name inside another name is not it")
        << "l.m3u" << QByteArray("#EXTM3U\r\n/m/Ska.mp3\r\n/n/a.mp3\r\n") << "/n/a.mp3" << 2
        << QByteArray("#EXTM3U\r\n/m/Ska.mp3\r\n");
    // The stored line is relative and the entry absolute, so they cannot be matched as equal
    // texts. The remaining lines keep their own ends, and the selection line stays 2 without
    // gaining a line break.
    QTest::newRow("zvt keeps its selection line and mixed ends")
        << "l.zvt" << QByteArray("/m/a.mp3\r\n../m/b.mp3\n/m/c.mp3\r\n2") << "/x/m/b.mp3" << 3
        << QByteArray("/m/a.mp3\r\n/m/c.mp3\r\n2");
    QTest::newRow("csv line") << "l.csv"
                              << QByteArray(
                                     "\"Nr.\";\"Filename\";\"File "
                                     "Ordner\";\"Laenge\"\r\n\"1\";\"a\";\"/m/a.mp3\";\"3\"\r\n"
                                     "\"2\";\"b\";\"/m/b.mp3\";\"4\"\r\n")
                              << "/m/a.mp3" << 2
                              << QByteArray(
                                     "\"Nr.\";\"Filename\";\"File "
                                     "Ordner\";\"Laenge\"\r\n\"2\";\"b\";\"/m/b.mp3\";\"4\"\r\n");
    // The file holds the umlaut as the single Latin-1 byte E4, while the entry is Unicode with a
    // backslash path, so both the decoding and the Windows separators matter. The hex escape ends
    // at "r" because that is no hex digit.
    QTest::newRow("windows entry by its name")
        << "l.zvt" << QByteArray("C:\\Musik\\\xe4rger.mp3\r\n/m/b.mp3\r\n1\r\n")
        << QString::fromUtf8("C:\\Musik\\\u00e4rger.mp3") << 2 << QByteArray("/m/b.mp3\r\n1\r\n");
    QTest::newRow("entry not found leaves the file")
        << "l.m3u" << QByteArray("#EXTM3U\r\n/m/a.mp3\r\n") << "/m/zz.mp3" << 1 << QByteArray();
}

void TestPlaylistOperations::removeEntry() {
    QFETCH(QString, name);
    QFETCH(QByteArray, before);
    QFETCH(QString, entry);
    QFETCH(int, rows);
    QFETCH(QByteArray, after);
    const QString path = file(name);
    QVERIFY(writeAll(path, before));
    const EntryRemoval result = RemovePlaylistEntry(path, entry, rows);
    // An empty `after` makes the row expect NotFound and the untouched input, so a row cannot
    // express a removal that leaves an empty file.
    QCOMPARE(result, after.isEmpty() ? EntryRemoval::NotFound : EntryRemoval::Removed);
    QCOMPARE(readAll(path), after.isEmpty() ? before : after);
    // No temporary file left beside it.
    QCOMPARE(QDir(m_folder).entryList({"*" + name + "*"}, QDir::Files | QDir::Hidden),
             QStringList{name});
}

void TestPlaylistOperations::clearReadOnly() {
    const QString sound = m_dir->path() + QStringLiteral("/fest.wav");
    QVERIFY(writeAll(sound, "RIFF"));
    QVERIFY(QFile::setPermissions(sound, QFile::ReadOwner));
    PlaylistContentRow row;
    row.path = sound;
    row.found = true;
    row.readOnly = QStringLiteral("Ja");
    // The row is changed in place: besides the permission on disk, the text shown for it must turn
    // from "Ja" to "Nein".
    QVERIFY(ClearRowReadOnly(row));
    QCOMPARE(row.readOnly, QStringLiteral("Nein"));
    QVERIFY(QFileInfo(sound).isWritable());

    PlaylistContentRow missing;
    missing.path = m_dir->path() + QStringLiteral("/fehlt.wav");
    // A row whose file does not exist counts as success, and its empty read-only text is not
    // filled in.
    QVERIFY(ClearRowReadOnly(missing));
    QCOMPARE(missing.readOnly, QString());
}

// Runs on a QCoreApplication without a GUI. The .moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlaylistOperations)
#include "tst_playlistoperations.moc"
