// The window "Normalisieren" over a real run: what it shows at the end, that it closes by
// itself inside a job, and that its button asks for the cancel in red.
#include "encoding/normjob.h"
#include "encoding/ui/normwindow.h"

#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestNormWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closesAfterTheRun_data();
    void closesAfterTheRun();
    void buttonAsksForTheCancel();

private:
    QTemporaryDir m_dir;
};

void TestNormWindow::closesAfterTheRun_data() {
    QTest::addColumn<bool>("insideJob");
    QTest::newRow("from the menu: stays open with OK") << false;
    QTest::newRow("inside a job: closes itself") << true;
}

void TestNormWindow::closesAfterTheRun() {
    QFETCH(bool, insideJob);
    // insideJob becomes 0 or 1 in the name, which gives each row its own file in the shared
    // folder.
    const QString wav = m_dir.filePath(QStringLiteral("a%1.wav").arg(insideJob));
    QVERIFY(AudioFixtures::makeSoxSineWav(wav, 1));
    RecordingPrompter prompter;
    TNormJob job({wav}, TNormRunSettings(), prompter);
    TNorm window(job, insideJob);
    bool stayedOpen = false;
    // Connected after the window was built over the job. The zero timer puts the look off to the
    // next turn of the loop, when the window has had its chance to close itself.
    connect(&job, &TNormJob::normFinished, this, [&] {
        // The window's own reaction to the end comes first; then look.
        QTimer::singleShot(0, &window, [&] {
            stayedOpen = window.isVisible();
            // Without this click the row started from the menu would stay in exec() for good. The
            // button reads OK by then and accepts the dialog.
            if (stayedOpen)
                window.button()->click();
        });
    });
    const int result = window.exec();

    // Both ways of closing give Accepted, so the caller cannot tell from the result whether the
    // user or the window itself ended it.
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(stayedOpen, !insideJob);
    QCOMPARE(window.windowTitle(), QStringLiteral("Normalisieren"));
    QCOMPARE(window.button()->text(), QStringLiteral("OK"));
    QCOMPARE(window.label(QStringLiteral("lbl_Counter"))->text(), QStringLiteral("1/1"));
    QCOMPARE(window.label(QStringLiteral("lbl_FileName"))->text(), QFileInfo(wav).fileName());
    QCOMPARE(window.label(QStringLiteral("lbl_Status"))->text(),
             QStringLiteral("Beendet. Es sind 0 Fehler aufgetreten."));
    QCOMPARE(window.label(QStringLiteral("lbl_Parameter"))->text(),
             QStringLiteral("Normalisierung auf 98%"));
    const QString log = window.logMemo()->toPlainText();
    QVERIFY(log.contains(QStringLiteral("Pass 2 - Amplifying...")));
    QVERIFY(log.contains(QStringLiteral("OK.")));
}

void TestNormWindow::buttonAsksForTheCancel() {
    const QString wav = m_dir.filePath(QStringLiteral("lang.wav"));
    // Two minutes of sound keep the job busy long enough for the click to arrive during the run.
    QVERIFY(AudioFixtures::makeSoxSineWav(wav, 120));
    const QByteArray before = AudioFixtures::readAll(wav);
    RecordingPrompter prompter;
    prompter.yesNoAnswers.enqueue(true);
    TNormJob job({wav}, TNormRunSettings(), prompter);
    TNorm window(job, false);
    QString redText;
    // Fires in the first turns of exec(). The status is read straight after the click, since later
    // display updates may replace the red text.
    QTimer::singleShot(0, &window, [&] {
        window.button()->click();
        QLabel *status = window.label(QStringLiteral("lbl_Status"));
        if (status->styleSheet().contains(QStringLiteral("red")))
            redText = status->text();
    });
    const int result = window.exec();

    // A confirmed cancel closes the window by itself with Rejected: nothing here clicks the button
    // a second time.
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(redText, QStringLiteral("Abbruch angefordert! Bitte warten..."));
    QCOMPARE(prompter.questions(), QStringList{QStringLiteral("Wollen Sie wirklich Abbrechen?")});
    QVERIFY(job.result().cancelled);
    QCOMPARE(AudioFixtures::readAll(wav), before);
}

QTEST_MAIN(TestNormWindow)
#include "tst_normwindow.moc"
