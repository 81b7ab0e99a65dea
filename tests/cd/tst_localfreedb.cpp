/*
 * Tests the search for a disc in a local FreeDB, from the offset comparison up to the questions
 * put to the user. A fixed set of discs is looked up in databases planted with entries that match
 * exactly, nearly, or only seem to. The lookup goes by disc id, while the intensive search reads
 * the .ndx index files, so the index has to be built first; initTestCase() does that once for each
 * layout, and most searches share the two databases. Tests that damage an index, remove folders or
 * cancel a build write a database of their own. The rest covers the index builder, its background
 * job, the line reader and data files larger than one read.
 */
#include "cd/freedbindex.h"
#include "cd/freedblinereader.h"
#include "cd/localfreedb.h"
#include "cd/xmcdentry.h"
#include "core/backgroundjob.h"
#include "core/statusline.h"
#include "support/freedbfixtures.h"
#include "support/recordingprompter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using FreeDBFixtures::Entry;

namespace {

// A disc as the drive would report it: its id, the start of each track in frames and the total
// length in seconds.
struct Disc {
    QString id;
    QList<qint32> offsets;
    int seconds;
    QString queryText() const {
        // Words in the order id, number of tracks, offsets, seconds: "exact" gives "0a0b0c03 3 150
        // 20000 40000 700".
        QStringList words{id, QString::number(offsets.size())};
        for (const qint32 o : offsets)
            words << QString::number(o);
        words << QString::number(seconds);
        return words.join(QLatin1Char(' '));
    }
    // The length stays in the list behind the offsets, as in 150, 20000, 40000, 700. Searches
    // therefore get the number of tracks separately and must not take it from the size of this
    // list.
    QList<qint32> discOffsets() const { return DiscOffsetsFromQueryText(queryText()); }
};

// The discs the tests look up, and the database entries planted for them.
const QHash<QString, Disc> &discs() {
    // Constant, so that discs()[name] can only look up and never adds an entry.
    static const QHash<QString, Disc> d{
        {"exact", {"0a0b0c03", {150, 20000, 40000}, 700}},
        // 3, 6 and 2 frames off: the 6 matches only because the tolerance grew to 8.
        {"tolerant", {"a5112203", {153, 10006, 20002}, 400}},
        {"eightOfTen",
         {"c0ffee0a", {150, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000}, 300}},
        {"sevenOfNine", {"d00d0009", {150, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000}, 200}},
        {"decoy", {"7f00aa03", {150, 30000, 60000}, 900}},
        // Under another id in the database, 40, 70 and 20 frames off.
        {"intensiveOnly", {"deadbe03", {150, 25000, 50000}, 800}},
        {"nowhere", {"01020303", {150, 5555, 7777}, 100}},
    };
    return d;
}

QList<Entry> plantedEntries() {
    const auto entry = [](const QString &category, const QString &id, QList<qint32> offsets,
                          const QString &title, bool blankLine = true) {
        Entry e;
        e.category = category;
        e.discId = id;
        e.offsets = offsets;
        // All entries claim 500 seconds, while the disc "exact" has 700 and is still found: the
        // length takes no part in the match.
        e.seconds = 500;
        e.title = title;
        // One title for each offset, so that an entry read back can be checked for its number of
        // tracks.
        for (int i = 0; i < offsets.size(); ++i)
            e.tracks << QStringLiteral("Lied %1").arg(i + 1);
        e.year = QStringLiteral("1999");
        e.blankLine = blankLine;
        return e;
    };
    // A copy of the disc's offsets. Two of the ten are moved far away, so exactly 8 of 10 still
    // match, which the lookup accepts.
    QList<qint32> ten = discs()["eightOfTen"].offsets;
    ten[8] = 80000;
    ten[9] = 90000;
    // Here two of nine are moved. That leaves 7 of 9, about 78 percent and just too few for the
    // lookup.
    QList<qint32> nine = discs()["sevenOfNine"].offsets;
    nine[7] = 70000;
    nine[8] = 80000;
    return {
        entry("rock", "0a0b0c03", {150, 20000, 40000}, QStringLiteral("Band / Platte")),
        entry("jazz", "a5112203", {150, 10000, 20000}, QStringLiteral("Trio / Nacht"), false),
        entry("classical", "c0ffee0a", ten, QStringLiteral("Orchester / Zehn")),
        entry("country", "d00d0009", nine, QStringLiteral("Fiedel / Neun")),
        // The first entry of the id is far off; the one in soundtrack is the disc.
        entry("blues", "7f00aa03", {150, 90000, 180000}, QStringLiteral("Falsch / Weit")),
        entry("soundtrack", "7f00aa03", {150, 30000, 60000}, QStringLiteral("Film / Musik")),
        entry("folk", "1234ab03", {190, 25070, 50020}, QStringLiteral("Chor / Lieder")),
        // Its first three offsets are the disc's, but it has four tracks.
        entry("misc", "9999ab04", {150, 25000, 50000, 70000}, QStringLiteral("Vier / Stücke")),
        entry("newage", "deadbe03", {150, 99000, 99999}, QStringLiteral("Klang / Fern")),
    };
}

QStringList categoriesOf(const QList<TLocalFreeDBMatch> &matches) {
    QStringList categories;
    for (const TLocalFreeDBMatch &m : matches)
        categories << m.category;
    return categories;
}

qint64 peakMemoryKb() {
    // On Linux ru_maxrss is in kilobytes. It is a high-water mark that never falls, so a
    // difference of two readings shows only growth beyond the earlier peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QStringList filesIn(const QString &folder) {
    // Folders are left out, so at the root of a database this lists the index files and would also
    // show a temporary file left behind.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(FreeDBLayout)

class TestLocalFreeDB : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Both databases live side by side under one temporary folder. They are shared, so a test must
    // not change them.
    QString folderOf(FreeDBLayout layout) const {
        return m_tmp.filePath(layout == FreeDBLayout::Windows ? "win" : "unix");
    }

    static void addLayoutRows(const char *name, const QString &disc, int slider,
                              const QStringList &expected) {
        // Adds the same case for both layouts. The values are streamed in the order layout, disc,
        // slider, expected, and the calling data function has to declare its columns in that
        // order.
        for (const FreeDBLayout layout : {FreeDBLayout::Windows, FreeDBLayout::Unix})
            QTest::addRow("%s %s", name, layout == FreeDBLayout::Windows ? "win" : "unix")
                << layout << disc << slider << expected;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_tmp.isValid());
        for (const FreeDBLayout layout : {FreeDBLayout::Windows, FreeDBLayout::Unix}) {
            QVERIFY(FreeDBFixtures::writeDatabase(folderOf(layout), plantedEntries(),
                                                  layout == FreeDBLayout::Windows));
            // The layout is also recognised from the files alone, before any index exists.
            QCOMPARE(DetectFreeDBLayout(folderOf(layout)), layout);
            QString error;
            // The index files built here are what intensiveSearch() and getLocalFreeDBInfo()
            // search later. No step callback is given, so nothing can cancel the build.
            QCOMPARE(TFreeDBIndexBuilder(folderOf(layout), layout).build({}, error),
                     TFreeDBIndexBuilder::Outcome::Done);
        }
    }

    // The tolerance rule on its own: the edge cases of the growing tolerance.
    void tolerance_data() {
        QTest::addColumn<QList<qint32>>("disc");
        QTest::addColumn<QList<qint32>>("entry");
        QTest::addColumn<qint32>("tolerance");
        QTest::addColumn<bool>("stopAtMiss");
        QTest::addColumn<int>("matched");
        // The tolerance starts at 5 and grows by each deviation that was accepted: 3 fits and
        // makes it 8, 6 fits and makes it 14, and 2 fits as well. With a fixed tolerance of 5 the
        // second offset would fail.
        QTest::newRow("3, 6, 2 off all match")
            << QList<qint32>{153, 1006, 2002} << QList<qint32>{150, 1000, 2000} << 5 << false << 3;
        // After 3 and 6 the tolerance is 14: 15 is out, 14 is in.
        QTest::newRow("grown to 14, 15 off")
            << QList<qint32>{153, 1006, 2015} << QList<qint32>{150, 1000, 2000} << 5 << false << 2;
        QTest::newRow("grown to 14, 14 below")
            << QList<qint32>{153, 1006, 1986} << QList<qint32>{150, 1000, 2000} << 5 << false << 3;
        // The same numbers in another order: 6 comes while the tolerance is still 5 and is missed.
        // Without stopAtMiss the count goes on, and the second offset, which is equal, gives 1.
        QTest::newRow("6 off first does not match")
            << QList<qint32>{156, 1000} << QList<qint32>{150, 1000} << 5 << false << 1;
        QTest::newRow("a miss stops the count")
            << QList<qint32>{156, 1000} << QList<qint32>{150, 1000} << 5 << true << 0;
        // The second offset is compared with 0 and is 1000 off, so a shorter entry loses matches
        // but is not read beyond its end.
        QTest::newRow("missing entry offsets count as 0")
            << QList<qint32>{150, 1000} << QList<qint32>{150} << 5 << false << 1;
        // The slider is turned into a starting tolerance: 455 - 150 is 305, which is just reached
        // at 4 and not at 3.
        QTest::newRow("slider 4 starts at 305")
            << QList<qint32>{455} << QList<qint32>{150} << IntensiveTolerance(4) << true << 1;
        QTest::newRow("slider 3 stops short of 305")
            << QList<qint32>{455} << QList<qint32>{150} << IntensiveTolerance(3) << true << 0;
    }
    void tolerance() {
        QFETCH(QList<qint32>, disc);
        QFETCH(QList<qint32>, entry);
        QFETCH(qint32, tolerance);
        QFETCH(bool, stopAtMiss);
        QFETCH(int, matched);
        // The third argument is the number of offsets to compare; here it is the whole list, as
        // these lists carry no length at their end.
        QCOMPARE(MatchingOffsets(disc, entry, int(disc.size()), tolerance, stopAtMiss), matched);
    }

    void queryText() {
        // The first two words, id and track count, are skipped. "x" becomes 0 and is not dropped,
        // because the offsets behind it would otherwise move to the wrong track.
        QCOMPARE(DiscOffsetsFromQueryText(QStringLiteral("7a0a4a03 3 150 21052 x 812")),
                 (QList<qint32>{150, 21052, 0, 812}));
    }

    // A5 is held by a0toa9, not by b0tobf; a name that is no range holds nothing.
    void windowsFileChoice_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("file");
        QTest::newRow("a5") << "a5001122"
                            << "a0toa9";
        QTest::newRow("upper case id") << "A9001122"
                                       << "a0toa9";
        QTest::newRow("b0") << "b0001122"
                            << "b0tobf";
        // The limits are hexadecimal: aa comes after a9 and before b0, so it falls into the gap
        // between two files.
        QTest::newRow("aa in no range") << "aa001122"
                                        << "";
        QTest::newRow("00") << "00112233"
                            << "00to00";
    }
    void windowsFileChoice() {
        QFETCH(QString, id);
        QFETCH(QString, file);
        QTemporaryDir dir;
        // Creates the category and in it a folder, "x", whose name is no range either.
        QVERIFY(QDir(dir.path()).mkpath("rock/x"));
        // The files stay empty, because the choice is made by name alone.
        for (const char *name : {"00to00", "a0toa9", "b0tobf", "readme"}) {
            QFile f(dir.filePath(QStringLiteral("rock/") + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Only the first two digits of the id decide which file could hold the entry.
        const QString found = TLocalFreeDB(dir.path(), FreeDBLayout::Windows)
                                  .windowsDataFile(QStringLiteral("rock"), id.left(2));
        QCOMPARE(QFileInfo(found).fileName(), file);
    }

    void lookup_data() {
        QTest::addColumn<FreeDBLayout>("layout");
        QTest::addColumn<QString>("disc");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QStringList>("expected");
        // The slider column is needed only because addLayoutRows() fills it; lookup() does not
        // fetch it.
        addLayoutRows("exact", "exact", 0, {"rock"});
        addLayoutRows("tolerant", "tolerant", 0, {"jazz"});
        addLayoutRows("8 of 10", "eightOfTen", 0, {"classical"});
        addLayoutRows("7 of 9", "sevenOfNine", 0, {});
        // Blues has an entry with the right id but only one matching offset of three. The lookup
        // must pass it over and still reach the one in soundtrack.
        addLayoutRows("same id far off", "decoy", 0, {"soundtrack"});
        // Newage holds an entry with this disc's own id, but just one of its three offsets fits.
        // The near entry in folk has another id, which a lookup by id cannot see.
        addLayoutRows("only by the index", "intensiveOnly", 0, {});
    }
    void lookup() {
        QFETCH(FreeDBLayout, layout);
        QFETCH(QString, disc);
        QFETCH(QStringList, expected);
        const Disc &d = discs()[disc];
        QList<TLocalFreeDBMatch> matches;
        QString error;
        // The id comes in upper case, while the database holds it in lower case.
        QVERIFY(
            TLocalFreeDB(folderOf(layout), layout)
                .lookup(d.id.toUpper(), d.discOffsets(), int(d.offsets.size()), matches, error));
        QCOMPARE(categoriesOf(matches), expected);
        QVERIFY(error.isEmpty());
    }

    void intensiveSearch_data() {
        QTest::addColumn<FreeDBLayout>("layout");
        QTest::addColumn<QString>("disc");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QStringList>("expected");
        addLayoutRows("exact", "exact", 0, {"rock"});
        addLayoutRows("tolerant", "tolerant", 0, {"jazz"});
        // The tolerance is 5 frames at slider 0, and folk's first offset is already 40 off.
        addLayoutRows("other id at 5 frames", "intensiveOnly", 0, {});
        // 80 frames: the folk entry, not the four-track one in misc nor the far one.
        addLayoutRows("other id at 80 frames", "intensiveOnly", 1, {"folk"});
        // Even with 305 frames the entry in blues stays out, since its second offset is 60000
        // frames away.
        addLayoutRows("far decoy even at 305", "decoy", 4, {"soundtrack"});
        // The intensive search is stricter than the lookup here: every offset has to match, so 8
        // of 10 give nothing.
        addLayoutRows("8 of 10 needs all", "eightOfTen", 0, {});
    }
    void intensiveSearch() {
        QFETCH(FreeDBLayout, layout);
        QFETCH(QString, disc);
        QFETCH(int, slider);
        QFETCH(QStringList, expected);
        const Disc &d = discs()[disc];
        QList<TLocalFreeDBMatch> matches;
        QString error;
        QStringList reported;
        // The callback gets the name of the category and continues the search by returning true.
        QVERIFY(TLocalFreeDB(folderOf(layout), layout)
                    .intensiveSearch(d.discOffsets(), int(d.offsets.size()),
                                     IntensiveTolerance(slider), matches, error,
                                     [&reported](const QString &c) {
                                         reported << c;
                                         return true;
                                     }));
        QCOMPARE(categoriesOf(matches), expected);
        // Every category is visited in order, also after a hit, because the same disc may be filed
        // in more than one.
        QCOMPARE(reported, FreeDBCategories());
        // The entry read back is the one the index line came from.
        for (const TLocalFreeDBMatch &m : std::as_const(matches)) {
            const TXmcdEntry entry = ParseXmcdEntry(m.lines);
            QCOMPARE(entry.genre, m.category);
            // The track count has to agree as well: misc has an entry that starts with the same
            // three offsets but goes on to a fourth.
            QCOMPARE(entry.titles.size(), d.offsets.size());
        }
    }

    // A found entry reads as the disc's texts; the choice lines count the entries' lines.
    void entryTexts() {
        const Disc &d = discs()["decoy"];
        TLocalFreeDBRequest request;
        // The remaining settings stay at their defaults; unlike getLocalFreeDBInfo(), this test
        // does not pick a layout through them.
        request.folder = folderOf(FreeDBLayout::Windows);
        request.discId = d.id.toUpper();
        request.queryText = d.queryText();
        request.trackCount = 3;
        RecordingPrompter prompter;
        QList<TLocalFreeDBMatch> matches = GetLocalFreeDBInfo(request, prompter);
        QCOMPARE(matches.size(), 1);
        QVERIFY(prompter.shown.isEmpty());
        const TXmcdEntry entry = ParseXmcdEntry(matches.first().lines);
        QCOMPARE(entry.artist, QStringLiteral("Film"));
        QCOMPARE(entry.album, QStringLiteral("Musik"));
        QCOMPARE(entry.year, QStringLiteral("1999"));
        QCOMPARE(entry.titles, (QStringList{"Lied 1", "Lied 2", "Lied 3"}));
        // The offsets come from the comment lines of the entry, so these must be part of the lines
        // that a match carries.
        QCOMPARE(entry.frameOffsets, d.offsets);

        // The match is doubled so that there is something to choose from. Only the category
        // differs, which keeps the line counts equal.
        matches << matches.first();
        matches.last().category = QStringLiteral("rock");
        // DTITLE, DYEAR, DGENRE and three titles come before EXTD.
        QCOMPARE(LocalFreeDBChoiceLines(matches),
                 (QStringList{"0 [soundtrack] Film / Musik", "6 [rock] Film / Musik"}));
    }

    // What the FreeDB action shows and asks, and what it finds.
    void getLocalFreeDBInfo_data() {
        QTest::addColumn<QString>("disc");
        QTest::addColumn<bool>("indexBuilt");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("shown");
        const QString noEntry =
            QStringLiteral("Keinen Eintrag in der FreeDB gefunden!\r\rAktivieren Sie eventuell die "
                           "FreeDB-Intensivsuche\rüber Index um ein Ergebisse zu erhalten.");
        const QString question =
            QStringLiteral("Keinen Eintrag in der FreeDB gefunden!\rSolle jetzt die Intesivsuche "
                           "durchgeführt werden? Längere Suchzeit!");
        // A hit by id ends the search without any message, and the user is not asked.
        QTest::newRow("found") << "tolerant" << false << true << "" << QStringList{"jazz"}
                               << QStringList{};
        // Without an index no question is asked; the message points to the intensive search
        // instead.
        QTest::newRow("no index") << "intensiveOnly" << false << true << "" << QStringList{}
                                  << QStringList{noEntry};
        // After a no, nothing more is shown: the question itself has already told that no entry
        // was found.
        QTest::newRow("declined") << "intensiveOnly" << true << false << "" << QStringList{}
                                  << QStringList{question};
        QTest::newRow("intensive finds") << "intensiveOnly" << true << true << ""
                                         << QStringList{"folk"} << QStringList{question};
        QTest::newRow("intensive finds nothing")
            << "nowhere" << true << true << "" << QStringList{}
            << QStringList{question, "Auch nach der Intensivsuche, wurde kein Eintrag in der "
                                     "FreeDB gefunden!"};
        // A missing database is reported at once, before either search, so the question never
        // comes although the index counts as built.
        QTest::newRow("no database")
            << "exact" << true << true << "/nonexistent/freedb" << QStringList{}
            << QStringList{"Locale FreeDB in \"/nonexistent/freedb\" "
                           "nicht gefunden!"};
    }
    void getLocalFreeDBInfo() {
        QFETCH(QString, disc);
        QFETCH(bool, indexBuilt);
        QFETCH(bool, answer);
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, shown);
        const Disc &d = discs()[disc];
        TLocalFreeDBRequest request;
        // An empty folder column stands for the shared Unix database, whose path is not spelt out
        // in the rows.
        request.folder = folder.isEmpty() ? folderOf(FreeDBLayout::Unix) : folder;
        request.settings.useWinFreeDB = false;
        request.settings.useUnixFreeDB = true;
        // The index files exist in any case; it is this setting that decides whether the intensive
        // search is offered.
        request.settings.freeDBIndexCreate = indexBuilt;
        // Slider position 1 allows 80 frames, enough for folk's deviations of 40, 70 and 20.
        request.settings.freeDBIntensivDiff = 1;
        request.discId = d.id.toUpper();
        request.queryText = d.queryText();
        request.trackCount = int(d.offsets.size());
        RecordingPrompter prompter;
        // The answer is only queued; rows that lead to no question leave it unused.
        prompter.yesNoAnswers << answer;
        RecordingStatus status;
        QCOMPARE(categoriesOf(GetLocalFreeDBInfo(request, prompter, &status)), expected);
        QStringList texts;
        for (const auto &s : std::as_const(prompter.shown))
            texts << s.text;
        QCOMPARE(texts, shown);
        // The status line names the category being searched, so it can be checked only where the
        // intensive search really ran: index present, question answered with yes, database there.
        if (indexBuilt && answer && folder.isEmpty() && disc != QLatin1String("tolerant"))
            QCOMPARE(status.texts, FreeDBCategories());
    }

    // The index lines of both layouts, field by field.
    void indexLines_data() {
        QTest::addColumn<FreeDBLayout>("layout");
        QTest::addColumn<QByteArray>("expected");
        // A line holds the data file, the id and then the offsets, each followed by #. Where no
        // blank comment line separates the offsets from the length, the length text becomes one
        // more field, as in the first line of each row.
        QTest::newRow("win") << FreeDBLayout::Windows
                             << QByteArray("a0toaf#a5112203#150#10000#20000#Disc length: 500 "
                                           "seconds\na0toaf#a6000002#150#9000#\n");
        // In the Unix layout the file name is the id itself, so the leading field with the data
        // file is missing.
        QTest::newRow("unix") << FreeDBLayout::Unix
                              << QByteArray("a5112203#150#10000#20000#Disc length: 500 "
                                            "seconds\na6000002#150#9000#\n");
    }
    void indexLines() {
        QFETCH(FreeDBLayout, layout);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        Entry a;
        a.category = QStringLiteral("jazz");
        a.discId = QStringLiteral("a5112203");
        a.offsets = {150, 10000, 20000};
        a.seconds = 500;
        // This entry lacks the separating line, the copy made below has it. Both start with a, so
        // in the Windows layout they land in the same file, a0toaf.
        a.blankLine = false;
        Entry b = a;
        b.discId = QStringLiteral("a6000002");
        b.offsets = {150, 9000};
        b.blankLine = true;
        const bool windows = layout == FreeDBLayout::Windows;
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), {a, b}, windows));
        QStringList steps;
        QString error;
        QCOMPARE(TFreeDBIndexBuilder(dir.path(), layout)
                     .build(
                         [&steps](qint64, qint64, const QString &text) {
                             steps << text;
                             return true;
                         },
                         error),
                 TFreeDBIndexBuilder::Outcome::Done);
        QFile index(dir.filePath("jazz.ndx"));
        QVERIFY(index.open(QIODevice::ReadOnly));
        QCOMPARE(index.readAll(), expected);
        for (const QString &category : FreeDBCategories())
            QVERIFY2(QFileInfo::exists(dir.filePath(category + ".ndx")), qPrintable(category));
        // A step is reported as category and data file, joined by a colon; cancelLeavesNoIndex()
        // relies on this form to stop at the right place.
        QVERIFY(steps.contains(windows ? "jazz:a0toaf" : "jazz:a5112203"));
        // One index per category, empty categories included, and nothing else at the root.
        QCOMPARE(filesIn(dir.path()).size(), FreeDBCategories().size());
    }

    // A cancel leaves no index of its own: none where there was none, the old one where
    // an earlier build was complete, and no temporary file either.
    void cancelLeavesNoIndex_data() {
        QTest::addColumn<bool>("earlierIndex");
        QTest::newRow("first build") << false;
        QTest::newRow("rebuild") << true;
    }
    void cancelLeavesNoIndex() {
        QFETCH(bool, earlierIndex);
        QTemporaryDir dir;
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), plantedEntries(), true));
        QString error;
        TFreeDBIndexBuilder builder(dir.path(), FreeDBLayout::Windows);
        QByteArray before;
        if (earlierIndex) {
            // This first build must succeed, because the bytes of its rock.ndx are what the
            // cancelled rebuild has to leave in place.
            QCOMPARE(builder.build({}, error), TFreeDBIndexBuilder::Outcome::Done);
            QFile rock(dir.filePath("rock.ndx"));
            QVERIFY(rock.open(QIODevice::ReadOnly));
            before = rock.readAll();
            QVERIFY(!before.isEmpty());
            // The database grows; a cancelled rebuild must not show the new entry.
            Entry more = plantedEntries().first();
            // The new id begins with 0a and so belongs in 01to0f, the file that the rebuild is
            // reading when it is stopped.
            more.discId = QStringLiteral("0a0b0c04");
            QFile data(dir.filePath("rock/01to0f"));
            QVERIFY(data.open(QIODevice::Append));
            data.write(FreeDBFixtures::entryText(more, true));
        }
        const QStringList filesBefore = filesIn(dir.path());
        QStringList steps;
        // Stops in the middle of "rock", after the earlier categories were written.
        const auto step = [&steps](qint64, qint64, const QString &text) {
            steps << text;
            // Returning false cancels. The first text that begins with "rock:0" is that of the
            // data file 01to0f.
            return !text.startsWith(QLatin1String("rock:0"));
        };
        QCOMPARE(builder.build(step, error), TFreeDBIndexBuilder::Outcome::Cancelled);
        // Jazz had been worked through before the stop, yet the next check finds no new file: an
        // index takes its place only when the whole build is complete.
        QVERIFY(steps.contains("jazz:a0toaf"));
        QCOMPARE(filesIn(dir.path()), filesBefore);
        if (earlierIndex) {
            QFile rock(dir.filePath("rock.ndx"));
            QVERIFY(rock.open(QIODevice::ReadOnly));
            // The names alone would not show a replaced index, so the bytes are compared too.
            QCOMPARE(rock.readAll(), before);
        }
    }

    // The job reports progress per data file and sets the flag when done.
    void indexJob() {
        QTemporaryDir dir;
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), plantedEntries(), false));
        RecordingPrompter prompter;
        QVERIFY(CanCreateFreeDBIndex(dir.path(), prompter));
        std::unique_ptr<WorkerJob> job = CreateFreeDBIndexJob(dir.path(), FreeDBLayout::Unix);
        QList<JobProgress> progress;
        connect(job.get(), &BackgroundJob::progressChanged,
                [&progress](const JobProgress &p) { progress << p; });
        // Starts as true so that the later check passes only if the signal really delivered false.
        bool ended = false, cancelled = true;
        connect(job.get(), &BackgroundJob::finished, [&](bool c) {
            ended = true;
            cancelled = c;
        });
        QVERIFY(job->start());
        // Keeps the event loop running while it waits, which the job's signals may need, and gives
        // up after two minutes.
        QTRY_VERIFY_WITH_TIMEOUT(ended, 120000);
        QVERIFY(!cancelled);
        QVERIFY(!progress.isEmpty());
        // In the Unix layout each entry is a file of its own, so the nine planted entries make
        // nine steps.
        QCOMPARE(progress.last().done, plantedEntries().size());
        QCOMPARE(progress.last().total, plantedEntries().size());
        TSettingsRecord::FreeDB settings;
        RecordingStatus status;
        // The job does not touch the settings; only this call, made after the job has ended,
        // switches the index on.
        QVERIFY(FinishFreeDBIndexJob(*job, cancelled, settings, prompter, &status));
        QVERIFY(settings.freeDBIndexCreate);
        QCOMPARE(status.texts,
                 QStringList{"Erzeugung der Indizes ist erfolgt und wird aktiviert."});
        QVERIFY(prompter.shown.isEmpty());

        // The same job is finished once more, this time as cancelled. That has to clear the flag
        // set a moment ago, so that an earlier success does not remain in the settings.
        QVERIFY(!FinishFreeDBIndexJob(*job, true, settings, prompter, &status));
        QVERIFY(!settings.freeDBIndexCreate);
        QCOMPARE(status.texts.last(), QStringLiteral("Erzeugung der Indizes wurde abgebrochen."));
    }

    void indexWithoutDatabase() {
        RecordingPrompter prompter;
        QVERIFY(!CanCreateFreeDBIndex(m_tmp.filePath("none"), prompter));
        // Two errors come in this order: first the path that was not found, then the general
        // message.
        QCOMPARE(prompter.errors(),
                 (QStringList{QStringLiteral("Locale FreeDB in \"%1\" nicht gefunden!")
                                  .arg(m_tmp.filePath("none")),
                              "Lokale FreeDB ist nicht installiert!"}));
    }

    // Damaged index lines are passed over; the good ones still find their entries; a
    // missing index file stops the search with its message; a line naming a file that
    // cannot be read stops it too.
    void damagedIndex_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("error");
        // Offsets of the disc "exact" with the file that holds it. In the rows below it shows that
        // the search goes on after a bad line.
        const QByteArray good = "01to0f#0a0b0c03#150#20000#40000#\n";
        // The bad lines have too few fields or too few offsets, consist of separators only, or
        // name a file outside the category, and the last one has no line end. Exactly one hit is
        // expected, so none of them may add another.
        QTest::newRow("junk around a good line")
            << QByteArray("\n#\n##\n###\nx\n01to0f\n../../etc/passwd#0a0b0c03#150#20000#40000#\n"
                          "01to0f#0a0b0c03#150#20000\n" +
                          good + QByteArray(9000, '#') + "\n\xff\xfe#\x01#150#20000#40000#")
            << QStringList{"rock"} << QString();
        // A data file that does not exist is passed over, unlike one that exists and cannot be
        // read.
        QTest::newRow("gone data file") << QByteArray("f0toff#0a0b0c03#150#20000#40000#\n" + good)
                                        << QStringList{"rock"} << QString();
        // A folder exists under that name but cannot be read as a file, and this ends the whole
        // search with an error.
        QTest::newRow("data file is a folder") << QByteArray("sub#0a0b0c03#150#20000#40000#\n")
                                               << QStringList{} << "kann nicht gelesen werden";
        QTest::newRow("missing index") << QByteArray() << QStringList{}
                                       << "Indexdatei \"rock.ndx\" nicht gefunden. Die Suche "
                                          "wird abgebrochen!";
    }
    void damagedIndex() {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), plantedEntries(), true));
        QString e;
        // A full build comes first, so every other category has a proper index and the result
        // depends on rock alone.
        QCOMPARE(TFreeDBIndexBuilder(dir.path(), FreeDBLayout::Windows).build({}, e),
                 TFreeDBIndexBuilder::Outcome::Done);
        QVERIFY(QDir(dir.path()).mkpath("rock/sub"));
        // Empty lines stand for an index that is missing altogether, not for an empty one.
        if (lines.isEmpty()) {
            QVERIFY(QFile::remove(dir.filePath("rock.ndx")));
        } else {
            QFile index(dir.filePath("rock.ndx"));
            // WriteOnly truncates, so the lines of the row replace the built index completely.
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write(lines);
        }
        const Disc &d = discs()["exact"];
        QList<TLocalFreeDBMatch> matches;
        QString found;
        const bool ok = TLocalFreeDB(dir.path(), FreeDBLayout::Windows)
                            .intensiveSearch(d.discOffsets(), 3, 5, matches, found);
        // The search has to succeed exactly in those rows that name no error.
        QCOMPARE(ok, error.isEmpty());
        QVERIFY2(found.contains(error), qPrintable(found));
        if (ok)
            QCOMPARE(categoriesOf(matches), expected);
    }

    // A category folder that is missing is passed over by the lookup and the index build.
    void missingCategory() {
        QTemporaryDir dir;
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), plantedEntries(), true));
        // Two different cases: blues remains as an empty folder, jazz is gone altogether.
        QVERIFY(QDir(dir.filePath("blues")).removeRecursively() && QDir(dir.path()).mkdir("blues"));
        QVERIFY(QDir(dir.filePath("jazz")).removeRecursively());
        QString error;
        QCOMPARE(TFreeDBIndexBuilder(dir.path(), FreeDBLayout::Windows).build({}, error),
                 TFreeDBIndexBuilder::Outcome::Done);
        QFile jazz(dir.filePath("jazz.ndx"));
        QVERIFY(jazz.open(QIODevice::ReadOnly));
        // The missing category still gets an index, an empty one. Without the file the intensive
        // search would stop with its message about a missing index.
        QCOMPARE(jazz.size(), 0);
        for (const QString name : {"tolerant", "exact"}) {
            const Disc &d = discs()[name];
            QList<TLocalFreeDBMatch> matches;
            QVERIFY(TLocalFreeDB(dir.path(), FreeDBLayout::Windows)
                        .lookup(d.id, d.discOffsets(), 3, matches, error));
            // "tolerant" was planted only in jazz and is lost with it; "exact" in rock is still
            // found. In both cases the lookup itself reports success.
            QCOMPARE(matches.size(), name == QLatin1String("exact") ? 1 : 0);
        }
    }

    // Lines of every shape: CR LF, a last line without end, a line far beyond the limit
    // (cut, its rest passed over), empty lines; seeking back to a line start.
    void lineReader() {
        QByteArray bytes = "eins\r\n\nzwei\n";
        // 300000 characters are far above the limit, and the last line has no line end.
        bytes += QByteArray(300000, 'x') + "\ndrei\nvier";
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        TFreeDBLineReader reader(buffer);
        QByteArrayView line;
        QList<QByteArray> lines;
        QList<qint64> positions;
        while (reader.next(line)) {
            // The view does not own its bytes, so each line is copied before the next call can
            // replace them.
            lines << line.toByteArray();
            positions << reader.linePosition();
        }
        QCOMPARE(lines, (QList<QByteArray>{"eins", "", "zwei",
                                           QByteArray(TFreeDBLineReader::MaxLineLength, 'x'),
                                           "drei", "vier"}));
        // Positions count the bytes of the file, not those handed out: "eins" with CR LF takes 6,
        // and the long line starting at 12 counts in full with its line end, 12 + 300000 + 1 =
        // 300013, although it was cut.
        QCOMPARE(positions, (QList<qint64>{0, 6, 7, 12, 300013, 300018}));
        QVERIFY(!reader.failed());
        // The reader is at the end by now, so this also checks that seeking makes it usable again.
        QVERIFY(reader.seek(7));
        QVERIFY(reader.next(line));
        QCOMPARE(line.toByteArray(), QByteArray("zwei"));
        QVERIFY(reader.seek(300013));
        QVERIFY(reader.next(line));
        QCOMPARE(line.toByteArray(), QByteArray("drei"));
    }

    // A data file of more than 2 GB (sparse: one endless line of zero bytes, then the
    // entry) is read through in pieces: the entry is found and the memory stays small.
    // The lookup searches a data file in chunks of 1 MiB: the entry is found wherever the
    // border between two chunks falls, and a "DISCID=" inside a line is no DISCID line.
    void lookupAcrossChunks_data() {
        QTest::addColumn<int>("cut"); // the border, relative to the start of the DISCID line
        // A positive cut lies behind the start of the line: 3 splits it into "DIS" and "CID=", 10
        // falls after the first three digits of the id. At -1 the line end just before it opens
        // the second chunk.
        QTest::newRow("in the head") << -40;
        QTest::newRow("before the line") << -1;
        QTest::newRow("at the line") << 0;
        QTest::newRow("in the key") << 3;
        QTest::newRow("in the id") << 10;
    }
    void lookupAcrossChunks() {
        QFETCH(int, cut);
        const Entry planted = plantedEntries().first();
        const QByteArray entry = FreeDBFixtures::entryText(planted, true);
        const qsizetype discIdAt = entry.indexOf("DISCID=");
        QVERIFY(discIdAt > 0);
        // The filler begins with the right id inside a comment line. Taking it for an entry would
        // make the lookup start at the wrong place.
        QByteArray filler = "#  DISCID=" + planted.discId.toLatin1() + "\n";
        // The DISCID line begins at length + discIdAt, which is 1 MiB - cut, so the border lies
        // cut bytes after its start.
        const qsizetype length = (1 << 20) - discIdAt - cut;
        // Each filler line has 80 bytes. Adding one only while more than 82 are missing leaves
        // between 3 and 82 for the last line, so its count of # can never become negative.
        while (length - filler.size() > 82)
            filler += "# " + QByteArray(77, 'x') + "\n";
        filler += QByteArray(length - filler.size() - 1, '#') + "\n";
        QCOMPARE(filler.size(), length);
        QTemporaryDir dir;
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), {}, true));
        QFile data(dir.filePath("rock/01to0f"));
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write(filler + entry);
        // Closed before the lookup, so that everything is written out when the file is opened
        // again by its name.
        data.close();
        const Disc &d = discs()["exact"];
        QList<TLocalFreeDBMatch> matches;
        QString error;
        QVERIFY(TLocalFreeDB(dir.path(), FreeDBLayout::Windows)
                    .lookup(d.id, d.discOffsets(), 3, matches, error));
        QCOMPARE(categoriesOf(matches), QStringList{"rock"});
        QCOMPARE(ParseXmcdEntry(matches.first().lines).album, QStringLiteral("Platte"));
    }

    void hugeDataFile() {
        QTemporaryDir dir;
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), {}, true));
        QFile data(dir.filePath("rock/01to0f"));
        QVERIFY(data.open(QIODevice::WriteOnly));
        // 2147487744 bytes, beyond what a signed 32-bit position can hold. The cast comes before
        // the shift because 2 << 30 would already overflow an int.
        const qint64 hole = (qint64(2) << 30) + 4096;
        // The file is enlarged without writing its content; where the system refuses this, the
        // test is skipped and does not fail.
        if (!data.resize(hole))
            QSKIP("no sparse file of 2 GB here");
        QVERIFY(data.seek(hole));
        // The line break ends the endless line of zero bytes; without it the entry would not begin
        // at the start of a line.
        data.write("\n" + FreeDBFixtures::entryText(plantedEntries().first(), true));
        data.close();
        // Taken after the file is written, so only the lookup can raise the peak.
        const qint64 memoryBefore = peakMemoryKb();
        const Disc &d = discs()["exact"];
        QList<TLocalFreeDBMatch> matches;
        QString error;
        QVERIFY(TLocalFreeDB(dir.path(), FreeDBLayout::Windows)
                    .lookup(d.id, d.discOffsets(), 3, matches, error));
        QCOMPARE(categoriesOf(matches), QStringList{"rock"});
        QCOMPARE(ParseXmcdEntry(matches.first().lines).album, QStringLiteral("Platte"));
        // 64 MiB is a small part of the 2 GiB file, so reading it whole, or keeping the endless
        // line in memory, would fail here.
        QVERIFY2(peakMemoryKb() - memoryBefore < 64 * 1024,
                 qPrintable(QString::number(peakMemoryKb() - memoryBefore)));
    }
};

// Gives the tests a QCoreApplication without a GUI; indexJob() needs its event loop. The .moc is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLocalFreeDB)
#include "tst_localfreedb.moc"
