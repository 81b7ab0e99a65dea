#include "outside/consoletool.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>

namespace {

void writeFile(const QString &path, const QByteArray &bytes, bool executable) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        perms |= QFile::ExeOwner;
    QVERIFY(f.setPermissions(perms));
}

bool processGone(qint64 pid) {
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

} // namespace

class TestConsoleTool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void locate_data();
    void locate();
    void multiThreadMark_data();
    void multiThreadMark();
    void versionLine_data();
    void versionLine();
    void probeRealLame();
    void probeFakes_data();
    void probeFakes();
};

void TestConsoleTool::locate_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("pluginContent"); // "exec", "plain", "dir" or "none"
    QTest::addColumn<bool>("pluginFolderExists");
    QTest::addColumn<bool>("fromPlugin");
    for (const char *tool : {"lame", "mp3gain", "mp3val"}) {
        QTest::addRow("%s executable in plug-in folder", tool) << tool << "exec" << true << true;
        QTest::addRow("%s not executable there", tool) << tool << "plain" << true << false;
        QTest::addRow("%s a folder of that name", tool) << tool << "dir" << true << false;
        QTest::addRow("%s missing in plug-in folder", tool) << tool << "none" << true << false;
        QTest::addRow("%s no plug-in folder", tool) << tool << "none" << false << false;
    }
}

void TestConsoleTool::locate() {
    QFETCH(QString, tool);
    QFETCH(QString, pluginContent);
    QFETCH(bool, pluginFolderExists);
    QFETCH(bool, fromPlugin);
    QTemporaryDir temp;
    const QString plugins = temp.filePath(QStringLiteral("Plugins/"));
    if (pluginFolderExists)
        QVERIFY(QDir().mkpath(plugins));
    if (pluginContent == QLatin1String("exec"))
        writeFile(plugins + tool, "#!/bin/sh\n", true);
    else if (pluginContent == QLatin1String("plain"))
        writeFile(plugins + tool, "#!/bin/sh\n", false);
    else if (pluginContent == QLatin1String("dir"))
        QVERIFY(QDir().mkpath(plugins + tool));

    const QString onPath = QStandardPaths::findExecutable(tool);
    QVERIFY2(!onPath.isEmpty(), "the console tools must be installed");
    const QString expected = fromPlugin ? plugins + tool : onPath;
    QCOMPARE(locateConsoleTool(plugins, tool), expected);
    // The folder record's trailing "/" is optional.
    QCOMPARE(locateConsoleTool(plugins.chopped(1), tool), expected);
    if (tool == QLatin1String("lame"))
        QCOMPARE(locateLame(plugins), expected);
    if (tool == QLatin1String("mp3gain"))
        QCOMPARE(locateMp3Gain(plugins), expected);
    if (tool == QLatin1String("mp3val"))
        QCOMPARE(locateMp3Val(plugins), expected);
    // A tool that is nowhere is not found.
    QCOMPARE(locateConsoleTool(plugins, QStringLiteral("zv-no-such-tool")), QString());
    QCOMPARE(locateConsoleTool(QString(), tool), onPath);
}

void TestConsoleTool::multiThreadMark_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("multiThread");
    const QByteArray head(128, 'x');
    QTest::newRow("mark at 128") << head + "kqVP" + QByteArray(100, '\0') << true;
    QTest::newRow("mark ends the file") << head + "kqVP" << true;
    QTest::newRow("mark one byte early") << head.left(127) + "kqVP" + "tail" << false;
    QTest::newRow("other case") << head + "KQVP" << false;
    QTest::newRow("file too short") << head + "kqV" << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestConsoleTool::multiThreadMark() {
    QFETCH(QByteArray, content);
    QFETCH(bool, multiThread);
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("lame"));
    // Only bytes are read, so the file need not be executable.
    writeFile(path, content, false);
    QCOMPARE(isMultiThreadLameBuild(path), multiThread);
}

void TestConsoleTool::versionLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("release");
    QTest::addColumn<bool>("newGeneration");
    QTest::newRow("lame 3.100") << "LAME 64bits version 3.100 (http://lame.sf.net)" << true
                                << "3.100" << 3 << 100 << 0 << true;
    QTest::newRow("lame 3.99.5") << "LAME 32bits version 3.99.5 (http://lame.sf.net)" << true
                                 << "3.99.5" << 3 << 99 << 5 << true;
    QTest::newRow("lame 3.98") << "LAME version 3.98 (http://www.mp3dev.org/)" << true << "3.98"
                               << 3 << 98 << 0 << true;
    QTest::newRow("lame 3.97 is old")
        << "LAME version 3.97 (x)" << true << "3.97" << 3 << 97 << 0 << false;
    QTest::newRow("upper case, long release")
        << "lame VERSION   3.98.12b" << true << "3.98.12b" << 3 << 98 << 12 << true;
    QTest::newRow("release beyond two characters")
        << "version 3.99.567" << true << "3.99.567" << 3 << 99 << 56 << true;
    QTest::newRow("major 4 is not the new generation")
        << "Version 4.0" << true << "4.0" << 4 << 0 << 0 << false;
    QTest::newRow("no number") << "version unknown" << true << "unknown" << 0 << 0 << 0 << false;
    QTest::newRow("nothing after it") << "version" << true << "" << 0 << 0 << 0 << false;
    QTest::newRow("no version") << "usage: lame [options] <infile> [outfile]" << false << "" << 0
                                << 0 << 0 << false;
}

void TestConsoleTool::versionLine() {
    QFETCH(QString, line);
    QFETCH(bool, found);
    QFETCH(QString, text);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, release);
    QFETCH(bool, newGeneration);
    LameProbeResult r;
    QCOMPARE(parseLameVersionLine(line, r), found);
    QCOMPARE(r.versionText, text);
    QCOMPARE(r.major, major);
    QCOMPARE(r.minor, minor);
    QCOMPARE(r.release, release);
    QCOMPARE(r.newGeneration, newGeneration);
}

void TestConsoleTool::probeRealLame() {
    const QString lame = QStringLiteral("/usr/bin/lame");
    if (!QFile::exists(lame))
        QSKIP("lame is not installed");
    const LameProbeResult r = probeLameVersion(lame);
    QCOMPARE(r.status, LameProbeResult::Status::Ok);
    QCOMPARE(r.versionText, QStringLiteral("3.100"));
    QCOMPARE(r.major, 3);
    QCOMPARE(r.minor, 100);
    QVERIFY(r.newGeneration);
    QVERIFY(!isMultiThreadLameBuild(lame));
}

void TestConsoleTool::probeFakes_data() {
    using S = LameProbeResult::Status;
    QTest::addColumn<QByteArray>("script"); // empty: no file; "%plain": not executable
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("timeoutMs"); // the probe's own limit, generous except to end a row
    // Each script notes its process id, so the test can see that nothing is left.
    QTest::newRow("old encoder on stderr, ends with an error")
        << QByteArray("echo usage >&2\necho 'LAME version 3.97 (x)' >&2\nexit 1\n") << int(S::Ok)
        << "3.97" << 60000;
    QTest::newRow("first version line wins")
        << QByteArray("printf 'a\\rLAME 32bits version 3.99.5\\rversion 9.9\\n'\n") << int(S::Ok)
        << "3.99.5" << 60000;
    QTest::newRow("last line without line break")
        << QByteArray("printf 'usage\\nLAME version 3.98'\n") << int(S::Ok) << "3.98" << 60000;
    QTest::newRow("version, then endless output")
        << QByteArray("echo version 3.100\nexec yes\n") << int(S::Ok) << "3.100" << 60000;
    QTest::newRow("version, then never ends")
        << QByteArray("echo version 3.100\nexec sleep 60\n") << int(S::Ok) << "3.100" << 60000;
    QTest::newRow("no version line")
        << QByteArray("echo usage: lame\n") << int(S::NoVersionLine) << "" << 60000;
    QTest::newRow("never ends") << QByteArray("exec sleep 60\n") << int(S::TimedOut) << "" << 2000;
    QTest::newRow("floods") << QByteArray("exec yes\n") << int(S::TooMuchOutput) << "" << 60000;
    QTest::newRow("waits for input")
        << QByteArray("cat\necho version 3.98\n") << int(S::Ok) << "3.98" << 60000;
    QTest::newRow("missing") << QByteArray() << int(S::NotFound) << "" << 60000;
    QTest::newRow("not executable") << QByteArray("%plain") << int(S::NotFound) << "" << 60000;
}

void TestConsoleTool::probeFakes() {
    QFETCH(QByteArray, script);
    QFETCH(int, status);
    QFETCH(QString, version);
    QFETCH(int, timeoutMs);
    QTemporaryDir temp;
    const QString lame = temp.filePath(QStringLiteral("lame"));
    const QString pidFile = temp.filePath(QStringLiteral("pid"));
    if (script == "%plain")
        writeFile(lame, "#!/bin/sh\necho version 3.100\n", false);
    else if (!script.isEmpty())
        writeFile(lame, "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\n" + script,
                  true);

    const LameProbeResult r = probeLameVersion(lame, timeoutMs);
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.versionText, version);
    QCOMPARE(r.ok(), status == int(LameProbeResult::Status::Ok));
    if (QFile::exists(pidFile)) {
        QFile f(pidFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const qint64 pid = f.readAll().trimmed().toLongLong();
        QVERIFY(pid > 0);
        QVERIFY2(processGone(pid), "the probe left its child behind");
    }
}

QTEST_GUILESS_MAIN(TestConsoleTool)
#include "tst_consoletool.moc"
