// The help buttons of the windows: enabled only with help, F1 does what the button does, and
// the options window asks for the help of the page it shows.
#include "core/ui/helpbutton.h"
#include "core/ui/optiondialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestHelpButtons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void optionsWindowOpensThePageShown() {
        TSettingsRecord settings;
        TOption window(settings);
        window.addPage(QStringLiteral("Encoder"), new QLabel);
        window.addPage(QStringLiteral("Rippen"), new QLabel);
        auto *button = window.findChild<QPushButton *>(QStringLiteral("btn_Help"));
        QVERIFY(button);
        QVERIFY(!button->isEnabled());

        QStringList asked;
        window.setHelp([&asked](const QString &caption) { asked << caption; });
        QVERIFY(button->isEnabled());
        QVERIFY(window.showEntry(1));
        button->click();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.showEntry(0));
        QTest::keyClick(&window, Qt::Key_F1);
        QCOMPARE(asked, QStringList({"Rippen", "Encoder"}));
    }

    // Without help pages the button stays disabled and F1 does nothing.
    void noHelpNoButton() {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        QPushButton *button = AddHelpButton(&window, row, {});
        QVERIFY(!button->isEnabled());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_F1); // must not crash or call anything

        int opened = 0;
        QWidget other;
        auto *otherRow = new QHBoxLayout(&other);
        QPushButton *working = AddHelpButton(&other, otherRow, [&opened] { ++opened; });
        QVERIFY(working->isEnabled());
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTest::keyClick(&other, Qt::Key_F1);
        working->click();
        QCOMPARE(opened, 2);
    }
};

QTEST_MAIN(TestHelpButtons)
#include "tst_helpbuttons.moc"
