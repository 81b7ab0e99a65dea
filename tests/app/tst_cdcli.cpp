#include "cd/accuraterip.h"
#include "cd/discid.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"
#include "outside/opticaldrives.h"
#include "support/audiofixtures.h"
#include "support/cdimagefixtures.h"
#include "support/clirun.h"
#include "support/httptestserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using CdImageFixtures::Disc;
using CdImageFixtures::Track;

using namespace CliRunner;

namespace {

Track track(int seconds, const QString &title, bool audio = true) {
    Track t;
    t.sectors = seconds * 75;
    t.title = title;
    t.audio = audio;
    return t;
}

// The program's settings for every run of this test: the AccurateRip database is `server`
// (by default a port nobody answers on, so no rip reaches the real one).
bool writeSettings(const QString &server) {
    const QString data = QDir::homePath() + QStringLiteral("/Documents/Zelvanore");
    QFile ini(data + QStringLiteral("/Zelvanore.ini"));
    return QDir().mkpath(data) && ini.open(QIODevice::WriteOnly) &&
           ini.write("[AccurateRip]\nServer=" + server.toUtf8() + "\n") > 0;
}

QString nobody() {
    return QStringLiteral("http://127.0.0.1:%1/").arg(ClosedLocalPort());
}

QByteArray le32(quint32 v) {
    QByteArray out;
    for (int k = 0; k < 4; ++k)
        out += char((v >> (8 * k)) & 0xff);
    return out;
}
} // namespace

class TestCdCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(writeSettings(nobody())); }

    // After a rip the database's entry for the disc is fetched and each track judged by its
    // checksums: agreeing with a stored one (v1 or v2), different, or not stored; a damaged
    // reply is named and leaves the rip's files alone.
    void ripReportsAccurateRip_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("entry found") << 200 << false
                                     << QStringList{"AccurateRip Track 01: genau (Vertrauen 3)",
                                                    "AccurateRip Track 02: genau (Vertrauen 2)",
                                                    "AccurateRip Track 03: abweichend"};
        QTest::newRow("disc unknown")
            << 404 << false
            << QStringList{"AccurateRip Track 01: nicht in der Datenbank",
                           "AccurateRip Track 02: nicht in der Datenbank",
                           "AccurateRip Track 03: nicht in der Datenbank"};
        QTest::newRow("damaged reply")
            << 200 << true
            << QStringList{"AccurateRip: Die Antwort der AccurateRip-Datenbank ist beschädigt"};
        QTest::newRow("database down")
            << 503 << false
            << QStringList{"AccurateRip: Die AccurateRip-Datenbank (127.0.0.1) "
                           "konnte nicht erreicht werden: HTTP-Status 503."};
    }
    void ripReportsAccurateRip() {
        QFETCH(int, status);
        QFETCH(bool, damaged);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        Disc d;
        d.tracks = {track(3, {}), track(2, {}), track(3, {})};
        d.tracks[1].frequency = 880;
        d.tracks[2].frequency = 1500;
        const QString cue = CdImageFixtures::writeImage(dir.path(), QStringLiteral("ar"), d);
        int error = 0;
        const std::unique_ptr<CdDisc> disc = CdDisc::open(cue, &error);
        QVERIFY(disc && disc->reload());
        const TAccurateRipDiscIds ids = AccurateRipDiscIds(disc->toc(), disc->leadoutLba());
        QByteArray entry(1, char(3));
        entry += le32(ids.id1) + le32(ids.id2) + le32(ids.cddb);
        const auto sums = [&d](int i) {
            return CdImageFixtures::accurateRipSums(CdImageFixtures::trackBytes(d, i), i == 0,
                                                    i == 2);
        };
        entry += char(3) + le32(sums(0).first) + le32(0);
        entry += char(2) + le32(sums(1).second) + le32(0);
        entry += char(4) + le32(sums(2).first ^ 1) + le32(0);
        if (damaged)
            entry.chop(4);

        HttpTestServer server;
        const QString path = QStringLiteral("/ar/") + AccurateRipPath(ids);
        server.setHandler([&](const HttpTestServer::Request &r) {
            HttpTestServer::Reply reply;
            reply.status = r.path == path ? status : 404;
            reply.body = entry;
            return reply;
        });
        QVERIFY(writeSettings(server.url(QStringLiteral("/ar/")).toString()));
        const QString out = dir.filePath(QStringLiteral("out"));
        const CliRun r = runCli({QStringLiteral("cd"), QStringLiteral("rip"),
                                 QStringLiteral("--image"), cue, QStringLiteral("--out"), out});
        QVERIFY(writeSettings(nobody()));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests.first().path, path);
        QCOMPARE(records(r.out).size(), 3);
        for (const QString &line : lines)
            QVERIFY2(r.err.contains(line), qPrintable(r.err));
        QCOMPARE(AudioFixtures::readAll(records(r.out).at(1).first()).mid(44),
                 CdImageFixtures::trackBytes(d, 1));
    }

    // An image's disc line and track rows, named from its CD-Text without a question; the
    // data track is not listed.
    void tracksOfAnImage() {
        QTemporaryDir dir;
        Disc d;
        d.utf8 = true;
        d.performer = QStringLiteral("Künstler");
        d.title = QStringLiteral("Лето");
        d.genre = QStringLiteral("Pop");
        d.tracks = {track(65, QStringLiteral("Eins: ☀")), track(4, QStringLiteral("Zwei")),
                    track(5, QStringLiteral("Daten"), false)};
        const QString cue = CdImageFixtures::writeImage(dir.path(), QStringLiteral("cd"), d);
        QVERIFY(!cue.isEmpty());
        int error = 0;
        const std::unique_ptr<CdDisc> disc = CdDisc::open(cue, &error);
        QVERIFY(disc);

        const CliRun r = runCli(
            {QStringLiteral("cd"), QStringLiteral("tracks"), QStringLiteral("--image"), cue});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("Möchten Sie")), qPrintable(r.err));
        const QList<QStringList> rows = records(r.out);
        QCOMPARE(rows.size(), 2 + 1 + 2);
        QCOMPARE(rows.at(0), QStringList({QStringLiteral("DiscId"), QStringLiteral("Interpret"),
                                          QStringLiteral("Album"), QStringLiteral("Genre"),
                                          QStringLiteral("Jahr")}));
        QCOMPARE(rows.at(1), QStringList({CddbDiscId(disc->toc(), disc->leadoutLba()), d.performer,
                                          d.title, d.genre, QString()}));
        QCOMPARE(rows.at(2), QStringList({QStringLiteral("Nr"), QStringLiteral("Titel"),
                                          QStringLiteral("Länge"), QStringLiteral("Datei")}));
        QCOMPARE(rows.at(3), QStringList({QStringLiteral("1"), QStringLiteral("Eins: ☀"),
                                          QStringLiteral("01:05"),
                                          QStringLiteral("Künstler - [1] - Eins- ☀.wav")}));
        QCOMPARE(rows.at(4).mid(0, 3), QStringList({QStringLiteral("2"), QStringLiteral("Zwei"),
                                                    QStringLiteral("00:04")}));
    }

    void failures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no cd command")
            << QStringList{QStringLiteral("cd")} << 2 << QStringLiteral("cd braucht einen Befehl");
        QTest::newRow("unknown cd command")
            << QStringList{QStringLiteral("cd"), QStringLiteral("brennen")} << 2
            << QStringLiteral("Unbekannter cd-Befehl brennen.");
        QTest::newRow("device and image")
            << QStringList{QStringLiteral("cd"),       QStringLiteral("tracks"),
                           QStringLiteral("--device"), QStringLiteral("/dev/sr0"),
                           QStringLiteral("--image"),  QStringLiteral("a.cue")}
            << 2 << QStringLiteral("schließen sich aus");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("cd"), QStringLiteral("tracks"), QStringLiteral("-x")}
            << 2 << QStringLiteral("Unbekannte Option -x.");
        QTest::newRow("option without value")
            << QStringList{QStringLiteral("cd"), QStringLiteral("tracks"),
                           QStringLiteral("--image")}
            << 2 << QStringLiteral("braucht einen Wert");
        QTest::newRow("mp3 and one file")
            << QStringList{QStringLiteral("cd"), QStringLiteral("rip"), QStringLiteral("--mp3"),
                           QStringLiteral("--one-file")}
            << 2 << QStringLiteral("schließen sich aus");
        QTest::newRow("rip encoders out of range")
            << QStringList{QStringLiteral("cd"), QStringLiteral("rip"), QStringLiteral("--mp3"),
                           QStringLiteral("--jobs=33")}
            << 2 << QStringLiteral("1 bis 32");
        QTest::newRow("rip with a path")
            << QStringList{QStringLiteral("cd"), QStringLiteral("rip"), QStringLiteral("a.cue")}
            << 2 << QStringLiteral("erwartet keine Pfade");
        QTest::newRow("missing image")
            << QStringList{QStringLiteral("cd"), QStringLiteral("tracks"),
                           QStringLiteral("--image"), QStringLiteral("/nirgends/fehlt.cue")}
            << 1 << QStringLiteral("Fehler: ");
    }
    void failures() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const CliRun r = runCli(arguments);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // A script rips tracks of an image: WAV sample for sample as in the BIN, MP3 through
    // lame with the disc's texts in the tag, one file for the whole disc; the files written
    // are listed on standard output.
    void ripImage() {
        QTemporaryDir dir;
        Disc d;
        d.performer = QStringLiteral("Künstler");
        d.title = QStringLiteral("Platte");
        d.tracks = {track(2, QStringLiteral("Eins")), track(1, QStringLiteral("Zwei")),
                    track(2, QStringLiteral("Drei"))};
        const QString cue = CdImageFixtures::writeImage(dir.path(), QStringLiteral("cd"), d);
        const QString out = dir.filePath(QStringLiteral("out"));
        const QString folder = out + QStringLiteral("/Künstler/Platte/");
        const QStringList base = {QStringLiteral("cd"),      QStringLiteral("rip"),
                                  QStringLiteral("--image"), cue,
                                  QStringLiteral("--out"),   out};

        CliRun r = runCli(base + QStringList{QStringLiteral("--tracks"), QStringLiteral("2-3")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString second = folder + QStringLiteral("Künstler - [2] - Zwei.wav");
        QCOMPARE(
            records(r.out),
            (QList<QStringList>{{second}, {folder + QStringLiteral("Künstler - [3] - Drei.wav")}}));
        QCOMPARE(AudioFixtures::readAll(second).mid(44), CdImageFixtures::trackBytes(d, 1));

        // The same rip again stops at the first file that is there, unless told to overwrite.
        r = runCli(base + QStringList{QStringLiteral("--tracks"), QStringLiteral("2")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        r = runCli(base + QStringList{QStringLiteral("--tracks"), QStringLiteral("2"),
                                      QStringLiteral("--overwrite")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(records(r.out), (QList<QStringList>{{second}}));

        // Two tracks to MP3 with two encoders: listed in disc order, each with its own tag.
        r = runCli(base + QStringList{QStringLiteral("--tracks"), QStringLiteral("1,3"),
                                      QStringLiteral("--mp3"), QStringLiteral("--jobs"),
                                      QStringLiteral("2")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString mp3 = folder + QStringLiteral("Künstler - [1] - Eins.mp3");
        const QString third = folder + QStringLiteral("Künstler - [3] - Drei.mp3");
        QCOMPARE(records(r.out), (QList<QStringList>{{mp3}, {third}}));
        TID3v1 v1;
        TID3v2 v2;
        const TTagRecord tag = ReadTags(mp3, false, v1, v2);
        QCOMPARE(tag.V2Artist, d.performer);
        QCOMPARE(tag.V2Album, d.title);
        QCOMPARE(tag.V2Title, QStringLiteral("Eins"));
        QCOMPARE(tag.V2Track, QStringLiteral("1"));
        const TTagRecord thirdTag = ReadTags(third, false, v1, v2);
        QCOMPARE(thirdTag.V2Title, QStringLiteral("Drei"));
        QCOMPARE(thirdTag.V2Track, QStringLiteral("3"));

        r = runCli(base + QStringList{QStringLiteral("--one-file")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString whole = folder + QStringLiteral("Komplett_Track 1 - Track 3.wav");
        QCOMPARE(records(r.out), (QList<QStringList>{{whole}}));
        QCOMPARE(AudioFixtures::readAll(whole).mid(44), CdImageFixtures::binBytes(d));
    }

    void ripTrackChoice_data() {
        QTest::addColumn<QString>("choice");
        QTest::newRow("beyond the disc") << "4";
        QTest::newRow("zero") << "0";
        QTest::newRow("backwards") << "3-1";
        QTest::newRow("words") << "eins";
        QTest::newRow("empty") << ",";
    }
    void ripTrackChoice() {
        QFETCH(QString, choice);
        QTemporaryDir dir;
        Disc d;
        d.tracks = {track(1, {}), track(1, {}), track(1, {})};
        const QString cue = CdImageFixtures::writeImage(dir.path(), QStringLiteral("cd"), d);
        const CliRun r = runCli({QStringLiteral("cd"), QStringLiteral("rip"),
                                 QStringLiteral("--image"), cue, QStringLiteral("--tracks"), choice,
                                 QStringLiteral("--out"), dir.filePath(QStringLiteral("out"))});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("nennt keine Tracks")), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out"))) ||
                QDir(dir.filePath(QStringLiteral("out"))).isEmpty());
    }

    // A disc with no audio track: the German message and exit status 1.
    void dataOnlyDisc() {
        QTemporaryDir dir;
        Disc d;
        d.tracks = {track(4, {}, false)};
        const QString cue = CdImageFixtures::writeImage(dir.path(), QStringLiteral("daten"), d);
        QVERIFY(!cue.isEmpty());
        const CliRun r = runCli(
            {QStringLiteral("cd"), QStringLiteral("tracks"), QStringLiteral("--image"), cue});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Keine Track auf der CD-ROM gefunden.")),
                 qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    // The drives of this machine, one row each; without any the message and exit status 1,
    // also when tracks are asked for without naming a drive.
    void drives() {
        const QStringList devices = FindOpticalDrives();
        const CliRun r = runCli({QStringLiteral("cd"), QStringLiteral("drives")});
        if (devices.isEmpty()) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QStringLiteral("Kein CD-ROM Laufwerk gefunden.")),
                     qPrintable(r.err));
            const CliRun tracks = runCli({QStringLiteral("cd"), QStringLiteral("tracks")});
            QCOMPARE(tracks.exitCode, 1);
            QVERIFY(tracks.err.contains(QStringLiteral("Kein CD-ROM Laufwerk gefunden.")));
            return;
        }
        QCOMPARE(r.exitCode, 0);
        const QList<QStringList> rows = records(r.out);
        QCOMPARE(rows.size(), devices.size() + 1);
        QCOMPARE(rows.first(), QStringList({QStringLiteral("Gerät"), QStringLiteral("Beschreibung"),
                                            QStringLiteral("Audio-CD")}));
        for (qsizetype i = 0; i < devices.size(); ++i) {
            QCOMPARE(rows.at(i + 1).first(), devices.at(i));
            QVERIFY(rows.at(i + 1).last() == QLatin1String("Ja") ||
                    rows.at(i + 1).last() == QLatin1String("Nein"));
        }
    }
};

QTEST_GUILESS_MAIN(TestCdCli)
#include "tst_cdcli.moc"
