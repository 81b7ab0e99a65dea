/*
 * Checks the text summary of all options and the tree panel that displays it. OptionViewSections
 * turns the profile, settings and folders into six titled sections of lines, which the tests
 * compare word for word. TOptionViewPanel shows those sections, writes their open or closed state
 * into a list owned by the caller, and reports clicks through a status object and a signal.
 * OptionViewEntry maps a section to the number of an options entry, and the panel test expects the
 * same numbers in the signal.
 */
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "encoding/optionview.h"
#include "encoding/profile.h"
#include "encoding/ui/optionviewpanel.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItem>

#include <functional>

namespace {
using Change = std::function<void(TProfil &, TSettingsRecord &, TOrdnerVerwaltung &)>;
}
// Qt Test keeps table values as meta types, so the function type has to be declared before it can
// be a column. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Change)

class TestOptionView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data();
    void lines();
    void everyLineHasTheColumn();
    void entries();
    // The panel: sections keep their state across rebuilds, clicks report the line.
    void panelKeepsSectionStates();
};

// A row holds an edit to default records, the index of one section and that section's complete
// lines. The lambdas are wrapped in Change because a value must have exactly the column's type.
void TestOptionView::lines_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("section");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("CBR") << Change([](TProfil &p, TSettingsRecord &, TOrdnerVerwaltung &) {
        // The profile stores slider and list positions, not values: position 12 reads as 128 kbps
        // and sound mode 5 as Mono.
        p.lame.setBitrateMode(LameBitrateMode::Constant);
        p.lame.setMinTrackBar(12);
        p.lame.cbx_KlangMode = 5;
    }) << 0
                         << QStringList{"Encoder Modus        :  CBR",
                                        "Bitrate              :  128 kbps",
                                        "Preset               :  Kein Preset",
                                        "Klangmodus           :  Mono",
                                        "Qualität             :  Gute Qualität, Standard",
                                        "Resample             :  Kein Resample"};
    // Expert mode replaces the section's usual lines by these two. Their colon stands at index 18,
    // not 21, so they would not pass everyLineHasTheColumn, which uses default records.
    QTest::newRow("expert mode") << Change([](TProfil &p, TSettingsRecord &, TOrdnerVerwaltung &) {
        p.lame.ExpertLAMEGroupBox = true;
        p.lame.ExpertLAMEEdit = "-V 2 --nohist";
    }) << 0 << QStringList{"Expertenmodus     : AN", "Experten Parameter:  -V 2 --nohist"};
    QTest::newRow("filters off") << Change([](TProfil &, TSettingsRecord &, TOrdnerVerwaltung &) {})
                                 << 1 << QStringList{"Filter               : Deaktiviert"};
    // The low pass is on as well, yet the section has just the one line: the switch for all
    // filters takes precedence.
    QTest::newRow("all filters off wins")
        << Change([](TProfil &p, TSettingsRecord &, TOrdnerVerwaltung &) {
               p.lame.cbx_LowPassFilter = true;
               p.lame.cbx_AlleFilterAus = true;
           })
        << 1 << QStringList{"Filter               : Deaktiviert"};
    QTest::newRow("low pass with width")
        << Change([](TProfil &p, TSettingsRecord &, TOrdnerVerwaltung &) {
               p.lame.cbx_LowPassFilter = true;
               p.lame.lowPassFrequency = 16000;
               p.lame.cbx_LowPassWFilter = true;
               p.lame.lowPassWidth = 500;
           })
        << 1 << QStringList{"Tiefpass             : 16000 Hz", "Tiefpass Breite      : 500 Hz"};
    // Expert mode silences the switches section too. With default records its first line would be
    // "Keine Short-Blocks   : Nein".
    QTest::newRow("switches in expert mode")
        << Change([](TProfil &p, TSettingsRecord &, TOrdnerVerwaltung &) {
               p.lame.ExpertLAMEGroupBox = true;
           })
        << 2 << QStringList{"Schalter             : Deaktiviert"};
    // Normalising that is off takes a single line, while the two cut lines remain: the start cut
    // is off and reads "Nein", the end cut gives its 3 seconds.
    QTest::newRow("normalising off, cut at the end")
        << Change([](TProfil &p, TSettingsRecord &, TOrdnerVerwaltung &) {
               p.cut.EnabledEndCut = true;
               p.cut.EndCutSek = 3;
           })
        << 3
        << QStringList{"Normalisieren        : Deaktiviert", "Schnitt am Anfang    : Nein",
                       "Schnitt am Ende      : 3 Sek."};
    // Switching it on adds four detail lines, so the section grows from three lines to seven.
    QTest::newRow("normalising on")
        << Change([](TProfil &p, TSettingsRecord &, TOrdnerVerwaltung &) {
               p.norm.cbx_Norm = true;
               p.norm.NormProzent = 90;
               p.norm.UseMp3Gain = true;
           })
        << 3 << QStringList{"Normalisieren        : Ja",   "Pegel                : 90 %",
                            "Lautstärke anheben   : Nein", "MP3Gain              : Ja",
                            "Sicherungskopie      : Nein", "Schnitt am Anfang    : Nein",
                            "Schnitt am Ende      : Nein"};
    // The folders all differ, so two swapped lines would fail the comparison. With toSaveNoUse
    // set, the first line shows a fixed text in place of a folder.
    QTest::newRow("folders, input is output")
        << Change([](TProfil &, TSettingsRecord &s, TOrdnerVerwaltung &f) {
               s.options.toSaveNoUse = true;
               f.ripFolder = "/rip/";
               f.playlistFolder = "/data/Playlist/";
               f.myMusicFolder = "/home/u/Musik/";
               f.dataFolder = "/data/";
               f.profileFolder = "/data/Profile/";
               f.pluginFolder = "/plug/";
               f.logFolder = "/data/Logs/";
           })
        << 5
        << QStringList{"Datei speichern in   : Eingabe- ist Ausgabeordner",
                       "Rip-Ordner           : /rip/",
                       "Playlist-Ordner      : /data/Playlist/",
                       "Eigene Musik         : /home/u/Musik/",
                       "Root-Ordner          : /data/",
                       "Profil-Ordner        : /data/Profile/",
                       "Plugin-Ordner        : /plug/",
                       "Log-Ordner           : /data/Logs/"};
}

void TestOptionView::lines() {
    QFETCH(Change, change);
    QFETCH(int, section);
    QFETCH(QStringList, expected);
    TProfil profil;
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    change(profil, settings, folders);
    const QList<TOptionViewSection> sections =
        OptionViewSections({profil, settings, folders, QStringLiteral("/dev/sr0")});
    // The count comes first because at(section) needs a valid index; sections stay in the list
    // even when their content is switched off.
    QCOMPARE(sections.size(), 6);
    QCOMPARE(sections.at(section).lines, expected);
}

void TestOptionView::everyLineHasTheColumn() {
    TProfil profil;
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    const QList<TOptionViewSection> sections =
        OptionViewSections({profil, settings, folders, QStringLiteral("/dev/sr0")});
    QStringList titles;
    for (const TOptionViewSection &section : sections) {
        titles << section.title;
        QVERIFY(!section.lines.isEmpty());
        // The colon belongs at index 21: "Filter" has 6 characters and is padded with 15 blanks.
        // For a shorter line mid() gives an empty string, so the check fails without reading past
        // the end.
        for (const QString &line : section.lines)
            QVERIFY2(line.mid(21, 1) == ":", qPrintable(line));
    }
    QCOMPARE(titles,
             (QStringList{"Encoder", "Filter", "Schalter", "Normalisieren", "CD-ROM", "Ordner"}));
    QCOMPARE(sections.at(2).lines.first(), "Keine Short-Blocks   : Nein");
}

// Section and entry numbers agree up to a point only: section 4 gives 4, but section 5 gives 11.
// Number 6 lies past the last section and gives -1.
void TestOptionView::entries() {
    QCOMPARE(OptionViewEntry(0), 0);
    QCOMPARE(OptionViewEntry(4), 4);
    QCOMPARE(OptionViewEntry(5), 11);
    QCOMPARE(OptionViewEntry(6), -1);
}

void TestOptionView::panelKeepsSectionStates() {
    TProfil profil;
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    // The panel fills the list up to six and treats the sections that were not stored as open. It
    // goes on writing to this list, so the list and the status object are declared before the
    // panel and outlive it.
    QList<bool> states{true, false}; // as read from the settings: two sections stored
    RecordingStatus status;
    TOptionViewPanel panel(states, status);
    panel.SetOptionView(OptionViewSections({profil, settings, folders, QString()}));
    QCOMPARE(panel.topLevelItemCount(), 6);
    QCOMPARE(states, (QList<bool>{true, false, true, true, true, true}));
    QVERIFY(panel.topLevelItem(0)->isExpanded());
    QVERIFY(!panel.topLevelItem(1)->isExpanded());

    // One section is closed and another opened, so the rebuild below has to keep both directions.
    panel.topLevelItem(3)->setExpanded(false);
    panel.topLevelItem(1)->setExpanded(true);
    QCOMPARE(states, (QList<bool>{true, true, true, false, true, true}));
    // This changes the content of section 3, whose new first line proves the rebuild took place
    // while the section stayed closed.
    profil.norm.cbx_Norm = true;
    panel.SetOptionView(OptionViewSections({profil, settings, folders, QString()}));
    QVERIFY(panel.topLevelItem(1)->isExpanded());
    QVERIFY(!panel.topLevelItem(3)->isExpanded());
    QCOMPARE(panel.topLevelItem(3)->child(0)->text(0), "Normalisieren        : Ja");
    QCOMPARE(states, (QList<bool>{true, true, true, false, true, true}));

    // A click on a line shows it in the status line; the heading shows nothing.
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTreeWidgetItem *line = panel.topLevelItem(0)->child(0);
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport, not to
    // the panel.
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, {}, panel.visualItemRect(line).center());
    QCOMPARE(status.texts, QStringList{line->text(0)});

    QSignalSpy requested(&panel, &TOptionViewPanel::optionEntryRequested);
    for (const int section : {4, 5}) {
        // With sections open, the later headings can lie below the visible part, where a click
        // would miss them.
        panel.scrollToItem(panel.topLevelItem(section));
        QTest::mouseClick(panel.viewport(), Qt::RightButton, {},
                          panel.visualItemRect(panel.topLevelItem(section)).center());
    }
    QCOMPARE(requested.size(), 2);
    // The signal carries the entry number, not the section: 4 stays 4, and 5 arrives as 11.
    QCOMPARE(requested.at(0).at(0).toInt(), 4);
    QCOMPARE(requested.at(1).at(0).toInt(), 11);
}

QTEST_MAIN(TestOptionView)
#include "tst_optionview.moc"
