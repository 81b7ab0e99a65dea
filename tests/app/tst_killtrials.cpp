#include "metadata/replacefile.h"
#include "support/audiofixtures.h"
#include "support/childprocesses.h"
#include "support/id3v2fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <thread>

using namespace AudioFixtures;

namespace {

QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// An APEv2 tag with header and footer holding one text item.
QByteArray apeTag(const QByteArray &key, const QByteArray &value) {
    const QByteArray item = le32(quint32(value.size())) + le32(0) + key + '\0' + value;
    const quint32 size = quint32(item.size() + 32);
    auto frame = [&](quint32 flags) {
        return QByteArray("APETAGEX") + le32(2000) + le32(size) + le32(1) + le32(flags) +
               QByteArray(8, '\0');
    };
    return frame(0xA0000000u) + item + frame(0x80000000u);
}

QByteArray id3v1(const QByteArray &title) {
    QByteArray t = QByteArray("TAG") + title.leftJustified(30, '\0', true) +
                   QByteArray(30 + 30 + 4 + 30, '\0');
    t.append(char(17));
    return t;
}

} // namespace

// Tag writers killed with SIGKILL at random moments: every file is afterwards the old or the
// new version in full, and nothing of a killed writer stays behind.
class TestKillTrials : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tagWriteKilled();
};

void TestKillTrials::tagWriteKilled() {
    QTemporaryDir dir;
    const QString made = makeMp3(dir.path(), QStringLiteral("quelle.mp3"), 20.0);
    QVERIFY(!made.isEmpty());
    QByteArray cover(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(4711);
    for (char &c : cover)
        c = char(random.bounded(256));
    using namespace Id3v2Fixtures;
    const QByteArray id3 = tag(3, 0,
                               frame23("TIT2", latin1Text(QStringLiteral("Alt"))) +
                                   frame23("APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + cover),
                               512);
    const QByteArray original =
        id3 + readAll(made) + apeTag("Title", "Ape") + id3v1(QByteArrayLiteral("Alt"));

    const QString cli = QStringLiteral(ZV_BINARY_DIR "/zelvanore-cli");
    const QStringList setTitle{QStringLiteral("tags"), QStringLiteral("--set"),
                               QStringLiteral("title=Neu und länger als zuvor"),
                               QStringLiteral("--v2")};
    // The new version, from a write nobody stops; its time spreads the kills.
    const QString expected = dir.filePath(QStringLiteral("erwartet.mp3"));
    QVERIFY(writeAll(expected, original));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(run(cli, setTitle + QStringList{expected}).ok);
    const qint64 span = qMax<qint64>(clock.elapsed(), 20);
    const QByteArray written = readAll(expected);
    QVERIFY(written != original);
    // Audio, APE tag and ID3v1 of the new version are the old bytes.
    QVERIFY(written.endsWith(original.mid(id3.size())));

    const QString trial = dir.filePath(QStringLiteral("versuch.mp3"));
    constexpr int kTrials = 300;
    int stayedOld = 0;
    int becameNew = 0;
    for (int i = 0; i < kTrials; ++i) {
        QVERIFY(writeAll(trial, original));
        QProcess writer;
        writer.start(cli, setTitle + QStringList{trial});
        QVERIFY(writer.waitForStarted());
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(span * 1000)));
        SignalChild(writer, SIGKILL); // a writer that already finished is simply not hit
        QVERIFY(writer.waitForFinished());
        const QByteArray now = readAll(trial);
        QVERIFY2(now == original || now == written, qPrintable(QString::number(i)));
        (now == original ? stayedOld : becameNew)++;
    }
    qInfo("%d kills: %d left the old version, %d the new one", kTrials, stayedOld, becameNew);

    // A later write into the folder leaves no temporary file of a killed writer.
    QVERIFY(run(cli, setTitle + QStringList{trial}).ok);
    QCOMPARE(
        QDir(dir.path()).entryList({TReplaceFile::tempNamePattern()}, QDir::Files | QDir::Hidden),
        QStringList{});
}

QTEST_GUILESS_MAIN(TestKillTrials)
#include "tst_killtrials.moc"
