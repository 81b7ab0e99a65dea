/*
 * Checks that Qt's own texts come back in German after installQtGermanTranslation has run on the
 * application object. The catalogue is installed once in initTestCase(), and the later tests rely
 * on it. QTEST_MAIN supplies the QApplication that the button box needs.
 */
#include "core/ui/qttranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

// Qt's own dialogs and context menus speak German once Qt's catalogue is installed.
class TestQtTranslation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void qtTextsAreGerman_data();
    void qtTextsAreGerman();
    void standardButtonIsGerman();
};

void TestQtTranslation::initTestCase() {
    // The English text has to come back first. If a German catalogue were already active, the
    // later checks would pass without the installation.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Look in:"));
    QVERIFY(installQtGermanTranslation(*QCoreApplication::instance()));
}

void TestQtTranslation::qtTextsAreGerman_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("file dialog folder") << "QFileDialog"
                                        << "Look in:"
                                        << "Suchen in:";
    QTest::newRow("file dialog name") << "QFileDialog"
                                      << "File &name:"
                                      << "Datei&name:";
    QTest::newRow("edit menu undo") << "QLineEdit"
                                    << "&Undo"
                                    << "&Rückgängig";
}

void TestQtTranslation::qtTextsAreGerman() {
    QFETCH(QString, context);
    QFETCH(QString, english);
    QFETCH(QString, german);
    // translate() takes C strings, so the byte arrays are named to keep their data alive through
    // the call. The lookup texts are ASCII, so Latin-1 loses nothing.
    const QByteArray c = context.toLatin1(), e = english.toLatin1();
    QCOMPARE(QCoreApplication::translate(c.constData(), e.constData()), german);
}

// A standard button takes its text from the installed catalogue when it is made.
void TestQtTranslation::standardButtonIsGerman() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString("Abbrechen"));
}

QTEST_MAIN(TestQtTranslation)
#include "tst_qttranslation.moc"
