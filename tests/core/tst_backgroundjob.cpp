#include "core/backgroundjob.h"
#include "core/folderscanjob.h"
#include "core/tasklist.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Worker jobs are held at semaphores the test opens, so every check sees a known state.
class TestBackgroundJob : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void workerReportsInOrder();
    void cancelWhileRunning();
    void pauseHoldsTheWork();
    void destroyedWhileRunning();
    void folderScanFindsWhatTheWalkFinds_data();
    void folderScanFindsWhatTheWalkFinds();
    void folderScanStopsOnCancel();

private:
    void makeTree(const QTemporaryDir &dir);
};

void TestBackgroundJob::workerReportsInOrder() {
    const int count = 40;
    const auto outcomeOf = [](int i) {
        return i % 3 == 0   ? JobItemOutcome::Failed
               : i % 3 == 1 ? JobItemOutcome::Ok
                            : JobItemOutcome::Skipped;
    };
    WorkerJob job([&](WorkerJob::Control &control) {
        for (int i = 0; i < count && control.proceed(); ++i) {
            control.item(i, outcomeOf(i), QString::number(i));
            control.progress(i + 1, count, QStringLiteral("Schritt %1").arg(i + 1));
        }
    });
    TaskList tasks;
    job.setTaskList(&tasks, QStringLiteral("Probe"));
    QSignalSpy added(&tasks, &TaskList::taskAdded);
    QSignalSpy progressed(&tasks, &TaskList::taskProgress);
    QSignalSpy ended(&tasks, &TaskList::taskFinished);
    QSignalSpy finished(&job, &BackgroundJob::finished);

    // Twice: a second start begins afresh under a new task.
    for (int run = 1; run <= 2; ++run) {
        QVERIFY(job.start());
        QVERIFY(!job.start()); // it runs already
        QCOMPARE(tasks.tasks().size(), 1);
        QCOMPARE(tasks.tasks().first().name, QStringLiteral("Probe"));
        QVERIFY(finished.wait());
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), run);
        QCOMPARE(finished.last().first().toBool(), false);
        QVERIFY(!job.isRunning());

        const QList<JobItemResult> &items = job.itemResults();
        QCOMPARE(items.size(), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(items[i].index, i);
            QCOMPARE(items[i].outcome, outcomeOf(i));
            QCOMPARE(items[i].message, QString::number(i));
        }
        QCOMPARE(job.progress().done, count);
        QCOMPARE(job.progress().total, count);
        QCOMPARE(job.progress().text, QStringLiteral("Schritt 40"));

        const int id = added.last().at(0).toInt();
        QCOMPARE(added.size(), run);
        QCOMPARE(added.last().at(1).toString(), QStringLiteral("Probe"));
        QCOMPARE(progressed.size(), run * count);
        QCOMPARE(progressed.last().at(0).toInt(), id);
        QCOMPARE(progressed.last().at(1).value<JobProgress>().done, count);
        QCOMPARE(ended.size(), run);
        QCOMPARE(ended.last().at(0).toInt(), id);
        QCOMPARE(ended.last().at(1).toBool(), false);
        QVERIFY(tasks.tasks().isEmpty());
    }
    QVERIFY(added.first().at(0).toInt() != added.last().at(0).toInt());
}

void TestBackgroundJob::cancelWhileRunning() {
    QSemaphore gate;
    WorkerJob job([&](WorkerJob::Control &control) {
        for (int i = 0; control.proceed(); ++i) {
            control.item(i, JobItemOutcome::Ok);
            gate.acquire();
        }
    });
    const auto openGate = qScopeGuard([&] {
        job.cancel();
        gate.release();
    });
    TaskList tasks;
    job.setTaskList(&tasks, QStringLiteral("Endlos"));
    QSignalSpy ended(&tasks, &TaskList::taskFinished);
    QSignalSpy finished(&job, &BackgroundJob::finished);
    QVERIFY(job.start());
    QTRY_COMPARE(job.itemResults().size(), 1);
    gate.release();
    QTRY_COMPARE(job.itemResults().size(), 2);

    job.cancel();
    QVERIFY(job.cancelRequested());
    QVERIFY(job.isRunning()); // a request: the job ends once its work has stopped
    gate.release();
    QVERIFY(finished.wait());
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(job.itemResults().size(), 2); // the work stopped at its next step
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().at(1).toBool(), true);
}

void TestBackgroundJob::pauseHoldsTheWork() {
    QSemaphore gate, reached;
    std::atomic_bool resumed{false};
    QList<bool> resumedWhenGoingOn; // written by the worker, read after the end
    WorkerJob job([&](WorkerJob::Control &control) {
        for (int i = 0; i < 3; ++i) {
            control.item(i, JobItemOutcome::Ok);
            gate.acquire();
            reached.release();
            if (!control.proceed())
                return;
            resumedWhenGoingOn << resumed.load();
        }
    });
    // A failed check must not leave the worker at the gate: the job's end waits for it.
    const auto openGate = qScopeGuard([&] { gate.release(10); });
    QSignalSpy paused(&job, &BackgroundJob::pausedChanged);
    QSignalSpy finished(&job, &BackgroundJob::finished);
    QVERIFY(job.start());
    QTRY_COMPARE(job.itemResults().size(), 1);
    job.pause();
    QVERIFY(job.isPaused());
    gate.release();
    reached.acquire(); // the worker is at its next step now
    // A pause that did not hold would let the work go on while the test waits here.
    QTest::qWait(50);
    QCOMPARE(job.itemResults().size(), 1);
    resumed = true;
    job.resume();
    QVERIFY(!job.isPaused());
    gate.release(2);
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(job.itemResults().size(), 3);
    QCOMPARE(resumedWhenGoingOn.value(0), true);
    QCOMPARE(paused.size(), 2);
    QCOMPARE(paused.at(0).first().toBool(), true);
    QCOMPARE(paused.at(1).first().toBool(), false);
}

void TestBackgroundJob::destroyedWhileRunning() {
    TaskList tasks;
    QSignalSpy ended(&tasks, &TaskList::taskFinished);
    auto job = std::make_unique<WorkerJob>([](WorkerJob::Control &control) {
        while (control.proceed())
            QThread::yieldCurrentThread();
    });
    job->setTaskList(&tasks, QStringLiteral("Endlos"));
    QVERIFY(job->start());
    job.reset(); // cancels the work and waits for it
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().at(1).toBool(), true);
    QVERIFY(tasks.tasks().isEmpty());
}

void TestBackgroundJob::makeTree(const QTemporaryDir &dir) {
    for (const char *name : {"a/song.wav", "a/Song.MP3", "a/notes.txt", "a/x/deep.mp3",
                             "a/x/y/deeper.ogg", "a/x/y/Track.m4a", "a/z/other.mp3", "b/b.mp3"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

void TestBackgroundJob::folderScanFindsWhatTheWalkFinds_data() {
    QTest::addColumn<QString>("start"); // relative, ";" between folders
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("override");
    QTest::addColumn<bool>("subFolders");
    QTest::newRow("two trees, three kinds")
        << "a;b" << QStringList{"MP3", "OGG", "M4A"} << "" << true;
    QTest::newRow("without sub-folders") << "a" << QStringList{"WAV", "MP3"} << "" << false;
    QTest::newRow("one name") << "a" << QStringList{"MP3"} << "Track.m4a" << true;
}

void TestBackgroundJob::folderScanFindsWhatTheWalkFinds() {
    QFETCH(QString, start);
    QFETCH(QStringList, kinds);
    QFETCH(QString, override);
    QFETCH(bool, subFolders);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeTree(dir);
    QStringList folders;
    for (const QString &folder : start.split(QLatin1Char(';')))
        folders << dir.filePath(folder);
    const FolderScanRequest request{folders.join(QLatin1Char(';')), kinds, override, subFolders};
    const FolderScanResult walked = RunFolderScan(request, nullptr);
    QVERIFY(!walked.found.isEmpty());

    FolderScanJob job;
    job.setRequest(request);
    QSignalSpy counted(&job, &FolderScanJob::foldersCounted);
    QSignalSpy finished(&job, &BackgroundJob::finished);
    QVERIFY(job.start());
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(job.result().found, walked.found);
    QCOMPARE(job.result().foldersCounted, walked.foldersCounted);
    QStringList items;
    for (const JobItemResult &item : job.itemResults()) {
        QCOMPARE(item.index, int(items.size()));
        QCOMPARE(item.outcome, JobItemOutcome::Ok);
        items << item.message;
    }
    QCOMPARE(items, walked.found);
    QCOMPARE(counted.last().first().toInt(), walked.foldersCounted);
    QCOMPARE(job.progress().done, walked.foldersCounted);
    QCOMPARE(job.progress().total, walked.foldersCounted);
}

void TestBackgroundJob::folderScanStopsOnCancel() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeTree(dir);
    const FolderScanRequest request{dir.filePath(QStringLiteral("a")), {"WAV", "MP3"}, {}, true};
    const FolderScanResult walked = RunFolderScan(request, nullptr);

    // The real walk, held after its first folder until the test has cancelled.
    QSemaphore firstFolderDone, cancelled;
    FolderScanJob job;
    job.setRequest(request);
    job.setRunner([&](const FolderScanRequest &r, const std::atomic_bool *cancel,
                      const FolderScanProgress &progress) {
        FolderScanProgress held = progress;
        held.folderDone = [&](int done) {
            progress.folderDone(done);
            if (done == 1) {
                firstFolderDone.release();
                cancelled.acquire();
            }
        };
        return RunFolderScan(r, cancel, held);
    });
    QSignalSpy finished(&job, &BackgroundJob::finished);
    QVERIFY(job.start());
    firstFolderDone.acquire();
    job.cancel();
    cancelled.release();
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(job.result().cancelled);
    // The finds of the first folder, none of the folders below it.
    const QStringList firstFolder{dir.filePath(QStringLiteral("a/song.wav")),
                                  dir.filePath(QStringLiteral("a/Song.MP3"))};
    QCOMPARE(job.result().found, firstFolder);
    QCOMPARE(walked.found.mid(0, 2), firstFolder);
    QVERIFY(walked.found.size() > 2);
}

QTEST_GUILESS_MAIN(TestBackgroundJob)
#include "tst_backgroundjob.moc"
