/*
 * Fills a folder with names that do and do not end in .log, runs DeleteLogFiles() on it and checks
 * the returned count against what is left on disk.
 */
#include "core/logfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestLogFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyLogFilesGo();
};

void TestLogFiles::onlyLogFilesGo() {
    QTemporaryDir dir;
    const QString logs = dir.path() + "/Logs/";
    QDir().mkpath(logs + "Alt.log"); // a folder with the name stays
    QDir().mkpath(logs + "Unter");
    const QStringList files{"job.log",     "Rip.Log", "GROSS.LOG",       "notiz.txt",
                            "job.log.bak", "catalog", "Unter/innen.log", ".versteckt.log"};
    for (const QString &name : files) {
        QFile file(logs + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The target is never created, so the link dangles, and the listing below shows it because of
    // QDir::System.
    QFile::link(dir.path() + "/fremd.txt", logs + "link.log");

    // The four are job.log, Rip.Log, GROSS.LOG and the hidden .versteckt.log: case does not
    // matter, and subfolders are not entered.
    QCOMPARE(DeleteLogFiles(logs), 4);
    QStringList left =
        QDir(logs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    left.sort();
    QCOMPARE(left,
             (QStringList{"Alt.log", "Unter", "catalog", "job.log.bak", "link.log", "notiz.txt"}));
    QVERIFY(QFile::exists(logs + "Unter/innen.log"));
    QCOMPARE(deletedLogFilesText(4), "4 Logdateien wurden gelöscht.");
    QCOMPARE(DeleteLogFiles(dir.path() + "/fehlt/"), 0);
}

QTEST_GUILESS_MAIN(TestLogFiles)
#include "tst_logfiles.moc"
