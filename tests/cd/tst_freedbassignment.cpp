#include "cd/freedbassignment.h"

#include <QTest>

namespace {

QStringList numbered(int count) {
    QStringList titles;
    for (int i = 1; i <= count; ++i)
        titles << QStringLiteral("[%1] Song %1").arg(i);
    return titles;
}

QStringList files(int count) {
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths << QStringLiteral("/m/f%1.mp3").arg(i);
    return paths;
}

QStringList titleTexts(const TFreeDBAssignment &a) {
    QStringList t;
    for (const auto &title : a.titles())
        t << title.text;
    return t;
}

QStringList fileNames(const TFreeDBAssignment &a) {
    QStringList t;
    for (const auto &file : a.files())
        t << file.name;
    return t;
}

} // namespace

class TestFreeDBAssignment : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void autoOffered_data() {
        QTest::addColumn<int>("titles");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("offered");
        QTest::newRow("six and six") << 6 << 6 << true;
        QTest::newRow("seven titles, six files") << 7 << 6 << false;
        QTest::newRow("five titles, six files") << 5 << 6 << false;
    }
    void autoOffered() {
        QFETCH(int, titles);
        QFETCH(int, files);
        QFETCH(bool, offered);
        TFreeDBAssignment a;
        a.setFiles(::files(files));
        QCOMPARE(a.setTitles(numbered(titles)), offered);
        QCOMPARE(a.canAutoAssign(), offered);
        QCOMPARE(a.autoAssign(), offered);
    }

    void autoPairsInOrder() {
        TFreeDBAssignment a;
        a.setFiles({"/m/b.mp3", "/x/a.mp3"});
        QVERIFY(a.setTitles({"[1] Eins", "[2] Zwei"}));
        QVERIFY(a.autoAssign());
        QCOMPARE(a.pairs(),
                 (QList<TFreeDBPair>{{"/m/b.mp3", "Eins", "1"}, {"/x/a.mp3", "Zwei", "2"}}));
        QVERIFY(a.files().isEmpty());
        QVERIFY(a.titles().isEmpty());
        QVERIFY(!a.canAutoAssign());
    }

    // Ticking keeps one entry per list; a hand-made pair ends the automatic assignment.
    void tickAndAssign() {
        TFreeDBAssignment a;
        a.setFiles(files(3));
        QVERIFY(a.setTitles(numbered(3)));
        a.tickFile(0, true);
        QVERIFY(!a.canAssign());
        a.tickTitle(1, true);
        a.tickFile(2, true); // unticks file 0
        QVERIFY(a.canAssign());
        QVERIFY(!a.files().at(0).ticked);
        a.tickTitle(1, false);
        QVERIFY(!a.canAssign());
        QVERIFY(!a.assign());
        a.tickTitle(1, true);
        QVERIFY(a.assign());
        QCOMPARE(a.pairs(), (QList<TFreeDBPair>{{"/m/f3.mp3", "Song 2", "2"}}));
        QCOMPARE(fileNames(a), (QStringList{"f1.mp3", "f2.mp3"}));
        QCOMPARE(titleTexts(a), (QStringList{"[1] Song 1", "[3] Song 3"}));
        QVERIFY(!a.canAssign());
        QVERIFY(!a.canAutoAssign());
        // Equal counts again do not bring it back.
        QVERIFY(!a.setTitles(numbered(2)));
    }

    void removeReturnsParts_data() {
        QTest::addColumn<QStringList>("titlesLeft");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("between 2 and 4")
            << QStringList{"[1] Song 1", "[2] Song 2", "[4] Song 4"}
            << QStringList{"[1] Song 1", "[2] Song 2", "[3] Song", "[4] Song 4"};
        QTest::newRow("at the end")
            << QStringList{"[1] Song 1"} << QStringList{"[1] Song 1", "[3] Song"};
        QTest::newRow("at the front")
            << QStringList{"[10] Zehn"} << QStringList{"[3] Song", "[10] Zehn"};
        QTest::newRow("empty list") << QStringList{} << QStringList{"[3] Song"};
    }
    void removeReturnsParts() {
        QFETCH(QStringList, titlesLeft);
        QFETCH(QStringList, expected);
        TFreeDBAssignment a;
        a.setFiles({"/m/c.mp3", "/m/a.mp3", "/n/b.mp3"});
        a.setTitles({"[3] Song"});
        a.tickFile(2, true);
        a.tickTitle(0, true);
        QVERIFY(a.assign());
        a.setTitles(titlesLeft);
        a.remove(0);
        QCOMPARE(titleTexts(a), expected);
        QVERIFY(a.pairs().isEmpty());
        // The file goes back sorted by name, with its own folder.
        QCOMPARE(fileNames(a), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
        QCOMPARE(a.files().at(1).folder, QStringLiteral("/n/"));
    }

    void editChangesPair() {
        TFreeDBAssignment a;
        a.setFiles({"/m/a.mp3"});
        a.setTitles({"[1] Alt"});
        QVERIFY(a.autoAssign());
        a.edit(0, "Neu", "7");
        a.edit(5, "x", "1"); // no such pair
        QCOMPARE(a.pairs(), (QList<TFreeDBPair>{{"/m/a.mp3", "Neu", "7"}}));
        a.remove(0);
        QCOMPARE(titleTexts(a), QStringList{"[7] Neu"});
    }
};

QTEST_GUILESS_MAIN(TestFreeDBAssignment)
#include "tst_freedbassignment.moc"
