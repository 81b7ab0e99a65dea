#include "core/orderedwork.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

class TestOrderedWork : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void takesEveryItemInOrder_data();
    void takesEveryItemInOrder();
    void worksSideBySide();
    void mapsResultsInOrder();
    void stopsWhenToldTo_data();
    void stopsWhenToldTo();
};

void TestOrderedWork::takesEveryItemInOrder_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("ahead");
    QTest::newRow("nothing") << 0 << 4 << 8;
    QTest::newRow("one thread") << 50 << 1 << 8;
    QTest::newRow("one item, four threads") << 1 << 4 << 8;
    QTest::newRow("four threads, one ahead") << 200 << 4 << 1;
    QTest::newRow("three threads, three ahead") << 500 << 3 << 3;
    QTest::newRow("more threads than items") << 5 << 8 << 256;
}

// Every item is worked once and taken once, in order, after its work; no item starts while
// `ahead` items before it are done and not taken.
void TestOrderedWork::takesEveryItemInOrder() {
    QFETCH(int, count);
    QFETCH(int, threads);
    QFETCH(int, ahead);
    std::vector<std::atomic<int>> worked(static_cast<size_t>(count));
    std::atomic<int> takenSoFar{0};
    std::atomic<int> tooEarly{0};
    std::vector<int> slots(size_t(ahead), -1);
    QList<int> takes;
    RunInOrder(
        count, threads, ahead,
        [&](int i) {
            if (i >= takenSoFar.load() + ahead)
                ++tooEarly;
            ++worked[size_t(i)];
            slots[size_t(i % ahead)] = i; // the slot is free: item i - ahead was taken
        },
        [&](int i) {
            QCOMPARE(worked[size_t(i)].load(), 1);
            QCOMPARE(slots[size_t(i % ahead)], i);
            takes << i;
            takenSoFar = i + 1;
        });
    QCOMPARE(int(takes.size()), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(takes.at(i), i);
        QCOMPARE(worked[size_t(i)].load(), 1);
    }
    QCOMPARE(tooEarly.load(), 0);
}

// Two items are worked at the same time: each waits for the other to begin.
void TestOrderedWork::worksSideBySide() {
    std::mutex mutex;
    std::condition_variable started;
    int running = 0;
    bool together = true;
    RunInOrder(
        2, 2, 2,
        [&](int) {
            std::unique_lock lock(mutex);
            ++running;
            started.notify_all();
            if (!started.wait_for(lock, std::chrono::seconds(20), [&] { return running == 2; }))
                together = false;
        },
        [](int) {});
    QVERIFY(together);
}

// Each result reaches its own item, however few slots hold them in between.
void TestOrderedWork::mapsResultsInOrder() {
    QStringList taken;
    MapInOrder<QString>(
        300, 4, 3, [](int i) { return QString::number(i * 7); },
        [&](int i, QString &&result) {
            QCOMPARE(result, QString::number(i * 7));
            taken << result;
        });
    QCOMPARE(int(taken.size()), 300);
}

void TestOrderedWork::stopsWhenToldTo_data() {
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("three threads") << 3;
}

// Once told to stop nothing more is taken, and work ends within `ahead` items of the last
// one taken.
void TestOrderedWork::stopsWhenToldTo() {
    QFETCH(int, threads);
    constexpr int ahead = 4;
    std::atomic<int> highestWorked{-1};
    QList<int> takes;
    RunInOrder(
        1000, threads, ahead,
        [&](int i) {
            int seen = highestWorked.load();
            while (i > seen && !highestWorked.compare_exchange_weak(seen, i)) {
            }
        },
        [&](int i) { takes << i; }, [&] { return takes.size() < 10; });
    QCOMPARE(int(takes.size()), 10);
    QCOMPARE(takes.last(), 9);
    QVERIFY2(highestWorked.load() < 10 + ahead, qPrintable(QString::number(highestWorked.load())));
}

QTEST_GUILESS_MAIN(TestOrderedWork)
#include "tst_orderedwork.moc"
