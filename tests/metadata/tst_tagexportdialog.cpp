#include "metadata/tagexport.h"
#include "metadata/ui/tagexportdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

// The export settings window driven with the mouse: the order it gives back is the right
// list as the user left it.
class TestTagExportDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void orderFromTheLists_data() {
        QTest::addColumn<QStringList>("steps"); // "Feldname" double-clicks, "btn_..." clicks
        QTest::addColumn<QStringList>("columns");
        const QStringList def{"Titel", "Interpret", "Album",     "Track",
                              "Jahr",  "Genre",     "Kommentar", "Dateiname"};
        QTest::newRow("nothing changed") << QStringList() << def;
        QTest::newRow("field added at the end")
            << QStringList{"Dauer", "Bitrate"} << def + QStringList{"Dauer", "Bitrate"};
        QTest::newRow("field removed")
            << QStringList{"Titel", "Genre"}
            << QStringList{"Interpret", "Album", "Track", "Jahr", "Kommentar", "Dateiname"};
        QTest::newRow("removed and added again goes last")
            << QStringList{"Titel", "Titel"} << def.mid(1) + QStringList{"Titel"};
        QTest::newRow("empty right list gives the default") << QStringList{"btn_RemoveAll"} << def;
        QTest::newRow("all removed, one added")
            << QStringList{"btn_RemoveAll", "Mode"} << QStringList{"Mode"};
        QTest::newRow("all added in the left list's order")
            << QStringList{"btn_RemoveAll", "btn_AddAll"}
            << QStringList{"Album",     "Bitrate", "Dateigröße", "Dateiname",    "Dauer",
                           "Encoder",   "Genre",   "Interpret",  "Jahr",         "Kommentar",
                           "Komponist", "Link",    "Mode",       "Samplingrate", "Sprache",
                           "Titel",     "Track"};
    }

    void orderFromTheLists() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, columns);
        TTagExportSettings start;
        start.rtfSeparatorLine = true;
        TID3Export dialog(start);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *left = dialog.findChild<QListWidget *>(QStringLiteral("lb_Fields"));
        auto *right = dialog.findChild<QListWidget *>(QStringLiteral("lb_Export"));
        QVERIFY(left && right);
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("btn_"))) {
                auto *button = dialog.findChild<QPushButton *>(step);
                QVERIFY(button);
                QTest::mouseClick(button, Qt::LeftButton);
                continue;
            }
            QListWidgetItem *item = nullptr;
            for (QListWidget *list : {left, right})
                if (const auto found = list->findItems(step, Qt::MatchExactly); !found.isEmpty())
                    item = found.first();
            QVERIFY2(item, qPrintable(step));
            QListWidget *list = item->listWidget();
            list->scrollToItem(item);
            const QPoint at = list->visualItemRect(item).center();
            // A double click is a click and then the second press, as the system sends it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        const TTagExportSettings got = dialog.settings();
        QStringList names;
        for (const int field : TagExportColumns(got.order))
            names << TagExportFieldName(field);
        QCOMPARE(names, columns);
        QCOMPARE(left->count() + right->count(), int(TagExportFieldCount));
        QVERIFY(got.rtfSeparatorLine);
        QVERIFY(!got.skipFilesWithoutTag);
        QCOMPARE(got.fontName, start.fontName);
    }
};

QTEST_MAIN(TestTagExportDialog)
#include "tst_tagexportdialog.moc"
