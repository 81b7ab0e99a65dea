// The About window: its version label, the licence text it shows and how it closes.
#include "core/aboutinfo.h"
#include "core/ui/aboutbox.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

// Helpers and tests work on a licence file written to a temporary folder, so the texts are known
// exactly; shippedLicence() alone reads the real one. The window tests pass a RecordingPrompter,
// which collects messages instead of showing them.
class TestAboutBox : public QObject {
    Q_OBJECT

    static QString write(const QTemporaryDir &dir, const QByteArray &bytes) {
        // The name comes from LicenseFileName(), the same source the shipped licence is looked up
        // with, so the tests need no copy of it.
        const QString path = dir.path() + QStringLiteral("/") + LicenseFileName();
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    static TAboutBox::Context context(Prompter &prompter, const QString &folder) {
        // The fields are filled by position, so a change in the order of TAboutBox::Context must
        // be followed here. Callers pass the folder with its closing slash.
        return {prompter,
                folder,
                QStringLiteral("0.1.0.7"),
                QStringLiteral("https://h.example/"),
                QStringLiteral("m@h.example"),
                {QStringLiteral("Qt 6 – LGPLv3")},
                QString(),
                {},
                {}};
    }

private Q_SLOTS:
    void versionLabel_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("label");
        // The text is split at the last dot and what follows becomes the build number, whatever
        // the count of parts: 0.1.0 gives "0.1 Build 0". Without a dot the version stays as it is.
        QTest::newRow("four") << "4.0.0.12"
                              << "4.0.0 Build 12";
        QTest::newRow("three") << "0.1.0"
                               << "0.1 Build 0";
        QTest::newRow("one") << "7"
                             << "7";
    }
    void versionLabel() {
        QFETCH(QString, version);
        QFETCH(QString, label);
        QCOMPARE(AboutVersionLabel(version), label);
    }

    void licenceTrimming_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // The closing line break does not open a sixth line: of a to e, the last three go and a
        // and b remain.
        QTest::newRow("five lines: last three dropped") << QByteArray("a\nb\nc\nd\ne\n") << "a\nb";
        // The unfinished last line counts as a line, so four lines leave one, and the carriage
        // return must not stay behind it.
        QTest::newRow("four lines, CRLF, no closing break")
            << QByteArray("a\r\nb\r\nc\r\nd") << "a";
        QTest::newRow("three lines stay") << QByteArray("a\nb\nc\n") << "a\nb\nc";
        // Five lines, two of them empty: "a" and one empty line are kept, which leaves "a" with a
        // line break.
        QTest::newRow("empty lines count") << QByteArray("a\n\n\nx\ny\n") << "a\n";
        // The byte 0xFC is not valid UTF-8 on its own and must be read as Latin-1 to give the ü.
        QTest::newRow("Latin-1") << QByteArray("Lizenz f\xfcr\n1\n2\n3\n") << "Lizenz für";
    }
    void licenceTrimming() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const TLicenseText text = ReadLicenseText(write(dir, bytes));
        QVERIFY(text.found);
        QCOMPARE(text.text, shown);
    }

    // The shipped file lies beside the program and keeps more than its last three lines.
    void shippedLicence() {
        const TLicenseText text =
            ReadLicenseText(QStringLiteral(ZV_BINARY_DIR "/") + LicenseFileName());
        QVERIFY(text.found);
        QVERIFY(text.text.contains(QStringLiteral("Zelvanore")));
        // The phrase belongs to the lines that must be cut, so finding it would mean the trimming
        // failed.
        QVERIFY(!text.text.contains(QStringLiteral("letzten drei Zeilen")));
    }

    void windowShowsTheTrimmedText() {
        QTemporaryDir dir;
        write(dir, "Absatz eins\numbrochen\n\nAbsatz zwei\nx\ny\nz\n");
        RecordingPrompter prompter;
        // The box is never shown here: the texts must already be in place when the constructor
        // returns. Of the seven lines x, y and z are dropped, then the single break inside the
        // first paragraph becomes a blank while the empty line stays.
        TAboutBox box(context(prompter, dir.path() + QStringLiteral("/")));
        // Trimmed, and each paragraph flowed for the narrow box.
        QCOMPARE(box.findChild<QPlainTextEdit *>(QStringLiteral("LicenseText"))->toPlainText(),
                 QStringLiteral("Absatz eins umbrochen\n\nAbsatz zwei"));
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("Version"))->text(),
                 QStringLiteral("Version 0.1.0 Build 7"));
        QVERIFY(box.findChild<QLabel *>(QStringLiteral("SystemInfo"))->isHidden());
        QVERIFY(prompter.shown.isEmpty());
    }

    // Without the file: one error, and the window still opens; Esc closes on its release.
    void missingLicenceStillOpensAndEscCloses() {
        QTemporaryDir dir;
        RecordingPrompter prompter;
        TAboutBox box(context(prompter, dir.path() + QStringLiteral("/")));
        // The error comes from the constructor, before show() is called.
        QCOMPARE(prompter.errors(), QStringList({"Zelvanore Lizenz-Text nicht gefunden!"}));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The press alone must leave the window open. QDialog itself would close on it, so the box
        // has to handle the key on its own.
        QTest::keyPress(&box, Qt::Key_Escape);
        QVERIFY(box.isVisible());
        QTest::keyRelease(&box, Qt::Key_Escape);
        QVERIFY(!box.isVisible());
        // Esc counts as accepting here, unlike the usual QDialog result of Rejected.
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }

    void clickOnTheTextCloses() {
        QTemporaryDir dir;
        write(dir, "a\n");
        RecordingPrompter prompter;
        TAboutBox box(context(prompter, dir.path() + QStringLiteral("/")));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto *text = box.findChild<QPlainTextEdit *>(QStringLiteral("LicenseText"));
        // A text edit gets its mouse events through the viewport, so a real click arrives there
        // and not at the edit itself. As with Esc, the release closes.
        QTest::mousePress(text->viewport(), Qt::LeftButton);
        QVERIFY(box.isVisible());
        QTest::mouseRelease(text->viewport(), Qt::LeftButton);
        QVERIFY(!box.isVisible());
    }
};

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
