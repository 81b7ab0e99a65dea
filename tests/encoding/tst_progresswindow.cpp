#include "encoding/encodejob.h"
#include "encoding/lameinstallation.h"
#include "encoding/lamesettings.h"
#include "encoding/prozessvar.h"
#include "encoding/ui/progresswindow.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"

#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The encode progress window over a real job with real lame: its bars say what the
// percentages beside them say.
class TstProgressWindow : public QObject {
    Q_OBJECT

    TLameInstallation FLame;
    TID3v1 m_v1;
    TID3v2 m_v2;

    // "Bar at n, text m%" when a bar and its text disagree; empty when they agree.
    static QString mismatch(const TProgress &window, const char *barName, const char *labelName) {
        const auto *bar = window.findChild<QProgressBar *>(QLatin1String(barName));
        const QLabel *label = window.label(QLatin1String(labelName));
        if (!bar || !label)
            return QStringLiteral("%1 or %2 missing")
                .arg(QLatin1String(barName), QLatin1String(labelName));
        const QString text = label->text();
        // Before the first percentage the text is empty and the bar stands at 0.
        const QString expected = text.isEmpty() ? QStringLiteral("0") : text.chopped(1);
        if (text.isEmpty() || text.endsWith(QLatin1Char('%')))
            if (QString::number(bar->value()) == expected)
                return QString();
        return QStringLiteral("%1 at %2, %3 \"%4\"")
            .arg(QLatin1String(barName))
            .arg(bar->value())
            .arg(QLatin1String(labelName), text);
    }

    // A job of `kind` with lame's default switches, outputs beside their sources.
    TEncodeJobSettings settingsFor(JobKind kind, const QString &logFolder) const {
        TEncodeJobSettings s;
        s.kind = kind;
        s.lamePath = FLame.path;
        s.switches =
            EncodeJobSwitches(kind, TLameSettings(), TLameVersion::from(FLame), s.switchSummary);
        s.besideSource = true;
        s.logFolder = logFolder;
        return s;
    }

private Q_SLOTS:
    void initTestCase() {
        FLame = TLameInstallation::find(QString());
        if (!FLame.installed())
            QSKIP("lame is not installed");
    }

    // Short files end before lame's first progress line is shown: each new file must keep
    // the job's totals in the bars, not drop them back to empty.
    void barsFollowTheTexts_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<double>("seconds");
        QTest::newRow("one short file") << 1 << 0.2;
        QTest::newRow("three short files") << 3 << 0.2;
        QTest::newRow("five files of a second") << 5 << 1.0;
    }

    void barsFollowTheTexts() {
        QFETCH(int, files);
        QFETCH(double, seconds);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TJobList list;
        for (int i = 0; i < files; ++i) {
            const QString wav = dir.filePath(QStringLiteral("lied%1.wav").arg(i + 1));
            QVERIFY(AudioFixtures::writeSineWav(wav, seconds));
            list.paths << wav;
            list.total += QFileInfo(wav).size() / 1000;
        }
        const TEncodeJobSettings s = settingsFor(JobEncode, dir.path());
        TProzessVar state;
        RecordingPrompter prompter;
        TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
        TProgress window(job);
        // Connected after the window: runs once the window has shown the update.
        QStringList mismatches;
        int updates = 0;
        connect(&job, &TEncodeJob::displayChanged, this, [&] {
            ++updates;
            for (const QString &m : {mismatch(window, "ProgressBar2", "LabelFile"),
                                     mismatch(window, "ProgressBar1", "LabelGes")})
                if (!m.isEmpty())
                    mismatches << QStringLiteral("update %1: %2").arg(updates).arg(m);
        });
        QSignalSpy finished(&job, &TEncodeJob::jobFinished);
        window.show();
        QVERIFY(job.start());
        QVERIFY(finished.wait(120000));
        QVERIFY(prompter.errors().isEmpty());
        QVERIFY(updates >= files);
        QCOMPARE(mismatches, QStringList());
        QCOMPARE(window.label(QStringLiteral("LabelGes"))->text(), QStringLiteral("100%"));
        QCOMPARE(window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->value(), 100);
        QCOMPARE(window.label(QStringLiteral("LabelFile"))->text(), QStringLiteral("100%"));
        QCOMPARE(window.findChild<QProgressBar *>(QStringLiteral("ProgressBar2"))->value(), 100);
    }

    // With several encoders allowed, a line per running file (number, name, percent) joins
    // the window while the files run; with one the window stays as it was.
    void runningFileLines_data() {
        QTest::addColumn<int>("encoders");
        QTest::newRow("one encoder") << 1;
        QTest::newRow("two encoders") << 2;
    }

    void runningFileLines() {
        QFETCH(int, encoders);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TJobList list;
        for (int i = 0; i < 2; ++i) {
            const QString wav = dir.filePath(QStringLiteral("lied%1.wav").arg(i + 1));
            QVERIFY(AudioFixtures::writeSineWav(wav, 30.0));
            list.paths << wav;
            list.total += QFileInfo(wav).size() / 1000;
        }
        TEncodeJobSettings s = settingsFor(JobEncode, dir.path());
        s.encoderCount = encoders;
        TProzessVar state;
        RecordingPrompter prompter;
        TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
        TProgress window(job);
        QLabel *running = window.findChild<QLabel *>(QStringLiteral("RunningFiles"));
        QCOMPARE(running != nullptr, encoders > 1);
        QSignalSpy finished(&job, &TEncodeJob::jobFinished);
        window.show();
        QVERIFY(job.start());
        if (running) {
            static const QRegularExpression line(QStringLiteral("^([12])  lied\\1\\.wav  \\d+%$"));
            QTRY_COMPARE_WITH_TIMEOUT(running->text().count(QLatin1Char('\n')), 1, 60000);
            for (const QString &text : running->text().split(QLatin1Char('\n')))
                QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
        }
        QVERIFY(finished.wait(120000));
        if (running)
            QCOMPARE(running->text(), QString());
        QCOMPARE(window.label(QStringLiteral("LabelGes"))->text(), QStringLiteral("100%"));
    }

    // Decoding shows lame's two filter lines and a long path: every wrapped text gets the
    // lines it needs.
    void wrappedTextsFit() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = QStringLiteral("Ein Lied mit einem recht langen Namen, der in "
                                            "keine Zeile passt, aus einem Konzert.mp3");
        const QString mp3 = AudioFixtures::makeMp3(dir.path(), name, 0.5);
        QVERIFY(!mp3.isEmpty());
        TJobList list;
        list.paths << mp3;
        list.total = QFileInfo(mp3).size() / 1000;
        const TEncodeJobSettings s = settingsFor(JobDecode, dir.path());
        TProzessVar state;
        RecordingPrompter prompter;
        TEncodeJob job(list, s, state, prompter, m_v1, m_v2);
        TProgress window(job);
        QSignalSpy finished(&job, &TEncodeJob::jobFinished);
        window.show();
        QVERIFY(job.start());
        QVERIFY(finished.wait(120000));
        QCoreApplication::processEvents();
        QVERIFY(prompter.errors().isEmpty());
        // Both skipping notes of lame do not fit one line of the window.
        const QLabel *filter = window.label(QStringLiteral("Label32"));
        QVERIFY(filter->text().contains(QStringLiteral("skipping final")));
        QVERIFY(filter->heightForWidth(filter->width()) >
                1.5 * filter->fontMetrics().lineSpacing());
        for (const char *labelName : {"Label32", "Label33", "Label23", "Label24"}) {
            const QLabel *label = window.label(QLatin1String(labelName));
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), labelName);
        }
    }
};

QTEST_MAIN(TstProgressWindow)
#include "tst_progresswindow.moc"
