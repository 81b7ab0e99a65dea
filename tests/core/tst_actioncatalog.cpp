#include "core/actioncatalog.h"
#include "core/mainframerules.h"
#include "core/prompter.h"

#include <QKeySequence>
#include <QSet>
#include <QtTest>

// The action table and the rules that decide what the main window enables and shows,
// checked without any window.
class TestActionCatalog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogIsConsistent();
    void shortcutsParse();
    void enabler_data();
    void enabler();
    void missingParts_data();
    void missingParts();
    void toolBarLook_data();
    void toolBarLook();
    void windowShowMode_data();
    void windowShowMode();
    void dockSides_data();
    void dockSides();
};

void TestActionCatalog::catalogIsConsistent() {
    const QStringList categories = ActionCatalog::categories();
    QCOMPARE(categories,
             QStringList({"Datei", "Edit", "Working", "Ripping", "Player", "ID3Tag", "Hilfe"}));
    QSet<QString> names;
    QHash<QString, QString> shortcutOwner;
    for (const ActionSpec &s : ActionCatalog::all()) {
        QVERIFY2(!s.name.isEmpty() && !s.caption.isEmpty(), qPrintable(s.name));
        QVERIFY2(!names.contains(s.name), qPrintable("duplicate name " + s.name));
        names.insert(s.name);
        QVERIFY2(categories.contains(s.category), qPrintable(s.name));
        QVERIFY2(!s.hint.isEmpty(), qPrintable("no hint: " + s.name));
        QCOMPARE(ActionCatalog::find(s.name), &s);
        if (!s.shortcut.isEmpty()) {
            // Two actions on one key would make the key do nothing at all.
            const QString key =
                QKeySequence::fromString(s.shortcut, QKeySequence::PortableText).toString();
            QVERIFY2(!shortcutOwner.contains(key),
                     qPrintable(s.name + " and " + shortcutOwner.value(key) + " share " + key));
            shortcutOwner.insert(key, s.name);
        }
    }
    QCOMPARE(ActionCatalog::find("NoSuchAction"), nullptr);
    for (const QString &name : ActionCatalog::toolBarViewActions())
        QVERIFY2(ActionCatalog::find(name) && ActionCatalog::find(name)->checkable,
                 qPrintable(name));
}

void TestActionCatalog::shortcutsParse() {
    for (const ActionSpec &s : ActionCatalog::all()) {
        if (s.shortcut.isEmpty())
            continue;
        const QKeySequence seq = QKeySequence::fromString(s.shortcut, QKeySequence::PortableText);
        QVERIFY2(seq.count() == 1, qPrintable(s.name + ": " + s.shortcut));
        QVERIFY2(seq[0].key() != Qt::Key_unknown, qPrintable(s.name + ": " + s.shortcut));
    }
}

void TestActionCatalog::enabler_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("rows action, empty list") << "DeleteFiles" << true << true << 0 << false;
    QTest::newRow("rows action, one row") << "DeleteFiles" << true << true << 1 << true;
    QTest::newRow("rows action, no handler") << "DeleteFiles" << false << true << 5 << false;
    QTest::newRow("rows action, plug-in missing") << "EncodeFile" << true << false << 5 << false;
    QTest::newRow("negative row count") << "AllMark" << true << true << -3 << false;
    QTest::newRow("rowless action, empty list") << "InsertFiles" << true << true << 0 << true;
    QTest::newRow("rowless action, no handler") << "InsertFiles" << false << true << 0 << false;
    QTest::newRow("rowless action, not allowed") << "PlayModeOnOff" << true << false << 2 << false;
    QTest::newRow("FreeDB send, everything given")
        << "MM_FreeDBSenden" << true << true << 10 << false;
    QTest::newRow("unknown name") << "NoSuchAction" << true << true << 10 << false;
}

void TestActionCatalog::enabler() {
    QFETCH(QString, name);
    QFETCH(bool, handled);
    QFETCH(bool, allowed);
    QFETCH(int, rows);
    QFETCH(bool, enabled);

    TActionEnabler e;
    e.setHandled(name, handled);
    e.setAllowed(name, allowed);
    e.setRowCount(rows);
    QCOMPARE(e.isEnabled(name), enabled);

    // Withdrawing the handler always disables.
    e.setHandled(name, false);
    QVERIFY(!e.isEnabled(name));
}

// A missing tool or device disables the actions that need it and puts the reason in
// their tips; once it is there, they work and show their hints again. Other actions are
// untouched.
void TestActionCatalog::missingParts_data() {
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("says"); // what the reason must name

    QTest::newRow("lame") << int(OutsidePart::Lame) << "EncodeFile"
                          << "Paket \"lame\" installieren";
    QTest::newRow("lame for ripping to MP3") << int(OutsidePart::Lame) << "MM_RipEncode"
                                             << "Paket \"lame\" installieren";
    QTest::newRow("mp3gain") << int(OutsidePart::Mp3Gain) << "MM_MP3Normalisieren"
                             << "Paket \"mp3gain\" installieren";
    QTest::newRow("mp3val") << int(OutsidePart::Mp3Val) << "act_MP3Val"
                            << "Paket \"mp3val\" installieren";
    QTest::newRow("sound output") << int(OutsidePart::SoundOutput) << "PlayModeOnOff"
                                  << "kein Audio-Ausgabegerät";
    QTest::newRow("CD drive") << int(OutsidePart::CdDrive) << "RipOnOff"
                              << "kein CD-Laufwerk";
}

void TestActionCatalog::missingParts() {
    QFETCH(int, part);
    QFETCH(QString, name);
    QFETCH(QString, says);
    const auto missing = OutsidePart(part);
    const QString other = QStringLiteral("InsertFiles");

    TActionEnabler e;
    e.setRowCount(3);
    for (const QString &n : {name, other})
        e.setHandled(n, true);
    const QString hint = displayText(ActionCatalog::find(name)->hint);
    QCOMPARE(e.tips(name).toolTip, hint);
    QVERIFY(e.isEnabled(name));

    e.setPartAvailable(missing, false);
    QVERIFY(!e.isEnabled(name));
    const QString reason = e.missingReason(name);
    QVERIFY2(reason.startsWith(QStringLiteral("Nicht verfügbar: ")), qPrintable(reason));
    QVERIFY2(reason.contains(says), qPrintable(reason));
    QCOMPARE(e.tips(name).toolTip, reason);
    QCOMPARE(e.tips(name).statusTip, reason);
    QVERIFY(e.isEnabled(other));
    QVERIFY(e.missingReason(other).isEmpty());
    // Every other part missing too leaves the action with the reason of its own part.
    for (int p = 0; p <= int(OutsidePart::CdDrive); ++p)
        e.setPartAvailable(OutsidePart(p), false);
    QCOMPARE(e.missingReason(name), reason);
    for (int p = 0; p <= int(OutsidePart::CdDrive); ++p)
        if (p != part)
            e.setPartAvailable(OutsidePart(p), true);

    e.setPartAvailable(missing, true);
    QVERIFY(e.isEnabled(name));
    QVERIFY(e.missingReason(name).isEmpty());
    QCOMPARE(e.tips(name).toolTip, hint);
    QCOMPARE(e.tips(name).statusTip, hint);

    // The tool's actions are all real actions of the window.
    for (const QString &needing : ActionsNeeding(missing))
        QVERIFY2(ActionCatalog::find(needing), qPrintable(needing));
}

void TestActionCatalog::toolBarLook_data() {
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("style");

    QTest::newRow("0 captions under") << 0 << true << int(Qt::ToolButtonTextUnderIcon);
    QTest::newRow("1 captions right") << 1 << true << int(Qt::ToolButtonTextBesideIcon);
    QTest::newRow("2 icons only") << 2 << true << int(Qt::ToolButtonIconOnly);
    QTest::newRow("3 captions only") << 3 << true << int(Qt::ToolButtonTextOnly);
    QTest::newRow("4 hidden") << 4 << false << int(Qt::ToolButtonTextUnderIcon);
    QTest::newRow("5 out of range") << 5 << true << int(Qt::ToolButtonTextUnderIcon);
    QTest::newRow("-1 out of range") << -1 << true << int(Qt::ToolButtonTextUnderIcon);
}

void TestActionCatalog::toolBarLook() {
    QFETCH(int, view);
    QFETCH(bool, visible);
    QFETCH(int, style);
    const ToolBarLook look = toolBarLookFor(view);
    QCOMPARE(look.visible, visible);
    QCOMPARE(int(look.style), style);
}

void TestActionCatalog::windowShowMode_data() {
    QTest::addColumn<int>("show");
    QTest::addColumn<int>("mode");
    QTest::newRow("0 normal") << 0 << int(WindowShowMode::DesignPlace);
    QTest::newRow("1 maximised") << 1 << int(WindowShowMode::Maximised);
    QTest::newRow("2 saved") << 2 << int(WindowShowMode::SavedPlace);
    QTest::newRow("7 unknown") << 7 << int(WindowShowMode::DesignPlace);
}

void TestActionCatalog::windowShowMode() {
    QFETCH(int, show);
    QFETCH(int, mode);
    QCOMPARE(int(windowShowModeFor(show)), mode);
}

void TestActionCatalog::dockSides_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("back");
    QTest::newRow("left") << 0 << int(Qt::LeftDockWidgetArea) << 0;
    QTest::newRow("right") << 1 << int(Qt::RightDockWidgetArea) << 1;
    QTest::newRow("top") << 2 << int(Qt::TopDockWidgetArea) << 2;
    QTest::newRow("bottom") << 3 << int(Qt::BottomDockWidgetArea) << 3;
    QTest::newRow("9 docks left") << 9 << int(Qt::LeftDockWidgetArea) << 0;
}

void TestActionCatalog::dockSides() {
    QFETCH(int, side);
    QFETCH(int, area);
    QFETCH(int, back);
    QCOMPARE(int(dockAreaForSide(side)), area);
    QCOMPARE(sideForDockArea(Qt::DockWidgetArea(area)), back);
}

QTEST_MAIN(TestActionCatalog)
#include "tst_actioncatalog.moc"
