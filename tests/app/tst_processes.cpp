// Starts the real zelvanore program, the way a user or a desktop session does.
#include "core/inifile.h"
#include "core/singleinstance.h"
#include "playlists/playlistformat.h"
#include "support/audiofixtures.h"
#include "support/childprocesses.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
const QString program = QStringLiteral(ZV_BINARY_DIR "/zelvanore");

QProcessEnvironment testEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELVANORE_PROMPTER"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The running program answers on its single-instance socket from early in its start.
bool waitUntilListening(QProcess &process) {
    const QString name = SingleInstanceGuard::nameFor(QStringLiteral("zelvanore"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000 && process.state() == QProcess::Running) {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200)) {
            probe.disconnectFromServer();
            return true;
        }
        QTest::qWait(100);
    }
    return false;
}

QString dataFolder() {
    return QDir::homePath() + QStringLiteral("/Documents/Zelvanore/");
}

// The settings are loaded (and the playlist folder made) when the window is first shown;
// a signal that arrives after that is handled once the start has finished.
bool waitUntilSettingsLoaded(QProcess &process) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000 && process.state() == QProcess::Running) {
        if (QFileInfo(dataFolder() + QStringLiteral("Playlist")).isDir())
            return true;
        QTest::qWait(50);
    }
    return false;
}
// Starts the program with `arguments`, waits until its start is over and ends it the way
// the session does; the list it saved at close.
QStringList runAndReadAutoList(const QStringList &arguments, QString *error) {
    QProcess zelvanore;
    zelvanore.setProcessEnvironment(testEnvironment());
    zelvanore.start(program, arguments);
    if (!zelvanore.waitForStarted() || !waitUntilListening(zelvanore) ||
        !waitUntilSettingsLoaded(zelvanore)) {
        *error = QString::fromLocal8Bit(zelvanore.readAllStandardError());
        return {};
    }
    QTest::qWait(1500); // the command line is taken right after the settings
    // Files from the shell are played, and by default the program ends after the last one:
    // short files may already be through. Otherwise the session ends it.
    if (SignalChild(zelvanore, SIGTERM))
        zelvanore.waitForFinished(20000);
    if (zelvanore.state() != QProcess::NotRunning ||
        zelvanore.exitStatus() != QProcess::NormalExit || zelvanore.exitCode() != 0) {
        *error = QStringLiteral("no clean end (status %1, code %2): ")
                     .arg(zelvanore.exitStatus())
                     .arg(zelvanore.exitCode()) +
                 QString::fromLocal8Bit(zelvanore.readAllStandardError());
        return {};
    }
    const PlaylistText text =
        ReadPlaylistText(dataFolder() + QStringLiteral("Playlist/Zelvanore.zvt"));
    return OwnPlaylistEntries(text.lines, true);
}
} // namespace

class TestProcesses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void sigtermRunsTheNormalShutdown_data();
    void sigtermRunsTheNormalShutdown();
    void signalWhileAMessageIsOpen_data();
    void signalWhileAMessageIsOpen();
    void secondStartHandsOverItsPaths();
    void startsWithoutLameOrSoundDevice_data();
    void startsWithoutLameOrSoundDevice();
    void endsWithoutTheAudioEngine();
    void guardSignalsTheRunningInstance();
    void commandLineListSurvivesRestart_data();
    void commandLineListSurvivesRestart();
};

void TestProcesses::init() {
    QDir(dataFolder()).removeRecursively();
}

void TestProcesses::sigtermRunsTheNormalShutdown_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM from the session") << int(SIGTERM);
    QTest::newRow("SIGINT from a terminal") << int(SIGINT);
}

void TestProcesses::sigtermRunsTheNormalShutdown() {
    QFETCH(int, signal);
    QProcess zelvanore;
    zelvanore.setProcessEnvironment(testEnvironment());
    zelvanore.start(program, {});
    QVERIFY(zelvanore.waitForStarted());
    QVERIFY2(waitUntilListening(zelvanore), zelvanore.readAllStandardError().constData());
    QVERIFY(waitUntilSettingsLoaded(zelvanore));

    // The first start made the data folder with its sub-folders and the plug-in folder.
    for (const QString &sub :
         {QStringLiteral("Logs"), QStringLiteral("Profile"), QStringLiteral("Playlist")})
        QVERIFY2(QFileInfo(dataFolder() + sub).isDir(), qPrintable(sub));
    QVERIFY(
        QFileInfo(QDir::homePath() + QStringLiteral("/.local/share/Zelvanore/Plugins")).isDir());
    // Until the end at most the date of the update check is written (the start may not have
    // reached it yet).
    {
        IniFile started;
        if (started.load(dataFolder() + QStringLiteral("Zelvanore.ini")) ==
            IniFile::LoadStatus::Ok) {
            QCOMPARE(started.sections(), QStringList{QStringLiteral("AutoUpdate")});
            QCOMPARE(started.readDate("AutoUpdate", "LastUpdateCheck"), QDate::currentDate());
        }
    }

    QVERIFY2(SignalChild(zelvanore, signal), "the program ended before the signal");
    QVERIFY(zelvanore.waitForFinished(20000));
    QCOMPARE(zelvanore.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zelvanore.exitCode(), 0);

    IniFile ini;
    QCOMPARE(ini.load(dataFolder() + QStringLiteral("Zelvanore.ini")), IniFile::LoadStatus::Ok);
    QStringList sections = ini.sections();
    // Sections in the order they are written; the date of the update check keeps the place
    // it got when the start wrote it.
    QVERIFY(sections.contains(QStringLiteral("AutoUpdate")));
    sections.removeAll(QStringLiteral("AutoUpdate"));
    const QStringList expectedOrder = {
        "Ordner",          "Profile",        "Options",      "PlayList Optionen",
        "EditWindow",      "OptionView",     "Cover",        "CoverView",
        "LAMECommandLine", "FreeDB",         "FreeDBServer", "SearchLokalFreeDB",
        "Proxy",           "FileListColumns"};
    QCOMPARE(sections.mid(0, expectedOrder.size()), expectedOrder);
    QCOMPARE(sections.last(), QStringLiteral("Window"));
    QCOMPARE(ini.readInteger("Window", "Show", -1), 1);
    QCOMPARE(ini.readString("Ordner", "PlayListPath"), dataFolder() + QStringLiteral("Playlist/"));
    QCOMPARE(ini.keys("Options").first(), QStringLiteral("FileListResort"));
    QCOMPARE(ini.keys("Options").last(), QStringLiteral("QuitAfterRunoverShell"));
    QCOMPARE(ini.readString("Proxy", "ProxyPasswort"), QString());
    // lame is installed here, so no message was shown at all.
    QCOMPARE(zelvanore.readAllStandardError().count("Fehler:"), 0);
}

// A session's SIGTERM while a message box waits for a click: the box gets its cancel answer,
// the program ends normally, and the settings file stays as it was.
void TestProcesses::signalWhileAMessageIsOpen_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("readOnly");
    // The question whether to reset the file, open while the settings are being read.
    QTest::newRow("question about a damaged file")
        << QByteArray("[Options]\nToolbarViewAs=7\nSysTray=0\n[Window]\nLeft=33\n") << false;
    // The message that the file cannot be saved, shown by the shutdown itself.
    QTest::newRow("read-only settings at the end")
        << QByteArray("[Options]\nToolbarViewAs=1\n[Window]\nLeft=33\n") << true;
}

void TestProcesses::signalWhileAMessageIsOpen() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, readOnly);
    const QString ini = dataFolder() + QStringLiteral("Zelvanore.ini");
    QVERIFY(QDir().mkpath(dataFolder()));
    QVERIFY(AudioFixtures::writeAll(ini, settings));
    if (readOnly)
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup));

    // The real message boxes, not the test prompter that answers on standard error.
    QProcessEnvironment env = testEnvironment();
    env.remove(QStringLiteral("ZELVANORE_PROMPTER"));
    QProcess zelvanore;
    zelvanore.setProcessEnvironment(env);
    zelvanore.start(program, {});
    QVERIFY(zelvanore.waitForStarted());
    QVERIFY(waitUntilListening(zelvanore));
    QTest::qWait(1500); // the start has reached its question, or the window is open
    QVERIFY2(SignalChild(zelvanore, SIGTERM), "the program ended before the signal");
    const bool ended = zelvanore.waitForFinished(20000);
    if (!ended)
        zelvanore.kill();
    QVERIFY2(ended, "the program waited for a click");
    QCOMPARE(zelvanore.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zelvanore.exitCode(), 0);
    QCOMPARE(AudioFixtures::readAll(ini), settings);
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
}

// A later start hands its paths to the running program, whose list takes them as a drop
// (a playlist is loaded); only a start with nothing to hand over shows the box.
void TestProcesses::secondStartHandsOverItsPaths() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString wav = dir.filePath(QStringLiteral("drei.wav"));
    QVERIFY(AudioFixtures::writeSineWav(wav, 0.2));
    QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("liste.m3u")),
                                    "#EXTM3U\n" + wav.toUtf8() + "\n"));

    QProcess first;
    first.setProcessEnvironment(testEnvironment());
    first.start(program, {});
    QVERIFY(first.waitForStarted());
    QVERIFY2(waitUntilListening(first), first.readAllStandardError().constData());
    QVERIFY(waitUntilSettingsLoaded(first));

    const QString box = QStringLiteral("Information: \"Zelvanore\" wurde schon gestartet...");
    QProcess second;
    second.setProcessEnvironment(testEnvironment());
    second.start(program, {});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    QString shown = QString::fromUtf8(second.readAllStandardError());
    QVERIFY2(shown.contains(box), qPrintable(shown));

    // The path is relative to the later start's own folder.
    QProcess third;
    third.setProcessEnvironment(testEnvironment());
    third.setWorkingDirectory(dir.path());
    third.start(program, {QStringLiteral("liste.m3u")});
    QVERIFY(third.waitForFinished(20000));
    QCOMPARE(third.exitCode(), 0);
    shown = QString::fromUtf8(third.readAllStandardError());
    QVERIFY2(!shown.contains(box), qPrintable(shown));
    QCOMPARE(first.state(), QProcess::Running);

    QVERIFY2(SignalChild(first, SIGTERM), "the program ended before the signal");
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(first.exitCode(), 0);
    const PlaylistText text =
        ReadPlaylistText(dataFolder() + QStringLiteral("Playlist/Zelvanore.zvt"));
    QCOMPARE(OwnPlaylistEntries(text.lines, true), QStringList{wav});
}

void TestProcesses::startsWithoutLameOrSoundDevice_data() {
    QTest::addColumn<bool>("soundModule");
    QTest::newRow("no sound device") << true;
    // Only the FFmpeg module is there: no sound and no CD module to load.
    QTest::newRow("no sound and no CD module") << false;
}

void TestProcesses::startsWithoutLameOrSoundDevice() {
    QFETCH(bool, soundModule);
    QProcess zelvanore;
    QProcessEnvironment env = testEnvironment();
    env.insert(QStringLiteral("PATH"), QDir::homePath() + QStringLiteral("/leer"));
    QTemporaryDir modules;
    if (soundModule) {
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("keiner"));
    } else {
        QVERIFY(QFile::link(QStringLiteral(ZV_BINARY_DIR "/zelvanore-ffmpeg.so"),
                            modules.filePath(QStringLiteral("zelvanore-ffmpeg.so"))));
        env.insert(QStringLiteral("ZELVANORE_MODULE_DIR"), modules.path());
    }
    zelvanore.setProcessEnvironment(env);
    zelvanore.setReadChannel(QProcess::StandardError);
    zelvanore.start(program, {});
    QVERIFY(zelvanore.waitForStarted());
    // The tools are checked once the window was painted.
    const QString lameMissing =
        QStringLiteral("Fehler: Encoder Plugin LAME nicht gefunden! Encoding wird deaktiviert!");
    QString shown;
    QElapsedTimer waited;
    waited.start();
    while (!shown.contains(lameMissing) && waited.elapsed() < 30000 &&
           zelvanore.state() == QProcess::Running) {
        zelvanore.waitForReadyRead(100);
        shown += QString::fromUtf8(zelvanore.readAllStandardError());
    }
    zelvanore.terminate();
    QVERIFY(zelvanore.waitForFinished(20000));
    QCOMPARE(zelvanore.exitCode(), 0);
    shown += QString::fromUtf8(zelvanore.readAllStandardError());
    QVERIFY2(shown.contains(lameMissing), qPrintable(shown));
    // Having no sound device is normal: nothing else was reported.
    QCOMPARE(shown.count(QStringLiteral("Fehler:")), 1);
}

// Without the FFmpeg module the audio check after the first paint fails: the program says
// so and ends with an error, before it saved anything.
void TestProcesses::endsWithoutTheAudioEngine() {
    QTemporaryDir noModules;
    QProcessEnvironment env = testEnvironment();
    env.insert(QStringLiteral("ZELVANORE_MODULE_DIR"), noModules.path());
    QProcess zelvanore;
    zelvanore.setProcessEnvironment(env);
    zelvanore.start(program, {});
    QVERIFY(zelvanore.waitForFinished(20000));
    QCOMPARE(zelvanore.exitCode(), 1);
    const QString shown = QString::fromUtf8(zelvanore.readAllStandardError());
    QVERIFY2(shown.contains(QStringLiteral("Fehler: BASS.DLL Version 2.4 muß installiert sein!")),
             qPrintable(shown));
    QVERIFY(!QFileInfo::exists(dataFolder() + QStringLiteral("Zelvanore.ini")));
}

void TestProcesses::guardSignalsTheRunningInstance() {
    const QString name = QDir::homePath() + QStringLiteral("/guard-test");
    SingleInstanceGuard primary(name);
    QVERIFY(primary.tryToBecomePrimary());
    QSignalSpy activated(&primary, &SingleInstanceGuard::activationRequested);
    // Only this user may reach the socket.
    const QFileInfo socket(primary.serverPath());
    QVERIFY(socket.exists());
    QCOMPARE(socket.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                     QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    SingleInstanceGuard secondary(name);
    QVERIFY(!secondary.tryToBecomePrimary());
    // Both sit in one thread here: the message waits in the socket until the loop runs.
    QVERIFY(secondary.notifyPrimary());
    QTRY_COMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toStringList(), QStringList());

    // Paths arrive absolute and as data: a name that looks like an option stays a file.
    const QString here = QDir::currentPath();
    QVERIFY(
        secondary.notifyPrimary({QStringLiteral("Lied ä.wav"), QStringLiteral("/musik/zwei\n.mp3"),
                                 QStringLiteral("-style")}));
    QTRY_COMPARE(activated.count(), 2);
    QCOMPARE(activated.at(1).at(0).toStringList(),
             (QStringList{here + QStringLiteral("/Lied ä.wav"), QStringLiteral("/musik/zwei\n.mp3"),
                          here + QStringLiteral("/-style")}));
}

QTEST_GUILESS_MAIN(TestProcesses)
#include "tst_processes.moc"

// Paths given on the command line reach the file list (a playlist first loads that
// playlist); the list is saved at close and comes back at the next start without arguments.
void TestProcesses::commandLineListSurvivesRestart_data() {
    QTest::addColumn<QStringList>("arguments"); // names in the test folder
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two WAV files") << QStringList{"Erstes Lied.wav", "zwei ä.wav"}
                                   << QStringList{"Erstes Lied.wav", "zwei ä.wav"};
    QTest::newRow("an M3U, then a WAV file")
        << QStringList{"liste.m3u", "Erstes Lied.wav"} << QStringList{"drei.wav", "zwei ä.wav"};
    // A folder is searched as a dropped one, sub-folders too; it is no sound file.
    QTest::newRow("a folder") << QStringList{"ordner"}
                              << QStringList{"ordner/tief/fünf.wav", "ordner/vier.wav"};
    QTest::newRow("a WAV file and a folder")
        << QStringList{"Erstes Lied.wav", "ordner/"}
        << QStringList{"Erstes Lied.wav", "ordner/tief/fünf.wav", "ordner/vier.wav"};
}

void TestProcesses::commandLineListSurvivesRestart() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("ordner/tief"))));
    for (const char *name :
         {"Erstes Lied.wav", "zwei ä.wav", "drei.wav", "ordner/vier.wav", "ordner/tief/fünf.wav"})
        QVERIFY(AudioFixtures::writeSineWav(dir.filePath(QString::fromUtf8(name)), 0.2));
    QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("ordner/notiz.txt")), "x"));
    // One entry absolute, one relative to the playlist.
    QVERIFY(AudioFixtures::writeAll(dir.filePath(QStringLiteral("liste.m3u")),
                                    "#EXTM3U\n#EXTINF:1,Drei\n" +
                                        dir.filePath(QStringLiteral("drei.wav")).toUtf8() +
                                        "\n#EXTINF:1,Zwei\n./zwei \xc3\xa4.wav\n"));
    QStringList paths, wanted;
    for (const QString &a : std::as_const(arguments))
        paths << dir.filePath(a);
    for (const QString &e : std::as_const(expected))
        wanted << dir.filePath(e);

    QString error;
    QStringList saved = runAndReadAutoList(paths, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList sorted = saved;
    sorted.sort();
    QCOMPARE(sorted, wanted);
    QVERIFY(!QFileInfo::exists(dataFolder() + QStringLiteral("Playlist/Temp Playlist.zvt")));

    // The next start without arguments brings the same list back, in the same order.
    QCOMPARE(runAndReadAutoList({}, &error), saved);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}
