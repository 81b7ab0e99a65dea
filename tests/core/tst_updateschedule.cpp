/*
 * Checks from a table of modes and ages whether an update check is due: the interval counts as
 * over on its last day, so day 7 is due in weekly mode and day 6 is not.
 */
#include "core/updateschedule.h"

#include <QtTest>

class TestUpdateSchedule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void due_data();
    void due();
};

void TestUpdateSchedule::due_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("expected");
    QTest::newRow("never") << 0 << 400 << false;
    QTest::newRow("every start, checked today") << 1 << 0 << true;
    QTest::newRow("weekly, 6 days") << 2 << 6 << false;
    QTest::newRow("weekly, 7 days") << 2 << 7 << true;
    QTest::newRow("monthly, 29 days") << 3 << 29 << false;
    QTest::newRow("monthly, 30 days") << 3 << 30 << true;
    QTest::newRow("quarterly, 89 days") << 4 << 89 << false;
    QTest::newRow("quarterly, 90 days") << 4 << 90 << true;
    // A mode outside the known values means no check, however long ago the last one was.
    QTest::newRow("unknown mode") << 9 << 400 << false;
}

void TestUpdateSchedule::due() {
    QFETCH(int, mode);
    QFETCH(int, daysAgo);
    QFETCH(bool, expected);
    const QDate today(2026, 12, 16);
    // A fixed day keeps the result independent of the clock.
    QCOMPARE(isUpdateCheckDue(mode, today.addDays(-daysAgo), today), expected);
}

QTEST_GUILESS_MAIN(TestUpdateSchedule)
#include "tst_updateschedule.moc"
