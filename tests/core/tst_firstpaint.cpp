#include "core/ui/firstpaint.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

namespace {

class CountingWindow final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class TestFirstPaint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsOnceTheWindowWasPainted_data();
    void runsOnceTheWindowWasPainted();
    void notAfterTheWindowIsGone();
};

void TestFirstPaint::runsOnceTheWindowWasPainted_data() {
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("paintsBefore");
    QTest::newRow("shown") << true << 1;
    // Never painted (a start into the tray): the latest time lets it run anyway.
    QTest::newRow("hidden") << false << 0;
}

void TestFirstPaint::runsOnceTheWindowWasPainted() {
    QFETCH(bool, show);
    QFETCH(int, paintsBefore);
    CountingWindow window;
    window.resize(200, 100);
    if (show)
        window.show();
    int runs = 0;
    int paintsSeen = -1;
    // The latest time is far off for a shown window: only its paint can let it run early.
    runAfterFirstPaint(&window, show ? 60000 : 50, [&] {
        ++runs;
        paintsSeen = window.paints;
    });
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
    QVERIFY(paintsSeen >= paintsBefore);
    if (!show)
        QCOMPARE(paintsSeen, 0);
    // Once only: neither a later paint nor the latest time brings it back.
    window.update();
    QTest::qWait(100);
    QCOMPARE(runs, 1);
}

void TestFirstPaint::notAfterTheWindowIsGone() {
    int runs = 0;
    {
        CountingWindow window;
        runAfterFirstPaint(&window, 20, [&] { ++runs; });
    }
    QTest::qWait(80);
    QCOMPARE(runs, 0);
}

QTEST_MAIN(TestFirstPaint)
#include "tst_firstpaint.moc"
