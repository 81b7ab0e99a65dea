#include "cd/ripafterwork.h"
#include "playlists/lastplaylistname.h"

#include "support/audiofixtures.h"
#include "support/folderguards.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestRipAfterWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plan_data();
    void plan();
    void playlistName_data();
    void playlistName();
    void writePlaylist_data();
    void writePlaylist();
    void playlistFolderNotWritable();
};

// Rows: the rip's kind and end with the options; the expected steps as letters:
// E eject, L leave CD mode, A add the files, J encode job, S encode folder = rip folder,
// P playlist, C playlist made current, X empty the disc arrays, N sort by name.
void TestRipAfterWork::plan_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("codeFilesLoad");
    QTest::addColumn<bool>("canOpen");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QString>("steps");
    QTest::newRow("rip only") << 0 << false << false << true << true << false << "EPC";
    QTest::newRow("rip only, no tray") << 0 << false << false << false << false << false << "P";
    QTest::newRow("to list") << 1 << false << false << false << true << false << "ELAPCX";
    QTest::newRow("to MP3") << 2 << false << false << true << true << false << "ELAJPCXN";
    QTest::newRow("to MP3, folders synced")
        << 2 << false << false << true << false << true << "LAJSPCXN";
    QTest::newRow("direct, files loaded")
        << 2 << true << false << true << false << false << "LAPCXN";
    QTest::newRow("direct, files not loaded")
        << 2 << true << false << false << false << false << "LPXN";
    QTest::newRow("cancelled") << 1 << false << true << true << true << false << "";
    QTest::newRow("cancelled to MP3 still sorts")
        << 2 << false << true << true << true << true << "N";
}

void TestRipAfterWork::plan() {
    QFETCH(int, kind);
    QFETCH(bool, direct);
    QFETCH(bool, cancelled);
    QFETCH(bool, codeFilesLoad);
    QFETCH(bool, canOpen);
    QFETCH(bool, sync);
    QFETCH(QString, steps);
    TRipAfterWorkInput in;
    in.kind = kind;
    in.direct = direct;
    in.cancelled = cancelled;
    in.listHasRows = true;
    in.rippedFiles = {QStringLiteral("/m/a.wav"), QStringLiteral("/m/b.wav")};
    in.canOpen = canOpen;
    in.ejectAfterRip = true;
    in.codeFilesLoad = codeFilesLoad;
    in.ripOrdnerSyncToEncode = sync;
    in.ripSubOrdner = true;
    in.autoPlaylist = true;
    in.fileListResort = true;
    in.encodeFolder = QStringLiteral("/enc/");
    in.ripFolder = QStringLiteral("/m/");
    const TRipAfterWork p = PlanRipAfterWork(in);
    QString got;
    got += p.eject ? QStringLiteral("E") : QString();
    got += p.leaveCdMode ? QStringLiteral("L") : QString();
    if (!p.filesToAdd.isEmpty()) {
        QCOMPARE(p.filesToAdd, in.rippedFiles);
        got += QStringLiteral("A");
    }
    got += p.runEncodeJob ? QStringLiteral("J") : QString();
    if (p.jobEncodeFolder != in.encodeFolder) {
        QCOMPARE(p.jobEncodeFolder, in.ripFolder);
        got += QStringLiteral("S");
    }
    got += p.writePlaylist ? QStringLiteral("P") : QString();
    got += p.writePlaylist && p.playlistIsCurrent ? QStringLiteral("C") : QString();
    got += p.clearDiscArrays ? QStringLiteral("X") : QString();
    got += p.sortByName ? QStringLiteral("N") : QString();
    QCOMPARE(got, steps);
}

void TestRipAfterWork::playlistName_data() {
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QStringList>("inTree");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << "Band"
                          << "Platte" << QStringList() << "Band - Platte.zvt";
    QTest::newRow("taken") << "Band"
                           << "Platte" << QStringList{"Band - Platte.zvt"} << "Band - Platte 1.zvt";
    QTest::newRow("taken twice") << "Band"
                                 << "Platte"
                                 << QStringList{"Band - Platte.zvt", "Band - Platte 1.zvt"}
                                 << "Band - Platte 2.zvt";
    QTest::newRow("no artist") << ""
                               << "Platte" << QStringList() << "Auto-Ripping Playlist.zvt";
    QTest::newRow("cleaned") << "AC/DC"
                             << "Live: 1992?" << QStringList() << "AC-DC - Live- 1992-.zvt";
}

void TestRipAfterWork::playlistName() {
    QFETCH(QString, artist);
    QFETCH(QString, album);
    QFETCH(QStringList, inTree);
    QFETCH(QString, expected);
    const QString folder = QStringLiteral("/home/u/Playlists/");
    QSet<QString> tree;
    for (const QString &name : inTree)
        tree.insert(folder + name);
    QCOMPARE(RipPlaylistName(artist, album, folder,
                             [&tree](const QString &path) { return tree.contains(path); }),
             expected);
}

void TestRipAfterWork::writePlaylist_data() {
    QTest::addColumn<bool>("current");
    QTest::newRow("made current") << true;
    QTest::newRow("current name cleared") << false;
}

void TestRipAfterWork::writePlaylist() {
    QFETCH(bool, current);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = folder + QStringLiteral("Band - Platte.zvt");
    QVERIFY(AudioFixtures::writeAll(path, "an older list\n"));
    TLastPlaylistName name(folder);
    name.LastPlaylistName_Add_and_Set(folder + QStringLiteral("vorher.zvt"), 0);
    RecordingPrompter prompter;
    const QStringList rows{QStringLiteral("/m/Band - [01] - Eins.wav"),
                           QStringLiteral("/m/Bänd - [02] - Zwei.wav")};
    QCOMPARE(WriteRipPlaylist(path, rows, current, name, prompter), path);
    QCOMPARE(AudioFixtures::readAll(path),
             QStringLiteral("/m/Band - [01] - Eins.wav\n/m/Bänd - [02] - Zwei.wav\n0\n").toUtf8());
    QCOMPARE(name.path(), current ? path : folder + TLastPlaylistName::unnamedFileName());
    QVERIFY(prompter.shown.isEmpty());
}

void TestRipAfterWork::playlistFolderNotWritable() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("lists")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(folder));
    FolderGuards::WriteProtectedFolder guard(folder);
    if (!guard.ok())
        QSKIP("needs root to protect a folder");
    TLastPlaylistName name(folder);
    name.LastPlaylistName_Add_and_Set(folder + QStringLiteral("vorher.zvt"), 0);
    RecordingPrompter prompter;
    const QString path = folder + QStringLiteral("Band - Platte.zvt");
    QCOMPARE(WriteRipPlaylist(path, {QStringLiteral("/m/a.wav")}, true, name, prompter), QString());
    QCOMPARE(int(prompter.errors().size()), 1);
    QVERIFY(prompter.errors().first().startsWith(
        QStringLiteral("Playliste kann nicht gespeichert werden!\r\"%1\"\r").arg(path)));
    QVERIFY(!QFileInfo::exists(path));
    // The current playlist stays what it was.
    QCOMPARE(name.path(), folder + QStringLiteral("vorher.zvt"));
}

QTEST_GUILESS_MAIN(TestRipAfterWork)
#include "tst_ripafterwork.moc"
