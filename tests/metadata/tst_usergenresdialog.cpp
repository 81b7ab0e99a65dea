#include "metadata/genres.h"
#include "metadata/ui/usergenresdialog.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

// The window that edits the user genres, driven as the user drives it.
class TestUserGenresDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editRows_data() {
        QTest::addColumn<bool>("pressOk");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("OK") << true << QStringList{"Neuer Name", "Drei"};
        QTest::newRow("Esc") << false << QStringList{"Eins", "Zwei", "Drei"};
    }
    // Row 1 renamed, row 2 emptied: after OK the emptied genre is gone and the notice
    // about the restart is shown; Esc changes nothing and says nothing.
    void editRows() {
        QFETCH(bool, pressOk);
        QFETCH(QStringList, result);
        TUserGenres genres;
        genres.setList({"Eins", "Zwei", "Drei"});
        RecordingPrompter prompter;
        QWidget owner;
        owner.resize(900, 700);
        owner.show();
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = true;
            // A failed check must not leave the window waiting for the user.
            const auto closer = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            QCOMPARE(dialog->windowTitle(),
                     QStringLiteral("Benutzerdefinierte Genres bearbeiten/löschen"));
            QCOMPARE(dialog->size(), QSize(600, 400));
            auto *list = dialog->findChild<QListWidget *>();
            QVERIFY(list);
            QCOMPARE(list->count(), 3);
            QVERIFY(list->item(0)->flags() & Qt::ItemIsEditable);
            // Typed in through the list's editor, as the user does it.
            list->setCurrentRow(0);
            list->editItem(list->item(0));
            auto *editor = list->findChild<QLineEdit *>();
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QStringLiteral("Neuer Name"));
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(list->item(0)->text(), QStringLiteral("Neuer Name"));
            list->item(1)->setText(QString());
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("btn_OK"));
            QVERIFY(ok);
            QCOMPARE(ok->text(), QStringLiteral("&OK"));
            if (pressOk)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QCOMPARE(EditUserGenres(genres, prompter, &owner), pressOk);
        QVERIFY(seen);
        QCOMPARE(genres.list(), result);
        QCOMPARE(prompter.infos(),
                 pressOk ? QStringList{QStringLiteral(
                               "Änderungen werden erst nach einem Neustart von Zelvanore "
                               "verfügbar!")}
                         : QStringList{});
    }
};

QTEST_MAIN(TestUserGenresDialog)
#include "tst_usergenresdialog.moc"
