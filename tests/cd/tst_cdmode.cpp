#include "cd/accuraterip.h"
#include "cd/cdrominfo.h"
#include "cd/discid.h"
#include "cd/freedbcache.h"
#include "cd/ripjob.h"
#include "cd/ui/cdmodecontroller.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "core/ui/mainwindow.h"
#include "encoding/lameinstallation.h"
#include "encoding/profile.h"
#include "filelist/filelist.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"
#include "outside/cddisc.h"
#include "playlists/lastplaylistname.h"
#include "support/audiofixtures.h"
#include "support/cddbtestserver.h"
#include "support/cdimagefixtures.h"
#include "support/freedbfixtures.h"
#include "support/httptestserver.h"
#include "support/id3v2fixtures.h"
#include "support/imagefixtures.h"
#include "support/recordingprompter.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace CdImageFixtures;

namespace {

Disc namedDisc() {
    Disc d;
    d.title = QStringLiteral("Grüne Wiese");
    d.performer = QStringLiteral("Die Ärzte");
    d.genre = QStringLiteral("Rock");
    d.tracks = {{90, 440, true, 0, QStringLiteral("Schrei"), {}},
                {75, 660, true, 20, QStringLiteral("Mädchen"), {}},
                {60, 880, true, 0, QStringLiteral("Zu spät"), {}}};
    return d;
}

// The same disc without any texts: only a lookup can name it.
Disc textlessDisc() {
    Disc d = namedDisc();
    d.title.clear();
    d.performer.clear();
    for (Track &t : d.tracks)
        t.title.clear();
    return d;
}

// The main window with the file list and the CD part wired as the program wires them.
struct Window {
    QTemporaryDir dir;
    RecordingPrompter prompter;
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    TProfil profil;
    TLameInstallation lame = TLameInstallation::find(QString());
    TCDROMInfo info;
    TForm1 frame;
    TFileList list{prompter, settings.options};
    std::unique_ptr<TLastPlaylistName> lastName;
    std::unique_ptr<TCdModeController> cd;

    Window() {
        folders.ripFolder = dir.filePath(QStringLiteral("rips")) + QLatin1Char('/');
        folders.playlistFolder = dir.filePath(QStringLiteral("listen")) + QLatin1Char('/');
        folders.encodeFolder = dir.filePath(QStringLiteral("mp3")) + QLatin1Char('/');
        QDir().mkpath(folders.playlistFolder);
        folders.dataFolder = dir.path() + QLatin1Char('/');
        settings.options.cdromEjectAfterRip = false;
        settings.options.checkforCDText = true;
        // No test reaches a real service: unless a test serves them, nobody answers.
        const QString nobody = QStringLiteral("http://127.0.0.1:%1/").arg(ClosedLocalPort());
        settings.musicBrainzServer = nobody;
        settings.coverArtArchiveServer = nobody;
        settings.accurateRip.server = nobody;
        settings.accurateRip.verify = false;
        frame.setPrompter(&prompter);
        // Adding files is the file list's; here only whether CD mode allows it counts.
        frame.setHandler(QStringLiteral("InsertFiles"), [] {});
        lastName = std::make_unique<TLastPlaylistName>(folders.playlistFolder);
        const TCdModeController::Context context{
            frame,  frame, list,      info,     settings,          folders,
            profil, lame,  *lastName, prompter, folders.dataFolder};
        cd = std::make_unique<TCdModeController>(context);
        QObject::connect(cd.get(), &TCdModeController::cdModeChanged, &frame, [this](bool on) {
            frame.setCDMode(on);
            list.setCdMode(on);
        });
        QObject::connect(&list, &TFileList::listChanged, &frame,
                         [this] { frame.setRowCount(list.rowCount()); });
    }
    QString image(const Disc &d) {
        return writeImage(dir.filePath(QStringLiteral("img")), QStringLiteral("disc"), d);
    }
};

} // namespace

class TestCdMode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void imageShowsNamedTracks();
    void leavingRestoresTheList();
    void ripToWavIsBitExact();
    void directRipToMp3LoadsTaggedFiles();
    void noDiscMessage();
    void directRipOffersOnlyMp3();
    void freeDBNamesTracksThenTheCacheDoes();
    void musicBrainzNamesTracksThenTheCacheDoes();
    void musicBrainzUnknownDiscFallsBackToFreeDB();
    void musicBrainzCoverGoesIntoTheDirectRip();
    void ripShowsAccurateRipVerdicts();
    void localFreeDBNamesTracks();
};

// With the local database on, "FreeDB" takes the names from it (the user picks among two
// entries), writes no cache, and the automatic lookup after a disc read does the same; an
// entry with fewer titles than the disc names only its tracks.
void TestCdMode::localFreeDBNamesTracks() {
    Window w;
    const Disc d = textlessDisc();
    const QString cue = w.image(d);
    int error = 0;
    const std::unique_ptr<CdDisc> disc = CdDisc::open(cue, &error);
    QVERIFY(disc && disc->reload());
    const QString id = CddbDiscId(disc->toc(), disc->leadoutLba()).toLower();
    const auto entry = [&](const QString &category, int shift, const QString &title,
                           const QStringList &tracks) {
        FreeDBFixtures::Entry e;
        e.category = category;
        e.discId = id;
        for (const CdTocEntry &t : disc->toc())
            e.offsets << t.startLba + CdLeadInSectors + shift;
        e.seconds = 10;
        e.title = title;
        e.tracks = tracks;
        e.year = QStringLiteral("1984");
        return e;
    };
    const QStringList three{QStringLiteral("Anfang"), QStringLiteral("Mitte/Ende"),
                            QStringLiteral("Schluss")};
    const QString db = w.dir.filePath(QStringLiteral("freedb"));
    QVERIFY(FreeDBFixtures::writeDatabase(
        db, {entry("jazz", 2, "Band / Platte", three), entry("rock", 0, "Band / Zweite", three)},
        true));
    w.settings.freeDB.localFreeDBEnabled = true;
    w.folders.localFreeDBFolder = db + QLatin1Char('/');
    QStringList offered;
    int pick = 1;
    w.cd->setChoiceChooser([&](const QStringList &lines) {
        offered = lines;
        return pick;
    });
    QVERIFY(w.cd->openImage(cue));
    QCOMPARE(w.list.fileName(1), QStringLiteral("Track 02.wav"));

    w.frame.action(QStringLiteral("FreeDB"))->trigger();
    QVERIFY2(w.prompter.errors().isEmpty(), qPrintable(w.prompter.errors().join(QLatin1Char('|'))));
    QCOMPARE(offered.size(), 2);
    QVERIFY2(offered.at(1).endsWith(QLatin1String(" [rock] Band / Zweite")),
             qPrintable(offered.at(1)));
    QCOMPARE(w.info.Album, QStringLiteral("Zweite"));
    QCOMPARE(w.list.fileName(1), QStringLiteral("Band - [2] - Mitte-Ende.wav"));
    QCOMPARE(w.list.folder(1), w.folders.ripFolder + QStringLiteral("Band/Zweite/"));
    QVERIFY(!QFileInfo::exists(TFreeDBCache::pathIn(w.folders.dataFolder)));

    // After a disc read without texts the lookup runs by itself.
    QObject::connect(w.cd.get(), &TCdModeController::freeDBWanted, w.cd.get(),
                     &TCdModeController::FreeDBExecute);
    w.settings.freeDB.autoReadLokalFreeDB = true;
    pick = 0;
    QVERIFY(w.cd->CDReLoadExecute());
    QCOMPARE(w.info.Album, QStringLiteral("Platte"));
    QCOMPARE(w.list.fileName(2), QStringLiteral("Band - [3] - Schluss.wav"));

    // Two titles for three tracks: the third keeps its name.
    w.settings.freeDB.autoReadLokalFreeDB = false;
    QVERIFY(QDir(db).removeRecursively());
    QVERIFY(FreeDBFixtures::writeDatabase(
        db, {entry("folk", 0, "Duo / Kurz", {QStringLiteral("Eins"), QStringLiteral("Zwei")})},
        false));
    w.settings.freeDB.useWinFreeDB = false;
    w.settings.freeDB.useUnixFreeDB = true;
    QVERIFY(w.cd->CDReLoadExecute());
    offered.clear();
    w.frame.action(QStringLiteral("FreeDB"))->trigger();
    QVERIFY(offered.isEmpty());
    QCOMPARE(w.list.rowCount(), 3);
    QCOMPARE(w.list.fileName(1), QStringLiteral("Duo - [2] - Zwei.wav"));
    QCOMPARE(w.list.fileName(2), QStringLiteral("Duo - [3] - Track 03.wav"));
}

// "FreeDB" on a disc without texts names its tracks from the server and writes the cache; a
// second load of the disc takes the names from the cache without asking the server.
void TestCdMode::freeDBNamesTracksThenTheCacheDoes() {
    Window w;
    const Disc d = textlessDisc();
    CddbTestServer server;
    w.settings.freeDB.emailAddress = QStringLiteral("hans@example.org");
    w.settings.freeDB.servers = {server.baseUrl()};
    // FreeDB first: MusicBrainz, asked only when FreeDB fails, never is here.
    w.settings.freeDB.sourceOrder = QStringLiteral("FreeDB,MusicBrainz");
    QVERIFY(w.cd->openImage(w.image(d)));
    QCOMPARE(w.list.fileName(0), QStringLiteral("Track 01.wav"));
    const QString id = w.info.DiscId.toLower();
    server.setReply(QStringLiteral("cddb query ") + id,
                    QStringLiteral("211 Found inexact matches\r\nmisc %1 Falsch / Falsch\r\n"
                                   "rock %1 Die Ärzte / Grüne Wiese\r\n.\r\n")
                        .arg(id)
                        .toUtf8());
    server.setReply(QStringLiteral("cddb read rock ") + id,
                    CddbEntryReply(QStringLiteral("rock"), id,
                                   "DTITLE=Die \xc3\x84rzte / Gr\xc3\xbcne Wiese\r\nDYEAR=1998\r\n"
                                   "TTITLE0=Eins\r\nTTITLE1=Zwei\r\nTTITLE2=Drei\r\n"));
    QStringList offered;
    w.cd->setChoiceChooser([&offered](const QStringList &lines) {
        offered = lines;
        return 1;
    });
    w.frame.action(QStringLiteral("FreeDB"))->trigger();
    QVERIFY2(w.prompter.errors().isEmpty(), qPrintable(w.prompter.errors().join(QLatin1Char('|'))));
    QCOMPARE(offered, (QStringList{QStringLiteral("misc %1 Falsch / Falsch").arg(id),
                                   QStringLiteral("rock %1 Die Ärzte / Grüne Wiese").arg(id)}));
    QCOMPARE(w.list.rowCount(), 3);
    QCOMPARE(w.list.fileName(1), QStringLiteral("Die Ärzte - [2] - Zwei.wav"));
    QCOMPARE(w.list.folder(1), w.folders.ripFolder + QStringLiteral("Die Ärzte/Grüne Wiese/"));
    QCOMPARE(w.info.Year, QStringLiteral("1998"));
    QCOMPARE(w.list.markedRows(), (QList<int>{0, 1, 2}));

    const qsizetype asked = server.requests.size();
    QCOMPARE(asked, 2);
    QVERIFY(w.cd->CDReLoadExecute());
    QCOMPARE(w.list.fileName(2), QStringLiteral("Die Ärzte - [3] - Drei.wav"));
    QCOMPARE(w.info.Genre, QStringLiteral("rock"));
    QCOMPARE(server.requests.size(), asked);
}

namespace {
// The disc-id reply of a release with one medium of these titles.
QByteArray musicBrainzReply(const QString &discId, const QStringList &titles) {
    QByteArray tracks;
    for (const QString &t : titles)
        tracks += (tracks.isEmpty() ? "" : ",") + QByteArray("{\"title\":\"") + t.toUtf8() + "\"}";
    return "{\"id\":\"" + discId.toUtf8() +
           "\",\"releases\":[{\"id\":\"0f6b2f8c-1b3e-4a4e-9d8b-6f3a5c1e2d4b\",\"title\":"
           "\"Gr\xc3\xbcne Wiese\",\"date\":\"1998\",\"artist-credit\":[{\"name\":"
           "\"Die \xc3\x84rzte\"}],\"media\":[{\"discs\":[{\"id\":\"" +
           discId.toUtf8() + "\"}],\"tracks\":[" + tracks + "]}]}]}";
}

// The service and the archive on one local server: the disc's release with these titles,
// and `cover` as its front picture (none when empty).
void serveMusicBrainz(Window &w, HttpTestServer &server, const QStringList &titles,
                      const QByteArray &cover = {}) {
    w.settings.musicBrainzServer = server.url(QStringLiteral("/ws/2/")).toString();
    w.settings.coverArtArchiveServer = server.url(QStringLiteral("/caa/")).toString();
    const QString front = server.url(QStringLiteral("/caa/front.jpg")).toString();
    server.setHandler([titles, cover, front](const HttpTestServer::Request &r) {
        HttpTestServer::Reply reply;
        if (r.path.startsWith(QLatin1String("/ws/2/discid/"))) {
            reply.body = musicBrainzReply(r.path.section(QLatin1Char('/'), -1), titles);
        } else if (cover.isEmpty()) {
            reply.status = 404;
        } else if (r.path.startsWith(QLatin1String("/caa/release/"))) {
            reply.body = "{\"images\":[{\"front\":true,\"image\":\"" + front.toUtf8() + "\"}]}";
        } else {
            reply.body = cover;
        }
        return reply;
    });
}
} // namespace

// With the default order MusicBrainz names a disc without texts (CD-Text and the cache have
// nothing) before FreeDB is asked; the cache then names it at the next reading.
void TestCdMode::musicBrainzNamesTracksThenTheCacheDoes() {
    Window w;
    CddbTestServer cddb;
    HttpTestServer musicBrainz;
    w.settings.freeDB.emailAddress = QStringLiteral("hans@example.org");
    w.settings.freeDB.servers = {cddb.baseUrl()};
    serveMusicBrainz(w, musicBrainz, {"Eins", "Zwei", "Drei"});
    QVERIFY(w.cd->openImage(w.image(textlessDisc())));
    w.frame.action(QStringLiteral("FreeDB"))->trigger();
    QVERIFY2(w.prompter.errors().isEmpty(), qPrintable(w.prompter.errors().join(QLatin1Char('|'))));
    // The disc, then the archive's listing (404: no pictures).
    QCOMPARE(musicBrainz.requests.size(), 2);
    QVERIFY(musicBrainz.requests.first().path.startsWith(QStringLiteral("/ws/2/discid/")));
    QCOMPARE(cddb.requests.size(), 0);
    QCOMPARE(w.list.fileName(1), QStringLiteral("Die Ärzte - [2] - Zwei.wav"));
    QCOMPARE(w.list.folder(1), w.folders.ripFolder + QStringLiteral("Die Ärzte/Grüne Wiese/"));
    QCOMPARE(w.info.Year, QStringLiteral("1998"));

    QVERIFY(w.cd->CDReLoadExecute());
    QCOMPARE(w.list.fileName(2), QStringLiteral("Die Ärzte - [3] - Drei.wav"));
    QCOMPARE(musicBrainz.requests.size(), 2);
}

// The release's front cover becomes the rip folder's picture and goes into the tag of every
// MP3 of a direct rip.
void TestCdMode::musicBrainzCoverGoesIntoTheDirectRip() {
    Window w;
    if (!w.lame.installed())
        QSKIP("lame is not installed");
    HttpTestServer server;
    const QByteArray cover = EncodedPicture("JPEG");
    serveMusicBrainz(w, server, {"Eins", "Zwei", "Drei"}, cover);
    w.settings.options.directRipandEncode = true;
    w.settings.options.afterRipWork = RipToMp3;
    w.settings.options.codeFilesLoad = true;
    QVERIFY(w.cd->openImage(w.image(textlessDisc())));
    w.frame.action(QStringLiteral("FreeDB"))->trigger();
    QVERIFY2(w.prompter.shown.isEmpty(), qPrintable(w.prompter.infos().join(QLatin1Char('|'))));
    QCOMPARE(w.info.Cover, cover);
    const QString folder = w.info.RipFolder;
    w.cd->RipCDExecute();
    QVERIFY2(w.prompter.errors().isEmpty(), qPrintable(w.prompter.errors().join(QLatin1Char('|'))));
    QCOMPARE(w.list.rowCount(), 3);
    QFile folderPicture(folder + QStringLiteral("Folder.jpg"));
    QVERIFY(folderPicture.open(QIODevice::ReadOnly));
    QCOMPARE(folderPicture.readAll(), cover);
    const QString sha1 =
        QString::fromLatin1(QCryptographicHash::hash(cover, QCryptographicHash::Sha1).toHex());
    for (int row = 0; row < 3; ++row) {
        const QJsonObject tag = Id3v2Fixtures::mutagenRead(w.list.fullPath(row));
        const QJsonArray pictures = tag.value(QStringLiteral("APIC")).toArray();
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures.first().toObject().value(QStringLiteral("sha1")).toString(), sha1);
        QCOMPARE(tag.value(QStringLiteral("TALB")).toString(), QStringLiteral("Grüne Wiese"));
    }
}

// A disc MusicBrainz does not know goes on to FreeDB without a box in between.
void TestCdMode::musicBrainzUnknownDiscFallsBackToFreeDB() {
    Window w;
    CddbTestServer cddb;
    HttpTestServer musicBrainz;
    w.settings.freeDB.emailAddress = QStringLiteral("hans@example.org");
    w.settings.freeDB.servers = {cddb.baseUrl()};
    w.settings.musicBrainzServer = musicBrainz.url(QStringLiteral("/ws/2/")).toString();
    musicBrainz.setHandler([](const HttpTestServer::Request &) {
        HttpTestServer::Reply reply;
        reply.body = "{\"error\":\"Not Found\"}";
        reply.status = 404;
        return reply;
    });
    QVERIFY(w.cd->openImage(w.image(textlessDisc())));
    const QString id = w.info.DiscId.toLower();
    cddb.setReply(QStringLiteral("cddb query ") + id,
                  QStringLiteral("200 rock %1 Duo / Platte\r\n").arg(id).toUtf8());
    cddb.setReply(QStringLiteral("cddb read rock ") + id,
                  CddbEntryReply(QStringLiteral("rock"), id,
                                 "DTITLE=Duo / Platte\r\nTTITLE0=A\r\nTTITLE1=B\r\nTTITLE2=C\r\n"));
    w.frame.action(QStringLiteral("FreeDB"))->trigger();
    QVERIFY2(w.prompter.errors().isEmpty(), qPrintable(w.prompter.errors().join(QLatin1Char('|'))));
    QCOMPARE(musicBrainz.requests.size(), 1);
    QCOMPARE(cddb.requests.size(), 2);
    QCOMPARE(w.list.fileName(0), QStringLiteral("Duo - [1] - A.wav"));
}

// After a rip the window shows each ripped track's AccurateRip verdict in one box.
void TestCdMode::ripShowsAccurateRipVerdicts() {
    Window w;
    w.settings.options.afterRipWork = RipOnly;
    w.settings.accurateRip.verify = true;
    const Disc d = namedDisc();
    QVERIFY(w.cd->openImage(w.image(d)));
    int error = 0;
    const std::unique_ptr<CdDisc> disc = CdDisc::open(w.image(d), &error);
    QVERIFY(disc && disc->reload());
    const TAccurateRipDiscIds ids = AccurateRipDiscIds(disc->toc(), disc->leadoutLba());
    const auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    QByteArray entry(1, char(3));
    entry += le32(ids.id1) + le32(ids.id2) + le32(ids.cddb);
    entry += char(9) + le32(accurateRipSums(trackBytes(d, 0), true, false).second) + le32(0);
    entry += char(9) + le32(1) + le32(0);
    entry += char(0) + le32(0) + le32(0);
    HttpTestServer server;
    server.setHandler([&entry](const HttpTestServer::Request &) {
        HttpTestServer::Reply reply;
        reply.body = entry;
        return reply;
    });
    w.settings.accurateRip.server = server.url(QStringLiteral("/")).toString();
    w.cd->RipCDExecute();
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests.first().path, QStringLiteral("/") + AccurateRipPath(ids));
    QCOMPARE(w.prompter.infos(),
             QStringList{"AccurateRip-Prüfung:\rTrack 01: genau (Vertrauen 9)\rTrack 02: "
                         "abweichend\rTrack 03: nicht in der Datenbank"});
}

void TestCdMode::directRipOffersOnlyMp3() {
    Window w;
    // Handlers exist; what counts here is what the rip options allow.
    QVERIFY(w.frame.action(QStringLiteral("MM_RipNur"))->isEnabled());
    w.settings.options.directRipandEncode = true;
    w.settings.options.afterRipWork = RipToMp3;
    w.cd->applyRipOptions();
    QVERIFY(!w.frame.action(QStringLiteral("MM_RipNur"))->isEnabled());
    QVERIFY(!w.frame.action(QStringLiteral("MM_RipListe"))->isEnabled());
    QVERIFY(w.frame.action(QStringLiteral("MM_RipEncode"))->isChecked());
    QCOMPARE(w.frame.action(QStringLiteral("RipCD"))->text(), QStringLiteral("Rippen zu MP3"));
    w.settings.options.directRipandEncode = false;
    w.cd->applyRipOptions();
    QVERIFY(w.frame.action(QStringLiteral("MM_RipListe"))->isEnabled());
    w.cd->MM_Rip_Liste_or_EncodeClick(RipToList);
    QCOMPARE(w.settings.options.afterRipWork, int(RipToList));
    QCOMPARE(w.frame.action(QStringLiteral("RipCD"))->text(), QStringLiteral("Rippen zu Liste"));
}

void TestCdMode::imageShowsNamedTracks() {
    Window w;
    QVERIFY(w.cd->openImage(w.image(namedDisc())));
    QVERIFY(w.cd->cdMode());
    QVERIFY(w.frame.cdMode());
    QVERIFY(w.list.cdMode());
    // CD-Text was offered and taken.
    QCOMPARE(w.prompter.questions().size(), 1);
    QCOMPARE(w.list.rowCount(), 3);
    QCOMPARE(w.list.fileName(0), QStringLiteral("Die Ärzte - [1] - Schrei.wav"));
    QCOMPARE(w.list.fileName(1), QStringLiteral("Die Ärzte - [2] - Mädchen.wav"));
    QCOMPARE(w.list.folder(0), w.folders.ripFolder + QStringLiteral("Die Ärzte/Grüne Wiese/"));
    QCOMPARE(w.list.markedRows(), (QList<int>{0, 1, 2}));
    // The first track is the one the editor shows.
    QCOMPARE(w.list.selectionModel()->currentIndex().row(), 0);
    QVERIFY(w.frame.action(QStringLiteral("RipCD"))->isEnabled());
    QVERIFY(!w.frame.action(QStringLiteral("InsertFiles"))->isEnabled());
    QCOMPARE(w.info.TrackCount, 3);
    // No ticked row: nothing to rip.
    w.list.unmarkAll();
    QVERIFY(!w.frame.action(QStringLiteral("RipCD"))->isEnabled());
}

void TestCdMode::leavingRestoresTheList() {
    Window w;
    const QString wav = w.dir.filePath(QStringLiteral("a.wav"));
    QVERIFY(AudioFixtures::writeSineWav(wav, 0.2));
    w.list.AddFilesToFileList({wav});
    QCOMPARE(w.list.rowCount(), 1);
    QVERIFY(w.cd->openImage(w.image(namedDisc())));
    // The list before CD mode is kept as a playlist the user can open.
    const QString backup = w.folders.playlistFolder + QStringLiteral("Zelvanore_FileBak.zvt");
    QCOMPARE(AudioFixtures::readAll(backup), QFileInfo(wav).absoluteFilePath().toUtf8() + '\n');
    w.cd->RipOnOffExecute();
    QVERIFY(!w.cd->cdMode());
    QVERIFY(!w.list.cdMode());
    QCOMPARE(w.list.rowCount(), 0);
    QVERIFY(w.info.Titles.isEmpty());
    QVERIFY(w.frame.action(QStringLiteral("InsertFiles"))->isEnabled());
}

void TestCdMode::ripToWavIsBitExact() {
    Window w;
    w.settings.options.afterRipWork = RipToList;
    w.settings.options.ripAutoCreatePlayList = true;
    const Disc d = namedDisc();
    QVERIFY(w.cd->openImage(w.image(d)));
    w.list.setMarked(0, false);
    w.cd->RipCDExecute();
    // "Rippen zu Liste": CD mode ends and the ripped files are the list.
    QVERIFY(!w.cd->cdMode());
    QCOMPARE(w.list.rowCount(), 2);
    const QString folder = w.folders.ripFolder + QStringLiteral("Die Ärzte/Grüne Wiese/");
    const QString second = folder + QStringLiteral("Die Ärzte - [2] - Mädchen.wav");
    QCOMPARE(w.list.fullPath(0), second);
    const QByteArray wav = AudioFixtures::readAll(second);
    QCOMPARE(wav.mid(44), trackBytes(d, 1));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("Die Ärzte - [1] - Schrei.wav")));
    // The rip playlist names the disc.
    QVERIFY(QFileInfo::exists(w.folders.playlistFolder +
                              QStringLiteral("Die Ärzte - Grüne Wiese.zvt")));
    QCOMPARE(w.info.TrackCount, 0);
}

void TestCdMode::directRipToMp3LoadsTaggedFiles() {
    Window w;
    if (!w.lame.installed())
        QSKIP("lame is not installed");
    w.settings.options.directRipandEncode = true;
    w.settings.options.afterRipWork = RipToMp3;
    w.settings.options.codeFilesLoad = true;
    QVERIFY(w.cd->openImage(w.image(namedDisc())));
    w.cd->RipCDExecute();
    QVERIFY(!w.cd->cdMode());
    QCOMPARE(w.list.rowCount(), 3);
    TID3v1 v1;
    TID3v2 v2;
    const QString third = w.list.fullPath(2);
    QVERIFY2(third.endsWith(QStringLiteral("Die Ärzte - [3] - Zu spät.mp3")), qPrintable(third));
    const TTagRecord tag = ReadTags(third, false, v1, v2);
    QCOMPARE(tag.V2Artist, QStringLiteral("Die Ärzte"));
    QCOMPARE(tag.V2Album, QStringLiteral("Grüne Wiese"));
    QCOMPARE(tag.V2Title, QStringLiteral("Zu spät"));
    QCOMPARE(tag.V2Track, QStringLiteral("3"));
}

void TestCdMode::noDiscMessage() {
    Window w;
    // A sheet whose BIN went away cannot be opened as a drive at all.
    const QString cue = w.image(namedDisc());
    QVERIFY(QFile::remove(w.dir.filePath(QStringLiteral("img/disc.bin"))));
    QVERIFY(!w.cd->openImage(cue));
    QVERIFY(!w.cd->cdMode());
    QCOMPARE(w.prompter.errors().size(), 1);
    QVERIFY(w.prompter.errors().first().contains(QStringLiteral("disc.bin")));
}

QTEST_MAIN(TestCdMode)
#include "tst_cdmode.moc"
