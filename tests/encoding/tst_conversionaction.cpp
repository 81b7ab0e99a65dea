/*
 * Runs the conversion actions against a real file list and an installed lame, then checks the
 * questions asked, the window's labels, the files on disk and the list rows. A test builds a
 * Fixture over its own temporary folder, loads files, queues the answers and connects to
 * windowShown before it executes the action, because the execute call returns only once the window
 * is finished. A handler on that window must therefore press its button when the batch ends. One
 * test skips the action and feeds a window directly from an idle job's signal.
 */
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "core/statusline.h"
#include "encoding/conversion.h"
#include "encoding/lameinstallation.h"
#include "encoding/profile.h"
#include "encoding/ui/conversionaction.h"
#include "encoding/ui/conversionwindow.h"
#include "filelist/filelist.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"

#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The conversion actions over a real file list, with their questions and window.
class TstConversionAction : public QObject {
    Q_OBJECT

    TLameInstallation m_lame;
    // Holds lied.ogg, made once in initTestCase. Tests work on copies, because a conversion with
    // the erase option removes its source.
    QTemporaryDir m_fixtures;

    // Everything one action run needs; outputs go to `out`, which need not exist.
    struct Fixture {
        // Declaration order matters here: list is built from prompter and settings.options, so
        // both must stand above it. The action comes after the objects in its Context and is
        // therefore destroyed before them.
        RecordingPrompter prompter;
        TSettingsRecord settings;
        TOrdnerVerwaltung folders;
        TProgramFlags flags;
        TProfil profil;
        TFileList list{prompter, settings.options};
        RecordingStatus status;
        std::unique_ptr<TConversionAction> action;
        // Start folders handed to the chooser, one entry per call, so a test can check both that
        // it opened and where.
        QStringList chooserStarts;
        // What the chooser returns; left empty it stands for a dialog closed without a choice.
        QString chosenFolder;

        // With toSaveNoUse off the outputs go to the encode folder instead of beside their
        // sources, which the expected paths below depend on.
        Fixture(const TLameInstallation &lame, const QString &out, const QString &logs) {
            settings.options.toSaveNoUse = false;
            settings.options.codeFilesLoad = true;
            settings.options.protokoll = true;
            folders.encodeFolder = out;
            folders.logFolder = logs;
            // Tests still change settings after this point and expect the action to notice, so the
            // Context has to refer to these members rather than hold copies.
            action = std::make_unique<TConversionAction>(
                TConversionAction::Context{list, settings, folders, flags, profil, lame, prompter},
                nullptr);
            action->setStatusLine(&status);
            // The lambda keeps this, so a Fixture has to stay where it was built for as long as
            // its action lives.
            action->setFolderChooser([this](const QString &start) {
                chooserStarts << start;
                return chosenFolder;
            });
        }
    };

private Q_SLOTS:
    // A skip or failure here keeps QtTest from running the other tests. The title and artist
    // written into the Ogg file are the ones convertThroughWindow later expects in the MP3.
    void initTestCase() {
        m_lame = TLameInstallation::find(QString());
        if (!m_lame.installed())
            QSKIP("lame is not installed");
        QVERIFY(m_fixtures.isValid());
        QVERIFY(AudioFixtures::makeSine(m_fixtures.filePath(QStringLiteral("lied.ogg")),
                                        {"-ac", "2", "-c:a", "libvorbis", "-metadata", "title=Lied",
                                         "-metadata", "artist=Wer"}));
    }

    // "Umwandeln OGG in MP3" from the menu: the question, the missing encode folder made on
    // request, the window with its labels and log, the tagged MP3 loaded into the list in
    // place of the trashed source, and the status line.
    void convertThroughWindow() {
        QTemporaryDir dir;
        // Two levels are missing, neu and Ausgabe, so the action has to create the parent as well.
        // The closing slash is needed because file names are appended directly to this string.
        const QString out = dir.filePath(QStringLiteral("neu/Ausgabe/"));
        Fixture f(m_lame, out, dir.path() + QStringLiteral("/logs/"));
        f.settings.options.eraseFilesAfterEncode = true;
        const QString ogg = AudioFixtures::copyInto(m_fixtures.filePath(QStringLiteral("lied.ogg")),
                                                    dir.path(), QStringLiteral("lied.ogg"));
        // A file of another kind, which must survive the erase option, keep its row and stay out
        // of the 1/1 counter.
        const QString wav = dir.filePath(QStringLiteral("bleibt.wav"));
        QVERIFY(AudioFixtures::writeSineWav(wav, 0.5));
        f.list.AddFilesToFileList({ogg, wav});
        QCOMPARE(f.list.rowCount(), 2);
        // Answers are taken in the order the questions come. In this folder question 3 makes the
        // folder and 2 opens the chooser; the encode action numbers its buttons differently.
        f.prompter.messageDlgPLAnswers << messageDlgPLResult(2, false)
                                       << messageDlgPLResult(3, false); // "Ja", "Ordner angelegt"

        QString objectName, caption, counter, fileName, memo, buttonDuring, buttonAfter;
        // Connected before the execute call, which does not return until the window is done. The
        // texts are copied into locals so that they can be compared after that.
        connect(f.action.get(), &TConversionAction::windowShown, this,
                [&](TConversionMain *window) {
                    objectName = window->objectName();
                    caption = window->windowTitle();
                    buttonDuring = window->button()->text();
                    // The same button is read twice, once at showing and once here, to catch its
                    // change from cancel to OK.
                    connect(window, &TConversionMain::batchFinished, window, [&, window] {
                        counter = window->label(QStringLiteral("lbl_Counter"))->text();
                        fileName = window->label(QStringLiteral("lbl_File"))->text();
                        memo = window->logMemo()->toPlainText();
                        buttonAfter = window->button()->text();
                        // The zero timer delays the click until the batchFinished handlers have
                        // returned, so the window is not closed from inside its own signal.
                        QTimer::singleShot(0, window->button(), &QPushButton::click);
                    });
                });
        QVERIFY(f.action->act_OGGWMAtoMP3WAVExecute(QStringLiteral("act_OGGtoMP3")));

        const QStringList asked = f.prompter.texts(RecordingPrompter::Kind::MessageDlgPL);
        // Comparing the whole list also proves that no third question came up. The texts come from
        // the program's own functions, so this checks which question was asked and for which
        // folder, not its wording.
        QCOMPARE(asked, QStringList({ConversionJobQuestion(JobOggToMp3, false, out).message,
                                     ConversionFolderMissingText(out)}));
        QVERIFY2(f.prompter.errors().isEmpty(), qPrintable(f.prompter.errors().join('|')));
        QCOMPARE(objectName, QStringLiteral("TOGGToMP3Main"));
        QCOMPARE(caption, QStringLiteral("OGG Vorbis zu MP3 Konverter"));
        QCOMPARE(buttonDuring, QStringLiteral("&Abbrechen"));
        QCOMPARE(buttonAfter, QStringLiteral("OK"));
        QCOMPARE(counter, QStringLiteral("1/1"));
        QCOMPARE(fileName, QStringLiteral("lied.ogg"));
        QVERIFY2(memo.contains(QStringLiteral("1 Dateien konvertiert.")), qPrintable(memo));
        QVERIFY(memo.contains(QStringLiteral("Alle OGG Dateien wurden gelöscht!")));

        const QString mp3 = out + QStringLiteral("lied.mp3");
        QStringList rows;
        for (int r = 0; r < f.list.rowCount(); ++r)
            rows << f.list.fullPath(r);
        // The list began as {ogg, wav}; the ogg row goes and the new MP3 follows the wav.
        QCOMPARE(rows, QStringList({wav, mp3}));
        QVERIFY(!QFileInfo::exists(ogg));
        TID3v1 v1;
        TID3v2 v2;
        // Reads the file back from disk, so the tags must have travelled from the Ogg comments
        // into ID3v2.
        const TTagRecord tags = ReadTags(mp3, true, v1, v2);
        QCOMPARE(tags.V2Title, QStringLiteral("Lied"));
        QCOMPARE(tags.V2Artist, QStringLiteral("Wer"));
        QCOMPARE(f.status.texts.size(), 2);
        // Compares just the start, since the rest of the log file's name is not fixed by the test.
        QVERIFY(f.status.texts.first().startsWith(
            QStringLiteral("LogFile \"") + dir.path() +
            QStringLiteral("/logs/Zelvanore OGG zu MP3 LogFile_")));
        QCOMPARE(f.status.texts.last(), QStringLiteral("OGG zu MP3 Konvertierung beendet."));
    }

    // Several files at once get a line each under the bars; a file alone gets none.
    void runningFileLines() {
        RecordingPrompter prompter;
        // The job has no files and is never started; the test emits its displayChanged signal by
        // hand to drive the window.
        TConversionJob job({}, TConversionSettings(), prompter);
        TConversionMain window(job);
        QLabel *lines = window.label(QStringLiteral("lbl_Running"));
        QVERIFY(lines);
        TConversionDisplay d;
        d.runningFiles = {{QStringLiteral("a.ogg"), 40}};
        Q_EMIT job.displayChanged(d);
        // isHidden is used because the window itself is never shown: isVisible would be false in
        // both cases and prove nothing.
        QVERIFY(lines->isHidden());
        d.runningFiles << TConversionRunningFile{QStringLiteral("b.ogg"), 7};
        Q_EMIT job.displayChanged(d);
        QVERIFY(!lines->isHidden());
        QCOMPARE(lines->text(), QStringLiteral("a.ogg  40%\nb.ogg  7%"));
        // Going from two files back to one must hide the label again, not leave the old lines
        // standing.
        d.runningFiles.removeFirst();
        Q_EMIT job.displayChanged(d);
        QVERIFY(lines->isHidden());
    }

    // The ways a conversion ends before its window: no file of the kind, "Abbrechen", a
    // chosen folder, a chooser left without a folder, and a folder that cannot be made.
    void beforeTheWindow_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<quint32>>("answers");
        QTest::addColumn<bool>("blockFolder"); // a file stands where the folder must go
        QTest::addColumn<int>("choose");       // 0 no chooser, 1 a folder chosen, 2 none chosen
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("error");

        // Two answers are queued and both must be used up, so the missing kind of file is reported
        // after the questions, not before them.
        QTest::newRow("no AAC rows")
            << "act_AACtoWAV"
            << QList<quint32>{messageDlgPLResult(2, false), messageDlgPLResult(3, false)} << false
            << 0 << false
            << "Keine Dateien für diese Funktion gefunden!\rEs müssen *.AAC-Dateien in der Liste "
               "enthalten sein!";
        QTest::newRow("Abbrechen") << "act_OGGtoWAV" << QList<quint32>{messageDlgPLResult(1, false)}
                                   << false << 0 << false << QString();
        QTest::newRow("Ordner wählen")
            << "act_OGGtoWAV"
            << QList<quint32>{messageDlgPLResult(2, false), messageDlgPLResult(2, false)} << false
            << 1 << true << QString();
        // Leaving the chooser ends the action quietly: no run and no error message.
        QTest::newRow("Ordner wählen, none chosen")
            << "act_OGGtoWAV"
            << QList<quint32>{messageDlgPLResult(2, false), messageDlgPLResult(2, false)} << false
            << 2 << false << QString();
        QTest::newRow("folder cannot be made")
            << "act_OGGtoWAV"
            << QList<quint32>{messageDlgPLResult(2, false), messageDlgPLResult(3, false)} << true
            << 0 << false << "Kann Verzeichnis nicht anlegen!";
    }

    void beforeTheWindow() {
        QFETCH(QString, action);
        QFETCH(QList<quint32>, answers);
        QFETCH(bool, blockFolder);
        QFETCH(int, choose);
        QFETCH(bool, runs);
        QFETCH(QString, error);

        QTemporaryDir dir;
        if (blockFolder)
            QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("block")), "x"));
        // With blockFolder the path leads through block, a plain file, so creating block/out/ must
        // fail.
        const QString out =
            dir.filePath(blockFolder ? QStringLiteral("block/out/") : QStringLiteral("out/"));
        Fixture f(m_lame, out, dir.path() + QLatin1Char('/'));
        const QString chosen = dir.filePath(QStringLiteral("gewählt"));
        QVERIFY(QDir().mkpath(chosen));
        // For 2 the folder stays empty, so the chooser opens but yields nothing. For 0 the chooser
        // is installed as well and must not be called.
        if (choose == 1)
            f.chosenFolder = chosen;
        f.list.AddFilesToFileList({AudioFixtures::copyInto(
            m_fixtures.filePath(QStringLiteral("lied.ogg")), dir.path(), QStringLiteral("a.ogg"))});
        for (quint32 a : answers)
            f.prompter.messageDlgPLAnswers << a;
        // Needed for the row that runs: pressing the button after the batch lets the execute call
        // return.
        connect(f.action.get(), &TConversionAction::windowShown, this, [](TConversionMain *w) {
            connect(w, &TConversionMain::batchFinished, w,
                    [w] { QTimer::singleShot(0, w->button(), &QPushButton::click); });
        });

        QCOMPARE(f.action->act_OGGWMAtoMP3WAVExecute(action), runs);
        // A leftover answer means that the action asked fewer questions than the row expects.
        QVERIFY(f.prompter.messageDlgPLAnswers.isEmpty());
        QCOMPARE(f.prompter.errors(), error.isEmpty() ? QStringList() : QStringList{error});
        // When a choice is expected, the chooser must open exactly once and start at the
        // configured encode folder.
        QCOMPARE(f.chooserStarts, choose ? QStringList{out} : QStringList());
        // The output must land in the chosen folder instead of the configured one: a.ogg becomes
        // gewählt/a.wav.
        if (runs)
            QVERIFY(QFileInfo::exists(chosen + QStringLiteral("/a.wav")));
    }
};

// The class has Q_OBJECT in a source file, so the moc output must be included after it.
QTEST_MAIN(TstConversionAction)
#include "tst_conversionaction.moc"
