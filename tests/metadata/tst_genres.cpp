/*
 * Checks the lookup of genre numbers by name, the user's own genres and the sorted choice list
 * made from both. The fixed list holds 148 names whose position is their number, and 255 is the
 * answer for a name that is not in it. User genres live in a TUserGenres object that each test
 * fills through setList() before adding or editing, so no state passes between tests. The last
 * test takes that list from a settings file written into a temporary folder.
 */
#include "core/settingsfile.h"
#include "metadata/genres.h"
#include "support/audiofixtures.h"
#include "support/memorysecretstore.h"
#include "support/recordingprompter.h"

#include <QTemporaryDir>
#include <QtTest>

class TestGenres : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The unusual spellings "Psychadelic", "Bebob" and "A capella" are the names the lookup has to
    // know, so they must stay as they are. Case is ignored, but only a complete name matches:
    // "Roc" gives 255, not 17.
    void genreIndex_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << "Blues" << 0;
        QTest::newRow("ignores case") << "rock" << 17;
        QTest::newRow("upper case") << "ROCK" << 17;
        QTest::newRow("end of the standard 80") << "Hard Rock" << 79;
        QTest::newRow("AlternRock") << "AlternRock" << 40;
        QTest::newRow("Psychadelic") << "Psychadelic" << 67;
        QTest::newRow("Bebob") << "Bebob" << 85;
        QTest::newRow("A capella") << "A capella" << 123;
        QTest::newRow("Thrash Metal") << "Thrash Metal" << 144;
        QTest::newRow("last") << "Synthpop" << 147;
        QTest::newRow("unknown") << "Schlager" << 255;
        QTest::newRow("empty") << "" << 255;
        QTest::newRow("part of a name") << "Roc" << 255;
    }

    void genreIndex() {
        QFETCH(QString, name);
        QTEST(GenreIndexOf(name), "index");
    }

    void listHas148Names() {
        QCOMPARE(GenreNames().size(), 148);
        // If two entries were equal apart from case, one lookup result would have to serve two
        // positions, and one of the comparisons would fail.
        for (int i = 0; i < GenreNames().size(); ++i)
            QCOMPARE(GenreIndexOf(GenreNames()[i]), i); // no name twice
    }

    void addUserGenre_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("added");
        QTest::newRow("new genre") << "Schlager" << true;
        QTest::newRow("standard genre") << "Jazz" << false;
        QTest::newRow("standard in other case") << "jAZZ" << false;
        QTest::newRow("already there") << "Krautrock" << false;
        QTest::newRow("already there, other case") << "KRAUTROCK" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "   " << false;
    }

    void addUserGenre() {
        QFETCH(QString, text);
        QFETCH(bool, added);
        TUserGenres genres;
        // The one entry present beforehand lets the "already there" rows fail on the user's list,
        // while the "Jazz" rows fail on the fixed list. The size must then be 2 or still 1.
        genres.setList({QStringLiteral("Krautrock")});
        QCOMPARE(genres.AddUserGenre(text), added);
        QCOMPARE(genres.list().size(), added ? 2 : 1);
        if (added) {
            QCOMPARE(genres.list().last(), text);
            QCOMPARE(GenreIndexOf(text), 255); // a user genre is not a genre number
            QVERIFY(GenreChoiceList(genres).contains(text));
        }
    }

    void choiceListIsSorted() {
        TUserGenres genres;
        genres.setList({QStringLiteral("Zydeco"), QStringLiteral("Alpenrock")});
        const QStringList list = GenreChoiceList(genres);
        // 148 fixed names and two of the user's make 150. "Alpenrock" comes before "AlternRock" at
        // the third letter, which shows that user genres are sorted in and not appended.
        QCOMPARE(list.size(), 150);
        QCOMPARE(list.first(), QStringLiteral("A capella"));
        QCOMPARE(list.last(), QStringLiteral("Zydeco"));
        QVERIFY(list.indexOf(QStringLiteral("Alpenrock")) <
                list.indexOf(QStringLiteral("AlternRock")));
    }

    // Rows are matched to the list by position. With the single row "", "Eins" is emptied and
    // dropped, while "Zwei" and "Drei" have no row and stay. A row of blanks counts as empty, and
    // a fourth row has no entry to change.
    void editedRows_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("result");
        const QStringList three{"Eins", "Zwei", "Drei"};
        QTest::newRow("unchanged") << three << three;
        QTest::newRow("middle emptied")
            << QStringList{"Eins", "", "Drei"} << QStringList{"Eins", "Drei"};
        QTest::newRow("all emptied") << QStringList{"", " ", ""} << QStringList{};
        QTest::newRow("renamed and emptied") << QStringList{"", "Zwo", ""} << QStringList{"Zwo"};
        QTest::newRow("fewer rows keep the rest") << QStringList{""} << QStringList{"Zwei", "Drei"};
        QTest::newRow("extra rows ignored") << QStringList{"Eins", "Zwei", "Drei", "Vier"} << three;
    }

    void editedRows() {
        QFETCH(QStringList, rows);
        TUserGenres genres;
        genres.setList({"Eins", "Zwei", "Drei"});
        genres.applyEditedRows(rows);
        QTEST(genres.list(), "result");
    }

    // The list comes from the settings file's "UserDefGenre" section and goes back as it is.
    void takesListFromSettings() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(AudioFixtures::writeAll(
            dir.filePath(SettingsFile::fileName()),
            "[UserDefGenre]\r\nCount=2\r\nG1=Krautrock\r\nG2=Schlager\r\n"));
        RecordingPrompter prompter;
        MemorySecretStore secrets;
        // The folder is passed with a closing slash.
        const SettingsFile file(dir.path() + QLatin1Char('/'), prompter, secrets);
        TUserGenres genres;
        genres.setList(file.readEarly().userGenres);
        QCOMPARE(genres.list(), (QStringList{"Krautrock", "Schlager"}));
        // Refused although the case differs, so entries loaded through setList() count as
        // duplicates just like added ones.
        QVERIFY(!genres.AddUserGenre(QStringLiteral("schlager")));
        QVERIFY(genres.AddUserGenre(QStringLiteral("Polka-Punk")));
        QCOMPARE(genres.list(), (QStringList{"Krautrock", "Schlager", "Polka-Punk"}));
    }
};

QTEST_GUILESS_MAIN(TestGenres)
#include "tst_genres.moc"
