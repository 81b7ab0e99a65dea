// zelvanore-cli normalize as a user runs it: WAV and MP3 files, backups from a profile, a
// refused file, and a run stopped or killed half-way.
#include "support/audiofixtures.h"
#include "support/clirun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>

using namespace AudioFixtures;
using namespace CliRunner;

namespace {

QByteArray hashOf(const QString &path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

} // namespace

class TestNormalizeCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wavAndMp3();
    void backupsWithProfile();
    void stoppedRunKeepsOriginal_data();
    void stoppedRunKeepsOriginal();
    void usage();

private:
    QTemporaryDir m_dir;
};

void TestNormalizeCli::wavAndMp3() {
    const QString folder = m_dir.filePath(QStringLiteral("mixed"));
    QVERIFY(QDir().mkpath(folder));
    const QString wav = folder + QStringLiteral("/leise.wav");
    QVERIFY(makeSoxSineWav(wav, 1, 0.2));
    const QString mp3 = makeMp3(folder, QStringLiteral("lied.mp3"), 2.0);
    QVERIFY(!mp3.isEmpty());
    const QByteArray mp3Before = readAll(mp3);
    // A WAV whose LIST chunk stands in front of the data is refused and left alone.
    QByteArray refused = readAll(wav);
    refused.insert(36, QByteArray("LIST\x04\0\0\0INFO", 12));
    const QString bad = folder + QStringLiteral("/liste.wav");
    QVERIFY(writeAll(bad, refused));

    const CliRun r = runCli({QStringLiteral("normalize"), folder});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(records(r.out), (QList<QStringList>{{wav}, {mp3}}));
    QVERIFY2(r.err.contains(QStringLiteral("Fehler im subchunk 2")) &&
                 r.err.contains(QStringLiteral("\"%1\" wurde nicht normalisiert.").arg(bad)),
             qPrintable(r.err));
    const double peak = soxPeak(wav);
    QVERIFY2(std::abs(peak - 32111) <= 1, qPrintable(QString::number(peak)));
    QCOMPARE(readAll(bad), refused);
    QVERIFY(readAll(mp3).left(mp3Before.size()) != mp3Before);
}

void TestNormalizeCli::backupsWithProfile() {
    const QString folder = m_dir.filePath(QStringLiteral("profile"));
    const QString saved = folder + QStringLiteral("/alt");
    QVERIFY(QDir().mkpath(saved));
    const QString wav = folder + QStringLiteral("/laut.wav");
    QVERIFY(makeSoxSineWav(wav, 1, 0.9));
    const QByteArray before = readAll(wav);
    const QString profile = folder + QStringLiteral("/halb.zvs");
    QVERIFY(writeAll(
        profile,
        QStringLiteral("[TAB3]\nNormProzent=50\nOverWriteName=%1/_vorher\n").arg(saved).toUtf8()));

    const CliRun r = runCli({QStringLiteral("normalize"), QStringLiteral("--backup"),
                             QStringLiteral("--profile"), profile, wav});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readAll(saved + QStringLiteral("/laut_vorher.wav")), before);
    QVERIFY(std::abs(soxPeak(wav) - 16383) <= 1);
}

void TestNormalizeCli::stoppedRunKeepsOriginal_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("killed") << int(SIGKILL);
}

void TestNormalizeCli::stoppedRunKeepsOriginal() {
    QFETCH(int, signal);
    const QString folder = m_dir.filePath(QStringLiteral("stop%1").arg(signal));
    QVERIFY(QDir().mkpath(folder));
    // 400 MB of samples, one of them loud, the rest a hole of the file system: long enough
    // to stop the run in pass 2, yet taking no room on disk.
    const QString wav = folder + QStringLiteral("/lang.wav");
    QVERIFY(makeSoxSineWav(wav, 0.01, 0.03));
    QByteArray head = readAll(wav).left(44);
    const quint32 dataSize = 400u * 1024 * 1024;
    qToLittleEndian<quint32>(dataSize + 36, head.data() + 4);
    qToLittleEndian<quint32>(dataSize, head.data() + 40);
    {
        QFile file(wav);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(head + QByteArray("\xe8\x03", 2)) == 46);
        QVERIFY(file.resize(44 + dataSize));
    }
    const QByteArray before = hashOf(wav);
    QVERIFY(!before.isEmpty());

    QProcess cli;
    cli.setReadChannel(QProcess::StandardError); // the log comes on standard error
    cli.start(QStringLiteral(ZV_BINARY_DIR "/zelvanore-cli"), {QStringLiteral("normalize"), wav});
    QVERIFY(cli.waitForStarted());
    const qint64 pid = cli.processId();
    QVERIFY(pid > 0);
    // Stopped while pass 2 writes the new file.
    QByteArray err;
    while (!err.contains("Pass 2") && cli.waitForReadyRead(60000))
        err += cli.readAllStandardError();
    QVERIFY2(err.contains("Pass 2"), err.constData());
    QVERIFY2(cli.state() == QProcess::Running, "the run ended before it could be stopped");
    ::kill(pid_t(pid), signal);
    QVERIFY(cli.waitForFinished(60000));
    err += cli.readAllStandardError();

    QVERIFY(cli.exitStatus() == QProcess::CrashExit || cli.exitCode() == 1);
    QVERIFY2(!err.contains("OK."), err.constData());
    QCOMPARE(hashOf(wav), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("lang.wav")});
}

void TestNormalizeCli::usage() {
    const CliRun none = runCli({QStringLiteral("normalize")});
    QCOMPARE(none.exitCode, 2);
    QVERIFY(none.err.contains(QStringLiteral("normalize braucht mindestens einen Pfad.")));
    const CliRun help = runCli({QStringLiteral("--help")});
    QVERIFY(QString::fromUtf8(help.out).contains(QStringLiteral("normalize [--backup]")));
}

QTEST_GUILESS_MAIN(TestNormalizeCli)
#include "tst_normalizecli.moc"
