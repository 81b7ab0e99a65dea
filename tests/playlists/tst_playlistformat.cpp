/*
 * Checks the playlist functions with Qt Test, mostly by feeding in short strings and comparing
 * exact results. Methods ending in _data fill a table, and the method of the same name without
 * that ending runs once for each row. Together the tests follow the data both ways: file bytes
 * become lines, lines become full paths, and rows become the bytes of a written list. The class
 * has no fields, so tests share nothing through it, and the ones that need files make them in a
 * temporary folder.
 */
#include "playlists/htmlentities.h"
#include "playlists/lastplaylistname.h"
#include "playlists/playlistformat.h"
#include "playlists/recentplaylists.h"
#include "support/audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The playlist formats without a file list: entities, the scanner, the index line, the
// writers' exact output, reading text, the recent list and the "*" of the name.
class TestPlaylistFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these slots by name. A test and its table must be renamed together, or the
    // test has no rows to fetch from.
    void htmlEntities_data();
    void htmlEntities();
    void scanLine_data();
    void scanLine();
    void bareNamesFromThePlaylistFolder_data();
    void bareNamesFromThePlaylistFolder();
    void csvFieldsAreUnquoted();
    void indexLine_data();
    void indexLine();
    void resolveEntry_data();
    void resolveEntry();
    void relativeEntries_data();
    void relativeEntries();
    void writers();
    void formatByExtension_data();
    void formatByExtension();
    void readText();
    void recentList();
    void nameMarker();
};

// An "&" counts as the start of an entity only when a semicolon follows closely enough. A known
// name or number then gives its character and anything else gives one blank; without such a
// semicolon the text stays as it is, so ordinary titles with "&" survive.
void TestPlaylistFormat::htmlEntities_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("no ampersand") << "/m/Tom & Jerry.mp3"
                                  << "/m/Tom & Jerry.mp3";
    QTest::newRow("eacute") << "/m/Caf&eacute;.mp3"
                            << "/m/Café.mp3";
    QTest::newRow("numeric") << "/m/Caf&#233;.mp3"
                             << "/m/Café.mp3";
    QTest::newRow("five basics") << "&quot;&amp;&lt;&gt;&apos;"
                                 << "\"&<>'";
    QTest::newRow("numeric basics") << "&#34;&#38;&#60;&#62;&#39;"
                                    << "\"&<>'";
    // Both forms must give the plain space, not U+00A0, which QCOMPARE would report as a
    // difference.
    QTest::newRow("nbsp is a blank") << "a&nbsp;b&#160;c"
                                     << "a b c";
    // These spellings are part of the accepted set just as they stand: "&AEling;" gives "Æ", while
    // "&AElig;" in the next row is unknown and gives a blank. Correcting the names in the decoder
    // would break both rows.
    QTest::newRow("old spellings")
        << "&brkbar;&AEling;&Ecirce;&Icirce;&aeling;&uacude;" << QString::fromUtf8("¦ÆÊÎæú");
    QTest::newRow("html4 spelling unknown") << "&AElig;"
                                            << " ";
    QTest::newRow("names are case-sensitive") << "&Eacute;&EACUTE;" << QString::fromUtf8("É ");
    QTest::newRow("unknown entity gives blank") << "a&hellip;b"
                                                << "a b";
    // 8364 is the euro sign, a valid Unicode number. It still gives a blank, so numbers are not
    // simply turned into the character with that code.
    QTest::newRow("code outside the list") << "a&#8364;b"
                                           << "a b";
    QTest::newRow("no semicolon within 8") << "R&B Hits.mp3"
                                           << "R&B Hits.mp3";
    QTest::newRow("semicolon too far") << "&abcdefghij;x"
                                       << "&abcdefghij;x";
    // This marks the limit: "&abcdefg" has eight characters before the semicolon and is still
    // replaced, here by a blank because the name is unknown. The row above has eleven before its
    // semicolon and stays untouched.
    QTest::newRow("eight then semicolon") << "&abcdefg;x"
                                          << " x";
    QTest::newRow("ampersand at end") << "a&"
                                      << "a&";
    QTest::newRow("latin1 range") << "&szlig;&yuml;&Agrave;&frac34;" << QString::fromUtf8("ßÿÀ¾");
}

// QFETCH looks up the column by the variable's name and type, so both must match the addColumn
// calls of the table.
void TestPlaylistFormat::htmlEntities() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(DecodeHtmlEntities(in), out);
}

void TestPlaylistFormat::scanLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("entry");
    const QString folder = "/srv/listen";
    Q_UNUSED(folder);
    // The line holds both a slash and ".mp3", so without the special case for "#EXTINF" it would
    // yield a false path.
    QTest::newRow("extinf adds nothing") << "#EXTINF:215,AC/DC - Thunder.mp3"
                                         << "";
    QTest::newRow("absolute") << "/home/u/Musik/Lied eins.mp3"
                              << "/home/u/Musik/Lied eins.mp3";
    // The extension is matched without regard to case but keeps its own spelling in the result;
    // what follows it is dropped.
    QTest::newRow("trimmed, cut after extension") << "  /m/a.MP3 extra  "
                                                  << "/m/a.MP3";
    QTest::newRow("pls file key") << "File3=/m/ä b.ogg" << QString::fromUtf8("/m/ä b.ogg");
    QTest::newRow("no separator") << "a.mp3"
                                  << "";
    QTest::newRow("no sound kind") << "/m/readme.txt"
                                   << "";
    QTest::newRow("aif is not searched") << "/m/a.aif"
                                         << "";
    // Text before the first slash is cut off, the same step that removes "File3=" above. So
    // "Rock/a.mp3" loses its folder name, unless the file exists below the playlist's folder,
    // which bareNamesFromThePlaylistFolder covers.
    QTest::newRow("folder first becomes root") << "Rock/a.mp3"
                                               << "/a.mp3";
    QTest::newRow("parent step") << "../Musik/a.mp3"
                                 << "/srv/Musik/a.mp3";
    QTest::newRow("current step") << "File1=./Rock/a.mp3"
                                  << "/srv/listen/Rock/a.mp3";
    QTest::newRow("absolute with parent inside") << "/a/b/../c.wav"
                                                 << "/a/c.wav";
    // "/srv/listen" is two levels deep and the entry climbs five. The extra steps stop at the root
    // instead of making the entry invalid.
    QTest::newRow("climbing above root") << "../../../../../x.mp3"
                                         << "/x.mp3";
    // The cut does not simply fall at the leftmost extension: ending at ".mp3" would give
    // "/m/x.mp3", a folder in this path.
    QTest::newRow("first kind in order wins") << "/m/x.mp3/y.wav"
                                              << "/m/x.mp3/y.wav";
    // The key is removed here too, but the backslashes stay and nothing is joined with the
    // playlist's folder.
    QTest::newRow("windows drive kept") << "File1=C:\\Musik\\a.mp3"
                                        << "C:\\Musik\\a.mp3";
    QTest::newRow("windows relative kept") << "..\\Musik\\a.mp3"
                                           << "..\\Musik\\a.mp3";
    QTest::newRow("entity decoded") << "/m/Caf&eacute;.mp3"
                                    << "/m/Café.mp3";
    QTest::newRow("file url") << "file:///m/Lied%20zwei.mp3"
                              << "/m/Lied zwei.mp3";
    QTest::newRow("stream is no file") << "http://radio.example/live.mp3"
                                       << "";
    // The zero character is added as a QChar because a string made from a C literal would end
    // there and the row would test a different text.
    QTest::newRow("nul byte") << QString("/m/a") + QChar(0) + "b.mp3"
                              << "";
}

// The folder is a fixed path that the test does not create. The rows with bare names expect that
// no such file exists in it.
void TestPlaylistFormat::scanLine() {
    QFETCH(QString, line);
    QFETCH(QString, entry);
    QCOMPARE(ScanPlaylistLine(line, "/srv/listen"), entry);
}

// Plain names and paths below the playlist's folder without "./", as many playlists made on
// Linux hold them, name the file there when it exists; otherwise the scanner's rule stands.
void TestPlaylistFormat::bareNamesFromThePlaylistFolder_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("entry"); // "@" stands for the playlist's folder
    QTest::newRow("plain name") << "b.wav"
                                << "@/b.wav";
    QTest::newRow("folder without dot step") << "Rock/a.mp3"
                                             << "@/Rock/a.mp3";
    QTest::newRow("pls key") << "File2=Rock/a.mp3"
                             << "@/Rock/a.mp3";
    QTest::newRow("plain name missing") << "fehlt.wav"
                                        << "";
    // Only "Rock" and its file are created, so "Jazz/a.mp3" is not found and falls back to cutting
    // before the first slash.
    QTest::newRow("folder path missing keeps the old rule") << "Jazz/a.mp3"
                                                            << "/a.mp3";
    QTest::newRow("absolute stays") << "/m/b.wav"
                                    << "/m/b.wav";
}

void TestPlaylistFormat::bareNamesFromThePlaylistFolder() {
    QFETCH(QString, line);
    QFETCH(QString, entry);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath("Rock")));
    // Empty files are enough, since only their existence matters to the scanner.
    for (const char *name : {"b.wav", "Rock/a.mp3"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The folder's name is known only at run time, so the placeholder is filled in here. Rows
    // without "@" pass through unchanged.
    entry.replace(QLatin1Char('@'), dir.path());
    QCOMPARE(ScanPlaylistLine(line, dir.path()), entry);
    // The same through a whole M3U file read from its folder.
    if (!entry.isEmpty() && entry.startsWith(dir.path())) {
        const QString m3u = dir.filePath("liste.m3u");
        QFile file(m3u);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#EXTM3U\n#EXTINF:1,Titel\n" + line.toUtf8() + "\n");
        // Closing writes out the buffered bytes; read earlier, the list could still look empty.
        file.close();
        QCOMPARE(ReadPlaylistEntries(m3u), QStringList{entry});
    }
}

// In the quoted row the semicolon inside a field must not split it, and each doubled quote becomes
// one. The two unquoted rows carry their own separator inside the path, as in "/m/comma,
// separated.wav", and the path must still come out whole. The heading row gives no entry.
void TestPlaylistFormat::csvFieldsAreUnquoted() {
    const QStringList lines{
        "\"Nr.\";\"Filename\";\"File Ordner\";\"Laenge\"",
        "\"1\";\"Er sagt \"\"Hallo\"\"; tschüss\";\"/m/Er sagt \"\"Hallo\"\"; tschüss.mp3\";\"3\"",
        "2,Title,/m/comma, separated.wav,12", "3;/m/semi;colon.ogg;4"};
    const QStringList entries = ScanPlaylistLines(lines, "/srv", true);
    QCOMPARE(entries, (QStringList{QString::fromUtf8("/m/Er sagt \"Hallo\"; tschüss.mp3"),
                                   "/m/comma, separated.wav", "/m/semi;colon.ogg"}));
}

void TestPlaylistFormat::indexLine_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("index");
    QTest::newRow("index line") << QStringList{"/m/a.mp3", "/m/b.mp3", "1"}
                                << QStringList{"/m/a.mp3", "/m/b.mp3"} << 1;
    QTest::newRow("five characters")
        << QStringList{"/m/a.mp3", "12345"} << QStringList{"/m/a.mp3"} << 12345;
    QTest::newRow("not a number gives 1")
        << QStringList{"/m/a.mp3", "x"} << QStringList{"/m/a.mp3"} << 1;
    // Length alone decides: a last line of one to five characters is taken as the index, even if
    // it looks like a path. "/b.wa" has five and is lost as an entry, while "/b.mp3" in the next
    // row has six and stays.
    QTest::newRow("short last entry is taken")
        << QStringList{"/m/a.mp3", "/b.wa"} << QStringList{"/m/a.mp3"} << 1;
    QTest::newRow("six characters stay")
        << QStringList{"/m/a.mp3", "/b.mp3"} << QStringList{"/m/a.mp3", "/b.mp3"} << -1;
    QTest::newRow("empty last line stays")
        << QStringList{"/m/a.mp3", ""} << QStringList{"/m/a.mp3", ""} << -1;
    QTest::newRow("only index") << QStringList{"3"} << QStringList{} << 3;
    QTest::newRow("nothing") << QStringList{} << QStringList{} << -1;
}

void TestPlaylistFormat::indexLine() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, entries);
    QFETCH(int, index);
    // No row expects -7, so the comparison fails if the function leaves the index unset.
    int got = -7;
    QCOMPARE(OwnPlaylistEntries(lines, true, &got), entries);
    QCOMPARE(got, index);
    // The playlist manager may keep the last line.
    QCOMPARE(OwnPlaylistEntries(lines, false, &got), lines);
    // The index is reset to -1 even though the call before may have stored a number such as 12345.
    QCOMPARE(got, -1);
}

void TestPlaylistFormat::resolveEntry_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("full");
    QTest::newRow("absolute") << "/m/a.mp3"
                              << "/m/a.mp3";
    // Unlike ScanPlaylistLine, this joins a bare name with the folder without the file having to
    // exist.
    QTest::newRow("same folder") << "a.mp3"
                                 << "/d/listen/a.mp3";
    QTest::newRow("one up") << "../Musik/a.mp3"
                            << "/d/Musik/a.mp3";
    QTest::newRow("dot step") << "./Rock/a.mp3"
                              << "/d/listen/Rock/a.mp3";
    QTest::newRow("above root") << "../../../../a.mp3"
                                << "/a.mp3";
    QTest::newRow("windows kept") << "D:\\Musik\\a.mp3"
                                  << "D:\\Musik\\a.mp3";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("nul") << QString("a") + QChar(0) << "";
}

void TestPlaylistFormat::resolveEntry() {
    QFETCH(QString, entry);
    QFETCH(QString, full);
    QCOMPARE(ResolvePlaylistEntry(entry, "/d/listen"), full);
}

void TestPlaylistFormat::relativeEntries_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("entry");
    QTest::newRow("sibling folder") << "/d/Musik/a.mp3"
                                    << "../Musik/a.mp3";
    QTest::newRow("below") << "/d/Listen/Rock/a b.mp3"
                           << "./Rock/a b.mp3";
    // The leading "./" matters on reading: a bare "a.mp3" gives the scanner nothing when the file
    // is missing, and "Rock/a b.mp3" would turn into "/a b.mp3".
    QTest::newRow("same folder") << "/d/Listen/a.mp3"
                                 << "./a.mp3";
    // From "/d/Listen" two steps lead up to the root, then the path goes down again, so a relative
    // entry can be made even without a common folder.
    QTest::newRow("far away") << "/x/y/z.wav"
                              << "../../x/y/z.wav";
}

void TestPlaylistFormat::relativeEntries() {
    QFETCH(QString, path);
    QFETCH(QString, entry);
    QCOMPARE(PlaylistEntryPath(path, "/d/Listen", true), entry);
    QCOMPARE(PlaylistEntryPath(path, "/d/Listen", false), path);
    // What is written reads back as the same file, through either reader.
    QCOMPARE(ResolvePlaylistEntry(entry, "/d/Listen"), path);
    QCOMPARE(ScanPlaylistLine(entry, "/d/Listen"), path);
}

// The comparisons are byte for byte, so they fix the order of the lines, UTF-8 without a byte
// order mark, plain "\n" ends and the newline after the last line. The first title holds quotes
// and a semicolon to show which formats escape them: only CSV does.
void TestPlaylistFormat::writers() {
    const QList<PlaylistRow> rows{
        {QString::fromUtf8("/m/Über \"uns\"; jetzt.mp3"), 187}, {"/m/b.wav", 0}, {"/m/c.aiff", 5}};
    const QList<PlaylistWriteItem> items = PlaylistWriteItems(rows, "/m", false);
    // A title is the file name without folder and extension, so "/m/c.aiff" becomes "c".
    QCOMPARE(items.at(2).title, QString("c"));

    // The last line is the selected row, 2 here. It is short enough for OwnPlaylistEntries to take
    // it off again as the index.
    QCOMPARE(PlaylistFormatFor("/l/x.zvt").write("/l/x.zvt", items, 2),
             QString::fromUtf8("/m/Über \"uns\"; jetzt.mp3\n/m/b.wav\n/m/c.aiff\n2\n").toUtf8());
    // Row 0 selected and no selection both give "1".
    QVERIFY(PlaylistFormatFor("/l/x.zvt").write("/l/x.zvt", items, 0).endsWith("\n1\n"));
    QVERIFY(PlaylistFormatFor("/l/x.zvt").write("/l/x.zvt", items, -1).endsWith("\n1\n"));

    QCOMPARE(PlaylistFormatFor("/l/x.m3u").write("/l/x.m3u", items, 0),
             QString::fromUtf8("#EXTM3U\n#EXTINF:187,Über \"uns\"; jetzt\n/m/Über \"uns\"; "
                               "jetzt.mp3\n#EXTINF:0,b\n/m/b.wav\n#EXTINF:5,c\n/m/c.aiff\n")
                 .toUtf8());
    // PlaylistName comes from the target path without folder and extension. Entries count from 1,
    // and their total follows after the last one.
    QCOMPARE(PlaylistFormatFor("/l/Meine Liste.PLS").write("/l/Meine Liste.PLS", items, 0),
             QString::fromUtf8("[playlist]\nPlaylistName=Meine Liste\nFile1=/m/Über \"uns\"; "
                               "jetzt.mp3\nTitle1=Über \"uns\"; jetzt\nLength1=187\n"
                               "File2=/m/b.wav\nTitle2=b\nLength2=0\nFile3=/m/c.aiff\nTitle3=c\n"
                               "Length3=5\nNumberOfEntries=3\nVersion=2\n")
                 .toUtf8());
    // Every field is quoted, numbers too, and inner quotes are doubled, which is the form
    // csvFieldsAreUnquoted reads back.
    QCOMPARE(PlaylistFormatFor("/l/x.csv").write("/l/x.csv", items, 0),
             QString::fromUtf8("\"Nr.\";\"Filename\";\"File Ordner\";\"Laenge\"\n"
                               "\"1\";\"Über \"\"uns\"\"; jetzt\";\"/m/Über \"\"uns\"\"; "
                               "jetzt.mp3\";\"187\"\n"
                               "\"2\";\"b\";\"/m/b.wav\";\"0\"\n\"3\";\"c\";\"/m/c.aiff\";\"5\"\n")
                 .toUtf8());
}

void TestPlaylistFormat::formatByExtension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("playlistKind");
    QTest::newRow("zvt") << "/l/a.zvt"
                         << ".ZVT" << true;
    QTest::newRow("upper m3u") << "/l/a.M3U"
                               << ".M3U" << true;
    QTest::newRow("pls") << "/l/a.pls"
                         << ".PLS" << true;
    QTest::newRow("csv") << "/l/a.Csv"
                         << ".CSV" << true;
    // An unknown extension still gets a usable format, the ".ZVT" one. Callers who need to know
    // whether the path really names a playlist must ask IsPlaylistKind, since the format alone
    // cannot tell "a.txt" from "a.zvt".
    QTest::newRow("txt is own format") << "/l/a.txt"
                                       << ".ZVT" << false;
    QTest::newRow("no extension") << "/l/liste"
                                  << ".ZVT" << false;
    QTest::newRow("m3u8 is no kind") << "/l/a.m3u8"
                                     << ".ZVT" << false;
}

void TestPlaylistFormat::formatByExtension() {
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(bool, playlistKind);
    QCOMPARE(PlaylistFormatFor(path).extension(), extension);
    QCOMPARE(IsPlaylistKind(path), playlistKind);
}

void TestPlaylistFormat::readText() {
    QTemporaryDir dir;
    const QString crlf = dir.filePath("crlf.zvt");
    QVERIFY(
        AudioFixtures::writeAll(crlf, QString::fromUtf8("/m/ä.mp3\r\n/m/b.mp3\r\n1\r\n").toUtf8()));
    PlaylistText t = ReadPlaylistText(crlf);
    QCOMPARE(t.status, PlaylistText::Ok);
    // The final line break must not add an empty line. OwnPlaylistEntries looks only at the last
    // line and leaves an empty one alone, so the "1" would otherwise remain as an entry.
    QCOMPARE(t.lines, (QStringList{QString::fromUtf8("/m/ä.mp3"), "/m/b.mp3", "1"}));

    const QString latin1 = dir.filePath("latin1.m3u");
    // The byte 0xFC followed by "l" is not valid UTF-8, so the text has to be read as Latin-1,
    // where it is "ü".
    QVERIFY(AudioFixtures::writeAll(latin1, QByteArray("/m/M\xfcller.mp3\n")));
    t = ReadPlaylistText(latin1);
    QCOMPARE(t.lines, QStringList{QString::fromUtf8("/m/Müller.mp3")});

    const QString noEnd = dir.filePath("noend.zvt");
    QVERIFY(AudioFixtures::writeAll(noEnd, "/m/a.mp3\n\n2"));
    // The blank line in the middle is kept, and the last line counts although no line break ends
    // it.
    QCOMPARE(ReadPlaylistText(noEnd).lines, (QStringList{"/m/a.mp3", "", "2"}));

    const QString empty = dir.filePath("empty.zvt");
    QVERIFY(AudioFixtures::writeAll(empty, QByteArray()));
    t = ReadPlaylistText(empty);
    // An empty file is a valid list without lines, distinct from a missing one. A folder, tested
    // below, is reported as missing.
    QCOMPARE(t.status, PlaylistText::Ok);
    QVERIFY(t.lines.isEmpty());

    QCOMPARE(ReadPlaylistText(dir.filePath("none.zvt")).status, PlaylistText::Missing);
    QCOMPARE(ReadPlaylistText(dir.path()).status, PlaylistText::Missing);
    const QString big = dir.filePath("big.zvt");
    QVERIFY(AudioFixtures::writeAll(big, QByteArray(2048, 'x')));
    // The second argument is the size limit: 2048 bytes exceed 1024 but fit into 4096.
    QCOMPARE(ReadPlaylistText(big, 1024).status, PlaylistText::TooLarge);
    QCOMPARE(ReadPlaylistText(big, 4096).status, PlaylistText::Ok);
}

void TestPlaylistFormat::recentList() {
    QStringList recent;
    for (int i = 1; i <= 7; ++i)
        RecentPlaylists::add(recent, QString("/l/%1.zvt").arg(i), 5);
    // New paths go to the front and the oldest fall off the end, so of seven added with a limit of
    // five, 7 down to 3 remain.
    QCOMPARE(recent, (QStringList{"/l/7.zvt", "/l/6.zvt", "/l/5.zvt", "/l/4.zvt", "/l/3.zvt"}));
    RecentPlaylists::add(recent, "/l/4.zvt", 5); // again: moves to the front, no twin
    QCOMPARE(recent, (QStringList{"/l/4.zvt", "/l/7.zvt", "/l/6.zvt", "/l/5.zvt", "/l/3.zvt"}));
    QVERIFY(RecentPlaylists::remove(recent, "/l/6.zvt"));
    QVERIFY(!RecentPlaylists::remove(recent, "/l/6.zvt"));
    QCOMPARE(recent.size(), 4);
    // The list has four paths and room for a fifth, so a size still at four shows that the empty
    // path was ignored.
    RecentPlaylists::add(recent, QString(), 5);
    QCOMPARE(recent.size(), 4);
}

void TestPlaylistFormat::nameMarker() {
    // The name object reads this string again later, as the change near the end shows, so the
    // variable has to outlive it.
    QString folder = "/d/Listen/";
    TLastPlaylistName name(folder);
    QSignalSpy titles(&name, &TLastPlaylistName::nameSet);
    QSignalSpy closed(&name, &TLastPlaylistName::playlistClosed);
    QCOMPARE(name.name(), QString("/d/Listen/ohne Namen.zvt"));
    QVERIFY(name.isUnnamed());

    name.LastPlaylistName_Add_and_Set("/d/Listen/Rock.zvt", TLastPlaylistName::Keep);
    QCOMPARE(name.windowTitle(), QString("Zelvanore - /d/Listen/Rock.zvt"));
    name.markChanged();
    name.markChanged(); // one mark only
    QCOMPARE(name.name(), QString("/d/Listen/Rock.zvt*"));
    QVERIFY(name.isChanged());
    // name() carries the "*" but path() does not, so path() is the one that fits for opening the
    // file.
    QCOMPARE(name.path(), QString("/d/Listen/Rock.zvt"));
    QCOMPARE(titles.last().first().toString(), QString("Zelvanore - /d/Listen/Rock.zvt*"));

    name.LastPlaylistName_Add_and_Set(name.name(), TLastPlaylistName::MarkSaved);
    QCOMPARE(name.name(), QString("/d/Listen/Rock.zvt"));
    name.LastPlaylistName_Add_and_Set(name.name(), TLastPlaylistName::MarkSaved);
    QCOMPARE(name.name(), QString("/d/Listen/Rock.zvt")); // no "*": nothing cut
    QCOMPARE(closed.count(), 0);

    name.LastPlaylistName_Add_and_Set("/d/Listen/Rock.zvt*", TLastPlaylistName::NoPlaylist);
    QCOMPARE(closed.count(), 1);
    // The path handed over is not used with NoPlaylist; the name falls back to the unnamed list in
    // the current folder.
    QCOMPARE(name.name(), QString("/d/Listen/ohne Namen.zvt"));
    name.LastPlaylistName_Add_and_Set(QString(), TLastPlaylistName::Keep);
    QCOMPARE(closed.count(), 2); // an empty name counts as no playlist
    // The folder the settings bring later is the one the name follows.
    folder = "/e/Neu/";
    QCOMPARE(name.name(), QString("/e/Neu/ohne Namen.zvt"));
    name.markChanged();
    QCOMPARE(name.name(), QString("/e/Neu/ohne Namen.zvt*"));
    // The "*" does not count here: a changed list without a name is still unnamed.
    QVERIFY(name.isUnnamed());
    // The total equals the five calls that set a name plus the three of markChanged, the repeated
    // one included. Reading the name or changing the folder string adds none.
    QCOMPARE(titles.count(), 8);
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it is
// required because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestPlaylistFormat)
#include "tst_playlistformat.moc"
