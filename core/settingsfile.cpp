/*
 * Reads and writes Zelvanore.ini. One set of visitor templates names the keys of the main
 * settings, and load() and save() run it with a reader or a writer, so both sides stay in step.
 * Loaded values then pass through applyLoadingRules(), which repairs folders, dock sides, the
 * server index and the column order. Writes first take in the present file through readForWrite(),
 * so sections the visitor does not know survive, and a file found damaged is copied once before it
 * is overwritten. The proxy password goes to the secret store, not the file. A few values, such as
 * rename patterns, have their own small read and write methods.
 */
#include "core/settingsfile.h"

#include "core/inifile.h"
#include "core/inikeys.h"
#include "core/prompter.h"
#include "core/proxyscrambler.h"
#include "core/toolstable.h"
#include "outside/secretstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Section and key names are part of the file format, odd spellings included: a corrected name
// would no longer find the values already stored under the old one.
const QString secOrdner = QStringLiteral("Ordner");
const QString secProfile = QStringLiteral("Profile");
const QString secOptions = QStringLiteral("Options");
const QString secAutoUpdate = QStringLiteral("AutoUpdate");
const QString secPlayListOptionen = QStringLiteral("PlayList Optionen");
const QString secEditWindow = QStringLiteral("EditWindow");
const QString secOptionView = QStringLiteral("OptionView");
const QString secCover = QStringLiteral("Cover");
const QString secCoverView = QStringLiteral("CoverView");
const QString secLame = QStringLiteral("LAMECommandLine");
const QString secFreeDB = QStringLiteral("FreeDB");
const QString secFreeDBServer = QStringLiteral("FreeDBServer");
const QString secSearchLokalFreeDB = QStringLiteral("SearchLokalFreeDB");
const QString secProxy = QStringLiteral("Proxy");
const QString secWindow = QStringLiteral("Window");
const QString secAccurateRip = QStringLiteral("AccurateRip");
const QString secColumns = QStringLiteral("FileListColumns");
const QString secLastOpen = QStringLiteral("LastOpenPlayList");
const QString secTools = QStringLiteral("Tools");
const QString secFavorites = QStringLiteral("PlayList Favorites");
const QString secGenres = QStringLiteral("UserDefGenre");
const QString secShowMessages = QStringLiteral("ShowMessages");
const QString secIniError = QStringLiteral("INIErrorDelOnRun");
const QString secId3Tag = QStringLiteral("ID3-Tag");

// Keys that are also read or written on their own, outside the description below.
const QString keyToMyMusic = QStringLiteral("ToMyMusic");
// Read by readEarly() alone; the visitor does not name it, so save() leaves the key as it stands
// in the file.
const QString keyToPlugins = QStringLiteral("ToPlugins");
const QString keyProxyPassword = QStringLiteral("ProxyPasswort");
const QString keyLastUpdateCheck = QStringLiteral("LastUpdateCheck");
const QString keyNoHtmlHelp12 = QStringLiteral("NoHtmlHelp12");
const QString keyIniError = QStringLiteral("Error");

// Numbered from 0, while the lists below leave the first number at its default. Changing it would
// shift each stored state to another section of the panel.
const IniListKeys sectionStateKeys{.prefix = QStringLiteral("SectionState"),
                                   .limit = 100,
                                   .countKey = QStringLiteral("SectionCount"),
                                   .firstNumber = 0};
// A stored server list replaces the built-in one; it ends at the first gap.
const IniListKeys serverKeys{.prefix = QStringLiteral("Server"),
                             .limit = TSettingsRecord::maxFreeDBServers,
                             .endsAtGap = true,
                             .removesSurplus = true};
const IniListKeys lastOpenKeys{.prefix = QStringLiteral("File"),
                               .limit = TSettingsRecord::maxLastOpenPlayLists,
                               .removesSurplus = true};
const IniListKeys genreKeys{
    .prefix = QStringLiteral("G"), .limit = 1000, .countKey = QStringLiteral("Count")};
const IniListKeys favoriteKeys{.prefix = QStringLiteral("Item"),
                               .limit = TSettingsRecord::maxFavorites,
                               .countKey = QStringLiteral("Count"),
                               .removesSurplus = true};

// Yes does not delete anything at once: load() sets a mark in the file, and the next start finds
// it and resets the settings. "\r" is the line break the Prompter expects.
const QString damagedQuestion = QStringLiteral(
    "Ein Fehler wurde in der Zelvanore.ini festgestellt!\rUm einen stabilen Ablauf zu "
    "garantieren, sollte die Ini-Datei\rgelöscht und Zelvanore jetzt beendet werden!\r\rAlle "
    "Einstellungen gehen verloren! INI beim nächsten Start zurücksetzten?");

// An empty path counts as no folder, which callers rely on to tell "not set" from "set and there".
// A link to a folder passes, since QFileInfo follows it.
bool folderExists(const QString &path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

// Both ends belong to the range. With high below low nothing is in range, which the check of the
// server index relies on when the server list is empty.
bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// The keys of Zelvanore.ini, each named once, in the order they are written. Run with an
// IniKeyReader by load() and with an IniKeyWriter by save(); what loading makes of the
// values read follows in applyLoadingRules().

template <class Io> void visitPanel(Io &io, const QString &section, DockPlacement &p) {
    // The section chosen here stays current after the return. visitSettings() relies on that: the
    // keys it visits straight after a panel land in that panel's section.
    io.section(section);
    io(QStringLiteral("Show"), p.show);
    // A floating panel sits in no dock; the dock it last sat in stays in the file.
    if (Io::reads ||
        (!p.floating && inRange(p.dockedPos, DockPlacement::Left, DockPlacement::Bottom)))
        io(QStringLiteral("DockedPos"), p.dockedPos);
    io(QStringLiteral("DockedWidth"), p.dockedWidth);
    io(QStringLiteral("DockedHeigth"), p.dockedHeigth);
    io(QStringLiteral("DockedSHeigth"), p.dockedSHeigth);
    io(QStringLiteral("DockedSWidth"), p.dockedSWidth);
    io(QStringLiteral("DockedPosinDock"), p.dockedPosInDock);
    io(QStringLiteral("UnDockPosX"), p.unDockPosX);
    io(QStringLiteral("UnDockPosY"), p.unDockPosY);
    io(QStringLiteral("UnDockHeight"), p.unDockHeight);
    io(QStringLiteral("UnDockWidth"), p.unDockWidth);
    // The flag stored under this name is the floating one: true means the panel sits in no dock.
    io(QStringLiteral("Docked"), p.floating);
}

template <class Io> void visitGenres(Io &io, QStringList &genres) {
    // Kept apart from the rest because readEarly() runs it alone, before load() reads the full
    // settings.
    io.section(secGenres);
    io.list(genreKeys, genres);
}

template <class Io> void visitOptions(Io &io, TSettingsRecord::Options &o) {
    io.section(secOptions);
    // When reading, the value a field already holds stands in for a missing key, so the record
    // must carry its defaults before the visitor runs. A new option needs its default there and
    // one line here to be both loaded and saved.
    io(QStringLiteral("FileListResort"), o.fileListResort);
    io(QStringLiteral("FileListLastSortCol"), o.fileListLastSortCol);
    io(QStringLiteral("FileListSortAscending"), o.fileListSortAscending);
    io(QStringLiteral("DirectRipandEncode"), o.directRipandEncode);
    io(QStringLiteral("EraseFilesAfterEncode"), o.eraseFilesAfterEncode);
    io(QStringLiteral("ToSaveNoUse"), o.toSaveNoUse);
    io(QStringLiteral("EraseList"), o.eraseList);
    io(QStringLiteral("ToolbarViewAs"), o.toolbarViewAs);
    io(QStringLiteral("NodeAutoExpand"), o.nodeAutoExpand);
    io(QStringLiteral("ViewIconsinFilelist"), o.viewIconsinFilelist);
    io(QStringLiteral("SysTray"), o.sysTray);
    io(QStringLiteral("Protokoll"), o.protokoll);
    io(QStringLiteral("Language"), o.language);
    io(QStringLiteral("LamePrio"), o.lamePrio);
    io(QStringLiteral("GleichzeitigeEncoder"), o.encoderCount);
    io(QStringLiteral("AutoProfil"), o.autoProfil);
    io(QStringLiteral("SearchSubOrdner"), o.searchSubOrdner);
    io(QStringLiteral("AfterRipWork"), o.afterRipWork);
    io(QStringLiteral("GridLine"), o.gridLine);
    io(QStringLiteral("Statusbar"), o.statusbar);
    io(QStringLiteral("DelButtonFileListQuestionOnOff"), o.delButtonFileListQuestionOnOff);
    io(QStringLiteral("CodeFilesLoad"), o.codeFilesLoad);
    io(QStringLiteral("OpenIgnoreNoFindFiles"), o.openIgnoreNoFindFiles);
    io(QStringLiteral("PlayerMode"), o.playerMode);
    io(QStringLiteral("RandomPlay"), o.randomPlay);
    io(QStringLiteral("RepeatPlay"), o.repeatPlay);
    io(QStringLiteral("LastSongShuteDown"), o.shutDownAfterLastSong);
    io(QStringLiteral("SaveID3TagV1"), o.saveID3TagV1);
    io(QStringLiteral("SaveID3TagV2"), o.saveID3TagV2);
    io(QStringLiteral("MenuAlphaBlendingEnabled"), o.menuAlphaBlendingEnabled);
    io(QStringLiteral("MenuAlphaBlendinginProz"), o.menuAlphaBlendingPercent);
    io(QStringLiteral("FileListonRunLoad"), o.fileListonRunLoad);
    io(QStringLiteral("CDROMNum"), o.cdromNum);
    io(QStringLiteral("RipSubOrdner"), o.ripSubOrdner);
    io(QStringLiteral("CreateRipSubOrdner"), o.createRipSubOrdner);
    io(QStringLiteral("RipOrdnerSyncToEncode"), o.ripOrdnerSyncToEncode);
    io(QStringLiteral("RipCDToOneFile"), o.ripCDToOneFile);
    io(QStringLiteral("RipCDNoGap"), o.ripCDNoGap);
    io(QStringLiteral("RipAutoCreatePlayList"), o.ripAutoCreatePlayList);
    io(QStringLiteral("CDROMEjectAfterRip"), o.cdromEjectAfterRip);
    io(QStringLiteral("CDROMMarkAll"), o.cdromMarkAll);
    io(QStringLiteral("FilenameWithUnderline"), o.filenameWithUnderline);
    io(QStringLiteral("CheckforCDText"), o.checkforCDText);
    io(QStringLiteral("EnabledBeginCut"), o.enabledBeginCut);
    io(QStringLiteral("BeginCutSek"), o.beginCutSek);
    io(QStringLiteral("EnabledEndCut"), o.enabledEndCut);
    io(QStringLiteral("EndCutSek"), o.endCutSek);
    io(QStringLiteral("CDErrorAutoSpeed"), o.cdErrorAutoSpeed);
    io(QStringLiteral("CDErrorReady"), o.cdErrorReady);
    io(QStringLiteral("CDErrorReadCount"), o.cdErrorReadCount);
    io(QStringLiteral("ShowIconPlayInfoPopUp"), o.showIconPlayInfoPopUp);
    io(QStringLiteral("ConnectHold"), o.connectHold);
    io(QStringLiteral("SavePlaylistwithRelativePath"), o.savePlaylistwithRelativePath);
    io(QStringLiteral("QuickLoadBoxWidth"), o.quickLoadBoxWidth);
    io(QStringLiteral("QuitAfterRunoverShell"), o.quitAfterRunoverShell);
}

template <class Io>
void visitFreeDB(Io &io, TSettingsRecord::FreeDB &f, TOrdnerVerwaltung &ordner) {
    // The folder record comes along because the local database's folder is kept there, though its
    // key belongs to this section.
    io.section(secFreeDB);
    io(QStringLiteral("EmailAdress"), f.emailAddress);
    io(QStringLiteral("CreateSongName"), f.createSongName);
    io(QStringLiteral("LocalOrdner"), ordner.localFreeDBFolder);
    io(QStringLiteral("LocalFreeDBEnabled"), f.localFreeDBEnabled);
    io(QStringLiteral("UseWinFreeDB"), f.useWinFreeDB);
    io(QStringLiteral("UseUnixFreeDB"), f.useUnixFreeDB);
    io(QStringLiteral("FreeDBIndexCreate"), f.freeDBIndexCreate);
    io(QStringLiteral("FreeDBIntensivDiff"), f.freeDBIntensivDiff);
    io(QStringLiteral("AutoReadLokalFreeDB"), f.autoReadLokalFreeDB);
    io(QStringLiteral("AutoReadOnlineFreeDB"), f.autoReadOnlineFreeDB);
    // An index into the server list, which is read further down. It can therefore be checked only
    // after the whole visit, in applyLoadingRules().
    io(QStringLiteral("Server"), f.server);
    io(QStringLiteral("SaveFreeDBCall"), f.saveFreeDBCall);
    io(QStringLiteral("SwichtNwithZero"), f.swichtNwithZero);
    io(QStringLiteral("RandomFreeDBServer"), f.randomFreeDBServer);
    io(QStringLiteral("SourceOrder"), f.sourceOrder);
    // The list has a section of its own; calls added after this line would land there and not in
    // the FreeDB section.
    io.section(secFreeDBServer);
    io.list(serverKeys, f.servers);
}

// The folder fields of `ordner` are read with their current values as defaults, like the
// record's. `passwordInFile` is the proxy password older versions kept in the file: read
// to move it to the keyring, written empty.
template <class Io>
void visitSettings(Io &io, TSettingsRecord &rec, TOrdnerVerwaltung &ordner,
                   QString &passwordInFile) {
    io.section(secOrdner);
    io(QStringLiteral("ToEncode"), ordner.encodeFolder);
    io(QStringLiteral("LastOpenPath"), ordner.lastOpenFolder);
    io(QStringLiteral("PlayListPath"), ordner.playlistFolder);
    // The default is the playlist folder taken in by the line before, so the two must keep their
    // order.
    io(QStringLiteral("LastPlayListPath"), ordner.lastPlaylistFolder, ordner.playlistFolder);
    if constexpr (!Io::reads) {
        // Read before the main window exists (readEarly); written only when changed.
        QString myMusic = withTrailingSlash(rec.ordner.myMusicField);
        // Both sides end with "/" by now. Without that, "/home/x/Musik" typed into the field would
        // count as a change from "/home/x/Musik/" and be written for nothing.
        if (myMusic != ordner.myMusicFolder)
            io(keyToMyMusic, myMusic);
    }
    io(QStringLiteral("RippToSave"), ordner.ripFolder);
    // The tag search's folder text: one or more folders separated by ";".
    io(QStringLiteral("LastSearchFolder"), ordner.lastSearchFolder);

    io.section(secProfile);
    io(QStringLiteral("AutoProfilToLoad"), ordner.autoProfile);
    io(QStringLiteral("ProfilToShellQuickEncode"), ordner.quickEncodeProfile);

    visitOptions(io, rec.options);

    io.section(secAutoUpdate);
    io(QStringLiteral("AutoUpdateMode"), rec.autoUpdate.autoUpdateMode);
    io(QStringLiteral("VersionUrl"), rec.autoUpdate.versionUrl);
    io.section(secPlayListOptionen);
    io(QStringLiteral("CopyMP3CreateDirNameSwitches"), rec.copyMP3CreateDirNameSwitches);
    TSettingsRecord::PlaylistManager &pm = rec.playlistManager;
    io(QStringLiteral("NoIDTagFilenameasTitel"), pm.noIDTagFilenameasTitel);
    io(QStringLiteral("FindFullWord"), pm.findFullWord);
    io(QStringLiteral("AutoFullExpand"), pm.autoFullExpand);
    io(QStringLiteral("SplitterPos"), pm.splitterPos);
    io(QStringLiteral("AutoRescan"), pm.autoRescan);
    io(QStringLiteral("AutoRescanwithSubOrdner"), pm.autoRescanwithSubOrdner);
    io(QStringLiteral("PlaylistSort"), pm.playlistSort);
    io(QStringLiteral("AutoColSize"), pm.autoColSize);
    io(QStringLiteral("Docked"), pm.docked);
    io(QStringLiteral("DockedPos"), pm.dockedPos);
    // Read but not written: a save leaves these two keys as the file has them.
    if constexpr (Io::reads) {
        io(QStringLiteral("UnDockPosX"), pm.unDockPosX);
        io(QStringLiteral("UnDockPosY"), pm.unDockPosY);
    }
    io(QStringLiteral("Window Left"), pm.windowLeft);
    io(QStringLiteral("Window Top"), pm.windowTop);
    io(QStringLiteral("Window Width"), pm.windowWidth);
    io(QStringLiteral("Window Height"), pm.windowHeight);

    visitPanel(io, secEditWindow, rec.editWindow);
    // This and the next two keys belong to the tag editor's section, which visitPanel() has just
    // made current. Moving them away from that call would change the section they are stored in.
    io(QStringLiteral("EditorWriteTagFormat"), rec.editWindowExtra.editorWriteTagFormat);
    io(QStringLiteral("EditorButtonCopyToFilenameAs"),
       rec.editWindowExtra.editorButtonCopyToFilenameAs);
    io(QStringLiteral("EditorCopytoFileNameSeparator"),
       rec.editWindowExtra.editorCopytoFileNameSeparator);
    visitPanel(io, secOptionView, rec.optionView);
    // Stored in the option view's section, still current from the call above.
    io.list(sectionStateKeys, rec.optionViewSectionExpanded);
    io.section(secCover);
    io(QStringLiteral("AutoCover"), rec.autoCover);
    io(QStringLiteral("MusicBrainzServer"), rec.musicBrainzServer);
    io(QStringLiteral("CoverArtArchiveServer"), rec.coverArtArchiveServer);
    visitPanel(io, secCoverView, rec.coverView);

    io.section(secLame);
    io(QStringLiteral("Enabled"), rec.lameCommandLine.enabled);
    io(QStringLiteral("CommandLine"), rec.lameCommandLine.commandLine);

    visitFreeDB(io, rec.freeDB, ordner);

    io.section(secSearchLokalFreeDB);
    const QStringList &categories = TSettingsRecord::SearchLokalFreeDB::categories();
    // Gives each category a place before the loop takes references into the list. Categories the
    // record has no entry for start as true, so they are searched unless the file says otherwise.
    rec.searchLokalFreeDB.inGenre.resize(categories.size(), true);
    for (qsizetype i = 0; i < categories.size(); ++i)
        io(QStringLiteral("InGenre") + categories.at(i), rec.searchLokalFreeDB.inGenre[i]);

    io.section(secProxy);
    io(QStringLiteral("ProxyEnabled"), rec.proxy.proxyEnabled);
    io(QStringLiteral("ProxyUsername"), rec.proxy.proxyUsername);
    io(keyProxyPassword, passwordInFile);
    io(QStringLiteral("ProxyServer"), rec.proxy.proxyServer);
    io(QStringLiteral("ProxyPort"), rec.proxy.proxyPort);

    io.section(secColumns);
    // Each position has a key of its own, so a file that lacks some of them or was edited by hand
    // can mix stored and default columns. isColumnOrder() catches the mixtures that name a column
    // twice.
    for (int i = 0; i < TSettingsRecord::columnCount; ++i)
        io(QStringLiteral("Col") + QString::number(i), rec.fileListColumns[i]);
    io.section(secLastOpen);
    io.list(lastOpenKeys, rec.lastOpenPlayLists);
    io.section(secTools);
    // Keys count from 1 and the array from 0: "Tool1" belongs to tools[0].
    for (int n = 1; n <= TSettingsRecord::toolSlots; ++n) {
        TToolRec &tool = rec.tools[n - 1];
        // Made from the present tool in both directions: when writing it is the text stored, when
        // reading it is the default for a missing key.
        QString stored = ToolsTable::format(tool);
        io(QStringLiteral("Tool") + QString::number(n), stored);
        if constexpr (Io::reads)
            tool = ToolsTable::parse(stored, tool);
    }
    visitGenres(io, rec.userGenres);
    io.section(secFavorites);
    io.list(favoriteKeys, rec.favorites);
    io.section(secId3Tag);
    io(QStringLiteral("ExportSequence"), rec.id3ExportSequence);

    io.section(secAccurateRip);
    io(QStringLiteral("Verify"), rec.accurateRip.verify);
    io(QStringLiteral("ReadOffset"), rec.accurateRip.readOffset);
    io(QStringLiteral("Server"), rec.accurateRip.server);

    io.section(secWindow);
    io(QStringLiteral("Show"), rec.window.show);
    io(QStringLiteral("Left"), rec.window.left);
    io(QStringLiteral("Width"), rec.window.width);
    io(QStringLiteral("Top"), rec.window.top);
    io(QStringLiteral("Heigth"), rec.window.heigth);
}

// A start without a file: outputs go to My Music, the playlists live in the data folder.
void setFolderDefaults(TOrdnerVerwaltung &ordner, const QString &dataFolder) {
    // Works from myMusicFolder, so the caller must have set that before load(). The last playlist
    // folder is not set here because the visitor gives it the playlist folder as its default.
    ordner.encodeFolder = ordner.myMusicFolder;
    ordner.lastOpenFolder = ordner.myMusicFolder;
    ordner.ripFolder = ordner.myMusicFolder;
    ordner.playlistFolder = dataFolder + QStringLiteral("Playlist/");
    // The record belongs to the caller and may hold values from before. Cleared here, a key
    // missing from the file ends as empty instead of keeping them.
    ordner.localFreeDBFolder.clear();
    ordner.autoProfile.clear();
    ordner.quickEncodeProfile.clear();
}

// The tag editor falls back to the left dock; the other panels to the nearer side.
void keepInDock(DockPlacement &p, DockPlacement::Side beyondBottom) {
    // Left is the lowest side and Bottom the highest; anything between stays as read. A value
    // below Left becomes Left for each panel, one above Bottom becomes the side the caller names.
    if (p.dockedPos < DockPlacement::Left)
        p.dockedPos = DockPlacement::Left;
    else if (p.dockedPos > DockPlacement::Bottom)
        p.dockedPos = beyondBottom;
}

// As many entries as columns, each in range and none twice, can only be a permutation. With three
// columns 2, 0, 1 would pass, while 2, 0, 2 fails at the second 2.
bool isColumnOrder(const std::array<int, TSettingsRecord::columnCount> &order) {
    std::array<bool, TSettingsRecord::columnCount> seen{};
    for (const int column : order) {
        // The range is tested first because the number then serves as an index into the array.
        if (!inRange(column, 0, TSettingsRecord::columnCount - 1) || seen[column])
            return false;
        seen[column] = true;
    }
    return true;
}

// What loading makes of the values read, besides asking about them.
void applyLoadingRules(TSettingsRecord &rec, TOrdnerVerwaltung &ordner, int cdDriveCount) {
    // An empty folder stays empty here, so the tests for empty further down still work. The tag
    // search's folders are left out: that text may hold several, separated by ";", and they carry
    // no closing "/".
    for (QString *folder :
         {&ordner.encodeFolder, &ordner.lastOpenFolder, &ordner.playlistFolder,
          &ordner.lastPlaylistFolder, &ordner.ripFolder, &ordner.localFreeDBFolder})
        *folder = withTrailingSlash(*folder);
    // Catches a key that is present but empty; for a missing key setFolderDefaults() has already
    // given the same folder.
    if (ordner.ripFolder.isEmpty())
        ordner.ripFolder = ordner.myMusicFolder;

    TSettingsRecord::Options &o = rec.options;
    o.encoderCount = ClampEncoderCount(o.encoderCount);
    // The translucency value is kept only while translucency is on.
    if (!o.menuAlphaBlendingEnabled)
        o.menuAlphaBlendingPercent = TSettingsRecord::Options().menuAlphaBlendingPercent;
    // The older yes/no option counts only while the newer choice is 0: 0 with the option on
    // becomes 2, whereas 1 stays 1 whatever the option says.
    if (o.afterRipWork == 0 && o.directRipandEncode)
        o.afterRipWork = 2;
    // A negative number means no drive is chosen. It becomes the first drive as soon as there is
    // one, and stays negative on a machine without drives.
    if (o.cdromNum < 0 && cdDriveCount > 0)
        o.cdromNum = 0;

    keepInDock(rec.editWindow, DockPlacement::Left);
    keepInDock(rec.optionView, DockPlacement::Right);
    keepInDock(rec.coverView, DockPlacement::Right);
    // The manager's tool bar docks left for anything but right, top and bottom.
    if (!inRange(rec.playlistManager.dockedPos, DockPlacement::Right, DockPlacement::Bottom))
        rec.playlistManager.dockedPos = DockPlacement::Left;

    // Without a folder there is nothing to search, so the switch goes off even when the file has
    // it on. This must follow the reading of both values.
    if (ordner.localFreeDBFolder.isEmpty())
        rec.freeDB.localFreeDBEnabled = false;
    // With three servers 0 to 2 are kept and 3 becomes -1, which stands for no chosen server. An
    // empty list makes the upper end -1, so every index is refused and becomes -1 too.
    if (!inRange(rec.freeDB.server, 0, int(rec.freeDB.servers.size()) - 1))
        rec.freeDB.server = -1;

    // An order that is not a permutation of the columns would lose a column.
    if (!isColumnOrder(rec.fileListColumns))
        rec.fileListColumns = TSettingsRecord().fileListColumns;
}
} // namespace

// The prompter is held by reference, since an abstract class cannot be stored by value, and must
// outlive this object.
SettingsFile::SettingsFile(const QString &dataFolder, Prompter &prompter, SecretStore &secrets)
    : m_dataFolder(withTrailingSlash(dataFolder)), m_prompter(prompter), m_secrets(secrets) {}

// Plain joining is enough because the constructor has closed a non-empty folder with "/".
QString SettingsFile::path() const {
    return m_dataFolder + fileName();
}

bool SettingsFile::isReadOnly() const {
    // A file that does not exist is not read-only; otherwise the first save could never create it.
    const QString file = path();
    if (!QFile::exists(file))
        return false;
    // The owner's write bit is the mark a user sets. Checked besides isWritable() because
    // root may write any file, so isWritable() alone would never see the mark there.
    return !(QFile::permissions(file) & QFileDevice::WriteOwner) || !QFileInfo(file).isWritable();
}

// Asks and reports nothing, and writes nothing: whatever cannot be read comes back as the default,
// such as an empty text or false.
EarlySettings SettingsFile::readEarly() const {
    IniFile ini;
    ini.load(path());
    EarlySettings early;
    IniKeyReader reader(ini);
    visitGenres(reader, early.userGenres);
    // A stored folder that has since vanished gives an empty text, the same as a key that was
    // never written, so the caller needs just one test.
    const auto usable = [&](const QString &key) {
        const QString folder = withTrailingSlash(ini.readString(secOrdner, key));
        return folderExists(folder) ? folder : QString();
    };
    early.toPlugins = usable(keyToPlugins);
    early.toMyMusic = usable(keyToMyMusic);
    early.noHtmlHelp12 = ini.readBool(secShowMessages, keyNoHtmlHelp12, false);
    return early;
}

// The order matters: defaults first, then the file over them, then the rules, then the password
// and the playlist folder, and last the question about damage. The folder record is filled in
// place, while the settings are returned.
TSettingsRecord SettingsFile::load(TOrdnerVerwaltung &ordner, const SettingsEnvironment &env) {
    TSettingsRecord rec = TSettingsRecord::defaults(env.screenSize, env.fileListTop);
    IniFile ini;
    // Kept for the damage question near the end; until then the start goes on with whatever the
    // load left in memory.
    const bool tooLarge = ini.load(path()) == IniFile::LoadStatus::TooLarge;

    // A reset asked for in the previous run: start over with every default.
    if (ini.readBool(secIniError, keyIniError, false)) {
        // The cleared mark is saved before the file is removed. Should the removal fail, the next
        // start does not find the mark again and reset a second time.
        ini.writeBool(secIniError, keyIniError, false);
        ini.save(path());
        QFile::remove(path());
        // Empties the copy in memory as well, or this run would still take its settings from the
        // file just removed.
        ini.clear();
        m_prompter.showInfo(QStringLiteral("Zelvanore.ini wurde zurückgesetzt!"));
    }

    setFolderDefaults(ordner, m_dataFolder);
    QString passwordInFile;
    IniKeyReader reader(ini);
    visitSettings(reader, rec, ordner, passwordInFile);
    // Has to follow the complete visit, because several rules compare values from different
    // sections, such as the chosen server and the length of the server list.
    applyLoadingRules(rec, ordner, env.cdDriveCount);

    // The keyring answers through an event loop, where a session's signal may end the
    // start before anything counts as loaded; the playlist folder is made after it, so a
    // new folder means settings that were read to the end.
    if (!passwordInFile.isEmpty()) {
        // A password older versions kept in the file moves to the keyring.
        rec.proxy.password = ProxyScrambler::decode(passwordInFile, rec.proxy.proxyUsername);
        storeProxyPassword(rec.proxy.password);
        // With the key emptied, the next start takes the other branch and asks the keyring. On a
        // read-only file the write is refused, so the move is repeated at each start until the
        // file can be written.
        writeSingle(secProxy, keyProxyPassword, QString());
    } else {
        // A failed read is not reported and leaves the record's password as it was; the notice
        // about a missing keyring comes when a password is to be stored.
        const SecretStore::ReadResult stored = m_secrets.read(proxyPasswordKey());
        if (stored.status == SecretStore::Status::Ok)
            rec.proxy.password = stored.value;
    }

    if (!ordner.playlistFolder.isEmpty() && !folderExists(ordner.playlistFolder) &&
        !QDir().mkpath(ordner.playlistFolder))
        m_prompter.showError(
            QStringLiteral("Kann Ordner %1 nicht anlegen!").arg(ordner.playlistFolder));
    if (!folderExists(ordner.playlistFolder) &&
        (ordner.playlistFolder.isEmpty() || !QDir().mkpath(ordner.playlistFolder)))
        m_prompter.showError(QStringLiteral("Playlist-Ordner kann nicht erstellt werden!"));
    // The text field starts out equal to the folder in use, so a later save can tell from any
    // difference that the user changed it.
    rec.ordner.myMusicField = ordner.myMusicFolder;

    // These numbers stand for choices out of short fixed lists, so one outside its list is taken
    // as a sign that the file as a whole is damaged.
    if (tooLarge || !inRange(rec.editWindowExtra.editorWriteTagFormat, 0, 5) ||
        !inRange(rec.editWindowExtra.editorButtonCopyToFilenameAs, 0, 4) ||
        !inRange(rec.options.toolbarViewAs, 0, 4) || !inRange(rec.window.show, 0, 2)) {
        // Set before the question, because Yes writes to the file at once and readForWrite() must
        // already know to make the backup first.
        m_readWithErrors = true;
        if (m_prompter.askYesNo(damagedQuestion)) {
            writeIniErrorDelOnRun(true);
            rec.iniErrorDelOnRun = true;
        }
    }

    // The visitor does not name these two values, so save() cannot overwrite them with an older
    // state from the record. Each has its own write method instead.
    rec.autoUpdate.lastUpdateCheck = ini.readDate(secAutoUpdate, keyLastUpdateCheck);
    rec.noHtmlHelp12 = ini.readBool(secShowMessages, keyNoHtmlHelp12, false);
    return rec;
}

// Answers ReadOnly before anything is touched: no password is stored and the file list hook does
// not run. In the other two outcomes both happen, even when the ini file itself could not be
// written.
SettingsFile::SaveResult SettingsFile::save(const TSettingsRecord &rec,
                                            const TOrdnerVerwaltung &ordner,
                                            const SaveFileListHook &saveFileList) {
    if (isReadOnly()) {
        m_prompter.showError(
            QStringLiteral("Zelvanore.ini ist Schreibgeschützt. Speichern ist nicht möglich!"));
        return SaveResult::ReadOnly;
    }

    IniFile ini;
    QString reason;
    const bool readable = readForWrite(ini, &reason);

    // Copies, because the visitor is shared with reading and takes its arguments as changeable
    // references.
    TSettingsRecord stored = rec;
    TOrdnerVerwaltung folders = ordner;
    QString noPassword; // the password itself is in the keyring
    IniKeyWriter writer(ini);
    visitSettings(writer, stored, folders, noPassword);
    // Does not depend on the file: the password reaches the keyring even when writing the ini file
    // fails.
    storeProxyPassword(rec.proxy.password);

    SaveResult result = SaveResult::Saved;
    if (!readable) {
        // Writing over a file that could not be read would lose its other sections.
        result = SaveResult::Failed;
    } else if (!ini.save(path(), &reason)) {
        result = SaveResult::Failed;
    }
    // The reason comes from whichever step failed, the reading before the write or the write
    // itself.
    if (result == SaveResult::Failed)
        m_prompter.showError(QStringLiteral("Zelvanore.ini kann nicht gespeichert werden!\r") +
                             reason);
    if (saveFileList)
        saveFileList();
    return result;
}

// Changes one key and keeps the rest by loading the file, setting the value and saving it again.
// It shows no message on failure; the caller gets false and decides.
bool SettingsFile::writeSingle(const QString &section, const QString &key, const QString &value) {
    if (isReadOnly())
        return false;
    IniFile ini;
    if (!readForWrite(ini, nullptr))
        return false;
    ini.writeString(section, key, value);
    return ini.save(path());
}

// Reads the file as it is before a write. A file read with errors at start-up is copied to
// the backup once before the first write goes over it; a file too large to read starts
// over from an empty one, its bytes kept in that copy.
bool SettingsFile::readForWrite(IniFile &ini, QString *reason) {
    const IniFile::LoadStatus status = ini.load(path());
    if (status == IniFile::LoadStatus::Unreadable) {
        // Callers that show no message pass null for the reason.
        if (reason)
            *reason = QStringLiteral("Die Datei kann nicht gelesen werden.");
        return false;
    }
    // One copy per object is enough, and a second would do harm: after the first write the file no
    // longer holds the damaged content, and copying it again would replace the bytes worth
    // keeping.
    if ((m_readWithErrors || status == IniFile::LoadStatus::TooLarge) && !m_backupKept &&
        QFile::exists(path())) {
        const QString backup = path() + backupSuffix();
        // QFile::copy() never overwrites, so a backup from an earlier run has to go first.
        QFile::remove(backup);
        if (!QFile::copy(path(), backup)) {
            if (reason)
                *reason = QStringLiteral("Die Sicherungskopie \"%1\" kann nicht angelegt werden.")
                              .arg(backup);
            // Without the copy the write is refused, so the damaged file stays as it is.
            return false;
        }
        // Set after the copy has succeeded, so a failed attempt is made again at the next write.
        m_backupKept = true;
    }
    return true;
}

bool SettingsFile::writeNoHtmlHelp12(bool value) {
    return writeSingle(secShowMessages, keyNoHtmlHelp12,
                       value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Reads the file anew on each call, so it also sees a date written since load().
QDate SettingsFile::readLastUpdateCheck() const {
    IniFile ini;
    ini.load(path());
    return ini.readDate(secAutoUpdate, keyLastUpdateCheck);
}

// An invalid date turns into an empty text, which is then stored in place of the old date.
bool SettingsFile::writeLastUpdateCheck(const QDate &date) {
    return writeSingle(secAutoUpdate, keyLastUpdateCheck,
                       date.toString(QStringLiteral("dd.MM.yyyy")));
}

// With true the next load() throws the file away and starts from the defaults; load() takes the
// mark back itself.
bool SettingsFile::writeIniErrorDelOnRun(bool value) {
    return writeSingle(secIniError, keyIniError, value ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace {
// This section is unknown to the visitor. It survives a save() because that starts from the file's
// present content.
const QString secRename = QStringLiteral("Rename");
// More patterns than any drop-down holds mean a damaged count.
constexpr int maxRenamePatterns = 1000;
} // namespace

// The count is forced into 0 to 1000: -3 reads nothing and 5000 reads 1000 keys. Empty or missing
// patterns are skipped, so the result can be shorter than the count: with a count of 3 and an
// empty "String1" two patterns come back, in their stored order.
QStringList SettingsFile::readRenamePatterns() const {
    IniFile ini;
    ini.load(path());
    const int count =
        qBound(0, ini.readInteger(secRename, QStringLiteral("Count"), 0), maxRenamePatterns);
    QStringList patterns;
    for (int i = 0; i < count; ++i) {
        const QString pattern = ini.readString(secRename, QStringLiteral("String%1").arg(i));
        if (!pattern.isEmpty())
            patterns << pattern;
    }
    return patterns;
}

bool SettingsFile::writeRenamePatterns(const QStringList &patterns) {
    if (isReadOnly())
        return false;
    IniFile ini;
    if (!readForWrite(ini, nullptr))
        return false;
    // Keys of a longer earlier list go with the section.
    ini.eraseSection(secRename);
    // An empty list still writes a count of 0. Empty patterns keep their number here and are
    // dropped on reading.
    ini.writeInteger(secRename, QStringLiteral("Count"), int(patterns.size()));
    for (int i = 0; i < patterns.size(); ++i)
        ini.writeString(secRename, QStringLiteral("String%1").arg(i), patterns.at(i));
    return ini.save(path());
}

namespace {
const QString secMp3ValFix = QStringLiteral("MP3VALFix");
const QString keyAutoCheck = QStringLiteral("AutoCheck");
const QString keyAutoDeleteOK = QStringLiteral("AutoDeleteOK");
const QString keyDeleteBAKFiles = QStringLiteral("DeleteBAKFiles");
} // namespace

// Every option is off unless the file turns it on, which also holds when there is no file.
TSettingsRecord::Mp3ValFix SettingsFile::readMp3ValFix() const {
    IniFile ini;
    ini.load(path());
    TSettingsRecord::Mp3ValFix options;
    options.autoCheck = ini.readBool(secMp3ValFix, keyAutoCheck, false);
    options.autoDeleteOK = ini.readBool(secMp3ValFix, keyAutoDeleteOK, false);
    options.deleteBAKFiles = ini.readBool(secMp3ValFix, keyDeleteBAKFiles, false);
    return options;
}

// Sets the three keys one by one without erasing the section, so other keys in it stay. False
// means that nothing was saved, and no message is shown.
bool SettingsFile::writeMp3ValFix(const TSettingsRecord::Mp3ValFix &options) {
    if (isReadOnly())
        return false;
    IniFile ini;
    if (!readForWrite(ini, nullptr))
        return false;
    ini.writeBool(secMp3ValFix, keyAutoCheck, options.autoCheck);
    ini.writeBool(secMp3ValFix, keyAutoDeleteOK, options.autoDeleteOK);
    ini.writeBool(secMp3ValFix, keyDeleteBAKFiles, options.deleteBAKFiles);
    return ini.save(path());
}

// An empty password removes the entry instead of storing an empty one, so clearing the field also
// clears the keyring. The outcome of the removal is not looked at.
void SettingsFile::storeProxyPassword(const QString &password) {
    if (password.isEmpty()) {
        m_secrets.remove(proxyPasswordKey());
        return;
    }
    // When this fails the password is still in the settings record, so it works until the program
    // ends; the notice says the same.
    const SecretStore::Status status = m_secrets.write(proxyPasswordKey(), password);
    if (status != SecretStore::Status::Ok)
        tellNoKeyringOnce();
}

void SettingsFile::tellNoKeyringOnce() {
    if (m_toldNoKeyring)
        return;
    // Set before the box is shown, so a call that arrives while it is open returns at once instead
    // of opening another.
    m_toldNoKeyring = true;
    m_prompter.showInfo(QStringLiteral(
        "Kein Schlüsselbund erreichbar: Das Proxy-Passwort wird nur bis zum Programmende "
        "behalten."));
}
