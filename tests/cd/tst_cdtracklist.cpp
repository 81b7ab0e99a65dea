#include "cd/cddrives.h"
#include "cd/cdeditortracks.h"
#include "cd/cdtracklist.h"
#include "cd/discid.h"
#include "cd/freedbcache.h"
#include "cd/ripnaming.h"
#include "filelist/filelist.h"
#include "support/cdimagefixtures.h"
#include "support/recordingprompter.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using CdImageFixtures::Disc;
using CdImageFixtures::Track;

namespace {
Track tone(int seconds, double frequency, bool audio = true) {
    Track t;
    t.sectors = seconds * 75;
    t.frequency = frequency;
    t.audio = audio;
    return t;
}

Disc threeTracks(int first = 5, int second = 7) {
    Disc d;
    d.tracks = {tone(first, 440.0), tone(second, 660.0), tone(3, 0.0)};
    return d;
}

Disc withCdText(bool utf8) {
    Disc d = threeTracks();
    d.utf8 = utf8;
    d.performer = QStringLiteral("Die Ärzte");
    d.title = utf8 ? QStringLiteral("Лето ☀") : QStringLiteral("Größte Hits");
    d.genre = QStringLiteral("Punk");
    d.tracks[0].title = QStringLiteral("Schrei nach Liebe");
    d.tracks[1].title =
        utf8 ? QStringLiteral("日本/Tokio") : QStringLiteral("Männer sind Schweine");
    d.tracks[2].title = QStringLiteral("Zu spät");
    return d;
}

// Everything a reading of the disc needs, as the application wires it.
struct Reader {
    QTemporaryDir dir;
    TCDROMInfo info;
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    RecordingPrompter prompter;
    TCdNaming naming{info, settings, folders};
    TFreeDBCache cache{TFreeDBCache::pathIn(dir.path())};
    TCdTrackList list{info, naming, settings, cache, prompter};
    std::unique_ptr<CdDisc> disc;

    Reader() { folders.ripFolder = dir.path() + QStringLiteral("/Rips/"); }

    bool open(const Disc &d) {
        const QString cue = CdImageFixtures::writeImage(dir.path(), QStringLiteral("disc"), d);
        int error = 0;
        disc = cue.isEmpty() ? nullptr : CdDisc::open(cue, &error);
        if (!disc)
            return false;
        ReadDriveInfo(info, 0, disc->driveInfo());
        return true;
    }
    TCdTrackListResult read() {
        TCdTrackListResult result;
        list.CDReLoad(*disc, result);
        return result;
    }
    QStringList fileNames(const TCdTrackListResult &r) const {
        QStringList names;
        for (const TFileListRow &row : r.rows)
            names << row.fileName;
        return names;
    }
};
} // namespace

class TestCdTrackList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A disc without texts: "Track nn" names, the unknown-artist folder, and the rows the
    // file list shows in CD mode.
    void discWithoutTexts() {
        Reader r;
        QVERIFY(r.open(threeTracks(65, 100)));
        const TCdTrackListResult result = r.read();
        QCOMPARE(r.prompter.shown.size(), 0);
        QCOMPARE(result.source, CdTextSource::None);
        QCOMPARE(r.info.TrackCount, 3);
        QCOMPARE(r.info.DiscId, CddbDiscId(r.disc->toc(), r.disc->leadoutLba()));
        QCOMPARE(r.info.DiscId.size(), 8);
        QCOMPARE(r.info.Titles.mid(1, 3),
                 QStringList({QStringLiteral("Track 01"), QStringLiteral("Track 02"),
                              QStringLiteral("Track 03")}));
        QCOMPARE(r.info.LengthSeconds.mid(1, 3), QList<int>({65, 100, 3}));
        const QString folder =
            r.folders.ripFolder + QStringLiteral("Unbekannter Künstler/Unbekanntes Album/");
        QCOMPARE(r.info.RipFolder, folder);
        QCOMPARE(r.fileNames(result),
                 QStringList({QStringLiteral("Track 01.wav"), QStringLiteral("Track 02.wav"),
                              QStringLiteral("Track 03.wav")}));

        RecordingPrompter listPrompter;
        TSettingsRecord::Options options;
        TFileList list(listPrompter, options);
        list.setCdMode(true);
        list.showCdTracks(result.rows);
        QCOMPARE(list.rowCount(), 3);
        const QStringList expected{folder,
                                   QStringLiteral("Track 02.wav"),
                                   QStringLiteral("17.640"),
                                   QStringLiteral("16"),
                                   QStringLiteral("44.100"),
                                   QStringLiteral("Stereo"),
                                   QStringLiteral("01:40")};
        for (int col = 0; col < FileListColumnCount; ++col)
            QCOMPARE(list.columnText(1, col), expected.at(col));
        QCOMPARE(list.columnText(0, ColSize), QStringLiteral("11.466")); // 65 * 176400 / 1000
        QCOMPARE(list.fullPath(2), folder + QStringLiteral("Track 03.wav"));
    }

    void cdText_data() {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::newRow("Latin-1 sheet, umlauts, taken")
            << false << true << true
            << QStringList{QStringLiteral("Die Ärzte - [01] - Schrei nach Liebe.wav"),
                           QStringLiteral("Die Ärzte - [02] - Männer sind Schweine.wav"),
                           QStringLiteral("Die Ärzte - [03] - Zu spät.wav")};
        QTest::newRow("UTF-8 sheet beyond Latin-1, taken")
            << true << true << true
            << QStringList{QStringLiteral("Die Ärzte - [01] - Schrei nach Liebe.wav"),
                           QStringLiteral("Die Ärzte - [02] - 日本-Tokio.wav"),
                           QStringLiteral("Die Ärzte - [03] - Zu spät.wav")};
        QTest::newRow("declined") << false << false << true
                                  << QStringList{QStringLiteral("Track 01.wav"),
                                                 QStringLiteral("Track 02.wav"),
                                                 QStringLiteral("Track 03.wav")};
        QTest::newRow("taken without asking")
            << true << false << false
            << QStringList{QStringLiteral("Die Ärzte - [01] - Schrei nach Liebe.wav"),
                           QStringLiteral("Die Ärzte - [02] - 日本-Tokio.wav"),
                           QStringLiteral("Die Ärzte - [03] - Zu spät.wav")};
    }
    // CD-Text names the disc when the user agrees; its texts arrive whole in the names, the
    // folder and the disc record.
    void cdText() {
        QFETCH(bool, utf8);
        QFETCH(bool, answer);
        QFETCH(bool, ask);
        QFETCH(QStringList, expectedNames);
        Reader r;
        r.settings.freeDB.swichtNwithZero = true;
        r.list.setAskBeforeCdText(ask);
        r.prompter.yesNoAnswers.enqueue(answer);
        const Disc d = withCdText(utf8);
        QVERIFY(r.open(d));
        const TCdTrackListResult result = r.read();
        QCOMPARE(r.prompter.questions().size(), ask ? 1 : 0);
        if (ask)
            QCOMPARE(r.prompter.questions().first(),
                     QStringLiteral("Die eingelegte CD-ROM enthält CD-Text Informationen.\r"
                                    "Möchten Sie diese als ID3-Tag Informationen verwenden?"));
        QCOMPARE(r.fileNames(result), expectedNames);
        const bool taken = answer || !ask;
        QCOMPARE(result.source, taken ? CdTextSource::CdText : CdTextSource::None);
        if (!taken)
            return;
        QCOMPARE(r.info.Artist, d.performer);
        QCOMPARE(r.info.Album, d.title);
        QCOMPARE(r.info.Genre, d.genre);
        QCOMPARE(r.info.Titles.at(2), d.tracks[1].title);
        QCOMPARE(r.info.TrackNumbers.at(2), QStringLiteral("02"));
        QCOMPARE(r.info.RipFolder,
                 r.folders.ripFolder + QStringLiteral("Die Ärzte/") + QString(d.title) + '/');
    }

    void cacheEntry_data() {
        QTest::addColumn<int>("cachedTitles");
        QTest::addColumn<bool>("useCache");
        QTest::addColumn<bool>("cdText");
        QTest::addColumn<int>("expectedSource");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("questions"); // about using the CD-Text
        const QString standard = QStringLiteral("CDText,Cache,MusicBrainz,FreeDB");
        QTest::newRow("matching entry")
            << 3 << true << false << int(CdTextSource::Cache) << standard << 0;
        QTest::newRow("entry with a track less")
            << 2 << true << false << int(CdTextSource::None) << standard << 0;
        QTest::newRow("entry with a track more")
            << 4 << true << false << int(CdTextSource::None) << standard << 0;
        QTest::newRow("cache switched off")
            << 3 << false << false << int(CdTextSource::None) << standard << 0;
        QTest::newRow("CD-Text first wins")
            << 3 << true << true << int(CdTextSource::CdText) << standard << 1;
        QTest::newRow("cache first wins, no question")
            << 3 << true << true << int(CdTextSource::Cache)
            << QStringLiteral("FreeDB, cache ,CDText") << 0;
        QTest::newRow("cache first but unusable") << 2 << true << true << int(CdTextSource::CdText)
                                                  << QStringLiteral("Cache,CDText") << 1;
    }
    // The cache names the disc only with exactly one title per listed track; of cache and
    // CD-Text the one first in the order of sources names it.
    void cacheEntry() {
        QFETCH(int, cachedTitles);
        QFETCH(bool, useCache);
        QFETCH(bool, cdText);
        QFETCH(int, expectedSource);
        QFETCH(QString, order);
        QFETCH(int, questions);
        Reader r;
        r.settings.freeDB.saveFreeDBCall = useCache;
        r.settings.freeDB.sourceOrder = order;
        QVERIFY(r.open(cdText ? withCdText(false) : threeTracks()));
        const QString id = CddbDiscId(r.disc->toc(), r.disc->leadoutLba());
        QStringList titles;
        for (int n = 1; n <= cachedTitles; ++n)
            titles << QStringLiteral("Gespeichert %1").arg(n);
        QVERIFY(r.cache.WriteToFreeDB_INI(id.toLower(), QStringLiteral("Kasse"),
                                          QStringLiteral("Album"), QStringLiteral("rock"),
                                          QStringLiteral("1987"), titles));
        const TCdTrackListResult result = r.read();
        QCOMPARE(int(result.source), expectedSource);
        QCOMPARE(r.prompter.questions().size(), questions);
        const QString first = r.fileNames(result).first();
        switch (CdTextSource(expectedSource)) {
        case CdTextSource::Cache:
            QCOMPARE(first, QStringLiteral("Kasse - [1] - Gespeichert 1.wav"));
            QCOMPARE(r.info.Year, QStringLiteral("1987"));
            break;
        case CdTextSource::CdText:
            QCOMPARE(first, QStringLiteral("Die Ärzte - [1] - Schrei nach Liebe.wav"));
            break;
        case CdTextSource::None:
            QCOMPARE(first, QStringLiteral("Track 01.wav"));
            QCOMPARE(r.info.Artist, QString());
            break;
        }
    }

    void automaticLookup_data() {
        QTest::addColumn<bool>("autoLocal");
        QTest::addColumn<bool>("localOn");
        QTest::addColumn<bool>("autoOnline");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing asked") << false << false << false << false << false;
        QTest::newRow("online") << false << false << true << false << true;
        QTest::newRow("online, but local database on") << false << true << true << false << false;
        QTest::newRow("local") << true << true << false << false << true;
        QTest::newRow("local asked, database off") << true << false << false << false << false;
        QTest::newRow("disc already named") << false << false << true << true << false;
    }
    // After a reading that found no texts the window may have to start a lookup at once.
    void automaticLookup() {
        QFETCH(bool, autoLocal);
        QFETCH(bool, localOn);
        QFETCH(bool, autoOnline);
        QFETCH(bool, named);
        QFETCH(bool, expected);
        Reader r;
        r.settings.freeDB.autoReadLokalFreeDB = autoLocal;
        r.settings.freeDB.localFreeDBEnabled = localOn;
        r.settings.freeDB.autoReadOnlineFreeDB = autoOnline;
        QVERIFY(r.open(named ? withCdText(false) : threeTracks()));
        QCOMPARE(r.read().autoFreeDB, expected);
    }

    void dataTracks_data() {
        QTest::addColumn<QList<bool>>("audio");
        QTest::newRow("data last") << QList<bool>{true, true, false};
        QTest::newRow("data first") << QList<bool>{false, true, true};
    }
    // A mixed-mode disc lists its audio tracks only, in order, each knowing its place on
    // the disc; the disc id still counts every track.
    void dataTracks() {
        QFETCH(QList<bool>, audio);
        Disc d;
        for (qsizetype i = 0; i < audio.size(); ++i) {
            Track t = tone(10 + int(i), 440.0 + 100 * double(i), audio.at(i));
            t.title = QStringLiteral("T%1").arg(i + 1);
            d.tracks << t;
        }
        d.title = QStringLiteral("Gemischt");
        Reader r;
        r.list.setAskBeforeCdText(false);
        QVERIFY(r.open(d));
        const TCdTrackListResult result = r.read();
        QCOMPARE(r.info.TrackCount, 2);
        QCOMPARE(result.rows.size(), 2);
        QVERIFY(r.info.DiscId.endsWith(QStringLiteral("03")));
        QCOMPARE(r.info.DiscId, CddbDiscId(r.disc->toc(), r.disc->leadoutLba()));
        int listed = 0;
        for (qsizetype i = 0; i < audio.size(); ++i) {
            if (!audio.at(i))
                continue;
            ++listed;
            QCOMPARE(r.info.TocIndex.at(listed), int(i));
            QCOMPARE(r.info.LengthSeconds.at(listed), 10 + int(i));
            QCOMPARE(result.rows.at(listed - 1).fileName,
                     QStringLiteral(" - [%1] - T%2.wav").arg(listed).arg(i + 1));
        }
    }

    // The tag editor in CD mode: a track shows its texts; storing moves every row to the new
    // rip folder and writes the cache, which names the disc at the next reading.
    void editorTracks() {
        Reader r;
        r.settings.freeDB.swichtNwithZero = true;
        QVERIFY(r.open(threeTracks()));
        const TCdTrackListResult result = r.read();
        TSettingsRecord::Options options;
        TFileList list(r.prompter, options);
        list.setCdMode(true);
        list.showCdTracks(result.rows);
        TCdEditorTracks tracks(r.info, r.naming, r.settings, r.cache, list);

        TEditorFields shown = tracks.trackFields(1);
        QCOMPARE(shown.fileName, QStringLiteral("Track 02.wav"));
        QCOMPARE(shown.title, QStringLiteral("Track 02"));
        QCOMPARE(shown.track, QStringLiteral("02"));

        TEditorFields edited = shown;
        edited.title = QStringLiteral("Neuer Titel");
        edited.artist = QStringLiteral("AC/DC");
        edited.album = QStringLiteral("..");
        edited.year = QStringLiteral("1980");
        edited.genre = QStringLiteral("Rock");
        edited.comment = QStringLiteral("  live  ");
        tracks.storeTrackFields(1, edited);

        const QString folder = r.folders.ripFolder + QStringLiteral("AC-DC/--/");
        QCOMPARE(r.info.RipFolder, folder);
        for (int row = 0; row < list.rowCount(); ++row)
            QCOMPARE(list.folder(row), folder);
        const TEditorFields after = tracks.trackFields(1);
        QCOMPARE(after.title, QStringLiteral("Neuer Titel"));
        QCOMPARE(after.comment, QStringLiteral("live"));
        QCOMPARE(after.artist, QStringLiteral("AC/DC"));

        const QStringList cached = r.cache.ReadFreeDBCache(r.info.DiscId);
        QCOMPARE(cached,
                 QStringList({QStringLiteral("AC/DC"), QStringLiteral(".."), QStringLiteral("Rock"),
                              QStringLiteral("1980"), QStringLiteral("Track 01"),
                              QStringLiteral("Neuer Titel"), QStringLiteral("Track 03")}));
        const TCdTrackListResult again = r.read();
        QCOMPARE(again.source, CdTextSource::Cache);
        QCOMPARE(again.rows.at(1).fileName, QStringLiteral("AC-DC - [02] - Neuer Titel.wav"));
    }

    void driveInfo_data() {
        QTest::addColumn<quint32>("speed");
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("above the limit")
            << 10000u << 9173u << QStringLiteral("max. Speed       52,00-fach");
        QTest::newRow("at the limit")
            << 9200u << 9200u << QStringLiteral("max. Speed       52,15-fach");
        QTest::newRow("40 times") << 7056u << 7056u
                                  << QStringLiteral("max. Speed       40,00-fach");
    }
    // What the options page shows of a drive.
    void driveInfo() {
        QFETCH(quint32, speed);
        QFETCH(quint32, stored);
        QFETCH(QString, label);
        CdDriveInfo drive;
        drive.device = QStringLiteral("/dev/sr1");
        drive.vendor = QStringLiteral("HL-DT-ST");
        drive.product = QStringLiteral("DVDRAM GH24NSD1");
        drive.revision = QStringLiteral("LG00");
        drive.readsAudio = true;
        drive.canLock = true;
        drive.maxSpeedKb = speed;
        drive.cacheKb = 2048;
        TCDROMInfo info;
        ReadDriveInfo(info, 1, drive);
        QCOMPARE(info.MaxSpeed, stored);
        QCOMPARE(info.Description, QStringLiteral("HL-DT-ST DVDRAM GH24NSD1 LG00"));
        QCOMPARE(info.DriveName, QStringLiteral("sr1"));
        QCOMPARE(info.ReadWriteFlags, TCDROMInfo::ReadsAudioFlag);
        const TCdDriveView view = CdDriveViewFor(info);
        QCOMPARE(view.speedLabel, label);
        QCOMPARE(view.cacheLabel, QStringLiteral("Cache                2048 KB"));
        QCOMPARE(view.reloadCaption, QStringLiteral("CD Reload sr1:"));
        QVERIFY(view.readsAudio && view.canLock && !view.canOpen && !view.accurateStream);
        QCOMPARE(CdModeButtonHint(info, CdModeButtonInitialHint()),
                 (QStringLiteral("sr1: HL-DT-ST DVDRAM GH24NSD1 LG00") +
                  CdModeButtonInitialHint().mid(CdModeButtonInitialHint().indexOf('\r')))
                     .left(255));
    }

    // Images opened during the run join the drives under their file name, once each, and
    // stay when the drives are looked for again.
    void imagesAsDrives() {
        QTemporaryDir dir;
        const QString cue =
            CdImageFixtures::writeImage(dir.path(), QStringLiteral("Mein Album"), threeTracks());
        QVERIFY(!cue.isEmpty());
        TCdDrives drives;
        drives.findDrives();
        const int systemDrives = drives.count();
        const int index = drives.addImage(cue);
        QCOMPARE(index, systemDrives);
        QCOMPARE(drives.addImage(cue), index);
        QCOMPARE(drives.entryText(index), QStringLiteral("Mein Album.cue"));
        QVERIFY(drives.entry(index).info.readsAudio);
        drives.findDrives();
        QCOMPARE(drives.indexOf(cue), systemDrives);
        QString message;
        QCOMPARE(drives.addImage(dir.path() + QStringLiteral("/fehlt.cue"), &message), -1);
    }
};

QTEST_GUILESS_MAIN(TestCdTrackList)
#include "tst_cdtracklist.moc"
