#include "core/markfilter.h"
#include "support/recordingprompter.h"

#include <QtTest>

namespace {
// Rows of seven column texts; marks as a set of row numbers.
class Rows final : public TFilterRowSource {
public:
    QList<QStringList> rows;
    QSet<int> marks;
    int clears = 0;
    int rowCount() const override { return int(rows.size()); }
    QString columnText(int row, int column) const override { return rows[row].value(column); }
    void setMarked(int row, bool marked) override {
        if (marked)
            marks.insert(row);
        else
            marks.remove(row);
    }
    void clearMarks() override {
        marks.clear();
        ++clears;
    }
};

Rows sampleRows() {
    Rows r;
    r.rows = {
        {"/music/live/", "Live at Home.mp3", "4.100", "128 CBR", "44.100", "Joint Stereo", "4:15"},
        {"/music/", "Oliver.mp3", "3.000", "192 VBR", "44.100", "Stereo", "3:05"},
        {"/music/", "olive live set.ogg", "2.000", "112 ABR", "48.000", "Stereo", "2:00"},
    };
    return r;
}
} // namespace

class TestMarkFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnRule_data();
    void columnRule();
    void marksRows_data();
    void marksRows();
    void keepsOrClearsOldMarks();
    void historyAndNothingFound();
    void kindChoice_data();
    void kindChoice();
    void kindsFromText();
    void popupStaysOnDesktop_data();
    void popupStaysOnDesktop();
};

void TestMarkFilter::columnRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("caseOn");
    QTest::addColumn<bool>("words");
    QTest::addColumn<bool>("matches");
    QTest::newRow("words, case off: word in any case") << "Live at Home.mp3"
                                                       << "live" << false << true << true;
    QTest::newRow("words, case off: inside a word") << "Oliver.mp3"
                                                    << "live" << false << true << false;
    QTest::newRow("words, case on: case differs") << "Live at Home.mp3"
                                                  << "live" << true << true << false;
    QTest::newRow("words, case on: exact word") << "Live at Home.mp3"
                                                << "Live" << true << true << true;
    QTest::newRow("case on, no words: inside a word") << "Oliver.mp3"
                                                      << "live" << true << false << true;
    QTest::newRow("case on, no words: case differs") << "Live.mp3"
                                                     << "live" << true << false << false;
    QTest::newRow("both off: inside a word") << "OLIVER.mp3"
                                             << "live" << false << false << true;
    QTest::newRow("not found") << "Home.mp3"
                               << "live" << false << false << false;
    QTest::newRow("word runs to the blank, extension included") << "Live at Home.mp3"
                                                                << "home" << false << true << false;
    QTest::newRow("later occurrence is a whole word") << "olive live set.ogg"
                                                      << "LIVE" << false << true << true;
    QTest::newRow("search with a blank as words") << "Live at Home.mp3"
                                                  << "live AT" << false << true << true;
    QTest::newRow("empty search never found") << "Live.mp3"
                                              << "" << false << false << false;
}

void TestMarkFilter::columnRule() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(bool, caseOn);
    QFETCH(bool, words);
    QFETCH(bool, matches);
    QCOMPARE(FilterTextMatches(text, search, caseOn, words, false), matches);
    QCOMPARE(FilterTextMatches(text, search, caseOn, words, true), !matches);
}

void TestMarkFilter::marksRows_data() {
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("words");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<QList<int>>("marked");
    QTest::newRow("live in File, whole words")
        << QList<int>{1} << "live" << true << false << QList<int>{0, 2};
    QTest::newRow("same with NOT") << QList<int>{1} << "live" << true << true << QList<int>{1};
    QTest::newRow("live anywhere in File")
        << QList<int>{1} << "live" << false << false << QList<int>{0, 1, 2};
    QTest::newRow("unticked column is not searched")
        << QList<int>{5} << "live" << false << false << QList<int>{};
    QTest::newRow("any ticked column marks the row")
        << QList<int>{0, 3} << "v" << false << false << QList<int>{0, 1};
    // NOT works per column: every row misses "Stereo" in the sampling rate column
    QTest::newRow("NOT over two columns: one miss marks")
        << QList<int>{4, 5} << "Stereo" << true << true << QList<int>{0, 1, 2};
}

void TestMarkFilter::marksRows() {
    QFETCH(QList<int>, columns);
    QFETCH(QString, search);
    QFETCH(bool, words);
    QFETCH(bool, invert);
    QFETCH(QList<int>, marked);
    Rows rows = sampleRows();
    TFilterRequest request;
    request.columns.fill(false);
    for (int c : columns)
        request.columns[std::size_t(c)] = true;
    request.search = search;
    request.wholeWords = words;
    request.invert = invert;
    QCOMPARE(ApplyFilterMarks(rows, request), int(marked.size()));
    QList<int> got = rows.marks.values();
    std::sort(got.begin(), got.end());
    QCOMPARE(got, marked);
}

void TestMarkFilter::keepsOrClearsOldMarks() {
    for (bool keep : {false, true}) {
        Rows rows = sampleRows();
        rows.marks = {1};
        TFilterRequest request;
        request.search = QStringLiteral("Home");
        request.keepOldMarks = keep;
        QCOMPARE(ApplyFilterMarks(rows, request), 1);
        QCOMPARE(rows.marks, keep ? QSet<int>({0, 1}) : QSet<int>({0}));
        QCOMPARE(rows.clears, keep ? 0 : 1);
    }
}

void TestMarkFilter::historyAndNothingFound() {
    Rows rows = sampleRows();
    RecordingPrompter prompter;
    QStringList history{QStringLiteral("Home")};
    TFilterRequest request;
    request.search = QStringLiteral("Home");
    QCOMPARE(RunFilterSet(rows, request, history, prompter), 1);
    QCOMPARE(history, QStringList{"Home"});
    QVERIFY(prompter.shown.isEmpty());

    request.search = QStringLiteral("Nirgends");
    QCOMPARE(RunFilterSet(rows, request, history, prompter), 0);
    QCOMPARE(history, (QStringList{"Nirgends", "Home"}));
    QCOMPARE(prompter.infos(), QStringList{"Keine Dateien die diese Bedingung erfüllen gefunden!"});
    QVERIFY(rows.marks.isEmpty());
}

void TestMarkFilter::kindChoice_data() {
    QTest::addColumn<QList<bool>>("boxes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<SoundKind>>("kinds");
    QTest::newRow("WAV and MP3") << QList<bool>{true, true, false, false, false, false}
                                 << "WAV, MP3" << QList<SoundKind>{WavFile, Mp3File};
    QTest::newRow("last box is MP4 and M4A")
        << QList<bool>{false, false, true, false, false, true} << "OGG, MP4, M4A"
        << QList<SoundKind>{OggFile, Mp4File, M4aFile};
    QTest::newRow("all") << QList<bool>{true, true, true, true, true, true}
                         << "WAV, MP3, OGG, WMA, AAC, MP4, M4A"
                         << QList<SoundKind>(SoundKinds.begin(), SoundKinds.end());
    QTest::newRow("none") << QList<bool>{false, false, false, false, false, false} << ""
                          << QList<SoundKind>{};
}

void TestMarkFilter::kindChoice() {
    QFETCH(QList<bool>, boxes);
    QFETCH(QString, text);
    QFETCH(QList<SoundKind>, kinds);
    std::array<bool, TSoundTypSelection::BoxCount> b{};
    for (int i = 0; i < TSoundTypSelection::BoxCount; ++i)
        b[std::size_t(i)] = boxes[i];
    TSoundTypSelection selection;
    // Until the first choice every kind is chosen.
    QCOMPARE(selection.kinds(), QList<SoundKind>(SoundKinds.begin(), SoundKinds.end()));
    QCOMPARE(selection.apply(b), text);
    QCOMPARE(selection.kinds(), kinds);
    QCOMPARE(selection.switches[6], boxes[5]);
    for (int i = 0; i < TSoundTypSelection::BoxCount; ++i)
        QCOMPARE(selection.box(i), boxes[i]);
}

void TestMarkFilter::kindsFromText() {
    QCOMPARE(SoundKindsFromText("wav,  MP4 ,XYZ, MP4"), (QList<SoundKind>{WavFile, Mp4File}));
    // the file list's rule: WAV takes AIFF (same kind), MP4 takes M4A, M4A alone not MP4
    QVERIFY(SoundKindChosen(M4aFile, {Mp4File}));
    QVERIFY(!SoundKindChosen(Mp4File, {M4aFile}));
    QVERIFY(SoundKindChosen(WavFile, {WavFile, Mp3File}));
    QVERIFY(!SoundKindChosen(OggFile, {WavFile, Mp3File}));
}

void TestMarkFilter::popupStaysOnDesktop_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("fits") << QPoint(100, 100) << QPoint(100, 100);
    QTest::newRow("right edge") << QPoint(900, 100) << QPoint(700, 100);
    QTest::newRow("bottom edge") << QPoint(100, 700) << QPoint(100, 550);
    QTest::newRow("corner") << QPoint(900, 700) << QPoint(700, 550);
    QTest::newRow("exactly fits") << QPoint(800, 618) << QPoint(800, 618);
}

void TestMarkFilter::popupStaysOnDesktop() {
    QFETCH(QPoint, at);
    QFETCH(QPoint, expected);
    QCOMPARE(SoundTypPopupPosition(at, QSize(200, 150), QRect(0, 0, 1000, 768)), expected);
}

QTEST_GUILESS_MAIN(TestMarkFilter)
#include "tst_markfilter.moc"
