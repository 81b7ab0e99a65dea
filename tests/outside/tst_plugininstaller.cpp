/*
 * Installs real and made-up command-line tools through PluginInstaller and compares the copied
 * files, the state reported and the German texts shown to the user. Each test makes its own
 * temporary folder, so nothing passes from one to the next. The usual path is to offer a file to
 * install(), look at the plug-in folder, and then ask check() where the tool was found and with
 * which version. Small shell scripts play tools with a chosen answer, while the tests with real
 * tools need lame, mp3gain and mp3val on the search path.
 */
#include "outside/plugininstaller.h"

#include "support/folderguards.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString &path, const QByteArray &bytes, bool executable) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
    // Closing writes out the buffered bytes. Linux also refuses to run a program that is still
    // open for writing.
    f.close();
    // The permissions are set outright, so a file not meant to be executable lacks that right
    // whatever the umask is.
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        perms |= QFile::ExeOwner;
    QVERIFY(f.setPermissions(perms));
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns the tool name of a data row into its enum value. Every name other than the two tested
// gives Lame, so a further tool needs a branch of its own.
PluginTool toolOf(const QString &name) {
    if (name == QLatin1String("mp3gain"))
        return PluginTool::Mp3Gain;
    if (name == QLatin1String("mp3val"))
        return PluginTool::Mp3Val;
    return PluginTool::Lame;
}

} // namespace

class TestPluginInstaller : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installRealTool_data();
    void installRealTool();
    void refused_data();
    void refused();
    void replacesOlderCopy();
    void unwritableFolder();
    void missingAndPathStatus();
    void multiThreadMark();
};

void TestPluginInstaller::installRealTool_data() {
    QTest::addColumn<QString>("tool");
    // These must equal the versions of the tools installed where the tests run, because the test
    // compares them exactly.
    QTest::addColumn<QString>("version"); // what the Debian tools say
    QTest::newRow("lame") << "lame"
                          << "3.100";
    QTest::newRow("mp3gain") << "mp3gain"
                             << "1.6.2";
    QTest::newRow("mp3val") << "mp3val"
                            << "0.1.8";
}

// A real tool offered from outside the plug-in folder is copied in, executable, and
// the check then finds it there with its version.
void TestPluginInstaller::installRealTool() {
    QFETCH(QString, tool);
    QFETCH(QString, version);
    const QString real = QStandardPaths::findExecutable(tool);
    QVERIFY2(!real.isEmpty(), qPrintable(tool + " is not installed"));
    QTemporaryDir temp;
    // The folder is not created here, so install() has to make it.
    const QString plugins = temp.filePath(QStringLiteral("Plugins"));
    const PluginInstaller installer(plugins);

    const TPluginState before = installer.check(toolOf(tool));
    // With nothing in the plug-in folder, the check falls back to the search path and reports the
    // tool it finds there.
    QCOMPARE(before.path, real);
    QVERIFY(!before.inPluginFolder);
    QVERIFY(before.locationText().startsWith(QStringLiteral("Gefunden im Suchpfad (PATH): ")));

    QCOMPARE(installer.install(toolOf(tool), real), QString());
    const QString target = plugins + QLatin1Char('/') + tool;
    QCOMPARE(readAll(target), readAll(real));
    QVERIFY(QFileInfo(target).isExecutable());
    // No temporary copy is left beside it.
    QCOMPARE(QDir(plugins).entryList(QDir::Files | QDir::Hidden), QStringList{tool});

    const TPluginState after = installer.check(toolOf(tool));
    // The tool is still on the search path as well, so this also shows that the plug-in folder is
    // searched first.
    QCOMPARE(after.path, target);
    QVERIFY(after.inPluginFolder);
    QCOMPARE(after.versionText, version);
    QCOMPARE(after.statusText(), QStringLiteral("Installiert. Version: ") + version);
    QCOMPARE(after.locationText(), QStringLiteral("Gefunden im Plug-In-Ordner: ") + target);
}

void TestPluginInstaller::refused_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executable");
    // The %1 stays open in the row and is filled in by the test, because the temporary path is not
    // known before then.
    QTest::addColumn<QString>("error"); // %1 the chosen file
    const QString noVersion = QStringLiteral(
        "Die gewählte Datei \"%1\" ist kein LAME-Encoder: sie meldet keine Version.");
    // The script would print a valid version, so the missing permission is the only reason to
    // refuse it.
    QTest::newRow("not executable")
        << "lame" << QByteArray("#!/bin/sh\necho 'LAME 64bits version 3.100'\n") << false
        << QStringLiteral("Die gewählte Datei \"%1\" ist keine ausführbare Programmdatei.");
    QTest::newRow("prints no version")
        << "lame" << QByteArray("#!/bin/sh\necho 'usage: tool [options]'\n") << true << noVersion;
    // The word "version" is not enough: a number has to follow.
    QTest::newRow("version without a number")
        << "lame" << QByteArray("#!/bin/sh\necho 'LAME version unknown'\n") << true << noVersion;
    // With exec the shell is replaced by sleep, so ending the started process ends sleep itself
    // and leaves no child behind that holds the output open.
    QTest::newRow("silent until killed")
        << "lame" << QByteArray("#!/bin/sh\nexec sleep 30\n") << true << noVersion;
    // The file begins like an ELF program but is none, so starting it fails. The literal is split
    // because E is a hex digit and would otherwise be read as part of the \x escape.
    QTest::newRow("cannot start") << "lame"
                                  << QByteArray("\x7f"
                                                "ELF garbage")
                                  << true << noVersion;
    // A real version line of the wrong tool: mp3gain offered as the encoder.
    QTest::newRow("another tool's version")
        << "lame" << QByteArray("#!/bin/sh\necho 'mp3gain version 1.6.2' >&2\n") << true
        << QStringLiteral("Die gewählte Datei \"%1\" ist kein LAME-Encoder: sie meldet sich nicht "
                          "als \"lame\".");
    // The script is silent only when its first argument is -v, so this row is refused just because
    // the version is asked for with that option.
    QTest::newRow("mp3gain without -v answer")
        << "mp3gain" << QByteArray("#!/bin/sh\n[ \"$1\" = -v ] || echo 'mp3gain version 1.6.2'\n")
        << true
        << QStringLiteral(
               "Die gewählte Datei \"%1\" ist kein MP3Gain-Programm: sie meldet keine Version.");
    QTest::newRow("mp3val prints no version")
        << "mp3val" << QByteArray("#!/bin/sh\necho 'MP3val'\n") << true
        << QStringLiteral(
               "Die gewählte Datei \"%1\" ist kein MP3Val-Programm: sie meldet keine Version.");
}

// A file that is no such tool is refused with its reason; the plug-in folder stays empty.
void TestPluginInstaller::refused() {
    QFETCH(QString, tool);
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(QString, error);
    QTemporaryDir temp;
    // The file name contains the tool's name and a blank. The name does not help a wrong tool
    // through, as the decision rests on what the program prints.
    const QString source = temp.filePath(QStringLiteral("chosen ") + tool);
    writeFile(source, content, executable);
    const QString plugins = temp.filePath(QStringLiteral("Plugins"));
    QVERIFY(QDir().mkpath(plugins));
    const PluginInstaller installer(plugins, 1500);

    QCOMPARE(installer.install(toolOf(tool), source), error.arg(source));
    // Hidden and system entries are listed too, so a half-finished copy or a broken link would
    // also be found.
    QVERIFY(QDir(plugins).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

// A second install replaces the first in place.
void TestPluginInstaller::replacesOlderCopy() {
    QTemporaryDir temp;
    const QString plugins = temp.filePath(QStringLiteral("Plugins"));
    QVERIFY(QDir().mkpath(plugins));
    const QString older = temp.filePath(QStringLiteral("old-lame"));
    // The line contains "32bits" before the version, and the check must still read 3.99.5.
    writeFile(older, "#!/bin/sh\necho 'LAME 32bits version 3.99.5 (http://lame.sf.net)'\n", true);
    const PluginInstaller installer(plugins);
    QCOMPARE(installer.install(PluginTool::Lame, older), QString());
    QCOMPARE(installer.check(PluginTool::Lame).versionText, QStringLiteral("3.99.5"));

    const QString real = QStandardPaths::findExecutable(QStringLiteral("lame"));
    QVERIFY(!real.isEmpty());
    QCOMPARE(installer.install(PluginTool::Lame, real), QString());
    // The source was called "old-lame" the first time, yet both copies go to "lame": the tool
    // decides the name of the target, not the chosen file.
    QCOMPARE(readAll(plugins + QStringLiteral("/lame")), readAll(real));
    QCOMPARE(installer.check(PluginTool::Lame).versionText, QStringLiteral("3.100"));
    // Installing the installed file again is no copy onto itself.
    QCOMPARE(installer.install(PluginTool::Lame, plugins + QStringLiteral("/lame")), QString());
    // The bytes are compared once more because opening the same file as source and target could
    // empty it.
    QCOMPARE(readAll(plugins + QStringLiteral("/lame")), readAll(real));
}

// A plug-in folder that cannot be written gives the copy error with the folder.
void TestPluginInstaller::unwritableFolder() {
    QTemporaryDir temp;
    const QString plugins = temp.filePath(QStringLiteral("Plugins"));
    QVERIFY(QDir().mkpath(plugins));
    const PluginInstaller installer(plugins);
    const QString real = QStandardPaths::findExecutable(QStringLiteral("mp3val"));
    QString error;
    {
        // The guard lives only in this block, so it is gone before the results are checked and
        // before the temporary folder is removed.
        FolderGuards::WriteProtectedFolder guard(plugins);
        // Root, for example, can write to a folder whatever its permissions say, and then there is
        // nothing to test.
        if (!guard.ok())
            QSKIP("the folder cannot be made unwritable here");
        error = installer.install(PluginTool::Mp3Val, real);
    }
    // The text is compared in full, including the carriage returns that serve as line breaks and
    // the slash after the folder.
    QCOMPARE(error, QStringLiteral("Fehler beim kopieren des Plugins MP3VAL in \r%1/\rEvtl. kann "
                                   "das Plugin nicht kopiert werden, weil Sie keine Adminrechte "
                                   "besitzen!")
                        .arg(plugins));
    QVERIFY(!QFile::exists(plugins + QStringLiteral("/mp3val")));
}

// Without the tool anywhere the red text is shown and nothing else.
void TestPluginInstaller::missingAndPathStatus() {
    QTemporaryDir temp;
    const QByteArray oldPath = qgetenv("PATH");
    // The search path is an empty folder and the plug-in folder does not exist, so neither place
    // can offer a tool.
    qputenv("PATH", QFile::encodeName(temp.path()));
    const PluginInstaller installer(temp.filePath(QStringLiteral("Plugins")));
    const TPluginState lame = installer.check(PluginTool::Lame);
    const TPluginState gain = installer.check(PluginTool::Mp3Gain);
    const TPluginState val = installer.check(PluginTool::Mp3Val);
    // PATH is restored before the first check, because a failing check leaves the function at
    // once.
    qputenv("PATH", oldPath);
    QVERIFY(!lame.installed());
    QCOMPARE(lame.statusText(), QStringLiteral("Encoder Plugin LAME ist nicht installiert."));
    QCOMPARE(gain.statusText(), QStringLiteral("\"MP3Gain\" ist nicht installiert."));
    QCOMPARE(val.statusText(), QStringLiteral("\"MP3Val\" ist nicht installiert."));
    // A tool that was not found has no place to report, so the text is empty.
    QCOMPARE(lame.locationText(), QString());
}

// The multi-threaded build's mark at bytes 128..131 shows in the status.
void TestPluginInstaller::multiThreadMark() {
    QTemporaryDir temp;
    const QString source = temp.filePath(QStringLiteral("lame-mt"));
    // The script ends in "#" so that the shell would take the padding and the mark as a comment,
    // and "exit 0" stops it before that line anyway.
    QByteArray script =
        "#!/bin/sh\necho 'LAME 64bits version 3.100 (http://lame.sf.net)'\nexit 0\n#";
    // The text is 72 bytes long, so 56 blanks bring it to 128 and the mark fills bytes 128 to 131.
    // leftJustified() does not shorten, so a text of more than 128 bytes would push the mark out
    // of place.
    script = script.leftJustified(128, ' ') + "kqVP\n";
    writeFile(source, script, true);
    const PluginInstaller installer(temp.filePath(QStringLiteral("Plugins")));
    QCOMPARE(installer.install(PluginTool::Lame, source), QString());
    const TPluginState state = installer.check(PluginTool::Lame);
    // The state is read from the installed copy, so the mark must have come through the copying
    // unchanged.
    QVERIFY(state.multiThread);
    QCOMPARE(state.statusText(), QStringLiteral("Installiert. MULTI-Thread. Version: 3.100"));
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPluginInstaller)
#include "tst_plugininstaller.moc"
