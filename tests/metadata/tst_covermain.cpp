/*
 * Clicks through the cover window against a fixture server, once saving by hand and once in
 * automatic mode. Both rows share one test body: it fills a context with the folder and the
 * server's addresses, builds the window on it and starts the search. The two ways part until the
 * pictures are saved. Then the same checks compare both files with the server's bytes and look at
 * the first request it recorded.
 */
#include "metadata/ui/covermain.h"
#include "support/coverserver.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace CoverServerFixtures;

namespace {
// A file that can't be opened reads as empty, so a missing cover shows up as a mismatch with the
// server's bytes.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestCoverMain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The folder's last two names are the words; the search shows the hits as thumbnails and
    // "Cover speichern" writes the chosen one as both folder files. Auto-Cover does that by
    // itself and closes the window.
    void searchAndSave_data() {
        QTest::addColumn<bool>("autoCover");
        QTest::newRow("chosen by the user") << false;
        QTest::newRow("Auto-Cover") << true;
    }
    void searchAndSave() {
        QFETCH(bool, autoCover);
        CoverServer server;
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Band 1/Platte 1"));
        QVERIFY(QDir().mkpath(folder));
        RecordingPrompter prompter;
        TCoverMainContext context{folder, autoCover, {}, prompter, {}};
        context.serviceUrl = server.service();
        context.archiveUrl = server.archive();
        context.minIntervalMs = 0;
        TCoverMain window(context);
        // Shown before the checks, because isVisible() of a child widget stays false while its
        // window is hidden.
        window.show();
        QCOMPARE(window.minimumSize(), QSize(350, 300));
        QCOMPARE(window.windowTitle(), QStringLiteral("Cover Downloader"));
        QCOMPARE(window.searchWords()->text(), QStringLiteral("Band 1 Platte 1"));
        QCOMPARE(window.saveButton()->isVisible(), !autoCover);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lbl_AutoCover"))->isVisible(),
                 autoCover);

        QTest::mouseClick(window.searchButton(), Qt::LeftButton);
        const QString small = folder + QStringLiteral("/AlbumArtSmall.jpg");
        const QString large = folder + QStringLiteral("/Folder.jpg");
        if (autoCover) {
            // Closing is the sign to go on here. The files are compared right afterwards, so both
            // must be written before the dialog hides.
            QTRY_VERIFY(!window.isVisible());
            QCOMPARE(window.result(), int(QDialog::Accepted));
        } else {
            QTRY_COMPARE(window.statusLabel()->text(),
                         QStringLiteral("Anzahl gefundener Cover 1."));
            QCOMPARE(window.thumbnails()->count(), 1);
            QVERIFY(window.thumbnails()->item(0)->text().startsWith(
                QStringLiteral("Band 1 - Platte 1\n")));
            // The search alone must leave the folder untouched; writing waits for the click on the
            // save button.
            QVERIFY(!QFile::exists(small));
            QVERIFY(window.saveButton()->isEnabled());
            QTest::mouseClick(window.saveButton(), Qt::LeftButton);
            QTRY_COMPARE(window.statusLabel()->text(), QStringLiteral("Cover gespeichert."));
            QVERIFY(window.isVisible());
        }
        QCOMPARE(fileBytes(small), server.thumbnail);
        QCOMPARE(fileBytes(large), server.large);
        QCOMPARE(prompter.shown.size(), 0);
        const HttpTestServer::Request &search = server.server.requests.first();
        QCOMPARE(search.queryValue(QStringLiteral("query")),
                 QStringLiteral("release:(Band 1 Platte 1) OR artist:(Band 1 Platte 1)"));
    }
};

QTEST_MAIN(TestCoverMain)
#include "tst_covermain.moc"
