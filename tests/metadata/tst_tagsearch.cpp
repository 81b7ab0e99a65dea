#include "metadata/genres.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"
#include "metadata/tagsearch.h"
#include "support/audiofixtures.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// "T:Love" is a title term; the letters name the fields: Title, Album, Interpret, Year,
// Genre, Comment.
QList<TagSearchTerm> termsOf(const QStringList &texts) {
    static const QString letters = QStringLiteral("TAIYGC");
    QList<TagSearchTerm> terms;
    for (const QString &text : texts)
        terms.append({TagSearchTerm::Field(letters.indexOf(text.at(0))), text.mid(2)});
    return terms;
}

// Option letters: c case, w whole words, n NOT, f file name, x no tag only.
TagSearchOptions optionsOf(const QStringList &terms, const QString &flags) {
    TagSearchOptions options;
    options.terms = termsOf(terms);
    options.caseSensitive = flags.contains(QLatin1Char('c'));
    options.wholeWords = flags.contains(QLatin1Char('w'));
    options.notText = flags.contains(QLatin1Char('n'));
    options.inFileName = flags.contains(QLatin1Char('f'));
    options.noTagOnly = flags.contains(QLatin1Char('x'));
    return options;
}

} // namespace

// The rules that make an MP3 file a hit of the tag search.
class TestTagSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rules_data();
    void rules();
    void filesOnDisk_data();
    void filesOnDisk();
};

void TestTagSearch::rules_data() {
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("tagKind");
    QTest::addColumn<QString>("v1Title");
    QTest::addColumn<QString>("v2Title");
    QTest::addColumn<QString>("v2Artist");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("hit");

    const QStringList love{"T:Love"};
    const QString file = QStringLiteral("track.mp3");
    QTest::newRow("plain match") << love << "" << 3 << "Love Song"
                                 << ""
                                 << "" << file << true;
    QTest::newRow("plain inside a word") << love << "" << 3 << "Lovers"
                                         << ""
                                         << "" << file << true;
    QTest::newRow("no match") << love << "" << 3 << "Hate"
                              << "Hate"
                              << "" << file << false;
    QTest::newRow("case ignored") << love << "" << 3 << "LOVE"
                                  << ""
                                  << "" << file << true;
    QTest::newRow("case respected") << love << "c" << 3 << "LOVE"
                                    << "LOVE"
                                    << "" << file << false;
    QTest::newRow("whole word at start") << love << "w" << 3 << "Love Song"
                                         << ""
                                         << "" << file << true;
    QTest::newRow("whole word in the middle") << love << "w" << 3 << "My Love Song"
                                              << ""
                                              << "" << file << true;
    QTest::newRow("whole word at the end") << love << "w" << 3 << "Sweet Love"
                                           << ""
                                           << "" << file << true;
    QTest::newRow("whole words: Lovers is no hit") << love << "w" << 3 << "Lovers"
                                                   << "Lovers"
                                                   << "" << file << false;
    QTest::newRow("whole words: only the first match counts") << love << "w" << 3 << "Lovers Love"
                                                              << ""
                                                              << "" << file << false;
    QTest::newRow("whole word of two words")
        << QStringList{"T:Love Song"} << "w" << 3 << "A Love Song"
        << ""
        << "" << file << true;
    QTest::newRow("whole word, case respected") << love << "wc" << 3 << "love song"
                                                << "love song"
                                                << "" << file << false;
    QTest::newRow("v1 lacks, v2 has") << love << "" << 3 << "Hate"
                                      << "Love"
                                      << "" << file << true;
    QTest::newRow("v1 has a non-word, v2 is not looked at") << love << "w" << 3 << "Lovers"
                                                            << "Love"
                                                            << "" << file << false;
    QTest::newRow("NOT: term missing") << love << "n" << 3 << "Hate"
                                       << "Hate"
                                       << "" << file << true;
    QTest::newRow("NOT: term present") << love << "n" << 3 << "Love"
                                       << ""
                                       << "" << file << false;
    QTest::newRow("NOT whole: other word") << love << "wn" << 3 << "Lovers"
                                           << ""
                                           << "" << file << true;
    QTest::newRow("NOT whole: the word") << love << "wn" << 3 << "Love Me"
                                         << ""
                                         << "" << file << false;
    const QStringList two{"T:Love", "I:Abba"};
    QTest::newRow("two terms: second one hits") << two << "" << 3 << "Hate"
                                                << ""
                                                << "Abba" << file << true;
    QTest::newRow("two terms: neither") << two << "" << 3 << "Hate"
                                        << ""
                                        << "Queen" << file << false;
    QTest::newRow("NOT, two terms: both present") << two << "n" << 3 << "Love"
                                                  << ""
                                                  << "Abba" << file << false;
    QTest::newRow("NOT, two terms: title missing") << two << "n" << 3 << "Hate"
                                                   << ""
                                                   << "Abba" << file << true;
    QTest::newRow("NOT, two terms: artist missing") << two << "n" << 3 << "Love"
                                                    << ""
                                                    << "Queen" << file << true;
    QTest::newRow("no tag is no hit") << love << "" << 0 << ""
                                      << ""
                                      << "" << file << false;
    QTest::newRow("NOT without a tag is no hit") << love << "n" << 0 << ""
                                                 << ""
                                                 << "" << file << false;
    QTest::newRow("file name counts without a tag") << love << "f" << 0 << ""
                                                    << ""
                                                    << ""
                                                    << "my love.mp3" << true;
    QTest::newRow("file name ignores case even with the case option") << love << "fc" << 0 << ""
                                                                      << ""
                                                                      << ""
                                                                      << "LOVE.mp3" << true;
    QTest::newRow("file name not asked for") << love << "" << 0 << ""
                                             << ""
                                             << ""
                                             << "love.mp3" << false;
    QTest::newRow("file name under NOT is still a hit") << love << "fn" << 3 << "Love"
                                                        << ""
                                                        << ""
                                                        << "love.mp3" << true;
    QTest::newRow("no term: every file") << QStringList() << "" << 0 << ""
                                         << ""
                                         << "" << file << true;
    QTest::newRow("no term, NOT: every file") << QStringList() << "n" << 3 << "x"
                                              << ""
                                              << "" << file << true;
    QTest::newRow("no-tag mode: no tag") << love << "x" << 0 << ""
                                         << ""
                                         << "" << file << true;
    QTest::newRow("no-tag mode: a tag") << love << "x" << 1 << "Love"
                                        << ""
                                        << "" << file << false;
    QTest::newRow("no-tag mode ignores the file name") << love << "xf" << 2 << ""
                                                       << ""
                                                       << ""
                                                       << "love.mp3" << false;
}

void TestTagSearch::rules() {
    QFETCH(QStringList, terms);
    QFETCH(QString, flags);
    QFETCH(int, tagKind);
    QFETCH(QString, v1Title);
    QFETCH(QString, v2Title);
    QFETCH(QString, v2Artist);
    QFETCH(QString, fileName);
    QFETCH(bool, hit);

    TTagRecord tags;
    tags.TagKind = quint8(tagKind);
    tags.V1Title = v1Title;
    tags.V2Title = v2Title;
    tags.V2Artist = v2Artist;
    QCOMPARE(TagSearchMatches(optionsOf(terms, flags), fileName, tags), hit);
}

void TestTagSearch::filesOnDisk_data() {
    QTest::addColumn<QString>("v1Title"); // empty: no ID3v1 tag
    QTest::addColumn<QString>("v2Title"); // empty: no ID3v2 tag
    QTest::addColumn<QString>("v1Genre"); // genre written by number into ID3v1
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("hit");

    QTest::newRow("v1 lacks, v2 has") << "Hate"
                                      << "Love Song"
                                      << "" << QStringList{"T:Love"} << "w" << true;
    QTest::newRow("v2 only, Lovers") << ""
                                     << "Lovers"
                                     << "" << QStringList{"T:Love"} << "w" << false;
    QTest::newRow("v1 only genre") << "Anything"
                                   << ""
                                   << "Rock" << QStringList{"G:rock"} << "" << true;
    QTest::newRow("no tag, no-tag mode") << ""
                                         << ""
                                         << "" << QStringList() << "x" << true;
    QTest::newRow("v1 tag, no-tag mode") << "Love"
                                         << ""
                                         << "" << QStringList() << "x" << false;
    QTest::newRow("no tag, term") << ""
                                  << ""
                                  << "" << QStringList{"T:Love"} << "" << false;
    QTest::newRow("no tag, name holds the term") << ""
                                                 << ""
                                                 << "" << QStringList{"T:sine"} << "f" << true;
}

void TestTagSearch::filesOnDisk() {
    QFETCH(QString, v1Title);
    QFETCH(QString, v2Title);
    QFETCH(QString, v1Genre);
    QFETCH(QStringList, terms);
    QFETCH(QString, flags);
    QFETCH(bool, hit);

    QTemporaryDir dir;
    const QString mp3 = AudioFixtures::makeMp3(dir.path(), QStringLiteral("sine.mp3"), 0.3);
    QVERIFY(!mp3.isEmpty());
    if (!v1Title.isEmpty()) {
        TID3v1 v1;
        v1.setTitle(v1Title);
        if (!v1Genre.isEmpty())
            v1.setGenreID(quint8(GenreIndexOf(v1Genre)));
        QVERIFY(v1.SaveToFile(mp3));
    }
    if (!v2Title.isEmpty()) {
        TID3v2 v2;
        v2.SetTitle(v2Title);
        QVERIFY(v2.SaveToFile(mp3));
    }
    TID3v1 v1;
    TID3v2 v2;
    QCOMPARE(TagSearchFileMatches(optionsOf(terms, flags), mp3, v1, v2), hit);
}

QTEST_GUILESS_MAIN(TestTagSearch)
#include "tst_tagsearch.moc"
