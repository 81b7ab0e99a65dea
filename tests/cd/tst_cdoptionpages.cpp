#include "cd/cddbconnect.h"
#include "cd/ripjob.h"
#include "cd/ripoptionrules.h"
#include "cd/ui/cdoptionpages.h"
#include "cd/ui/freedboptionpage.h"
#include "core/statusline.h"
#include "core/ui/optiondialog.h"
#include "support/freedbfixtures.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The CD pages on default records.
struct DefaultPages {
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    TProfil profil;
    RecordingPrompter prompter;
    TOption window{settings};
    TCdOptionPages pages{window, settings, folders, profil, prompter};
};
} // namespace

class TestCdOptionPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void directAndOneFileRules();
    void pageFollowsTheRules();
    void driveCapabilitiesShown();
    void driveChoiceLockedWhilePlaying();
    void localFreeDBGroup_data();
    void localFreeDBGroup();
    void sourceOrder();
    void accurateRipSettings();
};

// The local database's switch decides which group is usable; a folder chosen with "..."
// brings its layout along and is announced for the index menu entry.
void TestCdOptionPages::localFreeDBGroup_data() {
    QTest::addColumn<bool>("windows");
    QTest::newRow("windows layout") << true;
    QTest::newRow("unix layout") << false;
}

void TestCdOptionPages::localFreeDBGroup() {
    QFETCH(bool, windows);
    struct : StatusLine {
        void ShowStatus(const QString &) override {}
    } status;
    QTemporaryDir db;
    FreeDBFixtures::Entry entry;
    entry.discId = QStringLiteral("00aa0b03");
    entry.offsets = {150, 3000, 6000};
    entry.seconds = 120;
    entry.title = QStringLiteral("Band / Platte");
    entry.tracks = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QVERIFY(FreeDBFixtures::writeDatabase(db.path(), {entry}, windows));

    TSettingsRecord settings;
    settings.freeDB.saveFreeDBCall = true;
    settings.freeDB.useWinFreeDB = !windows;
    settings.freeDB.useUnixFreeDB = windows;
    TOrdnerVerwaltung folders;
    folders.localFreeDBFolder = QStringLiteral("/srv/alt/");
    RecordingPrompter prompter;
    TCDDBConnect cddb;
    TOption window(settings);
    TFreeDBOptionPage page(window, settings, folders, cddb, prompter, status);
    QString offered;
    page.setFolderChooser([&](const QString &start) {
        offered = start;
        return db.path();
    });
    QSignalSpy folderChanged(&page, &TFreeDBOptionPage::localFolderChanged);
    auto *use = window.findChild<QCheckBox *>(QStringLiteral("FreeDBLocalUseCheckBox"));
    auto *local = window.findChild<QGroupBox *>(QStringLiteral("FreeDBLocalGroup"));
    auto *online = window.findChild<QGroupBox *>(QStringLiteral("FreeDBOnlineGroup"));
    auto *cache = window.findChild<QCheckBox *>(QStringLiteral("UseFreeDBCheckBox"));
    auto *slider = window.findChild<QSlider *>(QStringLiteral("IntensivTrackBar"));
    QVERIFY(use && local && online && cache && slider);
    QVERIFY(!local->isEnabled());
    QVERIFY(online->isEnabled() && cache->isEnabled());

    use->click();
    QVERIFY(settings.freeDB.localFreeDBEnabled);
    QVERIFY(local->isEnabled());
    QVERIFY(!online->isEnabled());
    QVERIFY(!cache->isEnabled());
    QVERIFY(!settings.freeDB.saveFreeDBCall);
    // Without a complete index there is nothing to be accurate about.
    QVERIFY(!slider->isEnabled());

    page.FreeDBLocalPathSearchSpeedButtonClick();
    QCOMPARE(offered, QStringLiteral("/srv/alt/"));
    QCOMPARE(folders.localFreeDBFolder, db.path());
    QCOMPARE(folderChanged.size(), 1);
    QCOMPARE(settings.freeDB.useWinFreeDB, windows);
    QCOMPARE(settings.freeDB.useUnixFreeDB, !windows);
    QCOMPARE(window.findChild<QRadioButton *>(QStringLiteral("cbx_UseWinFreeDB"))->isChecked(),
             windows);

    window.findChild<QLineEdit *>(QStringLiteral("FreeDBLocalPathEdit"))->clear();
    QCOMPARE(folders.localFreeDBFolder, QString());
    QCOMPARE(folderChanged.last().first().toString(), QString());

    use->click();
    QVERIFY(!settings.freeDB.localFreeDBEnabled);
    QVERIFY(online->isEnabled() && cache->isEnabled() && !local->isEnabled());
}

// The list shows the order of the settings (a damaged value in full, in the default order
// for what it lacks); the buttons move the chosen source and store the new order at once.
void TestCdOptionPages::sourceOrder() {
    struct : StatusLine {
        void ShowStatus(const QString &) override {}
    } status;
    TSettingsRecord settings;
    settings.freeDB.sourceOrder = QStringLiteral("freedb,Unsinn,CDText");
    TOrdnerVerwaltung folders;
    RecordingPrompter prompter;
    TCDDBConnect cddb;
    TOption window(settings);
    TFreeDBOptionPage page(window, settings, folders, cddb, prompter, status);
    auto *list = window.findChild<QListWidget *>(QStringLiteral("lb_SourceOrder"));
    auto *up = window.findChild<QPushButton *>(QStringLiteral("btn_SourceUp"));
    auto *down = window.findChild<QPushButton *>(QStringLiteral("btn_SourceDown"));
    QVERIFY(list && up && down);
    const auto shown = [list] {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    };
    QCOMPARE(shown(), (QStringList{"FreeDB", "CD-Text", "FreeDB-Cache", "MusicBrainz"}));

    list->setCurrentRow(3);
    up->click();
    QCOMPARE(settings.freeDB.sourceOrder, QStringLiteral("FreeDB,CDText,MusicBrainz,Cache"));
    QCOMPARE(list->currentRow(), 2);
    up->click();
    up->click();
    QCOMPARE(settings.freeDB.sourceOrder, QStringLiteral("MusicBrainz,FreeDB,CDText,Cache"));
    // The top stays the top.
    up->click();
    QCOMPARE(settings.freeDB.sourceOrder, QStringLiteral("MusicBrainz,FreeDB,CDText,Cache"));
    list->setCurrentRow(3);
    down->click();
    QCOMPARE(settings.freeDB.sourceOrder, QStringLiteral("MusicBrainz,FreeDB,CDText,Cache"));
    QCOMPARE(shown(), (QStringList{"MusicBrainz", "FreeDB", "CD-Text", "FreeDB-Cache"}));
}

// The rip page's AccurateRip group writes its two settings; the offset keeps to the range
// the rip accepts.
void TestCdOptionPages::accurateRipSettings() {
    DefaultPages p;
    auto *verify = p.window.findChild<QCheckBox *>(QStringLiteral("cbx_AccurateRip"));
    auto *offset = p.window.findChild<QSpinBox *>(QStringLiteral("ed_ReadOffset"));
    QVERIFY(verify && offset);
    QVERIFY(verify->isChecked());
    QCOMPARE(offset->value(), 0);
    verify->click();
    QVERIFY(!p.settings.accurateRip.verify);
    offset->setValue(667);
    QCOMPARE(p.settings.accurateRip.readOffset, 667);
    offset->setValue(-100000);
    QCOMPARE(p.settings.accurateRip.readOffset, -TRipSettings::MaxReadOffset);
}

void TestCdOptionPages::directAndOneFileRules() {
    TSettingsRecord::Options o;
    TNormalizeSettings norm;
    o.afterRipWork = RipOnly;
    o.ripCDToOneFile = true;
    norm.cbx_Norm = true;
    QVERIFY(RipOptionRules::setDirectRip(o, norm, true));
    QCOMPARE(o.afterRipWork, int(RipToMp3));
    QVERIFY(!o.ripCDToOneFile);
    QVERIFY(!norm.cbx_Norm);
    QVERIFY(!RipOptionRules::kindSelectable(o, RipToList));
    QVERIFY(RipOptionRules::kindSelectable(o, RipToMp3));
    // Nothing to switch off the second time: no message.
    QVERIFY(!RipOptionRules::setDirectRip(o, norm, true));

    RipOptionRules::setOneFile(o, true);
    QVERIFY(!o.directRipandEncode);
    QVERIFY(o.cdromMarkAll);
    QVERIFY(o.ripCDNoGap);
    QVERIFY(!RipOptionRules::directSelectable(o));
    RipOptionRules::setOneFile(o, false);
    QVERIFY(!o.ripCDNoGap);
    QVERIFY(!o.cdromMarkAll);
    QVERIFY(RipOptionRules::directSelectable(o));
}

void TestCdOptionPages::pageFollowsTheRules() {
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    folders.ripFolder = QStringLiteral("/musik/rips/");
    TProfil profil;
    profil.norm.cbx_Norm = true;
    RecordingPrompter prompter;
    TOption window(settings);
    TCdOptionPages pages(window, settings, folders, profil, prompter);
    QCOMPARE(window.entryOf(QStringLiteral("Rippen")),
             window.entryOf(QStringLiteral("CD-ROM")) + 1);
    auto *direct = window.findChild<QCheckBox *>(QStringLiteral("DirectEncodeCheckBox"));
    auto *oneFile = window.findChild<QCheckBox *>(QStringLiteral("RipCDToOneFile"));
    auto *markAll = window.findChild<QCheckBox *>(QStringLiteral("CDMarkallCheckbox"));
    QVERIFY(direct && oneFile && markAll);
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("RipFileEdit"))->text(),
             QStringLiteral("/musik/rips/"));

    direct->click();
    QVERIFY(settings.options.directRipandEncode);
    QVERIFY(!profil.norm.cbx_Norm);
    QCOMPARE(prompter.infos().size(), 1);
    QVERIFY(prompter.infos().first().startsWith(QStringLiteral("Normalisieren ist beim")));

    oneFile->click();
    QVERIFY(settings.options.ripCDToOneFile);
    QVERIFY(!direct->isChecked());
    QVERIFY(!direct->isEnabled());
    QVERIFY(markAll->isChecked());
    QVERIFY(!markAll->isEnabled());

    // The track template makes a file name: what none may hold is replaced as it is typed.
    auto *songTemplate = window.findChild<QLineEdit *>(QStringLiteral("FreeDBSongString"));
    songTemplate->clear();
    QTest::keyClicks(songTemplate, QStringLiteral("%I/%T?"));
    QCOMPARE(songTemplate->text(), QStringLiteral("%I-%T-"));
    QCOMPARE(settings.freeDB.createSongName, QStringLiteral("%I-%T-"));

    // Tied to the encode folder, the rip folder is that folder and cannot be chosen here;
    // outputs beside their sources are off.
    folders.encodeFolder = QStringLiteral("/musik/mp3/");
    settings.options.toSaveNoUse = true;
    window.findChild<QCheckBox *>(QStringLiteral("chk_RipOrdnerWithEAOrdner"))->click();
    QVERIFY(settings.options.ripOrdnerSyncToEncode);
    QVERIFY(!settings.options.toSaveNoUse);
    QCOMPARE(folders.ripFolder, QStringLiteral("/musik/mp3/"));
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("RipFileEdit"))->text(),
             QStringLiteral("/musik/mp3/"));
    QVERIFY(!window.findChild<QLineEdit *>(QStringLiteral("RipFileEdit"))->isEnabled());
}

void TestCdOptionPages::driveCapabilitiesShown() {
    DefaultPages rig;
    TSettingsRecord &settings = rig.settings;
    TOption &window = rig.window;
    TCdOptionPages &pages = rig.pages;
    TCDROMInfo info;
    info.MaxSpeed = TCDROMInfo::MaxSpeedClamped;
    info.CacheSize = 2048;
    info.CanOpen = true;
    info.ReadWriteFlags = TCDROMInfo::ReadsAudioFlag;
    info.CanReadCDText = false;
    pages.showDrive(info);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("CDMaxSpeedLabel"))->text(),
             QStringLiteral("max. Speed       52,00-fach"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("CDCacheLabel"))->text(),
             QStringLiteral("Cache                2048 KB"));
    QVERIFY(window.findChild<QCheckBox *>(QStringLiteral("CDOpenCloseCheckBox"))->isChecked());
    QVERIFY(!window.findChild<QCheckBox *>(QStringLiteral("CDLockUnlockCheckBox"))->isChecked());
    // A drive without CD-Text switches its use off.
    QVERIFY(!settings.options.checkforCDText);
    QVERIFY(!window.findChild<QCheckBox *>(QStringLiteral("cbx_UseCDText"))->isEnabled());
}

// A track playing from the disc keeps its drive: the choice stays locked even when the
// drive list is filled again, and a drive list without entries stays disabled after it.
void TestCdOptionPages::driveChoiceLockedWhilePlaying() {
    DefaultPages rig;
    TCdOptionPages &pages = rig.pages;
    auto *drives = rig.window.findChild<QComboBox *>(QStringLiteral("CDROMComboBox"));
    QVERIFY(drives);
    pages.setDrives({QStringLiteral("sr0: A"), QStringLiteral("sr1: B")}, 0);
    QVERIFY(drives->isEnabled());
    pages.setDriveChoiceLocked(true);
    QVERIFY(!drives->isEnabled());
    pages.setDrives({QStringLiteral("sr0: A")}, 0);
    QVERIFY(!drives->isEnabled());
    pages.setDriveChoiceLocked(false);
    QVERIFY(drives->isEnabled());
    pages.setDrives({}, 0);
    pages.setDriveChoiceLocked(false);
    QVERIFY(!drives->isEnabled());
}

QTEST_MAIN(TestCdOptionPages)
#include "tst_cdoptionpages.moc"
