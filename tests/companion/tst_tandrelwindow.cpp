// Tandrel's small window: no border, no task-bar entry, on the screen, the values it is told.
#include "companion/ui/tandrelwindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QtTest>

// The widgets are looked up by object name, so renaming one in the window makes findChild() return
// null and the test fail.
class TestTandrelWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsWhatItIsTold();
    void staysOnTheScreen();
};

void TestTandrelWindow::showsWhatItIsTold() {
    TTandrelWindow window;
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Window types share bits in Qt, so the type is masked out and compared whole; testing single
    // flags could also match a related type.
    QCOMPARE(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    auto *caption = window.findChild<QLabel *>(QStringLiteral("CaptionLabel"));
    auto *file = window.findChild<QLabel *>(QStringLiteral("lbl_FileName"));
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    QVERIFY(caption && file && bar);
    QCOMPARE(caption->text(), QStringLiteral("Aktion..."));
    window.showAtPointer();

    window.setCaption(QStringLiteral("Encode"));
    QCOMPARE(caption->text(), QStringLiteral("Encode"));
    // Byte counts beyond an int's range still give the right percentage.
    window.setProgress(3LL << 32, 4LL << 32);
    // Both counts have zero in their low 32 bits, so cutting them to int before dividing would
    // lose the 75.
    QCOMPARE(bar->value(), 75);
    // A total of zero must give 0 per cent and not divide by it.
    window.setProgress(1, 0);
    QCOMPARE(bar->value(), 0);

    const QString longName =
        QStringLiteral("/Musik/") + QString(300, QLatin1Char('x')) + QStringLiteral("/Ende.wav");
    window.setFileName(longName);
    QVERIFY(file->text().size() < longName.size());
    QVERIFY(file->text().contains(QChar(0x2026))); // shortened with an ellipsis
    // The label is shortened, so the tool tip is where the full path can still be read.
    QCOMPARE(file->toolTip(), longName);
}

void TestTandrelWindow::staysOnTheScreen() {
    TTandrelWindow window;
    // The far corner is the hardest place for a window that opens at the pointer, as it would
    // otherwise run off the screen.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    window.showAtPointer();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is left + width - 1, hence the + 1: on an area 1920 wide starting at 0 it
    // returns 1919, and a window 300 wide may start at 1620 at most.
    QVERIFY2(area.contains(window.frameGeometry().topLeft()) &&
                 window.x() + window.width() <= area.right() + 1,
             qPrintable(QStringLiteral("%1,%2").arg(window.x()).arg(window.y())));
}

QTEST_MAIN(TestTandrelWindow)
#include "tst_tandrelwindow.moc"
