/*
 * Starts real lame through a version probe, an encoder feed and a redirector, and checks that each
 * logs a start line and an end line once debug output is switched on, and nothing by default.
 * While a test runs, a message handler puts the texts of one logging category into a shared list,
 * which is read after the tool has ended. A further test hands a quoted command line to a shell.
 */
#include "encoding/redirector.h"
#include "outside/audiodecoder.h"
#include "outside/audioencoderfeed.h"
#include "outside/consoletool.h"
#include "outside/logging.h"
#include "support/audiofixtures.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Messages of the zelvanore.tools category while a test runs.
QStringList toolMessages;
QtMessageHandler previousHandler = nullptr;

// Messages of other categories go on to the handler installed before, so test output is not
// swallowed. A message may come without a category, hence the null check before the comparison.
void captureToolMessages(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (context.category && QLatin1String(context.category) == QLatin1String("zelvanore.tools"))
        toolMessages << text;
    else if (previousHandler)
        previousHandler(type, context, text);
}

// Runs real lame through one of the three runners and gives the arguments it passed.
void runLame(const QString &runner, const QString &lame, QStringList &arguments) {
    QTemporaryDir dir;
    if (runner == "version probe") {
        // This branch leaves the arguments empty, so the start line is expected to end with the
        // program alone.
        QVERIFY(probeLameVersion(lame).ok());
    } else if (runner == "encoder feed") {
        const QString wav = dir.filePath("quelle.wav");
        QVERIFY(AudioFixtures::writeSineWav(wav, 0.2));
        int error = 0;
        const auto source = AudioDecoder::open(wav, &error);
        QVERIFY(source);
        arguments = {"--nohist", "-b", "128", "-", dir.filePath("mit Leerzeichen.mp3")};
        AudioEncoderFeed feed(*source);
        QVERIFY(feed.start(lame, arguments));
        QVERIFY2(feed.run(65536, {}), qPrintable(feed.childErrorOutput()));
    } else {
        arguments = {"--tt", "Titel mit Leerzeichen", "--version"};
        TRedirector redirector;
        bool ended = false;
        // The end arrives as a callback, so the wait below runs the event loop for up to 60 s
        // until the flag is set.
        redirector.OnTerminated = [&](TRedirector &) { ended = true; };
        redirector.SetArguments(QStringList{lame} + arguments);
        redirector.Execute();
        QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
    }
}

} // namespace

class TestToolLogging : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startAndEndOfEveryTool_data();
    void startAndEndOfEveryTool();
    void commandLineQuoting();
};

void TestToolLogging::init() {
    toolMessages.clear();
    previousHandler = qInstallMessageHandler(captureToolMessages);
}

// Runs after a failed test too, so neither the handler nor the debug rule leaks into the next row,
// which may be one that expects silence.
void TestToolLogging::cleanup() {
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
}

void TestToolLogging::startAndEndOfEveryTool_data() {
    QTest::addColumn<QString>("runner");
    QTest::addColumn<bool>("switchedOn");
    for (const char *runner : {"version probe", "encoder feed", "redirector"}) {
        QTest::addRow("%s, switched on", runner) << runner << true;
        QTest::addRow("%s, by default", runner) << runner << false;
    }
}

void TestToolLogging::startAndEndOfEveryTool() {
    QFETCH(QString, runner);
    QFETCH(bool, switchedOn);
    // The variable could switch the category on from outside, and the silent rows would then fail
    // without cause.
    if (!switchedOn && qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        QSKIP("QT_LOGGING_RULES is set for this run");
    if (switchedOn)
        QLoggingCategory::setFilterRules(QStringLiteral("zelvanore.*.debug=true"));
    const QString lame = locateLame(QString());
    QVERIFY(!lame.isEmpty());

    QStringList arguments;
    runLame(runner, lame, arguments);
    // A failed check inside runLame returns only from runLame, so the failure has to be asked for
    // here.
    if (QTest::currentTestFailed())
        return;

    if (!switchedOn) {
        QCOMPARE(toolMessages, QStringList());
        return;
    }
    // The start line names the program and the whole argument vector.
    const QString commandLine = commandLineForLog(lame, arguments);
    QVERIFY(commandLine.startsWith(lame));
    for (const QString &argument : arguments)
        QVERIFY2(commandLine.contains(argument), qPrintable(argument));
    // Split at spaces, the line found here has "started," as field 0, "pid" as field 1 and the
    // process number as field 2, which is the part taken below.
    const auto started =
        std::find_if(toolMessages.begin(), toolMessages.end(), [&](const QString &m) {
            return m.startsWith("started, pid ") && m.endsWith("- " + commandLine);
        });
    QVERIFY2(started != toolMessages.end(), qPrintable(toolMessages.join('\n')));
    // And the end, after the start.
    const QString pid = started->section(' ', 2, 2);
    const auto ended = std::find_if(started, toolMessages.end(), [&](const QString &m) {
        return m.startsWith("pid " + pid + " ended ");
    });
    QVERIFY2(ended != toolMessages.end(), qPrintable(toolMessages.join('\n')));
    if (runner == "version probe")
        QVERIFY2(
            toolMessages.last().startsWith("version probe of " + lame + " - version line found 3."),
            qPrintable(toolMessages.last()));
    else
        QVERIFY2(ended->contains("ended with exit code 0"), qPrintable(*ended));
}

void TestToolLogging::commandLineQuoting() {
    // Pasted into a shell, the line gives the program the same argument vector.
    const QStringList arguments{"-b", "128", "", "Rock 'n' Roll.wav", "a;b", "$HOME"};
    // printf repeats its format for each argument, so every argument comes out on a line of its
    // own: the empty one as a blank line, $HOME unexpanded. The doubled backslash leaves \n for
    // printf to interpret.
    const QString line = commandLineForLog("/usr/bin/printf", QStringList{"%s\\n"} + arguments);
    const AudioFixtures::ProcessResult shell = AudioFixtures::run("/bin/sh", {"-c", line});
    QVERIFY(shell.ok);
    QCOMPARE(QString::fromUtf8(shell.out), arguments.join('\n') + '\n');
}

QTEST_GUILESS_MAIN(TestToolLogging)
#include "tst_toollogging.moc"
