/*
 * Runs TFreeDBTextSearch over small databases written to temporary folders, in the Windows layout
 * with several entries per data file and in the Unix layout with one file per entry. A query goes
 * in with its categories; the hits come back as display texts, each with the data file and
 * position from which the entry can be read again. Observer callbacks let a test follow the
 * search, remove a file under it or cancel it. The last two tests need no database: they check how
 * entry lines are condensed to a preview and how a preview is split into the disc's fields.
 */
#include "cd/freedbtextsearch.h"
#include "support/freedbfixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using FreeDBFixtures::Entry;

// addColumn() and QFETCH carry the query through Qt's metatype system, so the type has to be known
// there.
Q_DECLARE_METATYPE(TFreeDBTextQuery)

namespace {

Entry entry(const QString &category, const QString &id, const QString &title,
            const QStringList &tracks, const QString &year) {
    Entry e;
    e.category = category;
    e.discId = id;
    // The same two offsets and length serve for all entries, whatever their number of tracks,
    // because the tests here look at texts, years and ids only.
    e.offsets = {150, 20000};
    e.seconds = 600;
    e.title = title;
    e.tracks = tracks;
    e.year = year;
    return e;
}

// Two entries share the Windows data file "a0toaf" of rock; "LIED" and "BAND" each occur
// in entries where the other does not.
QList<Entry> database() {
    return {entry("rock", "a5000001", "Band / Platte", {"Erstes", "Ein Lied"}, "1999"),
            entry("rock", "a5000002", "Band / Zweite", {"Nix"}, "2001"),
            entry("jazz", "b1000003", "Other / Sammlung", {"Lied im Jazz"}, "1999"),
            entry("rock", "c2000004", "Lied / Band ohne", {"Stille"}, "1987")};
}

TFreeDBTextQuery query(const QString &title, const QString &album, const QString &year,
                       const QString &discId) {
    TFreeDBTextQuery q;
    // A criterion is switched on by having a text, so a row passes {} for the ones it leaves out.
    q.inTitle = !title.isEmpty();
    q.inAlbum = !album.isEmpty();
    q.inYear = !year.isEmpty();
    q.inDiscId = !discId.isEmpty();
    q.title = title;
    q.album = album;
    q.year = year;
    q.discId = discId;
    // All categories are ticked unless a row replaces the list. Lower case matches the folder
    // names of the database.
    for (const QString &c : TSettingsRecord::SearchLokalFreeDB::categories())
        q.categories << c.toLower();
    return q;
}

QStringList texts(const QList<TFreeDBFound> &found) {
    QStringList t;
    for (const TFreeDBFound &f : found)
        t << f.text;
    return t;
}

} // namespace

class TestFreeDBTextSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void search_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<TFreeDBTextQuery>("q");
        QTest::addColumn<QStringList>("expected");
        for (const bool windows : {true, false}) {
            const QByteArray layout = windows ? "windows: " : "unix: ";
            // The return type is written out because a plain lambda would return by value, and the
            // values must be streamed into the row that Qt Test owns.
            const auto row = [&layout](const char *name) -> QTestData & {
                return QTest::newRow((layout + name).constData());
            };
            // The title is sought in the track titles and the album in the disc title. "Lied /
            // Band ohne" therefore fails in spite of having both words: its only track is
            // "Stille". The track line that matched is added to the text of the hit.
            row("title and album only in the same entry")
                << windows << query("lied", "BAND", {}, {})
                << QStringList{"[rock] - Band / Platte = TTITLE1=Ein Lied"};
            // The id is stored in lower case, so this row also checks that case is ignored.
            // Without a title criterion the text ends after the disc title.
            row("disc id") << windows << query({}, {}, {}, "B1000003")
                           << QStringList{"[jazz] - Other / Sammlung"};
            row("year in category order")
                << windows << query({}, {}, "1999", {})
                << QStringList{"[rock] - Band / Platte", "[jazz] - Other / Sammlung"};
            // Both conditions must hold in one entry: "Band / Platte" has the album word but is of
            // 1999.
            row("year and album") << windows << query({}, "band", "2001", {})
                                  << QStringList{"[rock] - Band / Zweite"};
            row("nothing") << windows << query("xyz", {}, {}, {}) << QStringList{};
        }
        TFreeDBTextQuery jazzOnly = query("LIED", {}, {}, {});
        // Rock also has a track with "Lied", which must not appear once only jazz is ticked.
        jazzOnly.categories = {"jazz"};
        QTest::newRow("only the ticked categories")
            << true << jazzOnly << QStringList{"[jazz] - Other / Sammlung = TTITLE0=Lied im Jazz"};
    }
    void search() {
        QFETCH(bool, windows);
        QFETCH(TFreeDBTextQuery, q);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), database(), windows));
        RecordingPrompter prompter;
        TFreeDBTextSearch search(dir.path(), windows ? FreeDBLayout::Windows : FreeDBLayout::Unix,
                                 prompter);
        // With an empty observer none of the callbacks is set, and the search has to run all the
        // same.
        const QList<TFreeDBFound> found = search.run(q, {});
        QCOMPARE(texts(found), expected);
        QVERIFY(prompter.shown.isEmpty());
        // Every record leads back to its entry.
        for (const TFreeDBFound &f : found) {
            // The position matters in the Windows layout, where the data file alone would not tell
            // which of its entries was hit.
            const QStringList preview = FreeDBPreviewOfFile(f.dataFile, f.position);
            QVERIFY(!preview.isEmpty());
            QVERIFY(preview.first().startsWith("DISCID="));
            // mid(7) drops "DTITLE=", so "Band / Platte" is looked for in "[rock] - Band /
            // Platte".
            QVERIFY2(f.text.contains(preview.at(1).mid(7)), qPrintable(preview.join('|')));
        }
    }

    // A file that cannot be opened (here: gone while the search runs) is told, the others
    // are still searched.
    void unreadableFileGoesOn() {
        QTemporaryDir dir;
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), database(), false));
        RecordingPrompter prompter;
        TFreeDBTextSearch search(dir.path(), FreeDBLayout::Unix, prompter);
        const QString gone = dir.filePath("rock/a5000001");
        TFreeDBTextSearch::Observer observer;
        // The callback for the first file comes before that file is opened, so the entry vanishes
        // just in time. Later calls try to remove it again, which does no harm.
        observer.file = [&](int, qint64, qint64) {
            QFile::remove(gone);
            return true;
        };
        const QList<TFreeDBFound> found = search.run(query({}, {}, "1999", {}), observer);
        QCOMPARE(texts(found), QStringList{"[jazz] - Other / Sammlung"});
        QCOMPARE(prompter.errors(), QStringList{"Fehler bei der Bearbeitung der Datei: " + gone});
    }

    void observerSeesProgressAndCancels() {
        QTemporaryDir dir;
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), database(), false));
        RecordingPrompter prompter;
        TFreeDBTextSearch search(dir.path(), FreeDBLayout::Unix, prompter);
        QStringList categories;
        QList<qint64> totals;
        int foundCount = 0;
        TFreeDBTextSearch::Observer observer;
        observer.category = [&](const QString &c) { categories << c; };
        observer.found = [&](const TFreeDBFound &, int count) { foundCount = count; };
        observer.file = [&](int, qint64 done, qint64 total) {
            // The first call comes in rock, when newage has added 0 files and rock 3 to the
            // estimate; that explains the + 3 at the end of the test.
            totals << total;
            // done is 0, 1 and 2 for the files in rock, so the search goes on; jazz's file comes
            // with 3 and stops it.
            return done < 3; // the first file after rock's three cancels
        };
        bool cancelled = false;
        // "19" is only part of a year: it matches 1999 and 1987 but not 2001.
        const QList<TFreeDBFound> found = search.run(query({}, {}, "19", {}), observer, &cancelled);
        QVERIFY(cancelled);
        // newage is empty; two of rock's three entries are of a 19xx year; jazz is next
        // after five empty categories.
        QCOMPARE(categories, (QStringList{"newage", "rock", "misc", "blues", "classical", "country",
                                          "data", "folk", "jazz"}));
        // Hits made before the cancel are kept, and the last count reported agrees with the list
        // returned.
        QCOMPARE(foundCount, 2);
        QCOMPARE(found.size(), 2);
        // The Unix layout adds each listed category's files to the guess per category.
        QCOMPARE(totals.first(), 11 * TFreeDBTextSearch::FilesPerCategoryGuess + 3);
    }

    void capStopsWithMessage() {
        QTemporaryDir dir;
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), database(), true));
        RecordingPrompter prompter;
        TFreeDBTextSearch search(dir.path(), FreeDBLayout::Windows, prompter);
        // Three of the four entries are of a 19xx year, so a cap of 2 really cuts the result.
        search.setMaxFound(2);
        const QList<TFreeDBFound> found = search.run(query({}, {}, "19", {}), {});
        QCOMPARE(found.size(), 2);
        QCOMPARE(prompter.errors(), QStringList{"Anzahl der gefundenen Einträge ist zu groß!\r"
                                                "Formulieren Sie Ihre Suchberiffe genauer!"});
    }

    void preview_data() {
        QTest::addColumn<QStringList>("entry");
        QTest::addColumn<QStringList>("expected");
        const QStringList head{"DISCID=a5000001", "DTITLE=Band / Platte", "DYEAR=1999",
                               "DGENRE=Rock"};
        // The preview ends at the first EXTD line; a title that comes after it is no longer taken.
        QTest::newRow("plain") << head + QStringList{"TTITLE0=Eins", "TTITLE1=Zwei",
                                                     "EXTD=", "TTITLE2=hinter EXT"}
                               << head + QStringList{"TTITLE0=Eins", "TTITLE1=Zwei"};
        // Long values are spread over several lines with the same key. They are joined without a
        // space, and the key is kept once.
        QTest::newRow("continued title")
            << head + QStringList{"TTITLE0=Ein sehr lan", "TTITLE0=ger Titel", "TTITLE1=Zwei"}
            << head + QStringList{"TTITLE0=Ein sehr langer Titel", "TTITLE1=Zwei"};
        // The whole key has to be compared: a test for the beginning "TTITLE1" would glue "b" to
        // "a".
        QTest::newRow("TTITLE1 then TTITLE10 are two titles")
            << QStringList{"TTITLE1=a", "TTITLE10=b"} << QStringList{"TTITLE1=a", "TTITLE10=b"};
        // The remaining titles keep their numbers, so TTITLE2 does not move up to take the place
        // of the dropped track.
        QTest::newRow("data track left out with its continuation")
            << QStringList{"TTITLE0=Eins", "TTITLE1=Data Track", "TTITLE1=, more", "TTITLE2=Drei"}
            << QStringList{"TTITLE0=Eins", "TTITLE2=Drei"};
        QTest::newRow("comments and other keys passed over")
            << QStringList{"# Track frame offsets:", "#\t150", "DISCID=x",
                           "PLAYORDER=", "DTITLE=A / B"}
            << QStringList{"DISCID=x", "DTITLE=A / B"};
    }
    void preview() {
        QFETCH(QStringList, entry);
        QFETCH(QStringList, expected);
        QCOMPARE(FreeDBPreviewLines(entry), expected);
    }

    void applyParse_data() {
        QTest::addColumn<QStringList>("preview");
        QTest::addColumn<QStringList>("expected"); // id, artist, album, year, genre, titles...
        // The id is turned to upper case, the year cut to four characters, and tracks are counted
        // from 1, so TTITLE0 becomes "[1] Eins".
        QTest::newRow("full") << QStringList{"DISCID=a5000001,b1", "DTITLE=Die Band / Die Platte",
                                             "DYEAR=19999",        "DGENRE=Rock",
                                             "TTITLE0=Eins",       "TTITLE1=Zwei"}
                              << QStringList{"A5000001,B1", "Die Band", "Die Platte", "1999",
                                             "Rock",        "[1] Eins", "[2] Zwei"};
        // The parser joins continued lines itself and does not rely on the preview having done so.
        // The disc title is split only after joining, which gives "Langes Album".
        QTest::newRow("continued disc title and track")
            << QStringList{"DTITLE=A / Langes Al", "DTITLE=bum", "TTITLE0=x", "TTITLE0=y",
                           "TTITLE1=z"}
            << QStringList{"", "A", "Langes Album", "", "", "[1] xy", "[2] z"};
        QTest::newRow("no separator: all artist")
            << QStringList{"DTITLE=Nur Text"} << QStringList{"", "Nur Text", "", "", ""};
    }
    void applyParse() {
        QFETCH(QStringList, preview);
        QFETCH(QStringList, expected);
        const TFreeDBDiscFields f = ParseFreeDBPreview(preview);
        // Five fixed fields come first, empty ones included, then the titles; an entry without
        // tracks thus gives exactly five strings.
        QCOMPARE((QStringList{f.discId, f.artist, f.album, f.year, f.genre} + f.titles), expected);
    }
};

QTEST_GUILESS_MAIN(TestFreeDBTextSearch)
#include "tst_freedbtextsearch.moc"
