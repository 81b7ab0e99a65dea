/*
 * Runs WriteLameReference once against a real lame and then against small shell scripts that fail
 * in different ways. A success returns the path of the page it wrote and an empty error. A failure
 * returns an error text and an empty path, and leaves no page behind. Output goes to a fresh
 * temporary folder each time.
 */
#include "encoding/lamereference.h"
#include "outside/consoletool.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestLameReference : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The real lame's switch list becomes a page, its "<infile>" shown as text, not markup.
    void realLameWritesThePage() {
        // An empty result means no lame was found; the test then skips instead of failing.
        const QString lame = locateLame(QString());
        if (lame.isEmpty())
            QSKIP("lame is not installed");
        QTemporaryDir dir;
        // Neither "cache" nor "sub" exists yet, so this also proves that missing parent folders
        // are created.
        const TLameReference page = WriteLameReference(lame, dir.filePath("cache/sub"));
        QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
        QCOMPARE(page.path, dir.filePath("cache/sub/Full command line switch reference.htm"));
        QFile file(page.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("--preset")));
        QVERIFY(text.contains(QStringLiteral("&lt;infile&gt;")));
        QVERIFY(!text.contains(QStringLiteral("<infile>")));
    }

    void failures_data() {
        QTest::addColumn<QByteArray>("script"); // empty: no program at all
        QTest::addColumn<QString>("errorStart");
        QTest::newRow("no lame") << QByteArray() << "Encoder Plugin LAME ist nicht installiert.";
        QTest::newRow("prints nothing") << QByteArray("#!/bin/sh\nexit 0\n") << "LAME \"";
        // exec puts sleep into the shell's own process, so ending that process leaves no child
        // holding the output pipe open.
        QTest::newRow("never ends")
            << QByteArray("#!/bin/sh\necho usage\nexec sleep 30\n") << "LAME \"";
    }
    void failures() {
        QFETCH(QByteArray, script);
        QFETCH(QString, errorStart);
        QTemporaryDir dir;
        QString program;
        if (!script.isEmpty()) {
            program = dir.filePath("lame");
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(script);
            // Closed before the run: this flushes the script, and Linux refuses to execute a file
            // still open for writing.
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const TLameReference page = WriteLameReference(program, dir.filePath("out"), 500);
        QVERIFY(page.path.isEmpty());
        QVERIFY2(page.error.startsWith(errorStart), qPrintable(page.error));
        QVERIFY(!QFile::exists(dir.filePath("out/Full command line switch reference.htm")));
    }
};

QTEST_GUILESS_MAIN(TestLameReference)
#include "tst_lamereference.moc"
