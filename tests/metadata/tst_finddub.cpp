// The window Dublettensuche: the rules between its choices, and a search through the
// window with marking and trashing of the duplicates found.
#include "metadata/ui/finddub.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace AudioFixtures;

namespace {
// Turns a name from the test table into a check box, first by object name and then by visible
// text, so "cb_CRC32Check" and "MP3" can share one column. An unknown name gives null, which
// rules() reports as a failure before it uses the pointer.
QCheckBox *box(TFindDub &window, const QString &name) {
    if (auto *found = window.findChild<QCheckBox *>(name))
        return found;
    // The type boxes are named by their text.
    for (QCheckBox *b : window.findChildren<QCheckBox *>())
        if (b->text() == name)
            return b;
    return nullptr;
}

// The match is on the complete tool tip, so a reworded hint in the window makes this return null
// and the test below fail.
QPushButton *buttonWithHint(TFindDub &window, const QString &hint) {
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->toolTip() == hint)
            return b;
    return nullptr;
}
} // namespace

class TestFindDub : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rules_data();
    void rules();
    void searchMarkAndTrash();

private:
    RecordingPrompter m_prompter;
};

// Each row describes the state after its clicks, counted from the window's defaults. A click
// toggles, so the meaning of a row depends on which boxes start ticked.
void TestFindDub::rules_data() {
    // Boxes clicked in order, then "name=1" (ticked), "name=0" (unticked), "name:on"
    // (enabled), "name:off" (disabled); "run:on"/"run:off" for the start button.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("defaults") << QStringList{}
                              << QStringList{"cb_FilenameCheck=1",       "cb_FilenameExtCheck:on",
                                             "cb_FilenameSizeCheck:on",  "ed_FilenameSizeDiv:off",
                                             "cb_MP3Id3TagSpaceDub:off", "run:on"};
    // "MP3=1" and "MP3:off" belong together: the tag method ticks MP3 and locks the box, so the
    // only type it works on cannot be switched off.
    QTest::newRow("tags take MP3 only") << QStringList{"cb_ID3TagCheck"}
                                        << QStringList{"cb_FilenameCheck=0",
                                                       "MP3=1",
                                                       "WAV=0",
                                                       "OGG=0",
                                                       "MP3:off",
                                                       "cb_MP3Id3TagSpaceDub:on",
                                                       "cb_ID3TagVersionIgnore:on",
                                                       "cb_FilenameExtCheck:off",
                                                       "run:on"};
    QTest::newRow("methods exclude each other")
        << QStringList{"cb_CRC32Check"}
        << QStringList{"cb_FilenameCheck=0", "cb_CRC32Check=1", "cb_FilenameSizeCheck:off",
                       "run:on"};
    QTest::newRow("no method, no start")
        << QStringList{"cb_FilenameCheck"} << QStringList{"run:off"};
    // The six types start ticked, so one click on each leaves none. The method is still chosen,
    // yet the start button must go off.
    QTest::newRow("no type, no start")
        << QStringList{"WAV", "MP3", "OGG", "WMA", "AAC", "M4A"} << QStringList{"run:off"};
    // Five of the six types are unticked and MP3 remains. One type is enough to start, but not for
    // a comparison across extensions.
    QTest::newRow("extensions need two types") << QStringList{"WAV", "OGG", "WMA", "AAC", "M4A"}
                                               << QStringList{"cb_FilenameExtCheck:off", "run:on"};
    // This row and the next test the same exclusion from both sides, since each box has to lock
    // the other.
    QTest::newRow("size check excludes extensions")
        << QStringList{"cb_FilenameSizeCheck"}
        << QStringList{"cb_FilenameExtCheck:off", "ed_FilenameSizeDiv:on"};
    QTest::newRow("extensions exclude size check")
        << QStringList{"cb_FilenameExtCheck"}
        << QStringList{"cb_FilenameSizeCheck:off", "cb_FilenameExtCheck=1"};
}

void TestFindDub::rules() {
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, expected);
    // A new window for each row keeps the clicks of one row out of the next.
    TFindDub window({QString(), QString(), m_prompter, nullptr, {}});
    for (const QString &name : clicks) {
        QCheckBox *b = box(window, name);
        QVERIFY2(b, qPrintable(name));
        // click() does nothing on a disabled box, so a row that clicks a locked box shows up as a
        // wrong state further down, not as an error here.
        b->click();
    }
    for (const QString &want : expected) {
        // The separator picks the property: "MP3=0" splits into "MP3" and "0" and asks for the
        // tick, "MP3:off" splits into "MP3" and "off" and asks whether the box is enabled.
        const bool state = want.contains(QLatin1Char('='));
        const QStringList parts = want.split(QRegularExpression(QStringLiteral("[=:]")));
        // Searches for any QWidget because ed_FilenameSizeDiv is checked too and need not be a
        // check box. The cast gives both branches of the conditional one type.
        QWidget *widget = parts[0] == QLatin1String("run")
                              ? static_cast<QWidget *>(window.runButton())
                              : window.findChild<QWidget *>(parts[0]);
        if (!widget)
            widget = box(window, parts[0]);
        QVERIFY2(widget, qPrintable(want));
        // The "=" form may only name check boxes, as the cast yields null for any other widget.
        if (state)
            QCOMPARE(qobject_cast<QCheckBox *>(widget)->isChecked(), parts[1] == "1");
        else
            QCOMPARE(widget->isEnabled(), parts[1] == "on");
    }
}

// Runs the default file name search over two pairs of equal names, then marks the duplicates,
// trashes them and checks both the disk and the tree.
void TestFindDub::searchMarkAndTrash() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    // Files of one name get the same size and content, 300 bytes for Song and 200 for Lied. The
    // names decide here, so the bytes need not be real MP3 data.
    for (const QString rel : {"a/Song.mp3", "b/Song.mp3", "a/Lied.mp3", "c/Lied.mp3"}) {
        QVERIFY(QDir().mkpath(QFileInfo(root + "/" + rel).absolutePath()));
        QVERIFY(writeAll(root + "/" + rel, QByteArray(rel.contains("Song") ? 300 : 200, 's')));
    }
    TFindDub window({root, QString(), m_prompter, nullptr, {}});
    QCOMPARE(window.searchPath()->text(), root);
    // The spy is connected before the click so that the end of the search cannot be missed.
    QSignalSpy finished(&window.job(), &BackgroundJob::finished);
    QTest::mouseClick(window.runButton(), Qt::LeftButton);
    QCOMPARE(window.runButton()->text(), QStringLiteral("Abbruch"));
    // wait() needs a signal that arrives after it was called. It runs the event loop meanwhile,
    // which lets the job report back to the window.
    QVERIFY(finished.wait(30000));
    QCOMPARE(window.runButton()->text(), QStringLiteral("Suche starten..."));

    QTreeWidget *tree = window.tree();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QStringList texts;
    for (int g = 0; g < 2; ++g) {
        QTreeWidgetItem *head = tree->topLevelItem(g);
        QCOMPARE(head->childCount(), 1);
        // The bold name sets the head of a group, the file to keep, apart from the duplicates
        // below it.
        QVERIFY(head->font(1).bold());
        QVERIFY(!head->child(0)->font(1).bold());
        // Joins folder and name without the changing temporary path: "/a/" and "Lied.mp3" give
        // "/a/Lied.mp3". Column 5 of the child holds the reason for the match.
        texts << head->text(0).mid(root.size()) + head->text(1) + "|" +
                     head->child(0)->text(0).mid(root.size()) + head->child(0)->text(1) + "|" +
                     head->child(0)->text(5);
    }
    QCOMPARE(texts, (QStringList{"/a/Lied.mp3|/c/Lied.mp3|Dateiname identisch",
                                 "/a/Song.mp3|/b/Song.mp3|Dateiname identisch"}));
    // The second group on the light background.
    QCOMPARE(tree->topLevelItem(1)->child(0)->background(2).color(), QColor(220, 235, 235));
    QVERIFY(tree->topLevelItem(0)->background(2).style() == Qt::NoBrush);
    bool countShown = false;
    // The count takes in the group heads: two groups of two files make 4, although only two files
    // are surplus.
    for (QLabel *label : window.findChildren<QLabel *>())
        countShown |= label->text() == QStringLiteral("4 Dubletten gefunden!");
    QVERIFY(countShown);

    QPushButton *markDuplicates =
        buttonWithHint(window, QStringLiteral("Markiert nur die Dubletten"));
    QPushButton *trash = buttonWithHint(window, QStringLiteral("Markierte Sounddateien löschen"));
    QVERIFY(markDuplicates && trash && trash->isEnabled());
    // Only the child rows get marked, so the next click removes c/Lied.mp3 and b/Song.mp3 and
    // leaves the heads on disk.
    markDuplicates->click();
    trash->click();
    QVERIFY(m_prompter.errors().isEmpty());
    QVERIFY(!QFileInfo::exists(root + "/c/Lied.mp3"));
    QVERIFY(!QFileInfo::exists(root + "/b/Song.mp3"));
    QVERIFY(QFileInfo::exists(root + "/a/Lied.mp3"));
    QVERIFY(QFileInfo::exists(root + "/a/Song.mp3"));
    // Trashed files keep their rows, but disabled, struck out and unticked, so that a later run
    // over the marked rows does not meet them again.
    for (int g = 0; g < 2; ++g) {
        QTreeWidgetItem *child = tree->topLevelItem(g)->child(0);
        QVERIFY(child->isDisabled());
        QVERIFY(child->font(1).strikeOut());
        QCOMPARE(child->checkState(0), Qt::Unchecked);
        QVERIFY(!tree->topLevelItem(g)->isDisabled());
    }
    // Marking all leaves the trashed entries alone.
    buttonWithHint(window, QStringLiteral("Markiert alle Einträge"))->click();
    QCOMPARE(tree->topLevelItem(0)->checkState(0), Qt::Checked);
    QCOMPARE(tree->topLevelItem(0)->child(0)->checkState(0), Qt::Unchecked);
}

QTEST_MAIN(TestFindDub)
#include "tst_finddub.moc"
