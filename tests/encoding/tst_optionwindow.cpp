/*
 * Drives the options window the way a user would and checks both the controls and the records
 * behind them. Options holds the records, builds a TOption window over them and adds the encoder
 * pages, which write edits straight into those records. Table rows describe user steps and
 * expectations as short text commands, run by act and expect. A record changed from outside shows
 * in the controls only after a refresh or when the window is opened again, so tests prepare
 * records first and then call open.
 */
#include "core/ui/optiondialog.h"
#include "encoding/ui/encoderoptionpages.h"
#include "encoding/ui/savefoldergroup.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// "old" gives a default version. Any other word gives 3.100 of the new generation, and "mt" also
// sets multiThread; "new" is therefore the new generation without multi-threading.
TLameVersion version(const QString &kind) {
    TLameVersion v;
    if (kind == QLatin1String("old"))
        return v;
    v.major = 3;
    v.minor = 100;
    v.newGeneration = true;
    v.multiThread = kind == QLatin1String("mt");
    return v;
}

// The records an options window edits, and the window over them.
struct Options {
    TProfil profil;
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    TProgramFlags flags;
    // Declared after the records on purpose: members are destroyed in reverse order, so the window
    // goes before the records its pages refer to.
    std::unique_ptr<TOption> window;
    TEncoderOptionPages *pages = nullptr; // owned by the window

    explicit Options(const QString &build = QStringLiteral("old"), bool mp3Gain = true) {
        open(build, mp3Gain);
    }
    // Can be called again to replace the window over the same records, which keep their values.
    // Tests use this to show prepared records, to switch the build, or to check that edits
    // persist.
    void open(const QString &build = QStringLiteral("old"), bool mp3Gain = true) {
        // The old window is destroyed before the new one is built. Assigning the new one directly
        // would leave two windows over the same records for a moment.
        window.reset();
        window = std::make_unique<TOption>(settings);
        // Constructed with the window as its owner, so it is never deleted here, and an earlier
        // value of this pointer is dead after a second open().
        pages = new TEncoderOptionPages(
            *window, TOptionContext{profil, version(build), mp3Gain, settings, folders, flags});
    }

    template <typename W = QWidget> W *find(const QString &name) const {
        // A control of another type than W counts as missing too. qFatal ends the whole program,
        // so callers can use the result without a null check.
        W *w = window->findChild<W *>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    QString parameter() const {
        // Builds the command line for the "old" version whatever build the window was opened with.
        // The summary is required by the call and dropped.
        QStringList summary;
        return Get_LAME_Parameter(profil.lame, version(QStringLiteral("old")), summary);
    }
};

// Whether `w` shows once its page is on top (the stack hides the other pages).
bool shownOnPage(QWidget *w) {
    // Climbs to the widget that sits directly in the stack and asks whether `w` would be visible
    // if that one were shown. A control on the Filter page thus counts as shown while the Encoder
    // page is on top. The page itself has no ancestor to be measured against, so its own hidden
    // flag decides.
    QWidget *page = w;
    while (page->parentWidget() && !qobject_cast<QStackedWidget *>(page->parentWidget()))
        page = page->parentWidget();
    return w == page ? !w->isHidden() : w->isVisibleTo(page);
}

// One user step: "click NAME", "check NAME 0|1", "index NAME n", "value NAME n" or
// "type NAME text" (the text replaces what the field holds, key by key).
void act(const Options &o, const QString &step) {
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const QString name = step.section(QLatin1Char(' '), 1, 1);
    // Takes the rest of the line, blanks included, so "type ExpertLAMEEdit -V 0 --vbr-new" types
    // "-V 0 --vbr-new". A second blank after the name becomes part of the text.
    const QString arg = step.section(QLatin1Char(' '), 2);
    QWidget *w = o.find(name);
    // A user cannot operate a disabled control, so a step that tries is a mistake in the row or a
    // broken rule. The macro returns from act only, which is why the table tests ask
    // currentTestFailed after each step.
    QVERIFY2(w->isEnabled(), qPrintable(step + " on a disabled control"));
    if (verb == QLatin1String("click")) {
        qobject_cast<QAbstractButton *>(w)->click();
    } else if (verb == QLatin1String("check")) {
        auto *b = qobject_cast<QAbstractButton *>(w);
        // Clicks only when the state differs, so the step can be repeated without toggling back. A
        // click is used because setChecked would not emit clicked().
        if (b->isChecked() != (arg == QLatin1String("1")))
            b->click();
    } else if (verb == QLatin1String("index")) {
        qobject_cast<QComboBox *>(w)->setCurrentIndex(arg.toInt());
    } else if (verb == QLatin1String("value")) {
        if (auto *slider = qobject_cast<QSlider *>(w))
            slider->setValue(arg.toInt());
        else
            qobject_cast<QSpinBox *>(w)->setValue(arg.toInt());
    } else if (verb == QLatin1String("type")) {
        auto *edit = qobject_cast<QLineEdit *>(w);
        edit->selectAll();
        // Deletes the selected text even when there is nothing to type; "type EncodePathEdit "
        // with an empty text therefore clears the field.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, arg);
    } else {
        QFAIL(qPrintable("unknown step " + step));
    }
}

// One expectation: "enabled NAME 0|1", "shown NAME 0|1", "checked NAME 0|1",
// "value NAME n", "index NAME n", "count NAME n" or "text NAME text".
void expect(const Options &o, const QString &line) {
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    const QString name = line.section(QLatin1Char(' '), 1, 1);
    const QString arg = line.section(QLatin1Char(' '), 2);
    QWidget *w = o.find(name);
    // All results are compared as text. QString::number turns a bool into "0" or "1", matching the
    // flags in the expectation lines.
    QString actual;
    // The chain picks the reading by verb; what matches none of them is read as text, from a
    // label, a button or a line edit, in that order.
    if (verb == QLatin1String("enabled"))
        actual = QString::number(w->isEnabled());
    else if (verb == QLatin1String("shown"))
        actual = QString::number(shownOnPage(w));
    else if (verb == QLatin1String("checked"))
        actual = QString::number(qobject_cast<QAbstractButton *>(w)->isChecked());
    else if (verb == QLatin1String("value"))
        actual = QString::number(qobject_cast<QSlider *>(w) ? qobject_cast<QSlider *>(w)->value()
                                                            : qobject_cast<QSpinBox *>(w)->value());
    else if (verb == QLatin1String("index"))
        actual = QString::number(qobject_cast<QComboBox *>(w)->currentIndex());
    else if (verb == QLatin1String("count"))
        actual = QString::number(qobject_cast<QComboBox *>(w)->count());
    else if (auto *label = qobject_cast<QLabel *>(w))
        actual = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        actual = button->text();
    else
        actual = qobject_cast<QLineEdit *>(w)->text();
    QVERIFY2(actual == arg, qPrintable(line + " but is " + actual));
}

// Splits a row's text at semicolons and drops empty parts, but does not trim, so blanks meant for
// a "type" step survive. The conversion from UTF-8 is needed for texts such as "Ø 160 kbps".
QStringList steps(const char *text) {
    return QString::fromUtf8(text).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

// The slots create their own Options, so no test depends on what another one left in the records.
// A slot ending in _data fills the table for the slot of the same name.
class TestOptionWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frame();
    void pagePositions();
    void escapeCloses();
    void tallPageScrollsInsideTheScreen();
    void nodeAutoExpand_data();
    void nodeAutoExpand();
    void rules_data();
    void rules();
    void newGenerationSwitchesValuesOff();
    void parameterAfterEdits_data();
    void parameterAfterEdits();
    void expertFieldIsStored();
    void encodeFolder();
    void saveFolderRecords();
    void quickSaveFolder();
    void profileActions();
    void profileFields();
    void normalizeAndCut();
    void encoderCount();
};

void TestOptionWindow::frame() {
    Options o;
    QCOMPARE(o.window->windowTitle(), QStringLiteral("Optionen"));
    // Entries are numbered from 0 to 5 in the order of the captions below, and entryOf is the way
    // back from a caption to its number.
    QCOMPARE(o.window->entryCount(), 6);
    const QStringList captions{"Encoder",       "Filter",          "Schalter",
                               "Normalisieren", "Datei speichern", "Profile"};
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(o.window->entryOf(captions[i]), i);
    QCOMPARE(o.window->currentCaption(), QStringLiteral("Encoder"));

    QVERIFY(o.window->showEntry(2));
    QCOMPARE(o.window->currentCaption(), QStringLiteral("Schalter"));
    QCOMPARE(o.find<QLabel>("pnl_Title")->text(), QStringLiteral("Schalter"));
    QCOMPARE(o.window->currentPage()->objectName(), QStringLiteral("SchalterPage"));
    // 6 is one past the last entry. The call must report failure and leave the current page as it
    // is.
    QVERIFY(!o.window->showEntry(6));
    QCOMPARE(o.window->currentCaption(), QStringLiteral("Schalter"));

    // Choosing in the tree works like showEntry.
    auto *tree = o.find<QTreeWidget>("OptionTreeView");
    // Tree positions are not entry numbers: top-level item 2 is "Datei speichern", which is entry
    // 4, because some entries sit below others in the tree.
    tree->setCurrentItem(tree->topLevelItem(2));
    QCOMPARE(o.window->currentCaption(), QStringLiteral("Datei speichern"));
    QVERIFY(o.window->currentPage()->findChild<QWidget *>("EncodePathEdit"));
}

void TestOptionWindow::pagePositions() {
    Options o;
    auto *rip = new QWidget;
    rip->setObjectName(QStringLiteral("RipPage"));
    // The 2 is a position among the top-level items, where "Datei speichern" stood before. The new
    // page becomes entry 4 and pushes "Datei speichern" from 4 to 5, so an entry number must not
    // be kept across addPage; ask entryOf again.
    o.window->addPage(QStringLiteral("CD-ROM"), rip, nullptr, 2);
    QCOMPARE(o.window->entryOf(QStringLiteral("CD-ROM")), 4);
    QCOMPARE(o.window->entryOf(QStringLiteral("Datei speichern")), 5);
    QVERIFY(o.window->showEntry(4));
    QCOMPARE(o.window->currentPage(), rip);
    QCOMPARE(o.window->currentCaption(), QStringLiteral("CD-ROM"));
}

void TestOptionWindow::escapeCloses() {
    Options o;
    o.window->show();
    // The key is sent once the window is really on screen, so that the final check can tell a
    // closed window from one that never appeared.
    QVERIFY(QTest::qWaitForWindowExposed(o.window.get()));
    QTest::keyClick(o.window.get(), Qt::Key_Escape);
    QVERIFY(!o.window->isVisible());
}

// A page taller than the screen scrolls inside the window, and the window opens no larger
// than the screen, so its buttons stay reachable.
void TestOptionWindow::tallPageScrollsInsideTheScreen() {
    Options o;
    auto *tall = new QWidget;
    tall->setObjectName(QStringLiteral("TallPage"));
    auto *column = new QVBoxLayout(tall);
    const int screenHeight = o.window->screen()->availableGeometry().height();
    // Adds lines of at least 30 pixels until they reach twice the screen height. For 1080 pixels i
    // runs from 0 to 71, which makes 72 lines or 2160 pixels.
    for (int i = 0; i * 30 < screenHeight * 2; ++i) {
        auto *line = new QLabel(QStringLiteral("Zeile %1").arg(i));
        line->setMinimumHeight(30);
        column->addWidget(line);
    }
    o.window->addPage(QStringLiteral("Hoch"), tall);
    QVERIFY(o.window->showEntry(o.window->entryOf(QStringLiteral("Hoch"))));
    QCOMPARE(o.window->currentPage(), tall);
    o.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(o.window.get()));
    QVERIFY(o.window->height() <= screenHeight);
    // A scroll area keeps its widget inside a viewport, so the page's parent is the viewport and
    // the grandparent is the scroll area.
    auto *scroll = qobject_cast<QScrollArea *>(tall->parentWidget()->parentWidget());
    QVERIFY(scroll);
    // A maximum above 0 means that part of the page lies outside the viewport and can be scrolled
    // to.
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QVERIFY(o.find<QPushButton>("btn_Close")->geometry().bottom() < o.window->height());
}

void TestOptionWindow::nodeAutoExpand_data() {
    QTest::addColumn<bool>("autoExpand");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestOptionWindow::nodeAutoExpand() {
    QFETCH(bool, autoExpand);
    Options o;
    // Set after the window was built, so the window has to read the option when it is shown, not
    // when it is created.
    o.settings.options.nodeAutoExpand = autoExpand;
    auto *tree = o.find<QTreeWidget>("OptionTreeView");
    // Starts both rows from a closed tree; otherwise nodes that were open already could hide what
    // showing the window does.
    tree->collapseAll();
    o.window->show();
    QCOMPARE(tree->topLevelItem(0)->isExpanded(), autoExpand);
    o.window->hide();
}

// A row names the encoder build, the steps to perform and what the controls must then show. Steps
// run in order, and a control has to be enabled at the moment it is used, so the order within a
// row matters.
void TestOptionWindow::rules_data() {
    QTest::addColumn<QString>("build");
    QTest::addColumn<QStringList>("doing");
    QTest::addColumn<QStringList>("expected");

    // The window starts in variable mode with preset 3. A preset fixes the sliders and the quality
    // list, so both are disabled, and rows that want to move them choose preset 0 first.
    QTest::newRow("defaults") << "old" << QStringList()
                              << steps("checked VBRMode 1;index cbx_Presets 3;count cbx_Presets 8;"
                                       "value MinTrackBar 12;value MaxTrackBar 18;"
                                       "enabled MinTrackBar 0;enabled cbx_LameQual 0;"
                                       "index cbx_KlangMode 2;index cbx_LameQual 2;"
                                       "shown ExpertLAMEGroupBox 0;"
                                       "text lbl_VBRABRTrackBar 4 Qualität");
    // Preset 0 comes first because the check box is disabled under a variable preset. Constant
    // mode then clears and disables it, cuts the preset list from 8 entries to 2 and uses the
    // minimum slider as the one bitrate: position 12 is 128 kbit/s.
    QTest::newRow("constant mode")
        << "old" << steps("index cbx_Presets 0;check NewVBRRoutineCheckBox 1;click CBRMode")
        << steps("checked NewVBRRoutineCheckBox 0;enabled NewVBRRoutineCheckBox 0;"
                 "enabled FreeFormat 1;enabled MinBitrateIgnore 0;shown MaxTrackBar 0;"
                 "shown VBRABRTrackBar 0;count cbx_Presets 2;index cbx_Presets 0;"
                 "enabled cbx_LameQual 1;text lbl_MinTrackBar Bitrate: 128 kbit/s");
    // FreeFormat belongs to constant mode, so leaving that mode clears and disables it. Average
    // mode has 10 presets, and the second slider now holds a bitrate in kbps instead of a quality
    // step.
    QTest::newRow("average mode")
        << "old" << steps("click CBRMode;check FreeFormat 1;click ABRMode")
        << steps("checked FreeFormat 0;enabled FreeFormat 0;enabled NewVBRRoutineCheckBox 0;"
                 "enabled MinBitrateIgnore 1;shown MaxTrackBar 1;count cbx_Presets 10;"
                 "index cbx_Presets 0;value VBRABRTrackBar 160;"
                 "text lbl_VBRABRTrackBar Ø 160 kbps");
    QTest::newRow("variable quality caption")
        << "old" << steps("index cbx_Presets 0;value VBRABRTrackBar 7")
        << steps("text lbl_VBRABRTrackBar 7 Qualität;enabled NewVBRRoutineCheckBox 1;"
                 "enabled MinTrackBar 1;enabled cbx_LameQual 1");
    // The preset overrides the quality of 2 set just before and locks the sliders it has moved.
    // Position 9 is the best quality, as the command line gets 9 minus the position.
    QTest::newRow("variable preset moves sliders")
        << "old" << steps("index cbx_Presets 0;value VBRABRTrackBar 2;index cbx_Presets 5")
        << steps("value MinTrackBar 16;value MaxTrackBar 17;value VBRABRTrackBar 9;"
                 "enabled MinTrackBar 0;enabled MaxTrackBar 0;enabled VBRABRTrackBar 0;"
                 "enabled cbx_LameQual 0;enabled NewVBRRoutineCheckBox 0");
    // Preset 8 sets an average of 192 and locks it together with both limits.
    QTest::newRow("average preset CD")
        << "old" << steps("click ABRMode;index cbx_Presets 8")
        << steps("value MinTrackBar 13;value MaxTrackBar 18;value VBRABRTrackBar 192;"
                 "text lbl_VBRABRTrackBar Ø 192 kbps;enabled VBRABRTrackBar 0;"
                 "enabled MinTrackBar 0;enabled MaxTrackBar 0;enabled cbx_LameQual 0");
    // Preset 1 is the exception in average mode: the limits are locked, but the average stays
    // free, since it becomes the number after --preset.
    QTest::newRow("average preset with own bitrate")
        << "old" << steps("click ABRMode;index cbx_Presets 1")
        << steps("enabled VBRABRTrackBar 1;enabled MinTrackBar 0;value MinTrackBar 12");
    // Under this constant preset the quality is fixed while the bitrate slider stays usable; the
    // "insane" row further down relies on that.
    QTest::newRow("constant preset fixes quality")
        << "old" << steps("click CBRMode;index cbx_Presets 1")
        << steps("enabled cbx_LameQual 0;enabled MinTrackBar 1");
    // The slider moved last wins and takes the other one along: a minimum of 14 lifts the maximum
    // from 10 to 14.
    QTest::newRow("minimum above maximum")
        << "old" << steps("index cbx_Presets 0;value MaxTrackBar 10;value MinTrackBar 14")
        << steps("value MaxTrackBar 14;value MinTrackBar 14;"
                 "text lbl_MaxTrackBar Max. Bitrate: 160 kbit/s");
    // The same rule downwards: a maximum of 8 pulls the minimum from 12 to 8, which reads 64
    // kbit/s.
    QTest::newRow("maximum below minimum")
        << "old" << steps("index cbx_Presets 0;value MinTrackBar 12;value MaxTrackBar 8")
        << steps("value MinTrackBar 8;text lbl_MinTrackBar Min. Bitrate: 64 kbit/s");
    // The minimum of 3 lies below the new maximum of 10 and stays, while the average falls from
    // 160 to 48. In the next row the minimum of 12 lies above it, so the minimum follows to 10 and
    // the average keeps its 160.
    QTest::newRow("average maximum below average")
        << "old" << steps("click ABRMode;value MinTrackBar 3;value MaxTrackBar 10")
        << steps("value VBRABRTrackBar 48;text lbl_VBRABRTrackBar Ø 48 kbps;value MinTrackBar 3");
    QTest::newRow("average maximum below minimum")
        << "old" << steps("click ABRMode;value MinTrackBar 12;value MaxTrackBar 10")
        << steps("value MinTrackBar 10;value VBRABRTrackBar 160");
    QTest::newRow("old build offers everything")
        << "old" << QStringList()
        << steps("enabled cbx_MP3SwitchShortblocks 1;enabled cbx_AlleFilterAus 1;"
                 "enabled SchalterZ 1;enabled cbx_SwitchX 1;enabled cbx_MP3SwitchBitSave 1");
    // The new generation loses four controls. Bit saving remains usable and is disabled only in
    // the multi-thread row that follows.
    QTest::newRow("new generation")
        << "new" << QStringList()
        << steps("enabled cbx_MP3SwitchShortblocks 0;enabled cbx_AlleFilterAus 0;"
                 "enabled SchalterZ 0;enabled cbx_SwitchX 0;enabled cbx_MP3SwitchBitSave 1;"
                 "enabled SchalterY 1");
    QTest::newRow("multi-thread build")
        << "mt" << QStringList() << steps("enabled cbx_MP3SwitchBitSave 0;enabled SchalterZ 0");
    // The expert field takes the place of the bitrate and extra groups, and the filter and switch
    // pages are disabled as a whole. The button's caption names what the next click will do.
    QTest::newRow("expert on")
        << "old" << steps("click btn_ExpertLAME")
        << steps("shown ExpertLAMEGroupBox 1;shown BitrateGroupBox 0;shown ZusaetzlichGroupBox 0;"
                 "enabled FilterPage 0;enabled SchalterPage 0;"
                 "text btn_ExpertLAME Experten Eingabefeld deaktivieren");
    QTest::newRow("expert off again")
        << "old" << steps("click btn_ExpertLAME;click btn_ExpertLAME")
        << steps("shown ExpertLAMEGroupBox 0;shown BitrateGroupBox 1;shown ZusaetzlichGroupBox 1;"
                 "enabled FilterPage 1;enabled SchalterPage 1;"
                 "text btn_ExpertLAME Experten Eingabefeld aktivieren");
    // A width filter depends on its own main filter: switching on the high pass frees its width
    // box and field, and those of the low pass stay disabled.
    QTest::newRow("width filter needs its filter")
        << "old" << steps("check cbx_HighPassFilter 1")
        << steps("enabled cbx_HighPassWFilter 1;enabled Edit4 1;enabled cbx_LowPassWFilter 0;"
                 "enabled Edit6 0");
    // The switch clears the filters as well as disabling them, so no hidden tick remains in
    // effect.
    QTest::newRow("all filters off")
        << "old"
        << steps("check cbx_HighPassFilter 1;check cbx_HighPassWFilter 1;"
                 "check cbx_LowPassFilter 1;check cbx_AlleFilterAus 1")
        << steps("checked cbx_HighPassFilter 0;checked cbx_HighPassWFilter 0;"
                 "checked cbx_LowPassFilter 0;enabled cbx_HighPassFilter 0;enabled Edit3 0;"
                 "enabled cbx_HighPassWFilter 0;enabled cbx_LowPassFilter 0;enabled Edit5 0");
    // Turning the switch off makes the filters usable again but does not bring back ticks.
    QTest::newRow("filters back") << "old"
                                  << steps("check cbx_AlleFilterAus 1;check cbx_AlleFilterAus 0")
                                  << steps(
                                         "enabled cbx_HighPassFilter 1;enabled cbx_LowPassFilter 1;"
                                         "checked cbx_HighPassFilter 0");
    QTest::newRow("outputs beside sources by default")
        << "old" << QStringList()
        << steps("checked UseEAOrdner 1;enabled EncodePathEdit 0;enabled btn_EncodePath 0;"
                 "enabled cb_EncodeCreateSubordner 0");
    // The subfolder box can be ticked only while outputs go to a folder of their own. Returning to
    // the source folders has to untick it, or a disabled box would keep its value.
    QTest::newRow("outputs beside sources on")
        << "old"
        << steps("check UseEAOrdner 0;check cb_EncodeCreateSubordner 1;check UseEAOrdner 1")
        << steps("checked cb_EncodeCreateSubordner 0;enabled cb_EncodeCreateSubordner 0;"
                 "enabled EncodePathEdit 0;enabled btn_EncodePath 0");
    QTest::newRow("outputs beside sources off")
        << "old" << steps("check UseEAOrdner 0")
        << steps("enabled EncodePathEdit 1;enabled btn_EncodePath 1;"
                 "enabled cb_EncodeCreateSubordner 1;checked cb_EncodeCreateSubordner 0");
    // Erasing the sources forces the list box on and locks it. Switching it off, in the next row,
    // both unlocks and unticks the list box.
    QTest::newRow("erase sources") << "old" << steps("check FileEraseAfterEncodeCheckBox 1")
                                   << steps("checked cbx_PSwitchAfterEncodeEraseList 1;"
                                            "enabled cbx_PSwitchAfterEncodeEraseList 0");
    QTest::newRow("erase sources off")
        << "old"
        << steps("check FileEraseAfterEncodeCheckBox 1;check FileEraseAfterEncodeCheckBox 0")
        << steps("checked cbx_PSwitchAfterEncodeEraseList 0;"
                 "enabled cbx_PSwitchAfterEncodeEraseList 1");
    QTest::newRow("auto profile box")
        << "old" << steps("check AutoProfilCheckBox 1")
        << steps("enabled AutoRunProfilEdit 1;enabled btn_AutoRunProfil 1");
    QTest::newRow("auto profile box off")
        << "old" << QStringList()
        << steps("enabled AutoRunProfilEdit 0;enabled btn_AutoRunProfil 0;"
                 "enabled ed_QuickShellProfil 1");
}

void TestOptionWindow::rules() {
    QFETCH(QString, build);
    QFETCH(QStringList, doing);
    QFETCH(QStringList, expected);
    Options o(build);
    for (const QString &step : doing) {
        act(o, step);
        // A failed check inside act or expect ends that function alone. Without this return the
        // loop would go on from a wrong state and report follow-up errors.
        if (QTest::currentTestFailed())
            return;
    }
    for (const QString &line : expected) {
        expect(o, line);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestOptionWindow::newGenerationSwitchesValuesOff() {
    Options o;
    // These are values an older encoder allowed; they are put into the record before the window
    // opens for a build that does not offer them.
    o.profil.lame.cbx_MP3SwitchShortblocks = true;
    o.profil.lame.cbx_AlleFilterAus = true;
    o.profil.lame.SchalterZ = true;
    o.profil.lame.cbx_SwitchX = 3;
    o.profil.lame.cbx_MP3SwitchBitSave = true;
    o.open(QStringLiteral("mt"));
    QVERIFY(!o.find<QAbstractButton>("cbx_MP3SwitchShortblocks")->isChecked());
    QVERIFY(!o.find<QAbstractButton>("cbx_AlleFilterAus")->isChecked());
    QVERIFY(!o.find<QAbstractButton>("SchalterZ")->isChecked());
    QVERIFY(!o.find<QAbstractButton>("cbx_MP3SwitchBitSave")->isChecked());
    QCOMPARE(o.find<QComboBox>("cbx_SwitchX")->currentIndex(), 0);
    // The record is corrected along with the control, otherwise the old value could still reach
    // the command line.
    QCOMPARE(o.profil.lame.cbx_SwitchX, 0);
    QVERIFY(!o.profil.lame.SchalterZ);
    // The filters the switch had cleared stay usable again.
    QVERIFY(o.find("cbx_HighPassFilter")->isEnabled());

    // An encoder installed while the window is open brings its rules at once.
    Options older;
    act(older, QStringLiteral("check SchalterZ 1"));
    act(older, QStringLiteral("index cbx_SwitchX 2"));
    act(older, QStringLiteral("check cbx_MP3SwitchBitSave 1"));
    // "new" and not "mt", so the tick for bit saving must survive while the other two values are
    // cleared.
    older.pages->setLameVersion(version(QStringLiteral("new")));
    QVERIFY(!older.profil.lame.SchalterZ);
    QCOMPARE(older.profil.lame.cbx_SwitchX, 0);
    QVERIFY(older.profil.lame.cbx_MP3SwitchBitSave);
    expect(older, QStringLiteral("enabled SchalterZ 0"));
    expect(older, QStringLiteral("index cbx_SwitchX 0"));
    expect(older, QStringLiteral("enabled cbx_MP3SwitchBitSave 1"));
}

// Rows pair a series of edits with the complete command line, including the blank that ends it.
// The default preset 3 gives "--preset standard", and rows with a preset carry no -q.
void TestOptionWindow::parameterAfterEdits_data() {
    QTest::addColumn<QStringList>("doing");
    QTest::addColumn<QString>("parameter");
    QTest::newRow("defaults") << QStringList() << "--preset standard -m j --nohist ";
    QTest::newRow("insane") << steps("click CBRMode;index cbx_Presets 1;value MinTrackBar 18")
                            << "--preset insane -m j --nohist ";
    // Changing to constant mode drops the preset, so the bitrate is written out: position 15 gives
    // "-b 192". Quality index 0 gives "-q 0", whereas the untouched index 2 gives "-q 5" in the
    // rows without a preset.
    QTest::newRow("constant with switches")
        << steps("click CBRMode;value MinTrackBar 15;index cbx_LameQual 0;index cbx_KlangMode 5;"
                 "check cbx_HighPassFilter 1;value Edit3 5000;check cbx_MP3SwitchCRC 1;"
                 "index cbx_replaygain 3;index cbx_ResampeFRQ 8")
        << "-b 192 -q 0 -m m --noreplaygain --resample 44.1 --highpass 5000 -p --nohist ";
    // Slider position 0 stands for "-V 9", the lowest quality, and positions 1 and 18 are the ends
    // of the bitrate range, 8 and 320.
    QTest::newRow("variable without preset")
        << steps("index cbx_Presets 0;value VBRABRTrackBar 0;value MinTrackBar 1;"
                 "value MaxTrackBar 18")
        << "-v -V 9 -b 8 -B 320 -q 5 -m j --nohist ";
    // The average is set while no preset is chosen; preset 1 then leaves the 200 in place and
    // passes it on as "--preset 200".
    QTest::newRow("average own bitrate")
        << steps("click ABRMode;value VBRABRTrackBar 200;index cbx_Presets 1")
        << "--preset 200 -m j --nohist ";
    // Positions 8 and 16 become 64 and 224, while the average slider holds 128 directly.
    // MinBitrateIgnore adds "-F".
    QTest::newRow("average without preset")
        << steps("click ABRMode;value MinTrackBar 8;value MaxTrackBar 16;value VBRABRTrackBar 128;"
                 "check MinBitrateIgnore 1")
        << "-v --abr 128 -b 64 -B 224 -F -q 5 -m j --nohist ";
    // The doubled blank and the one at the end are typed as part of the text, and the result shows
    // them trimmed.
    QTest::newRow("expert text") << steps("click btn_ExpertLAME;type ExpertLAMEEdit  -V2 ")
                                 << "-V2 --nohist ";
    // The typed text stays in the field but has no effect once expert mode is off; the command
    // line comes from the pages again.
    QTest::newRow("expert off keeps the pages")
        << steps("click btn_ExpertLAME;type ExpertLAMEEdit -V2;click btn_ExpertLAME")
        << "--preset standard -m j --nohist ";
}

void TestOptionWindow::parameterAfterEdits() {
    QFETCH(QStringList, doing);
    QFETCH(QString, parameter);
    Options o;
    for (const QString &step : doing) {
        act(o, step);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(o.parameter(), parameter);
}

void TestOptionWindow::expertFieldIsStored() {
    Options o;
    act(o, QStringLiteral("click btn_ExpertLAME"));
    act(o, QStringLiteral("type ExpertLAMEEdit -V 0 --vbr-new"));
    // Expert mode is kept in two records: the settings hold the switch and the text, and the
    // profile holds the text as well. Both must follow the typing.
    QVERIFY(o.settings.lameCommandLine.enabled);
    QCOMPARE(o.settings.lameCommandLine.commandLine, QStringLiteral("-V 0 --vbr-new"));
    QCOMPARE(o.profil.lame.ExpertLAMEEdit, QStringLiteral("-V 0 --vbr-new"));

    // A window opened later shows the record as it was left.
    o.open();
    QVERIFY(shownOnPage(o.find("ExpertLAMEGroupBox")));
    QCOMPARE(o.find<QLineEdit>("ExpertLAMEEdit")->text(), QStringLiteral("-V 0 --vbr-new"));
    act(o, QStringLiteral("click btn_ExpertLAME"));
    QVERIFY(!o.settings.lameCommandLine.enabled);
}

void TestOptionWindow::encodeFolder() {
    Options o;
    // With toSaveNoUse set the path field would be disabled and the typing below would fail, so it
    // is cleared before the window opens.
    o.settings.options.toSaveNoUse = false;
    o.settings.options.ripOrdnerSyncToEncode = true;
    o.folders.encodeFolder = QStringLiteral("/home/u/Musik/");
    o.open();
    auto *edit = o.find<QLineEdit>("EncodePathEdit");
    QCOMPARE(edit->text(), QStringLiteral("/home/u/Musik/"));
    QSignalSpy changed(o.pages, &TEncoderOptionPages::encodeFolderChanged);

    act(o, QStringLiteral("type EncodePathEdit /srv/out"));
    // The record gets a closing slash, but the field keeps exactly what was typed, so the text
    // does not change under the user's cursor.
    QCOMPARE(o.folders.encodeFolder, QStringLiteral("/srv/out/"));
    QCOMPARE(o.folders.ripFolder, QStringLiteral("/srv/out/"));
    // The field is typed key by key and may signal on the way, so the test looks at the last
    // signal.
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("/srv/out/"));
    QCOMPARE(edit->text(), QStringLiteral("/srv/out"));

    act(o, QStringLiteral("type EncodePathEdit "));
    // An emptied field stays empty in the record. A slash added here would turn "no folder" into
    // the root folder.
    QCOMPARE(o.folders.encodeFolder, QString());
    QCOMPARE(changed.last().at(0).toString(), QString());

    QString askedAt;
    // Replaces the folder dialog, which would otherwise wait for a user. The function receives the
    // current folder as its starting point and returns the chosen one; an empty string means
    // cancelled.
    o.pages->setFolderChooser([&](const QString &start) {
        askedAt = start;
        return QStringLiteral("/media/usb/");
    });
    act(o, QStringLiteral("type EncodePathEdit /a/b/"));
    act(o, QStringLiteral("click btn_EncodePath"));
    QCOMPARE(askedAt, QStringLiteral("/a/b/"));
    QCOMPARE(edit->text(), QStringLiteral("/media/usb/"));
    QCOMPARE(o.folders.encodeFolder, QStringLiteral("/media/usb/"));

    // A cancelled folder dialog leaves the folder alone.
    o.pages->setFolderChooser([](const QString &) { return QString(); });
    act(o, QStringLiteral("click btn_EncodePath"));
    QCOMPARE(o.folders.encodeFolder, QStringLiteral("/media/usb/"));

    // Without the rip folder tied to it, the rip folder stays.
    o.settings.options.ripOrdnerSyncToEncode = false;
    act(o, QStringLiteral("type EncodePathEdit /x"));
    // Still the folder from the last change made while the two were tied together.
    QCOMPARE(o.folders.ripFolder, QStringLiteral("/media/usb/"));
}

void TestOptionWindow::saveFolderRecords() {
    Options o;
    QSignalSpy useEA(o.pages, &TEncoderOptionPages::useEAOrdnerChanged);
    QCheckBox ripSync;
    // The box lives outside the group, which is handed a pointer to it and then keeps its state in
    // step with UseEAOrdner.
    o.pages->saveFolderGroup()->setRipSyncBox(&ripSync);
    // Outputs go beside their sources by default, so there is no encode folder the rip folder
    // could be tied to.
    QVERIFY(!ripSync.isEnabled());

    act(o, QStringLiteral("check UseEAOrdner 0"));
    QVERIFY(!o.settings.options.toSaveNoUse);
    QVERIFY(ripSync.isEnabled());
    QCOMPARE(useEA.last().at(0).toBool(), false);

    // While the rip folder is tied to this folder, outputs cannot go beside their sources.
    o.settings.options.ripOrdnerSyncToEncode = true;
    // The option was written directly into the record, so the box is ticked by hand to match it.
    ripSync.setChecked(true);
    // The group cannot notice a change made directly in the settings; refresh makes it apply its
    // rules again.
    o.pages->saveFolderGroup()->refresh();
    QVERIFY(!o.find<QCheckBox>("UseEAOrdner")->isEnabled());
    o.settings.options.ripOrdnerSyncToEncode = false;
    o.pages->saveFolderGroup()->refresh();
    QVERIFY(o.find<QCheckBox>("UseEAOrdner")->isEnabled());
    act(o, QStringLiteral("check cb_EncodeCreateSubordner 1"));
    QVERIFY(o.flags.encodeCreateSubordner);

    act(o, QStringLiteral("check UseEAOrdner 1"));
    // One tick changes several things: the option is stored, the subfolder flag and the tie to the
    // rip folder end up off, and the outside box is unticked and locked.
    QVERIFY(o.settings.options.toSaveNoUse);
    QVERIFY(!o.flags.encodeCreateSubordner);
    QVERIFY(!o.settings.options.ripOrdnerSyncToEncode);
    QVERIFY(!ripSync.isChecked());
    QVERIFY(!ripSync.isEnabled());
    QCOMPARE(useEA.last().at(0).toBool(), true);

    act(o, QStringLiteral("check FileEraseAfterEncodeCheckBox 1"));
    QVERIFY(o.settings.options.eraseFilesAfterEncode);
    // Erasing is stored in the settings and in the profile, so both copies have to change
    // together.
    QVERIFY(o.profil.eraseFilesAfterEncode);
    QVERIFY(o.settings.options.eraseList);
    act(o, QStringLiteral("check FileEraseAfterEncodeCheckBox 0"));
    QVERIFY(!o.profil.eraseFilesAfterEncode);
    QVERIFY(!o.settings.options.eraseList);
    // Now that source files are kept, the list option is unlocked and can be chosen by itself.
    act(o, QStringLiteral("check cbx_PSwitchAfterEncodeEraseList 1"));
    QVERIFY(o.settings.options.eraseList);

    act(o, QStringLiteral("check EnCodeFileladenCheckBox 0"));
    QVERIFY(!o.settings.options.codeFilesLoad);
    act(o, QStringLiteral("check ProtokollCheck 1"));
    QVERIFY(o.settings.options.protokoll);
}

void TestOptionWindow::quickSaveFolder() {
    Options o;
    o.settings.options.toSaveNoUse = false;
    o.open();
    TSaveFolderGroup *group = o.pages->saveFolderGroup();
    QWidget *page = group->parentWidget();
    QWidget center;
    center.resize(800, 600);
    center.show();

    QString title;
    bool groupInside = false;
    bool ruleHeld = false;
    QString closeText;
    // showQuickSaveFolder blocks in a modal loop until its window closes. The timer is queued
    // beforehand and fires inside that loop, where it inspects the window and closes it. Findings
    // go into local variables and are checked after the call returns.
    QTimer::singleShot(0, [&] {
        QWidget *quick = QApplication::activeModalWidget();
        QVERIFY(quick);
        title = quick->windowTitle();
        // The window borrows the very same group from the page rather than building a second one,
        // so edits made here reach the same records.
        groupInside = group->window() == quick && group->isVisible();
        // The rules hold in the small window too.
        group->findChild<QAbstractButton *>("FileEraseAfterEncodeCheckBox")->click();
        ruleHeld = !group->findChild<QWidget *>("cbx_PSwitchAfterEncodeEraseList")->isEnabled();
        // Its own button closes the window, whatever the frame offers.
        if (auto *close = quick->findChild<QPushButton *>("btn_QuickSaveClose")) {
            closeText = close->text();
            close->click();
        } else {
            // Without this way out a missing button would leave the modal loop running forever.
            // The fault then shows as an empty closeText.
            quick->close();
        }
    });
    o.pages->showQuickSaveFolder(&center);

    QCOMPARE(title, QStringLiteral("Quick \"Datei Speichern in ...\""));
    QVERIFY(groupInside);
    QVERIFY(ruleHeld);
    QCOMPARE(closeText, QStringLiteral("Schließen"));
    QVERIFY(o.settings.options.eraseList);
    // The group has to return to its page, at the top of the layout and visible; otherwise the
    // page would be missing it afterwards.
    QCOMPARE(group->parentWidget(), page);
    QCOMPARE(page->layout()->indexOf(group), 0);
    QVERIFY(!group->isHidden());
}

void TestOptionWindow::profileActions() {
    Options o;
    const QString path = QStringLiteral("/home/u/Profile/Sprache.zvs");
    int saves = 0;
    // Takes the load action first and the save action second. Both return the path of the profile,
    // and an empty path means there is no new name to show.
    o.window->setProfileActions(
        [&] {
            // What a load does to the record: the window has to show it.
            o.profil.lame.setBitrateMode(LameBitrateMode::Constant);
            o.profil.lame.MinTrackBar = 8;
            return path;
        },
        [&] {
            ++saves;
            return QString();
        });
    auto *label = o.find<QLabel>("lbl_ProfilName");
    const QString before = label->text();

    o.find<QAction>("Profilspeichern")->trigger();
    QCOMPARE(saves, 1);
    // The save action returned an empty path, so the label keeps its text.
    QCOMPARE(label->text(), before);

    o.find<QAction>("Profilladen")->trigger();
    QCOMPARE(label->text(), profileLabelText(path));
    QCOMPARE(label->toolTip(), profileLabelText(path));
    // The load action wrote to the record alone. Mode, slider and the hidden maximum slider show
    // that the window reread the record and applied the rules of constant mode again.
    QVERIFY(o.find<QAbstractButton>("CBRMode")->isChecked());
    QCOMPARE(o.find<QSlider>("MinTrackBar")->value(), 8);
    QVERIFY(!shownOnPage(o.find("MaxTrackBar")));
}

void TestOptionWindow::profileFields() {
    Options o;
    o.folders.profileFolder = QStringLiteral("/home/u/Profile/");
    o.open();
    QStringList asked;
    // Stands in for the file dialog and logs title and start folder in pairs, so value(0) is the
    // title and value(1) the folder.
    o.pages->setProfileFileChooser([&](const QString &title, const QString &start) {
        asked << title << start;
        return QStringLiteral("/home/u/Profile/Laut.zvs");
    });
    act(o, QStringLiteral("check AutoProfilCheckBox 1"));
    QVERIFY(o.settings.options.autoProfil);
    act(o, QStringLiteral("click btn_AutoRunProfil"));
    // No auto profile is set yet, so the search starts in the profile folder.
    QCOMPARE(asked, (QStringList{"Profil laden...", "/home/u/Profile/"}));
    QCOMPARE(o.folders.autoProfile, QStringLiteral("/home/u/Profile/Laut.zvs"));

    act(o, QStringLiteral("type ed_QuickShellProfil /tmp/q/Schnell.zvs"));
    QCOMPARE(o.folders.quickEncodeProfile, QStringLiteral("/tmp/q/Schnell.zvs"));
    // Emptied so that position 1 belongs to the next call.
    asked.clear();
    act(o, QStringLiteral("click btn_QuickShellProfil"));
    // With a file already entered the search starts in that file's folder: "/tmp/q/Schnell.zvs"
    // gives "/tmp/q".
    QCOMPARE(asked.value(1), QStringLiteral("/tmp/q"));
    QCOMPARE(o.folders.quickEncodeProfile, QStringLiteral("/home/u/Profile/Laut.zvs"));

    act(o, QStringLiteral("check AutoProfilCheckBox 0"));
    QVERIFY(!o.settings.options.autoProfil);
    QVERIFY(!o.find("AutoRunProfilEdit")->isEnabled());
}

void TestOptionWindow::normalizeAndCut() {
    Options o;
    o.profil.norm.UseMp3Gain = true;
    o.open(QStringLiteral("old"), false);
    // Opening without mp3gain clears the option in the record itself, not just the tick on the
    // page.
    QVERIFY(!o.profil.norm.UseMp3Gain);
    QVERIFY(!o.find<QAbstractButton>("cbx_UseMP3Gain")->isChecked());
    QVERIFY(!o.find("cbx_UseMP3Gain")->isEnabled());

    o.open(QStringLiteral("old"), true);
    // mp3gain is available again, but the earlier choice was cleared in the record, so it has to
    // be ticked anew.
    act(o, QStringLiteral("check cbx_UseMP3Gain 1"));
    QVERIFY(o.profil.norm.UseMp3Gain);
    QVERIFY(o.find<QAbstractButton>("rb_Gain_NormTrack")->isChecked());
    act(o, QStringLiteral("click rb_Gain_NormAlbum"));
    // The three gain modes are separate flags in the record, of which exactly one may be set;
    // choosing one must clear the others.
    QVERIFY(o.profil.norm.Gain_NormAlbum);
    QVERIFY(!o.profil.norm.Gain_NormTrack);
    QVERIFY(!o.profil.norm.Gain_NormNormal);
    act(o, QStringLiteral("value ed_GainKonst -5"));
    QCOMPARE(o.profil.norm.Gain_NormNormalKonst, -5);
    // Set directly because the "value" step handles QSlider and QSpinBox, and a QDoubleSpinBox is
    // neither.
    o.find<QDoubleSpinBox>("ed_Gain_Float")->setValue(92.5);
    QCOMPARE(o.profil.norm.Gain_ManualValue, 92.5);

    act(o, QStringLiteral("check cbx_Norm 1"));
    act(o, QStringLiteral("value NormTrackBar 80"));
    QVERIFY(o.profil.norm.cbx_Norm);
    QCOMPARE(o.profil.norm.NormProzent, 80);
    expect(o, QStringLiteral("text lbl_NormProzent 80%"));
    act(o, QStringLiteral("check NormCheckBoxUerbschr 1"));
    act(o, QStringLiteral("type NormEdit /backup/_alt"));
    QVERIFY(o.profil.norm.NormCheckBoxUerbschr);
    QCOMPARE(o.profil.norm.OverWriteName, QStringLiteral("/backup/_alt"));
    act(o, QStringLiteral("check cbx_MP3gainNoCliping 1"));
    QVERIFY(o.profil.norm.GainNoCliping);

    act(o, QStringLiteral("check chbx_StartCut 1"));
    act(o, QStringLiteral("value ed_StartCut 4"));
    act(o, QStringLiteral("check chbx_EndeCut 1"));
    act(o, QStringLiteral("value Ed_EndeCut 99"));
    // The end cut was given 99 but holds 10: the spin box limits the value, and the limited one is
    // stored.
    QCOMPARE(o.profil.cut, (TCutSettings{true, 4, true, 10}));

    // A profile loaded behind the window's back shows after the next refresh.
    o.profil.norm = TNormalizeSettings{};
    o.profil.cut = TCutSettings{};
    o.window->refreshPages();
    QVERIFY(!o.find<QAbstractButton>("cbx_Norm")->isChecked());
    // 1 is the default start cut, replacing the 4 entered above.
    QCOMPARE(o.find<QSpinBox>("ed_StartCut")->value(), 1);
    QVERIFY(o.find<QAbstractButton>("rb_Gain_NormTrack")->isChecked());
}

// Widgets need a QApplication, which this macro creates before it runs the test slots.
QTEST_MAIN(TestOptionWindow)
// "Gleichzeitige Encoder" on the Encoder page shows the option, writes every change into
// it at once and follows a refresh; it offers 1..32 only.
void TestOptionWindow::encoderCount() {
    Options o;
    o.settings.options.encoderCount = 3;
    o.open();
    auto *count = o.find<QSpinBox>("EncoderCount");
    QVERIFY(o.find<QWidget>("LAMEPage")->isAncestorOf(count));
    // The 3 was put into the settings before the window opened, so it shows that the box starts
    // from the record.
    QCOMPARE(count->value(), 3);
    QCOMPARE(count->minimum(), 1);
    QCOMPARE(count->maximum(), 32);
    count->setValue(7);
    QCOMPARE(o.settings.options.encoderCount, 7);
    o.settings.options.encoderCount = 2;
    o.window->refreshPages();
    QCOMPARE(count->value(), 2);
}

#include "tst_optionwindow.moc"
