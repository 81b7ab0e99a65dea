// The options window's program pages in the running program: the view switches and their
// boxes follow each other, and the overview's "Ordner" heading finds its page.
#include "app/application.h"
#include "core/helppages.h"
#include "core/ui/mainwindow.h"
#include "core/ui/optiondialog.h"
#include "encoding/optionview.h"
#include "encoding/ui/optionviewpanel.h"
#include "support/startedprogram.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

class TestOptionPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void viewSwitchesAndBoxes();
};

void TestOptionPages::viewSwitchesAndBoxes() {
    StartedProgram zelvanore;
    QVERIFY(zelvanore.start());
    TForm1 *window = zelvanore->mainWindow();
    TOption &options = zelvanore->optionDialog();

    // The tree's entries the overview's headings lead to.
    const QStringList sections{"Encoder", "Filter", "Schalter", "Normalisieren", "CD-ROM"};
    for (int i = 0; i < sections.size(); ++i)
        QCOMPARE(options.entryOf(sections.at(i)), OptionViewEntry(i));
    QCOMPARE(options.entryOf("Ordner"), OptionViewEntry(5));
    // Every page has a help page of its own, not only the overview of all options.
    for (int entry = 0; options.showEntry(entry); ++entry)
        QVERIFY2(HelpPages::fileOfOptionsPage(options.currentCaption()) !=
                     HelpPages::fileOfOptionsPage(QStringLiteral("keine solche Seite")),
                 qPrintable(options.currentCaption()));
    // Two pages more at the end leave it where it is.
    options.addPage("Neu 1", new QWidget);
    options.addPage("Neu 2", new QWidget);
    QCOMPARE(options.entryOf("Ordner"), 11);

    auto *overview = options.findChild<QCheckBox *>("cb_UebersichtView");
    auto *grid = options.findChild<QCheckBox *>("cbx_PSwitchGridlines");
    auto *statusOff = options.findChild<QCheckBox *>("chk_Statusbar_Off");
    QVERIFY(overview && grid && statusOff);
    options.refreshPages();
    QCOMPARE(overview->isChecked(), window->viewSwitch("MM_OptionView"));
    QCOMPARE(statusOff->isChecked(), !window->viewSwitch("MM_StatusBar"));

    // Box -> switch.
    overview->setChecked(!overview->isChecked());
    QCOMPARE(window->viewSwitch("MM_OptionView"), overview->isChecked());
    QCOMPARE(window->panel(TForm1::Panel::OptionView)->isVisibleTo(window), overview->isChecked());
    statusOff->setChecked(true);
    QVERIFY(!window->viewSwitch("MM_StatusBar"));
    QVERIFY(!window->statusBar()->isVisibleTo(window));

    // Menu -> box.
    window->action("MM_GridLines")->trigger();
    QCOMPARE(grid->isChecked(), window->viewSwitch("MM_GridLines"));
    window->action("MM_StatusBar")->trigger();
    QVERIFY(window->viewSwitch("MM_StatusBar"));
    QVERIFY(!statusOff->isChecked());

    // The tool-bar list applies its view at once.
    auto *toolbar = options.findChild<QComboBox *>("cbx_ToolBarCaptionView");
    QVERIFY(toolbar);
    toolbar->setCurrentIndex(4);
    QCOMPARE(window->toolBarView(), 4);
    QCOMPARE(zelvanore->settings().options.toolbarViewAs, 4);

    // The overview was built at start with its six sections.
    QCOMPARE(zelvanore->optionViewPanel()->topLevelItemCount(), 6);
    QVERIFY2(zelvanore.prompter.errors().isEmpty(),
             qPrintable(zelvanore.prompter.errors().join('\n')));
}

QTEST_MAIN(TestOptionPages)
#include "tst_optionpages.moc"
