#include "filelist/columnfit.h"

#include <QTest>

class TestColumnFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fit_data();
    void fit();
};

using Widths = QList<int>;

void TestColumnFit::fit_data() {
    QTest::addColumn<Widths>("wanted");
    QTest::addColumn<Widths>("least");
    QTest::addColumn<int>("available");
    QTest::addColumn<Widths>("expected");

    // Columns: folder, name (both may shrink to 100), then three fixed ones.
    const Widths wanted{300, 250, 80, 90, 70};
    const Widths least{100, 100, 80, 90, 70};
    QTest::newRow("room to spare goes to the name")
        << wanted << least << 900 << Widths{300, 360, 80, 90, 70};
    QTest::newRow("exact fit") << wanted << least << 790 << wanted;
    // 140 too many: folder may give 200, name 150 -> shares 80 and 60.
    QTest::newRow("shrink in proportion") << wanted << least << 650 << Widths{220, 190, 80, 90, 70};
    QTest::newRow("down to the least widths")
        << wanted << least << 440 << Widths{100, 100, 80, 90, 70};
    QTest::newRow("too narrow: least widths, the view scrolls")
        << wanted << least << 300 << Widths{100, 100, 80, 90, 70};
    // 1 pixel too many split over two columns with equal room: rounding must not lose it.
    QTest::newRow("rounding keeps the sum")
        << Widths{201, 201, 50} << Widths{100, 100, 50} << 451 << Widths{201, 200, 50};
    QTest::newRow("least above wanted counts as wanted")
        << Widths{120, 120} << Widths{200, 100} << 200 << Widths{120, 100};
}

void TestColumnFit::fit() {
    QFETCH(Widths, wanted);
    QFETCH(Widths, least);
    QFETCH(int, available);
    QFETCH(Widths, expected);

    QCOMPARE(fitColumnWidths(wanted, least, available, 1), expected);
}

QTEST_APPLESS_MAIN(TestColumnFit)
#include "tst_columnfit.moc"
