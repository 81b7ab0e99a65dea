/*
 * Drives SettingsFile over real ini files in temporary folders and checks which values come back,
 * which keys end up on disk and what the user is asked or told. A Run stands for one start of the
 * program; two of them over the same folder, one after the other, play a restart, with a shared
 * keyring when a secret has to survive it. The usual path is to write an ini text, load a record,
 * change it, save it and read the file again as a plain IniFile. Because load() also fills the
 * folder record that save() takes, a test loads before it saves.
 */
#include "core/inifile.h"
#include "core/settingsfile.h"
#include "support/audiofixtures.h"
#include "support/inikeyroundtrip.h"
#include "support/memorysecretstore.h"
#include "support/recordingprompter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {
// These three texts are compared character for character with what the prompter recorded,
// including the \r line breaks, so a new wording in the program has to be repeated here.
const QString resetInfo = QStringLiteral("Zelvanore.ini wurde zurückgesetzt!");
const QString readOnlyError =
    QStringLiteral("Zelvanore.ini ist Schreibgeschützt. Speichern ist nicht möglich!");
const QString damagedQuestion = QStringLiteral(
    "Ein Fehler wurde in der Zelvanore.ini festgestellt!\rUm einen stabilen Ablauf zu "
    "garantieren, sollte die Ini-Datei\rgelöscht und Zelvanore jetzt beendet werden!\r\rAlle "
    "Einstellungen gehen verloren! INI beim nächsten Start zurücksetzten?");

// Fixed values keep the defaults independent of the machine. The window size that
// freshStartTakesDefaults() expects, 800 by 500, is half of this screen, and the 90 returns as the
// top of the undocked tag editor.
const SettingsEnvironment environment{QSize(1600, 1000), 90, 1};

// One start of the program: its folder record, prompter, keyring and settings file.
struct Run {
    // Without a shared keyring the Run uses its own, which is gone with it, so a password does not
    // reach the next start. A keyring passed in has to outlive the Run, since it is held by
    // reference. The data folder must end in a slash, because names are simply appended to it.
    explicit Run(const QString &dataFolder, MemorySecretStore *sharedKeyring = nullptr)
        : keyring(sharedKeyring ? *sharedKeyring : ownKeyring),
          file(dataFolder, prompter, keyring) {
        ordner.dataFolder = dataFolder;
        ordner.myMusicFolder = dataFolder + QStringLiteral("Music/");
        QDir().mkpath(ordner.myMusicFolder);
    }
    // The folder record goes both ways: load() takes the data and My Music folders from it and
    // fills in the others, such as the playlist and rip folders.
    TSettingsRecord load() { return file.load(ordner, environment); }
    // The callback counts how often save() asks for the file list to be saved: once for a
    // successful save, not at all when the ini file is read-only.
    SettingsFile::SaveResult save(const TSettingsRecord &rec) {
        return file.save(rec, ordner, [this] { ++fileListSaves; });
    }

    RecordingPrompter prompter;
    MemorySecretStore ownKeyring;
    // Members are initialised in the order of their declaration. The prompter and this reference
    // therefore have to stand before the settings file, which receives both in its constructor.
    MemorySecretStore &keyring;
    TOrdnerVerwaltung ordner;
    SettingsFile file;
    int fileListSaves = 0;
};

// What a start without a file gives; the My Music field shows the folder in use.
TSettingsRecord expectedDefaults(const Run &run) {
    // Taken from the program's own defaults, so a changed default does not break the comparisons.
    // freshStartTakesDefaults() names some of the numbers outright to pin those down.
    TSettingsRecord r = TSettingsRecord::defaults(environment.screenSize, environment.fileListTop);
    r.ordner.myMusicField = run.ordner.myMusicFolder;
    return r;
}

// QTemporaryDir gives its path without a closing slash, but the code under test and the tests
// append file names directly.
QString folderOf(const QTemporaryDir &dir) {
    return dir.path() + QLatin1Char('/');
}

// A QVERIFY that fails here leaves this helper, not the test that called it. The file is closed,
// and its data flushed, when f goes out of scope, so the content is on disk when the call returns.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing or unreadable file gives an empty array, the same as an empty file.
QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parses the file afresh from disk, so a check sees what was really written and not what a
// SettingsFile may still hold in memory.
IniFile readIni(const QString &path) {
    IniFile ini;
    ini.load(path);
    return ini;
}

// QCOMPARE returns from this function only. A caller has to ask QTest::currentTestFailed()
// afterwards, as compareRecords() does, or it would carry on after a mismatch.
void compareDocks(const DockPlacement &a, const DockPlacement &b) {
    QCOMPARE(a.show, b.show);
    QCOMPARE(a.dockedPos, b.dockedPos);
    QCOMPARE(a.dockedWidth, b.dockedWidth);
    QCOMPARE(a.dockedHeigth, b.dockedHeigth);
    QCOMPARE(a.dockedSHeigth, b.dockedSHeigth);
    QCOMPARE(a.dockedSWidth, b.dockedSWidth);
    QCOMPARE(a.dockedPosInDock, b.dockedPosInDock);
    QCOMPARE(a.unDockPosX, b.unDockPosX);
    QCOMPARE(a.unDockPosY, b.unDockPosY);
    QCOMPARE(a.unDockHeight, b.unDockHeight);
    QCOMPARE(a.unDockWidth, b.unDockWidth);
    QCOMPARE(a.floating, b.floating);
}

// Every saved field of two records; the date and the reset flag are written on their own.
void compareRecords(const TSettingsRecord &a, const TSettingsRecord &b) {
    // Parts with an operator== are compared as a whole, which tells that a part differs but not
    // which field. Where the test library can print the values, QCOMPARE is used to show them.
    QVERIFY(a.ordner == b.ordner);
    QVERIFY(a.options == b.options);
    QCOMPARE(a.autoUpdate.autoUpdateMode, b.autoUpdate.autoUpdateMode);
    QCOMPARE(a.autoUpdate.versionUrl, b.autoUpdate.versionUrl);
    QCOMPARE(a.copyMP3CreateDirNameSwitches, b.copyMP3CreateDirNameSwitches);
    compareDocks(a.editWindow, b.editWindow);
    // Stops at the first panel that differs; otherwise the comparisons below would add failures
    // that hide the first one.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(a.editWindowExtra == b.editWindowExtra);
    compareDocks(a.optionView, b.optionView);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(a.optionViewSectionExpanded, b.optionViewSectionExpanded);
    QCOMPARE(a.autoCover, b.autoCover);
    compareDocks(a.coverView, b.coverView);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(a.lameCommandLine == b.lameCommandLine);
    QCOMPARE(a.freeDB.servers, b.freeDB.servers);
    QVERIFY(a.freeDB == b.freeDB);
    QVERIFY(a.proxy == b.proxy);
    QVERIFY(a.accurateRip == b.accurateRip);
    QVERIFY(a.window == b.window);
    QVERIFY(a.fileListColumns == b.fileListColumns);
    QCOMPARE(a.lastOpenPlayLists, b.lastOpenPlayLists);
    QVERIFY(a.tools == b.tools);
    QCOMPARE(a.favorites, b.favorites);
    QCOMPARE(a.userGenres, b.userGenres);
    QCOMPARE(a.id3ExportSequence, b.id3ExportSequence);
}

// A record in which every value differs from its default.
TSettingsRecord changedRecord(const TSettingsRecord &base, const QString &myMusic) {
    // Starts from a loaded record, so a field not set below keeps the value it was loaded with.
    TSettingsRecord r = base;
    r.ordner.myMusicField = myMusic;
    auto &o = r.options;
    // The switch and the percentage belong together: with the switch off, loading ignores the
    // stored percentage and the 35 would not come back.
    o.menuAlphaBlendingEnabled = true;
    o.menuAlphaBlendingPercent = 35;
    o.fileListResort = false;
    o.fileListLastSortCol = 3;
    o.fileListSortAscending = false;
    o.directRipandEncode = true;
    o.eraseFilesAfterEncode = true;
    o.toSaveNoUse = false;
    o.eraseList = true;
    o.toolbarViewAs = 3;
    o.nodeAutoExpand = false;
    o.protokoll = true;
    o.language = 1;
    o.viewIconsinFilelist = false;
    o.sysTray = true;
    o.lamePrio = 3;
    o.encoderCount = 3;
    o.autoProfil = true;
    o.searchSubOrdner = false;
    // Not 0, because direct ripping is switched on above and loading would then turn 0 into 2.
    o.afterRipWork = 1;
    o.gridLine = false;
    o.statusbar = true;
    o.delButtonFileListQuestionOnOff = false;
    o.codeFilesLoad = false;
    o.openIgnoreNoFindFiles = true;
    o.playerMode = true;
    o.randomPlay = true;
    o.repeatPlay = true;
    o.shutDownAfterLastSong = true;
    o.fileListonRunLoad = false;
    o.saveID3TagV1 = true;
    o.saveID3TagV2 = false;
    o.cdromNum = 2;
    o.ripSubOrdner = false;
    // A pattern with backslashes and percent signs shows that the ini file stores such text
    // without escaping it into something else.
    o.createRipSubOrdner = QStringLiteral("%A\\%I\\%Y");
    o.ripOrdnerSyncToEncode = true;
    o.ripCDToOneFile = true;
    o.ripCDNoGap = true;
    o.ripAutoCreatePlayList = false;
    o.cdromEjectAfterRip = false;
    o.cdromMarkAll = false;
    o.filenameWithUnderline = true;
    o.checkforCDText = false;
    o.enabledBeginCut = true;
    o.beginCutSek = 4;
    o.enabledEndCut = true;
    o.endCutSek = 5;
    o.cdErrorAutoSpeed = true;
    o.cdErrorReady = false;
    o.cdErrorReadCount = 7;
    o.showIconPlayInfoPopUp = false;
    o.connectHold = true;
    o.savePlaylistwithRelativePath = true;
    o.quickLoadBoxWidth = 250;
    o.quitAfterRunoverShell = 3;
    r.autoUpdate.autoUpdateMode = 1;
    r.autoUpdate.versionUrl = QStringLiteral("http://127.0.0.1:9/zvversion;https://a.example/v");
    r.copyMP3CreateDirNameSwitches = QStringLiteral("%G\\%A");
    // The panel is taken by value, so the original stays as it was. The sizes grow by 11 to 19, a
    // different amount for each field, so that two keys swapped on writing or reading are likely
    // to show up as a difference.
    const auto shift = [](DockPlacement p, int pos) {
        p.show = !p.show;
        p.dockedPos = pos;
        p.dockedWidth += 11;
        p.dockedHeigth += 12;
        p.dockedSHeigth += 13;
        p.dockedSWidth += 14;
        p.dockedPosInDock += 15;
        p.unDockPosX += 16;
        p.unDockPosY += 17;
        p.unDockHeight += 18;
        p.unDockWidth += 19;
        return p;
    };
    r.editWindow = shift(r.editWindow, DockPlacement::Bottom);
    r.optionView = shift(r.optionView, DockPlacement::Top);
    r.coverView = shift(r.coverView, DockPlacement::Left);
    // A floating panel does not write its dock. roundTripKeepsUnknownEntries() therefore expects
    // the old dock back, and everyWrittenKeyIsReadBack() switches floating off again.
    r.optionView.floating = true;
    // 5 and 4 are the highest values that loading accepts for these two fields; one more and the
    // user is asked for a reset. The blanks around the underscore have to survive the trip through
    // the file.
    r.editWindowExtra = {5, 4, QStringLiteral(" _ ")};
    // The length counts as well as the states, because the number of sections is stored next to
    // them.
    r.optionViewSectionExpanded = {true, false, true};
    r.autoCover = true;
    r.lameCommandLine = {true, QStringLiteral("-V 2 --nohist")};
    auto &f = r.freeDB;
    f.emailAddress = QStringLiteral("someone@example.org");
    f.createSongName = QStringLiteral("%N - %T");
    f.localFreeDBEnabled = true;
    f.useWinFreeDB = false;
    f.useUnixFreeDB = true;
    f.freeDBIndexCreate = true;
    f.freeDBIntensivDiff = 5;
    f.autoReadLokalFreeDB = true;
    f.autoReadOnlineFreeDB = true;
    f.servers = {QStringLiteral("http://a.example/~cddb"),
                 QStringLiteral("http://b.example/~cddb")};
    // An index from 0, so 1 picks the second of the two servers. With two entries, 2 would already
    // lie beyond the list and load as -1.
    f.server = 1;
    f.saveFreeDBCall = false;
    f.swichtNwithZero = true;
    f.randomFreeDBServer = true;
    f.sourceOrder = QStringLiteral("FreeDB,MusicBrainz,CDText,Cache");
    r.accurateRip = {false, 667, QStringLiteral("http://127.0.0.1:9/ar/")};
    // The password ends in a letter outside ASCII, so the keyring has to hand back more than plain
    // ASCII.
    r.proxy = {true, QStringLiteral("proxyuser"), QStringLiteral("geheim\u00e4"),
               QStringLiteral("proxy.local"), 3128};
    r.window = {2, 10, 800, 20, 600};
    // The order has to stay a permutation of 0 to 6. Loading drops an order that names a column
    // twice, as a row of loadingRules_data() shows.
    r.fileListColumns = {6, 5, 4, 3, 2, 1, 0};
    // The blank and the umlaut in the second path check that file names pass through the file
    // unchanged.
    r.lastOpenPlayLists = {QStringLiteral("/m/one.m3u"), QStringLiteral("/m/zwei ä.zvt")};
    r.tools[0] = {QStringLiteral("Editor"), QStringLiteral("/usr/bin/editor"),
                  QStringLiteral("Normal")};
    // Modes shorter than the limit of 9, so a value changed by a letter still fits.
    r.tools[8] = {QStringLiteral("Mixer"), QStringLiteral("/usr/bin/mixer"),
                  QStringLiteral("Normal")};
    r.favorites = {QStringLiteral("/m/fav1.m3u"), QStringLiteral("/m/fav2.pls")};
    r.userGenres = {QStringLiteral("Krautrock"), QStringLiteral("Schlager")};
    // Seventeen numbers, each closed by a bar, the same shape as the default that
    // writingOrderInFreshFile() expects.
    r.id3ExportSequence = QStringLiteral("1|0|0|0|2|0|0|0|0|0|0|0|0|0|0|0|3|");
    return r;
}
} // namespace

// Each test makes a temporary folder of its own, so the tests share no files and can run alone or
// in another order. Where a slot has a partner ending in _data, Qt runs it once for each row that
// the partner adds.
class TestSettingsFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freshStartTakesDefaults();
    void roundTripKeepsUnknownEntries();
    void writingOrderInFreshFile();
    void everyWrittenKeyIsReadBack();
    void freeDBServerList_data();
    void freeDBServerList();
    void shrunkListsDeleteSurplusKeys();
    void loadingRules_data();
    void loadingRules();
    void unparseableValuesTakeDefaults();
    void garbageFileDoesNotCrash();
    void damagedValuesAskForReset_data();
    void damagedValuesAskForReset();
    void resetAcrossTwoStarts();
    void encodingsAndLineEnds_data();
    void encodingsAndLineEnds();
    void fileWithErrorsKeptAsBackup_data();
    void fileWithErrorsKeptAsBackup();
    void readOnlyFileIsNotWritten();
    void playlistFolderThatCannotBeCreated();
    void myMusicWrittenOnlyWhenChanged();
    void writesBetweenLoadAndSaveSurvive();
    void renamePatterns();
    void mp3ValFixOptions_data();
    void mp3ValFixOptions();
    void coverServiceAddresses();
    void earlyKeys();
    void legacyPasswordMovesToKeyring();
    void withoutKeyringPasswordLivesForTheRun();
};

void TestSettingsFile::freshStartTakesDefaults() {
    QTemporaryDir dir;
    Run run(folderOf(dir));
    const TSettingsRecord rec = run.load();

    // Compares every saved field with the program's defaults first; the checks below then pin some
    // of them to fixed numbers.
    compareRecords(rec, expectedDefaults(run));
    QCOMPARE(rec.window.show, 1);
    QCOMPARE(rec.window.width, 800);
    QCOMPARE(rec.window.heigth, 500);
    QCOMPARE(rec.editWindow.unDockPosY, 90);
    // The three panels have defaults of their own.
    QCOMPARE(rec.editWindow.dockedPos, int(DockPlacement::Left));
    QCOMPARE(rec.optionView.show, false);
    QCOMPARE(rec.coverView.dockedPosInDock, 140);
    QCOMPARE(rec.coverView.unDockHeight, 230);
    QCOMPARE(rec.freeDB.sourceOrder, QStringLiteral("CDText,Cache,MusicBrainz,FreeDB"));
    QCOMPARE(rec.accurateRip.verify, true);
    QCOMPARE(rec.accurateRip.readOffset, 0);
    QCOMPARE(rec.accurateRip.server, QStringLiteral("http://www.accuraterip.com/accuraterip/"));
    QCOMPARE(run.ordner.playlistFolder, folderOf(dir) + "Playlist/");
    // load() does more than read: it also creates the playlist folder. If that fails, it reports
    // errors, as playlistFolderThatCannotBeCreated() shows.
    QVERIFY(QFileInfo(run.ordner.playlistFolder).isDir());
    QCOMPARE(run.ordner.encodeFolder, run.ordner.myMusicFolder);
    QCOMPARE(run.ordner.lastOpenFolder, run.ordner.myMusicFolder);
    QCOMPARE(run.ordner.ripFolder, run.ordner.myMusicFolder);
    QCOMPARE(run.ordner.lastPlaylistFolder, run.ordner.playlistFolder);
    QVERIFY(run.prompter.shown.isEmpty());
    QVERIFY(!QFile::exists(run.file.path())); // created at the first save
}

void TestSettingsFile::roundTripKeepsUnknownEntries() {
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    // None of these entries belongs to the fields that changedRecord() alters: a comment, a
    // section of another dialog and a key the program does not know. They have to be found again
    // after the save.
    writeFile(folder + "Zelvanore.ini", "; kept comment\n"
                                        "[Rename]\nCount=1\nPattern1=%A - %T\n"
                                        "[Options]\nSomeFutureOption=42\n"
                                        "[PlayList Optionen]\nAutoRescan=1\n");
    MemorySecretStore keyring;
    TSettingsRecord saved;
    TOrdnerVerwaltung savedOrdner;
    {
        // The inner block ends the first start before the second begins. What passes between them
        // is the folder on disk and the keyring.
        Run first(folder, &keyring);
        saved = changedRecord(first.load(), folder + "Andere Musik/");
        // The folder has to exist before the restart: readEarly() returns an empty path for a My
        // Music folder that is not there, as earlyKeys() shows.
        QVERIFY(QDir().mkpath(folder + "Andere Musik"));
        first.ordner.encodeFolder = folder + "enc/";
        first.ordner.lastOpenFolder = folder + "open/";
        first.ordner.lastPlaylistFolder = folder + "lastpl/";
        first.ordner.ripFolder = folder + "rip/";
        first.ordner.localFreeDBFolder = folder + "freedb/";
        first.ordner.autoProfile = folder + "Profile/auto.zvp";
        first.ordner.quickEncodeProfile = folder + "Profile/quick.zvp";
        // Copied before the save and kept beyond the block, because the first Run and its folder
        // record are destroyed at its end.
        savedOrdner = first.ordner;
        QCOMPARE(first.save(saved), SettingsFile::SaveResult::Saved);
        // The floating overview sits in no dock: the file keeps the dock it had before.
        saved.optionView.dockedPos = DockPlacement::Right;
        QCOMPARE(first.fileListSaves, 1);
        QVERIFY(first.prompter.shown.isEmpty());
    }
    Run second(folder, &keyring);
    // The next start takes the changed My Music folder, as the main window does.
    second.ordner.myMusicFolder = second.file.readEarly().toMyMusic;
    QCOMPARE(second.ordner.myMusicFolder, folder + "Andere Musik/");
    // My Music was set on the folder record just before, and load() builds on it. Left at the
    // value from the constructor, the My Music field would not match the saved one.
    const TSettingsRecord loaded = second.load();
    compareRecords(loaded, saved);
    QCOMPARE(second.ordner.encodeFolder, savedOrdner.encodeFolder);
    QCOMPARE(second.ordner.lastOpenFolder, savedOrdner.lastOpenFolder);
    QCOMPARE(second.ordner.playlistFolder, savedOrdner.playlistFolder);
    QCOMPARE(second.ordner.lastPlaylistFolder, savedOrdner.lastPlaylistFolder);
    QCOMPARE(second.ordner.ripFolder, savedOrdner.ripFolder);
    QCOMPARE(second.ordner.localFreeDBFolder, savedOrdner.localFreeDBFolder);
    QCOMPARE(second.ordner.autoProfile, savedOrdner.autoProfile);
    QCOMPARE(second.ordner.quickEncodeProfile, savedOrdner.quickEncodeProfile);
    QVERIFY(second.prompter.shown.isEmpty());

    const QByteArray bytes = readBytes(second.file.path());
    // The comment has to stay the very first line, so saving changes entries in the existing text
    // and does not write the file anew.
    QVERIFY(bytes.startsWith("; kept comment\n"));
    const IniFile ini = IniFile::parse(bytes);
    QCOMPARE(ini.readString("Rename", "Pattern1"), QStringLiteral("%A - %T"));
    QCOMPARE(ini.readInteger("Options", "SomeFutureOption", 0), 42);
    QCOMPARE(ini.readInteger("PlayList Optionen", "AutoRescan", 0), 1);
    QCOMPARE(ini.readString("Ordner", "ToMyMusic"), folder + "Andere Musik/");
    // The password is in the keyring only.
    QCOMPARE(ini.readString("Proxy", "ProxyPasswort", "missing"), QString());
    // Searches the raw bytes for the ASCII part of the password, so it would be found under
    // whatever key it had been written.
    QVERIFY(!bytes.contains("geheim"));
    QCOMPARE(keyring.secrets.value(SettingsFile::proxyPasswordKey()), saved.proxy.password);
}

void TestSettingsFile::writingOrderInFreshFile() {
    QTemporaryDir dir;
    Run run(folderOf(dir));
    TSettingsRecord rec = run.load();
    // One favourite gives the favourites section an Item1 after its Count, so the order of both
    // keys can be checked below.
    rec.favorites = {QStringLiteral("/f.m3u")};
    QCOMPARE(run.save(rec), SettingsFile::SaveResult::Saved);
    const IniFile ini = readIni(run.file.path());

    // The window's section comes last, as in files written before the tag export existed.
    QCOMPARE(ini.sections(), QStringList({"Ordner",
                                          "Profile",
                                          "Options",
                                          "AutoUpdate",
                                          "PlayList Optionen",
                                          "EditWindow",
                                          "OptionView",
                                          "Cover",
                                          "CoverView",
                                          "LAMECommandLine",
                                          "FreeDB",
                                          "FreeDBServer",
                                          "SearchLokalFreeDB",
                                          "Proxy",
                                          "FileListColumns",
                                          "Tools",
                                          "UserDefGenre",
                                          "PlayList Favorites",
                                          "ID3-Tag",
                                          "AccurateRip",
                                          "Window"}));
    // The comparisons of key lists depend on the order, so a key written earlier or later fails
    // just as a missing one does.
    QCOMPARE(ini.keys("AccurateRip"), QStringList({"Verify", "ReadOffset", "Server"}));
    // "RippToSave" joins its section when the options are written; "ToMyMusic" is unchanged.
    QCOMPARE(ini.keys("Ordner"),
             QStringList({"ToEncode", "LastOpenPath", "PlayListPath", "LastPlayListPath",
                          "RippToSave", "LastSearchFolder"}));
    const QStringList options = ini.keys("Options");
    // The list follows the order of writing. A new option that save() writes has to be added here
    // at the place where it is written.
    const QStringList expectedOptions{"FileListResort",
                                      "FileListLastSortCol",
                                      "FileListSortAscending",
                                      "DirectRipandEncode",
                                      "EraseFilesAfterEncode",
                                      "ToSaveNoUse",
                                      "EraseList",
                                      "ToolbarViewAs",
                                      "NodeAutoExpand",
                                      "ViewIconsinFilelist",
                                      "SysTray",
                                      "Protokoll",
                                      "Language",
                                      "LamePrio",
                                      "GleichzeitigeEncoder",
                                      "AutoProfil",
                                      "SearchSubOrdner",
                                      "AfterRipWork",
                                      "GridLine",
                                      "Statusbar",
                                      "DelButtonFileListQuestionOnOff",
                                      "CodeFilesLoad",
                                      "OpenIgnoreNoFindFiles",
                                      "PlayerMode",
                                      "RandomPlay",
                                      "RepeatPlay",
                                      "LastSongShuteDown",
                                      "SaveID3TagV1",
                                      "SaveID3TagV2",
                                      "MenuAlphaBlendingEnabled",
                                      "MenuAlphaBlendinginProz",
                                      "FileListonRunLoad",
                                      "CDROMNum",
                                      "RipSubOrdner",
                                      "CreateRipSubOrdner",
                                      "RipOrdnerSyncToEncode",
                                      "RipCDToOneFile",
                                      "RipCDNoGap",
                                      "RipAutoCreatePlayList",
                                      "CDROMEjectAfterRip",
                                      "CDROMMarkAll",
                                      "FilenameWithUnderline",
                                      "CheckforCDText",
                                      "EnabledBeginCut",
                                      "BeginCutSek",
                                      "EnabledEndCut",
                                      "EndCutSek",
                                      "CDErrorAutoSpeed",
                                      "CDErrorReady",
                                      "CDErrorReadCount",
                                      "ShowIconPlayInfoPopUp",
                                      "ConnectHold",
                                      "SavePlaylistwithRelativePath",
                                      "QuickLoadBoxWidth",
                                      "QuitAfterRunoverShell"};
    QCOMPARE(options, expectedOptions);
    // The dock is among the keys because this panel is docked; a floating one leaves DockedPos
    // out.
    QCOMPARE(ini.keys("EditWindow"),
             QStringList({"Show", "DockedPos", "DockedWidth", "DockedHeigth", "DockedSHeigth",
                          "DockedSWidth", "DockedPosinDock", "UnDockPosX", "UnDockPosY",
                          "UnDockHeight", "UnDockWidth", "Docked", "EditorWriteTagFormat",
                          "EditorButtonCopyToFilenameAs", "EditorCopytoFileNameSeparator"}));
    QCOMPARE(
        ini.keys("FreeDB"),
        QStringList({"EmailAdress", "CreateSongName", "LocalOrdner", "LocalFreeDBEnabled",
                     "UseWinFreeDB", "UseUnixFreeDB", "FreeDBIndexCreate", "FreeDBIntensivDiff",
                     "AutoReadLokalFreeDB", "AutoReadOnlineFreeDB", "Server", "SaveFreeDBCall",
                     "SwichtNwithZero", "RandomFreeDBServer", "SourceOrder"}));
    QCOMPARE(ini.keys("Proxy"), QStringList({"ProxyEnabled", "ProxyUsername", "ProxyPasswort",
                                             "ProxyServer", "ProxyPort"}));
    QCOMPARE(ini.keys("PlayList Favorites"), QStringList({"Count", "Item1"}));
    QCOMPARE(ini.keys("Window"), QStringList({"Show", "Left", "Width", "Top", "Heigth"}));
    QCOMPARE(ini.readString("ID3-Tag", "ExportSequence"),
             QStringLiteral("3|8|0|6|2|5|7|0|0|0|1|4|0|0|0|0|0|"));
    // A tool that was never set up is still written: the brackets and bars stay, with its three
    // fields empty.
    QCOMPARE(ini.readString("Tools", "Tool5"), QStringLiteral("<||>"));
    // Plain text values: booleans 1/0, decimal integers, strings unquoted.
    QCOMPARE(ini.readString("Options", "FileListResort"), QStringLiteral("1"));
    QCOMPARE(ini.readString("Options", "QuickLoadBoxWidth"), QStringLiteral("195"));
    // The blanks at both ends belong to the value. If they were trimmed, the copied file names
    // would lose the space around the dash.
    QCOMPARE(ini.readString("EditWindow", "EditorCopytoFileNameSeparator"), QStringLiteral(" - "));
}

// Every key save() writes comes back through load().
void TestSettingsFile::everyWrittenKeyIsReadBack() {
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    Run base(folder);
    // Begins with values unlike the defaults, so a key that is written but not read falls back to
    // something else and is noticed.
    TSettingsRecord rec = changedRecord(base.load(), base.ordner.myMusicFolder);
    // Values a loading rule would replace once a neighbouring key changes: rip work 0
    // turns into 2 with direct rips, and a floating panel does not write its dock.
    rec.options.afterRipWork = 3;
    rec.optionView.floating = false;
    base.ordner.localFreeDBFolder = folder + "freedb/";
    QCOMPARE(base.save(rec), SettingsFile::SaveResult::Saved);

    // Plays one start for a given file: it is stored as the settings file of a new folder, loaded
    // and saved, and the result is returned. The folder and keyring are new each time, so nothing
    // carries over from an earlier pass. If the file cannot be stored, an empty IniFile is
    // returned.
    const IniPassThrough passThrough = [](const IniFile &file) {
        QTemporaryDir runDir;
        if (!file.save(folderOf(runDir) + "Zelvanore.ini"))
            return IniFile();
        Run run(folderOf(runDir));
        run.save(run.load());
        // A value that makes the program ask or complain is no value it keeps.
        return run.prompter.shown.isEmpty() ? readIni(run.file.path()) : IniFile();
    };
    const auto skip = [](const QString &section, const QString &key) {
        // A lone column cannot change and stay a permutation; the order as a whole goes
        // through roundTripKeepsUnknownEntries. The password key only carries an old
        // password into the keyring and is always written empty.
        return section == "FileListColumns" || key == "ProxyPasswort";
    };
    // Counts the keys that were checked, so the test can tell afterwards that the check really
    // covered the file.
    int checked = 0;
    checkEveryKeyComesBack(readIni(base.file.path()), passThrough, skip, checked);
    if (QTest::currentTestFailed())
        return;
    // Without a lower limit, a file that came out almost empty would pass, because there would be
    // hardly a key left that could fail.
    QVERIFY2(checked >= 150, qPrintable(QString::number(checked)));
}

void TestSettingsFile::freeDBServerList_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<int>("server");

    // Asked from the program instead of being written out here, so the rows stay right when the
    // built-in list changes.
    const QStringList builtIn = SettingsDefaults::freeDBServers();
    QTest::newRow("no section keeps the built-in list") << QByteArray() << builtIn << 0;
    // Reading starts at Server1 and stops at the first gap. Server2 is missing, so Server3 is not
    // reached and one server remains.
    QTest::newRow("1 and 3 without 2 loads one server")
        << QByteArray("[FreeDBServer]\nServer1=http://one/~cddb\nServer3=http://three/~cddb\n"
                      "[FreeDB]\nServer=0\n")
        << QStringList{"http://one/~cddb"} << 0;
    // The gap is at the very first entry here, so nothing is read, and an empty result does not
    // replace the built-in list.
    QTest::newRow("without entry 1 the built-in list stays")
        << QByteArray("[FreeDBServer]\nServer2=http://two/~cddb\n") << builtIn << 0;
    // Two servers have the indexes 0 and 1. The stored 2 points past them and becomes -1 rather
    // than falling back to the first.
    QTest::newRow("index beyond the list selects none")
        << QByteArray("[FreeDBServer]\nServer1=http://one/~cddb\nServer2=http://two/~cddb\n"
                      "[FreeDB]\nServer=2\n")
        << QStringList{"http://one/~cddb", "http://two/~cddb"} << -1;
    QStringList fifty;
    QByteArray many("[FreeDBServer]\n");
    // Writes 55 servers but expects the first 50, so the limit and not a gap has to end the
    // reading.
    for (int n = 1; n <= 55; ++n) {
        many += "Server" + QByteArray::number(n) + "=http://s" + QByteArray::number(n) + "/~cddb\n";
        if (n <= 50)
            fifty << QStringLiteral("http://s%1/~cddb").arg(n);
    }
    QTest::newRow("at most fifty") << many << fifty << 0;
}

void TestSettingsFile::freeDBServerList() {
    QFETCH(QByteArray, section);
    QFETCH(QStringList, servers);
    QFETCH(int, server);
    QTemporaryDir dir;
    // The row without text writes no file at all, which makes it a first start and not a start
    // with an empty file.
    if (!section.isEmpty())
        writeFile(folderOf(dir) + "Zelvanore.ini", section);
    Run run(folderOf(dir));
    const TSettingsRecord rec = run.load();
    QCOMPARE(rec.freeDB.servers, servers);
    QCOMPARE(rec.freeDB.server, server);
}

void TestSettingsFile::shrunkListsDeleteSurplusKeys() {
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    writeFile(path, "[PlayList Favorites]\nCount=5\nItem1=/a\nItem2=/b\nItem3=/c\nItem4=/d\n"
                    "Item5=/e\n"
                    "[LastOpenPlayList]\nFile1=/1\nFile2=/2\nFile3=/3\nFile4=/4\nFile5=/5\n"
                    "[FreeDBServer]\nServer1=http://x/~cddb\nServer2=http://y/~cddb\n"
                    "Server3=http://z/~cddb\n");
    Run run(folderOf(dir));
    TSettingsRecord rec = run.load();
    QCOMPARE(rec.favorites.size(), 5);
    QCOMPARE(rec.lastOpenPlayLists.size(), 5);
    // The lists shrink from 5 to 3, from 5 to 2 and from 3 to 1. A surplus key left in the file
    // would matter: servers are read up to the first gap, so an old Server2 would be back at the
    // next start.
    rec.favorites.resize(3);
    rec.lastOpenPlayLists.resize(2);
    rec.freeDB.servers.resize(1);
    QCOMPARE(run.save(rec), SettingsFile::SaveResult::Saved);

    const IniFile ini = readIni(path);
    QCOMPARE(ini.keys("PlayList Favorites"), QStringList({"Count", "Item1", "Item2", "Item3"}));
    // The count has to follow the list, not just the keys; the old 5 would promise two items that
    // are gone.
    QCOMPARE(ini.readInteger("PlayList Favorites", "Count", -1), 3);
    QCOMPARE(ini.keys("LastOpenPlayList"), QStringList({"File1", "File2"}));
    QCOMPARE(ini.keys("FreeDBServer"), QStringList({"Server1"}));
}

void TestSettingsFile::loadingRules_data() {
    QTest::addColumn<QByteArray>("text");
    // The number of CD drives goes into the environment, not into the file. It matters for the two
    // rows about a negative drive; the others pass 1.
    QTest::addColumn<int>("drives");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("expected");

    QTest::newRow("FreeDB search category box off")
        << QByteArray("[SearchLokalFreeDB]\nInGenreRock=0\nInGenreJazz=1\n") << 1 << "InGenreRock"
        << 0;
    // The section exists but does not name this category, and a category that is not named counts
    // as switched on.
    QTest::newRow("FreeDB search category box on by default")
        << QByteArray("[SearchLokalFreeDB]\nInGenreRock=0\n") << 1 << "InGenreSoundtrack" << 1;
    // 9 is no dock, and each panel falls back to a side of its own: the tag editor to 0, the
    // overview and the cover to 1. No question is asked about it, unlike the values in
    // damagedValuesAskForReset_data().
    QTest::newRow("tag editor docked beyond 3 goes left")
        << QByteArray("[EditWindow]\nDockedPos=9\n") << 1 << "EditWindow" << 0;
    QTest::newRow("overview docked beyond 3 goes right")
        << QByteArray("[OptionView]\nDockedPos=9\n") << 1 << "OptionView" << 1;
    QTest::newRow("cover docked beyond 3 goes right")
        << QByteArray("[CoverView]\nDockedPos=4\n") << 1 << "CoverView" << 1;
    // For the cover the side depends on the direction: a value above 3 gives 1, one below 0 gives
    // 0.
    QTest::newRow("cover docked below 0 goes left")
        << QByteArray("[CoverView]\nDockedPos=-2\n") << 1 << "CoverView" << 0;
    QTest::newRow("bottom dock kept")
        << QByteArray("[EditWindow]\nDockedPos=3\n") << 1 << "EditWindow" << 3;
    QTest::newRow("manager tool bar docked beyond 3 goes left")
        << QByteArray("[PlayList Optionen]\nDockedPos=7\n") << 1 << "ManagerDock" << 0;
    QTest::newRow("manager tool bar top kept")
        << QByteArray("[PlayList Optionen]\nDockedPos=2\n") << 1 << "ManagerDock" << 2;
    QTest::newRow("manager tool bar right by default")
        << QByteArray("[PlayList Optionen]\nSplitterPos=300\n") << 1 << "ManagerDock" << 1;
    QTest::newRow("manager splitter read")
        << QByteArray("[PlayList Optionen]\nSplitterPos=300\n") << 1 << "ManagerSplitter" << 300;
    QTest::newRow("manager file name as title by default")
        << QByteArray("[PlayList Optionen]\nAutoRescan=1\n") << 1 << "ManagerNameAsTitle" << 1;
    // The rule needs both keys. AfterRipWork=0 turns into 2 only because DirectRipandEncode is 1;
    // the next row has the same 0 without direct ripping and keeps it.
    QTest::newRow("rip work 0 becomes 2 for direct rips")
        << QByteArray("[Options]\nDirectRipandEncode=1\nAfterRipWork=0\n") << 1 << "AfterRipWork"
        << 2;
    QTest::newRow("rip work 0 kept otherwise")
        << QByteArray("[Options]\nDirectRipandEncode=0\nAfterRipWork=0\n") << 1 << "AfterRipWork"
        << 0;
    // A stored -1 means no drive. With one drive present it becomes 0, the first drive; without
    // any drive it stays -1.
    QTest::newRow("negative drive with a drive present")
        << QByteArray("[Options]\nCDROMNum=-1\n") << 1 << "CDROMNum" << 0;
    QTest::newRow("negative drive without drives")
        << QByteArray("[Options]\nCDROMNum=-1\n") << 0 << "CDROMNum" << -1;
    // The switch alone is not enough: with an empty folder the local database is loaded as off,
    // although the file says 1.
    QTest::newRow("local FreeDB off without its folder")
        << QByteArray("[FreeDB]\nLocalOrdner=\nLocalFreeDBEnabled=1\n") << 1 << "LocalFreeDBEnabled"
        << 0;
    QTest::newRow("local FreeDB on with its folder")
        << QByteArray("[FreeDB]\nLocalOrdner=/srv/freedb\nLocalFreeDBEnabled=1\n") << 1
        << "LocalFreeDBEnabled" << 1;
    // The stored 50 is not looked at while the switch is 0, so the 10 comes from the default. The
    // next row changes just the switch and gets the 50.
    QTest::newRow("translucency ignored while switched off")
        << QByteArray("[Options]\nMenuAlphaBlendingEnabled=0\nMenuAlphaBlendinginProz=50\n") << 1
        << "MenuAlphaBlendinginProz" << 10;
    QTest::newRow("translucency read while switched on")
        << QByteArray("[Options]\nMenuAlphaBlendingEnabled=1\nMenuAlphaBlendinginProz=50\n") << 1
        << "MenuAlphaBlendinginProz" << 50;
    QTest::newRow("column order that loses a column")
        << QByteArray("[FileListColumns]\nCol0=1\nCol1=1\n") << 1 << "Col1" << 1;
    // The two keys swap the first two columns, and the columns not named keep their places, so the
    // order is still complete and is accepted.
    QTest::newRow("column order kept")
        << QByteArray("[FileListColumns]\nCol0=1\nCol1=0\n") << 1 << "Col1" << 0;
    // The count decides: SectionState0 and SectionState1 are read, while SectionState2 lies beyond
    // the 2 and is left alone.
    QTest::newRow("section states beyond the count ignored")
        << QByteArray("[OptionView]\nSectionCount=2\nSectionState0=1\nSectionState1=0\n"
                      "SectionState2=1\n")
        << 1 << "SectionCount" << 2;
    QTest::newRow("encoders kept")
        << QByteArray("[Options]\nGleichzeitigeEncoder=4\n") << 1 << "GleichzeitigeEncoder" << 4;
    // The number of encoders is held between 1 and 32. So 0 becomes 1 and 99 becomes 32, without a
    // message to the user.
    QTest::newRow("no encoders become one")
        << QByteArray("[Options]\nGleichzeitigeEncoder=0\n") << 1 << "GleichzeitigeEncoder" << 1;
    QTest::newRow("too many encoders become 32")
        << QByteArray("[Options]\nGleichzeitigeEncoder=99\n") << 1 << "GleichzeitigeEncoder" << 32;
    // The expected number depends on the machine, so it is worked out in the same way: the thread
    // count, held between 1 and 32.
    QTest::newRow("missing encoders: one per core")
        << QByteArray("[Options]\nLamePrio=2\n") << 1 << "GleichzeitigeEncoder"
        << qBound(1, QThread::idealThreadCount(), 32);
}

void TestSettingsFile::loadingRules() {
    QFETCH(QByteArray, text);
    QFETCH(int, drives);
    QFETCH(QString, field);
    QFETCH(int, expected);
    QTemporaryDir dir;
    writeFile(folderOf(dir) + "Zelvanore.ini", text);
    RecordingPrompter prompter;
    MemorySecretStore keyring;
    // Built by hand instead of through a Run, because Run::load() always passes the fixed
    // environment with one drive.
    SettingsFile file(folderOf(dir), prompter, keyring);
    TOrdnerVerwaltung ordner;
    ordner.myMusicFolder = folderOf(dir);
    // A copy, since the shared environment is constant and the drive count changes from row to
    // row.
    SettingsEnvironment env = environment;
    env.cdDriveCount = drives;
    const TSettingsRecord r = file.load(ordner, env);

    // Maps the field names used in the rows to the loaded values, with switches turned into 0 or
    // 1. A new field needs an entry here before a row can name it.
    const QHash<QString, int> values{
        {"EditWindow", r.editWindow.dockedPos},
        {"OptionView", r.optionView.dockedPos},
        {"CoverView", r.coverView.dockedPos},
        {"AfterRipWork", r.options.afterRipWork},
        {"CDROMNum", r.options.cdromNum},
        {"GleichzeitigeEncoder", r.options.encoderCount},
        {"LocalFreeDBEnabled", r.freeDB.localFreeDBEnabled},
        {"MenuAlphaBlendinginProz", r.options.menuAlphaBlendingPercent},
        {"Col1", r.fileListColumns[1]},
        {"ManagerDock", r.playlistManager.dockedPos},
        {"ManagerSplitter", r.playlistManager.splitterPos},
        {"ManagerNameAsTitle", int(r.playlistManager.noIDTagFilenameasTitel)},
        {"SectionCount", int(r.optionViewSectionExpanded.size())},
        {"InGenreRock", int(r.searchLokalFreeDB.inGenre.at(1))},
        {"InGenreSoundtrack", int(r.searchLokalFreeDB.inGenre.at(10))},
    };
    // value() gives 0 for a name that is not in the table, and many rows expect 0. Without this
    // check a misspelt field would pass.
    QVERIFY(values.contains(field));
    QCOMPARE(values.value(field), expected);
    QVERIFY(prompter.shown.isEmpty());
}

void TestSettingsFile::unparseableValuesTakeDefaults() {
    QTemporaryDir dir;
    // The values fail in different ways: words, an empty text, a number with a letter behind it
    // (1x), a doubled sign, an exponent (1e3) and a number too large for 32 bits. They all have to
    // end in the default, not in the digits that could be read.
    writeFile(folderOf(dir) + "Zelvanore.ini",
              "[Options]\nFileListResort=ja\nToolbarViewAs=zwei\nLamePrio=\nCDROMNum=1x\n"
              "QuickLoadBoxWidth=99999999999999\n"
              "[EditWindow]\nDockedWidth=breit\nShow=?\n"
              "[FreeDB]\nFreeDBIntensivDiff=--2\n"
              "[Proxy]\nProxyPort=achtzig\n"
              "[Window]\nShow=maximiert\nWidth=1e3\n"
              "[PlayList Favorites]\nCount=viele\nItem1=/x\n"
              "[FileListColumns]\nCol0=erste\n");
    Run run(folderOf(dir));
    const TSettingsRecord r = run.load();
    compareRecords(r, expectedDefaults(run));
    // Text that is no number is no value outside a list: nothing to reset.
    QVERIFY(run.prompter.shown.isEmpty());
}

void TestSettingsFile::garbageFileDoesNotCrash() {
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    // The fixed seed makes the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(20240613);
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    // Sprinkle in the characters the reader splits on.
    for (int i = 0; i < 2000; ++i)
        bytes[random.bounded(bytes.size())] = "[]=\n\r;"[random.bounded(6)];
    writeFile(path, bytes);

    Run run(folderOf(dir));
    // Random bytes might form a value that leads to the reset question. The queued No keeps the
    // file in use in that case, and whether it was asked is not checked.
    run.prompter.yesNoAnswers.enqueue(false);
    const TSettingsRecord rec = run.load();
    // The values expected from here on are the defaults: nothing in the noise may be taken for a
    // setting, and saving has to leave a file that can be read again.
    QCOMPARE(rec.options.toolbarViewAs, 0);
    QCOMPARE(run.save(rec), SettingsFile::SaveResult::Saved);
    const IniFile ini = readIni(path);
    QCOMPARE(ini.readInteger("Options", "QuickLoadBoxWidth", -1), 195);
    QCOMPARE(ini.readInteger("Window", "Show", -1), 1);
}

void TestSettingsFile::damagedValuesAskForReset_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("asks");

    // The rows go one step past the ends: the tool bar view runs from 0 to 4, so 5 and -1 are both
    // damaged. The window state ends at 2, the tag format at 5 and the copy button at 4.
    QTest::newRow("toolbar 5") << QByteArray("[Options]\nToolbarViewAs=5\n") << true;
    QTest::newRow("toolbar -1") << QByteArray("[Options]\nToolbarViewAs=-1\n") << true;
    QTest::newRow("window show 3") << QByteArray("[Window]\nShow=3\n") << true;
    QTest::newRow("tag format 6") << QByteArray("[EditWindow]\nEditorWriteTagFormat=6\n") << true;
    QTest::newRow("copy button 5")
        << QByteArray("[EditWindow]\nEditorButtonCopyToFilenameAs=5\n") << true;
    // Puts all four fields at their highest valid value. If a limit were set one too low, this row
    // would ask and fail.
    QTest::newRow("every last list entry")
        << QByteArray("[Options]\nToolbarViewAs=4\n[Window]\nShow=2\n"
                      "[EditWindow]\nEditorWriteTagFormat=5\nEditorButtonCopyToFilenameAs=4\n")
        << false;
}

void TestSettingsFile::damagedValuesAskForReset() {
    QFETCH(QByteArray, text);
    QFETCH(bool, asks);
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    writeFile(path, text);
    Run run(folderOf(dir));
    // Queued for all rows. The last row does not ask, so its answer simply stays unused.
    run.prompter.yesNoAnswers.enqueue(false);
    run.load();
    // Comparing the whole list also makes sure that the question comes once and not again for a
    // second damaged value.
    QCOMPARE(run.prompter.questions(), asks ? QStringList{damagedQuestion} : QStringList{});
    // Answered No: nothing is marked for the next start.
    QVERIFY(!readIni(path).contains("INIErrorDelOnRun", "Error"));
}

void TestSettingsFile::resetAcrossTwoStarts() {
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    const QString path = folder + "Zelvanore.ini";
    // The 7 is the damaged value that triggers the question. The other entries are valid and show
    // afterwards that the reset does not spare them.
    writeFile(path, "[Options]\nToolbarViewAs=7\nSysTray=1\n[Window]\nShow=2\nLeft=33\n"
                    "[Rename]\nCount=0\n");
    {
        Run first(folder);
        // Yes marks the file for the next start; it is not deleted during this one. The program
        // can go on and save as usual until it closes.
        first.prompter.yesNoAnswers.enqueue(true);
        TSettingsRecord rec = first.load();
        QCOMPARE(first.prompter.questions(), QStringList{damagedQuestion});
        // Marked on disk at once, before the program closes.
        QVERIFY(readIni(path).readBool("INIErrorDelOnRun", "Error", false));
        QCOMPARE(readIni(path).readString("INIErrorDelOnRun", "Error"), QStringLiteral("1"));
        // Saves the damaged value again on purpose: writing the settings at the close must not
        // remove the mark that load() has set.
        rec.options.toolbarViewAs = 7;
        QCOMPARE(first.save(rec), SettingsFile::SaveResult::Saved);
        QVERIFY(readIni(path).readBool("INIErrorDelOnRun", "Error", false));
    }
    Run second(folder);
    // This load finds the mark, deletes the file, tells the user and continues with the defaults.
    // There is no question this time, because the mark is handled before the damaged 7 could be
    // judged.
    const TSettingsRecord rec = second.load();
    QCOMPARE(second.prompter.infos(), QStringList{resetInfo});
    QVERIFY(second.prompter.questions().isEmpty());
    compareRecords(rec, expectedDefaults(second));
    // The mark must not live on in the record, or the following start would reset the settings
    // once more.
    QVERIFY(!rec.iniErrorDelOnRun);
    // The whole file went, including the sections of other dialogs.
    QVERIFY(!QFile::exists(path));
}

void TestSettingsFile::encodingsAndLineEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral(
        "[Options]\nToolbarViewAs=2\n[Window]\nLeft=33\n[Rename]\nMuster=Ärger über Öl\n");
    // Builds the bytes by hand: first the byte order mark, then two bytes for each character. Ä is
    // U+00C4 and becomes C4 00 in little endian and 00 C4 in big endian.
    auto utf16 = [](const QString &t, bool little) {
        QByteArray b = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar c : t) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            b.append(little ? lo : hi).append(little ? hi : lo);
        }
        return b;
    };
    QString crlf = text;
    crlf.replace("\n", "\r\n");
    // A lone CR has to end a line too. Read as ordinary text, it would turn the whole file into a
    // single line.
    QString cr = text;
    cr.replace("\n", "\r");
    QTest::newRow("UTF-8, LF") << text.toUtf8();
    QTest::newRow("UTF-8, CR LF") << crlf.toUtf8();
    QTest::newRow("UTF-8, CR only") << cr.toUtf8();
    QTest::newRow("UTF-16 LE with BOM, CR LF") << utf16(crlf, true);
    QTest::newRow("UTF-16 BE with BOM, LF") << utf16(text, false);
}

void TestSettingsFile::encodingsAndLineEnds() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    writeFile(path, bytes);
    Run run(folderOf(dir));
    TSettingsRecord rec = run.load();
    QVERIFY(run.prompter.shown.isEmpty());
    QCOMPARE(rec.options.toolbarViewAs, 2);
    QCOMPARE(rec.window.left, 33);
    QCOMPARE(run.save(rec), SettingsFile::SaveResult::Saved);
    const IniFile ini = readIni(path);
    QCOMPARE(ini.readInteger("Options", "ToolbarViewAs", -1), 2);
    QCOMPARE(ini.readInteger("Window", "Left", -1), 33);
    // The umlauts sit in a section that the record does not cover, so they show that the rest of
    // the text is decoded and written back correctly as well.
    QCOMPARE(ini.readString("Rename", "Muster"), QStringLiteral("Ärger über Öl"));
    // A different encoding is not an error: the backup is made for files with damaged values or
    // too much content.
    QVERIFY(!QFile::exists(path + ".bak"));
}

// Two kinds of error with different results: the value out of range is still loaded as 7, while
// the file of more than 5 MiB is not read, so its ToolbarViewAs=2 is lost and the default 0
// appears.
void TestSettingsFile::fileWithErrorsKeptAsBackup_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("toolbar"); // the value read
    QTest::newRow("a value out of range")
        << QByteArray("[Options]\nToolbarViewAs=7\nSysTray=1\n[Rename]\nCount=3\n") << 7;
    // Far beyond any real settings file: not read at all.
    QTest::newRow("too large") << QByteArray("[Options]\nToolbarViewAs=2\n") + QByteArray("; ") +
                                      QByteArray(5 * 1024 * 1024, 'x') + "\n"
                               << 0;
}

void TestSettingsFile::fileWithErrorsKeptAsBackup() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    writeFile(path, bytes);
    Run run(folderOf(dir));
    // With No the program keeps running on this file and the next save overwrites it, which is why
    // a copy has to be kept.
    run.prompter.yesNoAnswers.enqueue(false);
    TSettingsRecord rec = run.load();
    QCOMPARE(run.prompter.questions(), QStringList{damagedQuestion});
    QTEST(rec.options.toolbarViewAs, "toolbar");

    // A visible change, so the new file and the backup can be told apart below.
    rec.window.left = 77;
    QCOMPARE(run.save(rec), SettingsFile::SaveResult::Saved);
    // The copy has to match the original byte for byte, also for the file that was too large to be
    // read.
    QCOMPARE(AudioFixtures::readAll(path + ".bak"), bytes);
    QCOMPARE(readIni(path).readInteger("Window", "Left", -1), 77);
    // Once per start: a second save leaves the copy of the file as it was found.
    rec.window.left = 78;
    QCOMPARE(run.save(rec), SettingsFile::SaveResult::Saved);
    QCOMPARE(AudioFixtures::readAll(path + ".bak"), bytes);
    QCOMPARE(readIni(path).readInteger("Window", "Left", -1), 78);
}

void TestSettingsFile::readOnlyFileIsNotWritten() {
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    writeFile(path, "[Options]\nSysTray=1\n");
    // Read-only the way a user marks it. Tests may run as root, who can write the file
    // anyway; the program goes by the permission bits, so the test does the same.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther));
    // Kept to show at the end that the refused calls did not change a single byte.
    const QByteArray before = readBytes(path);

    Run run(folderOf(dir));
    TSettingsRecord rec = run.load();
    QVERIFY(rec.options.sysTray);
    // Being read-only does not get in the way of loading; the value was read as usual, and it is
    // the save that is refused.
    QVERIFY(run.file.isReadOnly());
    rec.options.sysTray = false;
    QCOMPARE(run.save(rec), SettingsFile::SaveResult::ReadOnly);
    QCOMPARE(run.prompter.errors(), QStringList{readOnlyError});
    // The file list is not saved either: save() gives up before it reaches the callback.
    QCOMPARE(run.fileListSaves, 0);
    // The update date is written on its own path, not through save(), and has to respect the
    // permission bits as well.
    QVERIFY(!run.file.writeLastUpdateCheck(QDate(2024, 1, 2)));
    QCOMPARE(readBytes(path), before);

    // Made writable again, the same save goes through.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The same object answered true before, so the permissions are looked up at each call and not
    // remembered from the start.
    QVERIFY(!run.file.isReadOnly());
    QCOMPARE(run.save(rec), SettingsFile::SaveResult::Saved);
    // The fallback is true, so a missing key would fail here; the check passes only with a stored
    // 0.
    QVERIFY(!readIni(path).readBool("Options", "SysTray", true));
}

void TestSettingsFile::playlistFolderThatCannotBeCreated() {
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    // A folder below a plain file cannot be made, not even by root.
    writeFile(folder + "blocker", "x");
    const QString wanted = folder + "blocker/Playlist/";
    writeFile(folder + "Zelvanore.ini", "[Ordner]\nPlayListPath=" + wanted.toUtf8() + "\n");
    Run run(folder);
    run.load();
    // Two messages in a fixed order: first the folder by its path, then what this means for the
    // playlists.
    QCOMPARE(run.prompter.errors(),
             QStringList({QStringLiteral("Kann Ordner %1 nicht anlegen!").arg(wanted),
                          QStringLiteral("Playlist-Ordner kann nicht erstellt werden!")}));
    // The configured path is kept although the folder is missing. Loading does not replace it with
    // the default folder.
    QCOMPARE(run.ordner.playlistFolder, wanted);
}

void TestSettingsFile::myMusicWrittenOnlyWhenChanged() {
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    Run run(folderOf(dir));
    TSettingsRecord rec = run.load();
    QCOMPARE(rec.ordner.myMusicField, run.ordner.myMusicFolder);
    QCOMPARE(run.save(rec), SettingsFile::SaveResult::Saved);
    // The field still equals the folder in use, so no key is written. Otherwise the first save
    // would fix the current folder in the file for good.
    QVERIFY(!readIni(path).contains("Ordner", "ToMyMusic"));

    // Given without a closing slash, which save() adds. The folder does not exist, and that does
    // not stop it from being written.
    rec.ordner.myMusicField = folderOf(dir) + "Neu";
    QCOMPARE(run.save(rec), SettingsFile::SaveResult::Saved);
    QCOMPARE(readIni(path).readString("Ordner", "ToMyMusic"), folderOf(dir) + "Neu/");
}

void TestSettingsFile::writesBetweenLoadAndSaveSurvive() {
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    Run run(folderOf(dir));
    TSettingsRecord rec = run.load();
    QVERIFY(!run.file.readLastUpdateCheck().isValid());
    // These calls go straight to the file while the record is already loaded. A save that wrote
    // back the state seen by load() would undo them.
    QVERIFY(run.file.writeLastUpdateCheck(QDate(2025, 3, 7)));
    QVERIFY(run.file.writeNoHtmlHelp12(true));
    // A dialog that owns its section writes it while the program runs.
    IniFile byDialog = readIni(path);
    byDialog.writeString("MP3VALFix", "AutoCheck", "1");
    QVERIFY(byDialog.save(path));

    QCOMPARE(run.save(rec), SettingsFile::SaveResult::Saved);
    const IniFile ini = readIni(path);
    // Stored as day, month and year with leading zeros, so 7 March 2025 becomes 07.03.2025. The
    // next line reads it back as the same date.
    QCOMPARE(ini.readString("AutoUpdate", "LastUpdateCheck"), QStringLiteral("07.03.2025"));
    QCOMPARE(run.file.readLastUpdateCheck(), QDate(2025, 3, 7));
    QVERIFY(ini.readBool("ShowMessages", "NoHtmlHelp12", false));
    QCOMPARE(ini.readString("MP3VALFix", "AutoCheck"), QStringLiteral("1"));
    QVERIFY(ini.contains("Options", "SysTray"));
}

// The renaming tool's patterns: read in key order without empty entries, written back with
// the keys of a longer earlier list gone and the rest of the file kept.
void TestSettingsFile::renamePatterns() {
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    // Count=4 covers String0 to String3. String1 is empty and is skipped, and String4 lies beyond
    // the count, so three patterns are left.
    writeFile(path, "[Rename]\nCount=4\nString0=%N2 - %T\nString1=\nString2=%C %T\n"
                    "String3=%D\nString4=zu viel\n[Options]\nSysTray=1\n");
    Run run(folderOf(dir));
    QCOMPARE(run.file.readRenamePatterns(), (QStringList{"%N2 - %T", "%C %T", "%D"}));
    // The second pattern contains an equals sign. It survives only if a line is split at its first
    // one, the one behind the key.
    QVERIFY(run.file.writeRenamePatterns({"%T", "%I = %A"}));
    const IniFile ini = readIni(path);
    // Two patterns replace five old keys: String2 to String4 have to be gone, and the count
    // follows the new list.
    QCOMPARE(ini.keys("Rename"), (QStringList{"Count", "String0", "String1"}));
    QCOMPARE(ini.readString("Rename", "String1"), QStringLiteral("%I = %A"));
    QCOMPARE(run.file.readRenamePatterns(), (QStringList{"%T", "%I = %A"}));
    QVERIFY(ini.readBool("Options", "SysTray", false));
}

// The MP3 check window's three options: read on their own (off when missing or unparseable),
// written back on their own with the rest of the file kept.
void TestSettingsFile::mp3ValFixOptions_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<bool>>("expected"); // AutoCheck, AutoDeleteOK, DeleteBAKFiles

    QTest::newRow("no file section")
        << QByteArray("[Options]\nSysTray=1\n") << QList<bool>{false, false, false};
    QTest::newRow("all on") << QByteArray("[MP3VALFix]\nAutoCheck=1\nAutoDeleteOK=1\n"
                                          "DeleteBAKFiles=1\n[Options]\nSysTray=1\n")
                            << QList<bool>{true, true, true};
    // The word ja is no number and counts as off, just as the missing AutoDeleteOK does, while the
    // valid key next to them is still read.
    QTest::newRow("one on, one damaged")
        << QByteArray("[MP3VALFix]\nAutoCheck=ja\nDeleteBAKFiles=1\n[Options]\nSysTray=1\n")
        << QList<bool>{false, false, true};
}

void TestSettingsFile::mp3ValFixOptions() {
    QFETCH(QByteArray, text);
    QFETCH(QList<bool>, expected);
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    writeFile(path, text);
    Run run(folderOf(dir));
    TSettingsRecord::Mp3ValFix options = run.file.readMp3ValFix();
    QCOMPARE((QList<bool>{options.autoCheck, options.autoDeleteOK, options.deleteBAKFiles}),
             expected);

    // Turns two options round and leaves the middle one alone. In the last row off, off, on
    // becomes on, off, off, so both directions are written.
    options.autoCheck = !options.autoCheck;
    options.deleteBAKFiles = !options.deleteBAKFiles;
    QVERIFY(run.file.writeMp3ValFix(options));
    QCOMPARE(run.file.readMp3ValFix(), options);
    const IniFile ini = readIni(path);
    // Sorted because the order depends on the row: keys already in the file keep their place and
    // missing ones are added.
    QStringList keys = ini.keys("MP3VALFix");
    keys.sort();
    QCOMPARE(keys, (QStringList{"AutoCheck", "AutoDeleteOK", "DeleteBAKFiles"}));
    QCOMPARE(ini.readString("MP3VALFix", "AutoCheck"),
             options.autoCheck ? QStringLiteral("1") : QStringLiteral("0"));
    QVERIFY(ini.readBool("Options", "SysTray", false));
}

// The cover search's services can point at a mirror; a file without them keeps the public ones.
void TestSettingsFile::coverServiceAddresses() {
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    // Names one of the two addresses, so the row shows both cases at once: the entry from the file
    // and the public default for the other.
    writeFile(path, "[Cover]\nAutoCover=1\nMusicBrainzServer=http://127.0.0.1:9/ws/2/\n");
    Run run(folderOf(dir));
    TSettingsRecord rec = run.load();
    QCOMPARE(rec.musicBrainzServer, QStringLiteral("http://127.0.0.1:9/ws/2/"));
    QCOMPARE(rec.coverArtArchiveServer, QStringLiteral("https://coverartarchive.org/"));

    rec.coverArtArchiveServer = QStringLiteral("http://127.0.0.1:9/caa/");
    QCOMPARE(run.save(rec), SettingsFile::SaveResult::Saved);
    const IniFile ini = readIni(path);
    QCOMPARE(ini.readString("Cover", "MusicBrainzServer"), rec.musicBrainzServer);
    QCOMPARE(ini.readString("Cover", "CoverArtArchiveServer"), rec.coverArtArchiveServer);
    // Loads once more through the same Run, which reads the saved file again, so the changed
    // address has to come from disk.
    QCOMPARE(run.load().coverArtArchiveServer, rec.coverArtArchiveServer);
}

void TestSettingsFile::earlyKeys() {
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    QDir().mkpath(folder + "plugins");
    // Count=3 covers G1 to G3. The empty G2 is dropped and G4 lies beyond the count, which leaves
    // Polka and Ska.
    writeFile(folder + "Zelvanore.ini",
              "[UserDefGenre]\nCount=3\nG1=Polka\nG2=\nG3=Ska\nG4=Zu viel\n"
              "[Ordner]\nToPlugins=" +
                  folder.toUtf8() +
                  "plugins\nToMyMusic=/gibt/es/nicht\n"
                  "[ShowMessages]\nNoHtmlHelp12=1\n");
    Run run(folder);
    // Works without a load() before it, since these keys are needed before the rest of the
    // settings.
    const EarlySettings early = run.file.readEarly();
    QCOMPARE(early.userGenres, QStringList({"Polka", "Ska"}));
    // The entry has no closing slash and gets one. The folder was created above; the My Music
    // folder in the file does not exist and gives an empty text.
    QCOMPARE(early.toPlugins, folder + "plugins/");
    QCOMPARE(early.toMyMusic, QString());
    QVERIFY(early.noHtmlHelp12);
}

void TestSettingsFile::legacyPasswordMovesToKeyring() {
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    // "ab" scrambled under the user name "ab": both differences are 0.
    writeFile(path, "[Proxy]\nProxyEnabled=1\nProxyUsername=ab\nProxyPasswort=0#0#\n"
                    "ProxyServer=proxy\nProxyPort=8080\n");
    Run run(folderOf(dir));
    const TSettingsRecord rec = run.load();
    // Each stored number is four times the distance from the letter of the user name, so 0 and 0
    // give the letters a and b again.
    QCOMPARE(rec.proxy.password, QStringLiteral("ab"));
    QCOMPARE(run.keyring.secrets.value(SettingsFile::proxyPasswordKey()), QStringLiteral("ab"));
    // Gone from the file at once, the rest of the section untouched.
    const IniFile ini = readIni(path);
    // The fallback text tells an empty entry from a missing one: the key has to remain, with
    // nothing behind it.
    QCOMPARE(ini.readString("Proxy", "ProxyPasswort", "missing"), QString());
    QCOMPARE(ini.readInteger("Proxy", "ProxyPort", 0), 8080);
    QVERIFY(run.prompter.shown.isEmpty());

    // Clearing the password removes it from the keyring at close.
    TSettingsRecord cleared = rec;
    // An empty password on saving means that the stored one is to be deleted. The entry is removed
    // from the keyring, not overwritten with an empty text.
    cleared.proxy.password.clear();
    QCOMPARE(run.save(cleared), SettingsFile::SaveResult::Saved);
    QVERIFY(!run.keyring.secrets.contains(SettingsFile::proxyPasswordKey()));
}

void TestSettingsFile::withoutKeyringPasswordLivesForTheRun() {
    QTemporaryDir dir;
    const QString path = folderOf(dir) + "Zelvanore.ini";
    // Under the user name ab, 0 / 4 = 0 leaves the a, and 4 / 4 = 1 moves the b on to c, so the
    // password reads ac.
    writeFile(path, "[Proxy]\nProxyUsername=ab\nProxyPasswort=0#4#\n");
    Run run(folderOf(dir));
    // Has to be set before load(), because that is where the old password would move into the
    // keyring.
    run.keyring.reachable = false;
    TSettingsRecord rec = run.load();
    QCOMPARE(rec.proxy.password, QStringLiteral("ac"));
    QCOMPARE(run.prompter.infos().size(), 1);
    QVERIFY(run.prompter.infos().first().startsWith(QStringLiteral("Kein Schlüsselbund")));

    QCOMPARE(run.save(rec), SettingsFile::SaveResult::Saved);
    QCOMPARE(run.prompter.infos().size(), 1); // told once per run
    // The password leaves the file even though no keyring took it, so from now on it exists only
    // in the loaded record.
    QCOMPARE(readIni(path).readString("Proxy", "ProxyPasswort", "missing"), QString());

    // A new start with a keyring of its own, also out of reach. The password has no source left
    // and is empty.
    Run next(folderOf(dir));
    next.keyring.reachable = false;
    QCOMPARE(next.load().proxy.password, QString());
    QVERIFY(next.prompter.shown.isEmpty()); // nothing to keep, nothing to say
}

// No window is opened in these tests, so an application object without a user interface is enough
// and no display is needed.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
