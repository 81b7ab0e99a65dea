/*
 * Drives TRecordForm through its named buttons and spin boxes, with a file as the sound input
 * through SDL's disk audio driver. initTestCase writes that file and names it in the environment,
 * so it has to run before a form opens its device. The tests build their form from context(), and
 * those that record go through record(), which chooses a file, starts and stops. What the form
 * tells the user is read back from m_prompter and what it hands to the file list from m_added.
 * Both outlive a single test, so a test clears what it is going to compare.
 */
#include "encoding/ui/recordform.h"
#include "outside/audiodecoder.h"
#include "outside/consoletool.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

class TestRecordForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void noDevice_data();
    void noDevice();
    void recordStopApply();
    void stopTimeRefused();
    void wavFormatChoice_data();
    void wavFormatChoice();
    void eraseAfterRecording_data();
    void eraseAfterRecording();

private:
    TRecordForm::Context context();
    // Records into `name` until at least `ms` are recorded, then presses "Stop".
    QString record(TRecordForm &form, const QString &name, qint64 ms,
                   RecordingFormat kind = RecordingFormat::Mp3);
    QPushButton *button(TRecordForm &form, const char *name) {
        return form.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // Shared by all tests of the run and removed with the test object, so each recording needs a
    // file name of its own.
    QTemporaryDir m_dir;
    RecordingPrompter m_prompter;
    QStringList m_added;
};

void TestRecordForm::initTestCase() {
    QVERIFY(m_dir.isValid());
    // One second of a sine as the capture device's input, delivered fast but not flooding.
    QByteArray pcm(44100 * 4, '\0');
    // A frame is 4 bytes, the left sample at i * 4 and the right one 2 bytes later: frame 100
    // takes bytes 400 to 403. Both sides get the same value, little-endian whatever the byte order
    // of the host.
    for (int i = 0; i < 44100; ++i) {
        const auto s = qint16(std::lround(10000 * std::sin(2 * M_PI * 440.0 * i / 44100)));
        qToLittleEndian<qint16>(s, pcm.data() + i * 4);
        qToLittleEndian<qint16>(s, pcm.data() + i * 4 + 2);
    }
    QFile in(m_dir.filePath(QStringLiteral("in.raw")));
    QVERIFY(in.open(QIODevice::WriteOnly));
    QCOMPARE(in.write(pcm), pcm.size());
    // SDL reads this when it opens the disk device. The file is flushed when `in` goes out of
    // scope, which is before the first test runs.
    qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(in.fileName()));
    qputenv("SDL_DISKAUDIODELAY", "1");
}

TRecordForm::Context TestRecordForm::context() {
    // The callback appends, so the files of several applies add up in m_added until a test clears
    // it.
    TRecordForm::Context c{locateLame(QString()),
                           QStringLiteral("--preset standard -m j --nohist "),
                           m_dir.path(),
                           m_prompter,
                           nullptr,
                           true,
                           [this](const QStringList &files) { m_added += files; }};
    return c;
}

QString TestRecordForm::record(TRecordForm &form, const QString &name, qint64 ms,
                               RecordingFormat kind) {
    const QString path = m_dir.filePath(name);
    // Takes the place of the file dialog: the format goes back through the reference, the path as
    // the return value. Both are captured by copy because the form keeps the chooser after this
    // function has returned.
    form.setFileChooser([path, kind](const QString &, RecordingFormat &format) {
        format = kind;
        return path;
    });
    button(form, "bFileName")->click();
    button(form, "bRecord")->click();
    // An empty path tells the caller that no recording began, be it refused or cancelled.
    if (!form.session() || button(form, "bRecord")->text() != QLatin1String("Stop"))
        return {};
    QElapsedTimer waited;
    waited.start();
    // Waits for recorded time, not clock time, as the disk driver does not run at real speed. With
    // ms = 0 the loop ends at once. After 20 seconds it gives up and the path is still returned,
    // so callers check the file themselves.
    while (form.session() && form.session()->recordedMs() < ms && waited.elapsed() < 20000)
        QTest::qWait(50);
    button(form, "bRecord")->click();
    return path;
}

// Each row breaks one condition only: first the context's flag with a valid driver, then the
// driver name with the flag on. Either must be enough for the same error.
void TestRecordForm::noDevice_data() {
    QTest::addColumn<QByteArray>("driver");
    QTest::addColumn<bool>("soundOutput");
    QTest::newRow("no sound output") << QByteArray("disk") << false;
    QTest::newRow("no sound driver") << QByteArray("nonesuch") << true;
}

void TestRecordForm::noDevice() {
    QFETCH(QByteArray, driver);
    QFETCH(bool, soundOutput);
    m_prompter.shown.clear();
    const QByteArray before = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", driver);
    TRecordForm::Context c = context();
    c.soundOutputAvailable = soundOutput;
    TRecordForm form(c);
    // Put back before the first check, because a failing QVERIFY leaves the function and later
    // tests would inherit the driver.
    qputenv("SDL_AUDIODRIVER", before);
    QVERIFY(!form.deviceReady());
    QCOMPARE(m_prompter.errors(), QStringList{"Kann Aufnahmegerät nicht initialisieren!"});
    // The window closes as soon as it is shown.
    QCOMPARE(form.exec(), int(QDialog::Rejected));
}

void TestRecordForm::recordStopApply() {
    m_prompter.shown.clear();
    m_added.clear();
    TRecordForm form(context());
    QVERIFY(form.deviceReady());
    form.show();
    QVERIFY(!button(form, "bRecord")->isEnabled());
    const QString path = record(form, QStringLiteral("Take.mp3"), 1500);
    QVERIFY(!path.isEmpty());
    QCOMPARE(button(form, "bRecord")->text(), QStringLiteral("Record"));
    QVERIFY(m_prompter.errors().isEmpty());
    // 10000 bytes for 1.5 seconds is about 53 kbit/s, so a file with hardly any sound in it fails
    // here.
    QVERIFY(QFileInfo(path).size() > 10000);
    QVERIFY(button(form, "bApplyToList")->isEnabled());
    button(form, "bApplyToList")->click();
    QCOMPARE(m_added, QStringList{path});
    QCOMPARE(m_prompter.infos(),
             QStringList{
                 QStringLiteral("Soundfile \"%1\" wurde in die Dateiliste übernommen.").arg(path)});
    // The window is ready for the next recording: a new file must be chosen first.
    QVERIFY(!button(form, "bRecord")->isEnabled());
    QVERIFY(!button(form, "bApplyToList")->isEnabled());
}

void TestRecordForm::stopTimeRefused() {
    m_prompter.shown.clear();
    TRecordForm form(context());
    form.findChild<QAbstractButton *>(QStringLiteral("cbAutoRecordStop"))->setChecked(true);
    // One second below the accepted minimum of 10. The form then opens no session, and record()
    // returns an empty path without waiting.
    form.findChild<QSpinBox *>(QStringLiteral("seRStopS"))->setValue(9);
    QVERIFY(record(form, QStringLiteral("Short.mp3"), 0).isEmpty());
    QCOMPARE(m_prompter.errors(),
             QStringList{"Es müssen min. 10 sek. als autom. Stop Zeit eingegeben werden!"});
    QVERIFY(!form.session());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("Short.mp3"))));
}

void TestRecordForm::wavFormatChoice_data() {
    QTest::addColumn<int>("choice"); // what the format question answers: 0 = cancel
    QTest::newRow("cancelled") << 0;
    QTest::newRow("stereo") << 2;
    QTest::newRow("mono") << 1;
}

void TestRecordForm::wavFormatChoice() {
    QFETCH(int, choice);
    m_prompter.shown.clear();
    TRecordForm form(context());
    int asked = 0;
    // The answer doubles as the channel count checked below, 1 for mono and 2 for stereo. The
    // counter shows that the question is asked exactly once.
    form.setWavFormatChooser([&asked, choice] {
        ++asked;
        return choice;
    });
    const QString name = QStringLiteral("Format%1.wav").arg(choice);
    const QString path = record(form, name, 500, RecordingFormat::Wav);
    QCOMPARE(asked, 1);
    QVERIFY(m_prompter.errors().isEmpty());
    if (choice == 0) {
        // Nothing happens: no recording, no file, the window as it was.
        QVERIFY(path.isEmpty());
        QVERIFY(!form.session());
        QVERIFY(!QFile::exists(m_dir.filePath(name)));
        // The chosen file survives the cancelled question, so recording can be tried again at
        // once.
        QVERIFY(button(form, "bRecord")->isEnabled());
        return;
    }
    int error = 0;
    auto decoder = AudioDecoder::open(path, &error);
    QVERIFY(decoder);
    QCOMPARE(decoder->info().chans, choice);
    QCOMPARE(decoder->info().freq, 44100);
    QVERIFY(decoder->lengthSeconds() >= 0.5);
}

void TestRecordForm::eraseAfterRecording_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes deletes") << true;
    QTest::newRow("no keeps") << false;
}

void TestRecordForm::eraseAfterRecording() {
    QFETCH(bool, yes);
    m_prompter.shown.clear();
    TRecordForm form(context());
    const QString path = record(form, QStringLiteral("Erase%1.mp3").arg(yes), 500);
    QVERIFY(QFile::exists(path));
    // The answer has to be queued before the click, since the question is asked while the click is
    // being handled.
    m_prompter.yesNoAnswers.enqueue(yes);
    button(form, "bErase")->click();
    QCOMPARE(m_prompter.questions(), QStringList{"Aktuelle Aufnahme wirklich löschen?"});
    QCOMPARE(QFile::exists(path), !yes);
    QVERIFY(m_prompter.errors().isEmpty());
}

QTEST_MAIN(TestRecordForm)
#include "tst_recordform.moc"
