#include "core/settingsfile.h"

#include "core/inifile.h"
#include "core/prompter.h"
#include "core/proxyscrambler.h"
#include "outside/secretstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {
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
const QString secProxy = QStringLiteral("Proxy");
const QString secWindow = QStringLiteral("Window");
const QString secColumns = QStringLiteral("FileListColumns");
const QString secLastOpen = QStringLiteral("LastOpenPlayList");
const QString secTools = QStringLiteral("Tools");
const QString secFavorites = QStringLiteral("PlayList Favorites");
const QString secGenres = QStringLiteral("UserDefGenre");
const QString secShowMessages = QStringLiteral("ShowMessages");
const QString secIniError = QStringLiteral("INIErrorDelOnRun");

// How an unused slot of the Tools menu is stored.
const QString emptyToolSlot = QStringLiteral("<||>");

// Counts in the file are not trusted beyond these.
constexpr int maxGenres = 1000;
constexpr int maxSections = 100;

const QString damagedQuestion = QStringLiteral(
    "Ein Fehler wurde in der Zelvanore.ini festgestellt!\rUm einen stabilen Ablauf zu "
    "garantieren, sollte die Ini-Datei\rgelöscht und Zelvanore jetzt beendet werden!\r\rAlle "
    "Einstellungen gehen verloren! INI beim nächsten Start zurücksetzten?");

bool folderExists(const QString &path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// Reading and writing one section, with the record's current values as defaults.
class SectionReader {
public:
    SectionReader(const IniFile &ini, const QString &section) : m_ini(ini), m_section(section) {}
    void get(const QString &key, bool &field) const {
        field = m_ini.readBool(m_section, key, field);
    }
    void get(const QString &key, int &field) const {
        field = m_ini.readInteger(m_section, key, field);
    }
    void get(const QString &key, QString &field) const {
        field = m_ini.readString(m_section, key, field);
    }

private:
    const IniFile &m_ini;
    const QString m_section;
};

class SectionWriter {
public:
    SectionWriter(IniFile &ini, const QString &section) : m_ini(ini), m_section(section) {}
    void put(const QString &key, bool value) { m_ini.writeBool(m_section, key, value); }
    void put(const QString &key, int value) { m_ini.writeInteger(m_section, key, value); }
    void put(const QString &key, const QString &value) { m_ini.writeString(m_section, key, value); }

private:
    IniFile &m_ini;
    const QString m_section;
};

enum class PanelKind { EditWindow, Other };

void readPanel(const IniFile &ini, const QString &section, PanelKind kind, DockPlacement &p) {
    const SectionReader r(ini, section);
    r.get(QStringLiteral("Show"), p.show);
    r.get(QStringLiteral("DockedPos"), p.dockedPos);
    // The tag editor falls back to the left dock; the other panels to the nearer side.
    if (p.dockedPos < DockPlacement::Left)
        p.dockedPos = DockPlacement::Left;
    else if (p.dockedPos > DockPlacement::Bottom)
        p.dockedPos = kind == PanelKind::EditWindow ? DockPlacement::Left : DockPlacement::Right;
    r.get(QStringLiteral("DockedWidth"), p.dockedWidth);
    r.get(QStringLiteral("DockedHeigth"), p.dockedHeigth);
    r.get(QStringLiteral("DockedSHeigth"), p.dockedSHeigth);
    r.get(QStringLiteral("DockedSWidth"), p.dockedSWidth);
    r.get(QStringLiteral("DockedPosinDock"), p.dockedPosInDock);
    r.get(QStringLiteral("UnDockPosX"), p.unDockPosX);
    r.get(QStringLiteral("UnDockPosY"), p.unDockPosY);
    r.get(QStringLiteral("UnDockHeight"), p.unDockHeight);
    r.get(QStringLiteral("UnDockWidth"), p.unDockWidth);
    r.get(QStringLiteral("Docked"), p.floating);
}

void writePanel(IniFile &ini, const QString &section, const DockPlacement &p) {
    SectionWriter w(ini, section);
    w.put(QStringLiteral("Show"), p.show);
    // A floating panel sits in no dock; the dock it last sat in stays in the file.
    if (!p.floating && inRange(p.dockedPos, DockPlacement::Left, DockPlacement::Bottom))
        w.put(QStringLiteral("DockedPos"), p.dockedPos);
    w.put(QStringLiteral("DockedWidth"), p.dockedWidth);
    w.put(QStringLiteral("DockedHeigth"), p.dockedHeigth);
    w.put(QStringLiteral("DockedSHeigth"), p.dockedSHeigth);
    w.put(QStringLiteral("DockedSWidth"), p.dockedSWidth);
    w.put(QStringLiteral("DockedPosinDock"), p.dockedPosInDock);
    w.put(QStringLiteral("UnDockPosX"), p.unDockPosX);
    w.put(QStringLiteral("UnDockPosY"), p.unDockPosY);
    w.put(QStringLiteral("UnDockHeight"), p.unDockHeight);
    w.put(QStringLiteral("UnDockWidth"), p.unDockWidth);
    w.put(QStringLiteral("Docked"), p.floating);
}

// `Count` and the numbered keys after it; missing or empty entries are skipped.
QStringList readCountedList(const IniFile &ini, const QString &section, const QString &prefix,
                            int limit) {
    const int count = std::clamp(ini.readInteger(section, QStringLiteral("Count"), 0), 0, limit);
    QStringList list;
    for (int i = 1; i <= count; ++i) {
        const QString value = ini.readString(section, prefix + QString::number(i));
        if (!value.isEmpty())
            list << value;
    }
    return list;
}

QStringList readGenres(const IniFile &ini) {
    return readCountedList(ini, secGenres, QStringLiteral("G"), maxGenres);
}

void readOptions(const IniFile &ini, TSettingsRecord::Options &o, TOrdnerVerwaltung &ordner,
                 int cdDriveCount) {
    const SectionReader r(ini, secOptions);
    r.get(QStringLiteral("MenuAlphaBlendingEnabled"), o.menuAlphaBlendingEnabled);
    if (o.menuAlphaBlendingEnabled)
        r.get(QStringLiteral("MenuAlphaBlendinginProz"), o.menuAlphaBlendinginProz);
    r.get(QStringLiteral("FileListResort"), o.fileListResort);
    r.get(QStringLiteral("FileListLastSortCol"), o.fileListLastSortCol);
    r.get(QStringLiteral("FileListSortAscending"), o.fileListSortAscending);
    r.get(QStringLiteral("DirectRipandEncode"), o.directRipandEncode);
    r.get(QStringLiteral("EraseFilesAfterEncode"), o.eraseFilesAfterEncode);
    r.get(QStringLiteral("ToSaveNoUse"), o.toSaveNoUse);
    r.get(QStringLiteral("EraseList"), o.eraseList);
    r.get(QStringLiteral("ToolbarViewAs"), o.toolbarViewAs);
    r.get(QStringLiteral("NodeAutoExpand"), o.nodeAutoExpand);
    r.get(QStringLiteral("Protokoll"), o.protokoll);
    r.get(QStringLiteral("Language"), o.language);
    r.get(QStringLiteral("ViewIconsinFilelist"), o.viewIconsinFilelist);
    r.get(QStringLiteral("SysTray"), o.sysTray);
    r.get(QStringLiteral("LamePrio"), o.lamePrio);
    r.get(QStringLiteral("AutoProfil"), o.autoProfil);
    r.get(QStringLiteral("SearchSubOrdner"), o.searchSubOrdner);
    r.get(QStringLiteral("AfterRipWork"), o.afterRipWork);
    if (o.afterRipWork == 0 && o.directRipandEncode)
        o.afterRipWork = 2;
    r.get(QStringLiteral("GridLine"), o.gridLine);
    r.get(QStringLiteral("Statusbar"), o.statusbar);
    r.get(QStringLiteral("DelButtonFileListQuestionOnOff"), o.delButtonFileListQuestionOnOff);
    r.get(QStringLiteral("CodeFilesLoad"), o.codeFilesLoad);
    r.get(QStringLiteral("OpenIgnoreNoFindFiles"), o.openIgnoreNoFindFiles);
    r.get(QStringLiteral("PlayerMode"), o.playerMode);
    r.get(QStringLiteral("RandomPlay"), o.randomPlay);
    r.get(QStringLiteral("RepeatPlay"), o.repeatPlay);
    r.get(QStringLiteral("LastSongShuteDown"), o.lastSongShuteDown);
    r.get(QStringLiteral("FileListonRunLoad"), o.fileListonRunLoad);
    r.get(QStringLiteral("SaveID3TagV1"), o.saveID3TagV1);
    r.get(QStringLiteral("SaveID3TagV2"), o.saveID3TagV2);
    r.get(QStringLiteral("CDROMNum"), o.cdromNum);
    if (o.cdromNum < 0 && cdDriveCount > 0)
        o.cdromNum = 0;
    ordner.ripFolder = withTrailingSlash(
        ini.readString(secOrdner, QStringLiteral("RippToSave"), ordner.myMusicFolder));
    r.get(QStringLiteral("RipSubOrdner"), o.ripSubOrdner);
    r.get(QStringLiteral("CreateRipSubOrdner"), o.createRipSubOrdner);
    r.get(QStringLiteral("RipOrdnerSyncToEncode"), o.ripOrdnerSyncToEncode);
    r.get(QStringLiteral("RipCDToOneFile"), o.ripCDToOneFile);
    r.get(QStringLiteral("RipCDNoGap"), o.ripCDNoGap);
    r.get(QStringLiteral("RipAutoCreatePlayList"), o.ripAutoCreatePlayList);
    r.get(QStringLiteral("CDROMEjectAfterRip"), o.cdromEjectAfterRip);
    r.get(QStringLiteral("CDROMMarkAll"), o.cdromMarkAll);
    r.get(QStringLiteral("FilenameWithUnderline"), o.filenameWithUnderline);
    r.get(QStringLiteral("CheckforCDText"), o.checkforCDText);
    r.get(QStringLiteral("EnabledBeginCut"), o.enabledBeginCut);
    r.get(QStringLiteral("BeginCutSek"), o.beginCutSek);
    r.get(QStringLiteral("EnabledEndCut"), o.enabledEndCut);
    r.get(QStringLiteral("EndCutSek"), o.endCutSek);
    r.get(QStringLiteral("CDErrorAutoSpeed"), o.cdErrorAutoSpeed);
    r.get(QStringLiteral("CDErrorReady"), o.cdErrorReady);
    r.get(QStringLiteral("CDErrorReadCount"), o.cdErrorReadCount);
    r.get(QStringLiteral("ShowIconPlayInfoPopUp"), o.showIconPlayInfoPopUp);
    r.get(QStringLiteral("ConnectHold"), o.connectHold);
    r.get(QStringLiteral("SavePlaylistwithRelativePath"), o.savePlaylistwithRelativePath);
    r.get(QStringLiteral("QuickLoadBoxWidth"), o.quickLoadBoxWidth);
    r.get(QStringLiteral("QuitAfterRunoverShell"), o.quitAfterRunoverShell);
}

void writeOptions(IniFile &ini, const TSettingsRecord::Options &o,
                  const TOrdnerVerwaltung &ordner) {
    SectionWriter w(ini, secOptions);
    w.put(QStringLiteral("FileListResort"), o.fileListResort);
    w.put(QStringLiteral("FileListLastSortCol"), o.fileListLastSortCol);
    w.put(QStringLiteral("FileListSortAscending"), o.fileListSortAscending);
    w.put(QStringLiteral("DirectRipandEncode"), o.directRipandEncode);
    w.put(QStringLiteral("EraseFilesAfterEncode"), o.eraseFilesAfterEncode);
    w.put(QStringLiteral("ToSaveNoUse"), o.toSaveNoUse);
    w.put(QStringLiteral("EraseList"), o.eraseList);
    w.put(QStringLiteral("ToolbarViewAs"), o.toolbarViewAs);
    w.put(QStringLiteral("NodeAutoExpand"), o.nodeAutoExpand);
    w.put(QStringLiteral("ViewIconsinFilelist"), o.viewIconsinFilelist);
    w.put(QStringLiteral("SysTray"), o.sysTray);
    w.put(QStringLiteral("Protokoll"), o.protokoll);
    w.put(QStringLiteral("Language"), o.language);
    w.put(QStringLiteral("LamePrio"), o.lamePrio);
    w.put(QStringLiteral("AutoProfil"), o.autoProfil);
    w.put(QStringLiteral("SearchSubOrdner"), o.searchSubOrdner);
    w.put(QStringLiteral("AfterRipWork"), o.afterRipWork);
    w.put(QStringLiteral("GridLine"), o.gridLine);
    w.put(QStringLiteral("Statusbar"), o.statusbar);
    w.put(QStringLiteral("DelButtonFileListQuestionOnOff"), o.delButtonFileListQuestionOnOff);
    w.put(QStringLiteral("CodeFilesLoad"), o.codeFilesLoad);
    w.put(QStringLiteral("OpenIgnoreNoFindFiles"), o.openIgnoreNoFindFiles);
    w.put(QStringLiteral("PlayerMode"), o.playerMode);
    w.put(QStringLiteral("RandomPlay"), o.randomPlay);
    w.put(QStringLiteral("RepeatPlay"), o.repeatPlay);
    w.put(QStringLiteral("LastSongShuteDown"), o.lastSongShuteDown);
    w.put(QStringLiteral("SaveID3TagV1"), o.saveID3TagV1);
    w.put(QStringLiteral("SaveID3TagV2"), o.saveID3TagV2);
    w.put(QStringLiteral("MenuAlphaBlendingEnabled"), o.menuAlphaBlendingEnabled);
    w.put(QStringLiteral("MenuAlphaBlendinginProz"), o.menuAlphaBlendinginProz);
    w.put(QStringLiteral("FileListonRunLoad"), o.fileListonRunLoad);
    w.put(QStringLiteral("CDROMNum"), o.cdromNum);
    ini.writeString(secOrdner, QStringLiteral("RippToSave"), ordner.ripFolder);
    w.put(QStringLiteral("RipSubOrdner"), o.ripSubOrdner);
    w.put(QStringLiteral("CreateRipSubOrdner"), o.createRipSubOrdner);
    w.put(QStringLiteral("RipOrdnerSyncToEncode"), o.ripOrdnerSyncToEncode);
    w.put(QStringLiteral("RipCDToOneFile"), o.ripCDToOneFile);
    w.put(QStringLiteral("RipCDNoGap"), o.ripCDNoGap);
    w.put(QStringLiteral("RipAutoCreatePlayList"), o.ripAutoCreatePlayList);
    w.put(QStringLiteral("CDROMEjectAfterRip"), o.cdromEjectAfterRip);
    w.put(QStringLiteral("CDROMMarkAll"), o.cdromMarkAll);
    w.put(QStringLiteral("FilenameWithUnderline"), o.filenameWithUnderline);
    w.put(QStringLiteral("CheckforCDText"), o.checkforCDText);
    w.put(QStringLiteral("EnabledBeginCut"), o.enabledBeginCut);
    w.put(QStringLiteral("BeginCutSek"), o.beginCutSek);
    w.put(QStringLiteral("EnabledEndCut"), o.enabledEndCut);
    w.put(QStringLiteral("EndCutSek"), o.endCutSek);
    w.put(QStringLiteral("CDErrorAutoSpeed"), o.cdErrorAutoSpeed);
    w.put(QStringLiteral("CDErrorReady"), o.cdErrorReady);
    w.put(QStringLiteral("CDErrorReadCount"), o.cdErrorReadCount);
    w.put(QStringLiteral("ShowIconPlayInfoPopUp"), o.showIconPlayInfoPopUp);
    w.put(QStringLiteral("ConnectHold"), o.connectHold);
    w.put(QStringLiteral("SavePlaylistwithRelativePath"), o.savePlaylistwithRelativePath);
    w.put(QStringLiteral("QuickLoadBoxWidth"), o.quickLoadBoxWidth);
    w.put(QStringLiteral("QuitAfterRunoverShell"), o.quitAfterRunoverShell);
}

void readFreeDB(const IniFile &ini, TSettingsRecord::FreeDB &f, TOrdnerVerwaltung &ordner) {
    const SectionReader r(ini, secFreeDB);
    r.get(QStringLiteral("EmailAdress"), f.emailAdress);
    r.get(QStringLiteral("CreateSongName"), f.createSongName);
    ordner.localFreeDBFolder =
        withTrailingSlash(ini.readString(secFreeDB, QStringLiteral("LocalOrdner")));
    r.get(QStringLiteral("LocalFreeDBEnabled"), f.localFreeDBEnabled);
    if (ordner.localFreeDBFolder.isEmpty())
        f.localFreeDBEnabled = false;
    r.get(QStringLiteral("UseWinFreeDB"), f.useWinFreeDB);
    r.get(QStringLiteral("UseUnixFreeDB"), f.useUnixFreeDB);
    r.get(QStringLiteral("FreeDBIndexCreate"), f.freeDBIndexCreate);
    r.get(QStringLiteral("FreeDBIntensivDiff"), f.freeDBIntensivDiff);
    r.get(QStringLiteral("AutoReadLokalFreeDB"), f.autoReadLokalFreeDB);
    r.get(QStringLiteral("AutoReadOnlineFreeDB"), f.autoReadOnlineFreeDB);

    // A stored list replaces the built-in one; it ends at the first gap.
    if (ini.contains(secFreeDBServer, QStringLiteral("Server1"))) {
        f.servers.clear();
        for (int n = 1; n <= TSettingsRecord::maxFreeDBServers; ++n) {
            const QString entry =
                ini.readString(secFreeDBServer, QStringLiteral("Server") + QString::number(n));
            if (entry.isEmpty())
                break;
            f.servers << entry;
        }
    }
    r.get(QStringLiteral("Server"), f.server);
    if (!inRange(f.server, 0, int(f.servers.size()) - 1))
        f.server = -1;
    r.get(QStringLiteral("SaveFreeDBCall"), f.saveFreeDBCall);
    r.get(QStringLiteral("SwichtNwithZero"), f.swichtNwithZero);
    r.get(QStringLiteral("RandomFreeDBServer"), f.randomFreeDBServer);
}

void writeFreeDB(IniFile &ini, const TSettingsRecord::FreeDB &f, const TOrdnerVerwaltung &ordner) {
    SectionWriter w(ini, secFreeDB);
    w.put(QStringLiteral("EmailAdress"), f.emailAdress);
    w.put(QStringLiteral("CreateSongName"), f.createSongName);
    w.put(QStringLiteral("LocalOrdner"), ordner.localFreeDBFolder);
    w.put(QStringLiteral("LocalFreeDBEnabled"), f.localFreeDBEnabled);
    w.put(QStringLiteral("UseWinFreeDB"), f.useWinFreeDB);
    w.put(QStringLiteral("UseUnixFreeDB"), f.useUnixFreeDB);
    w.put(QStringLiteral("FreeDBIndexCreate"), f.freeDBIndexCreate);
    w.put(QStringLiteral("FreeDBIntensivDiff"), f.freeDBIntensivDiff);
    w.put(QStringLiteral("AutoReadLokalFreeDB"), f.autoReadLokalFreeDB);
    w.put(QStringLiteral("AutoReadOnlineFreeDB"), f.autoReadOnlineFreeDB);
    w.put(QStringLiteral("Server"), f.server);
    w.put(QStringLiteral("SaveFreeDBCall"), f.saveFreeDBCall);
    w.put(QStringLiteral("SwichtNwithZero"), f.swichtNwithZero);
    w.put(QStringLiteral("RandomFreeDBServer"), f.randomFreeDBServer);

    const int count = std::min(int(f.servers.size()), TSettingsRecord::maxFreeDBServers);
    for (int n = 1; n <= TSettingsRecord::maxFreeDBServers; ++n) {
        const QString key = QStringLiteral("Server") + QString::number(n);
        if (n <= count)
            ini.writeString(secFreeDBServer, key, f.servers[n - 1]);
        else
            ini.deleteKey(secFreeDBServer, key);
    }
}

std::array<int, TSettingsRecord::columnCount> readColumns(const IniFile &ini) {
    std::array<int, TSettingsRecord::columnCount> order{};
    std::array<bool, TSettingsRecord::columnCount> seen{};
    for (int i = 0; i < TSettingsRecord::columnCount; ++i) {
        order[i] = ini.readInteger(secColumns, QStringLiteral("Col") + QString::number(i), i);
        // An order that is not a permutation of the columns would lose a column.
        if (!inRange(order[i], 0, TSettingsRecord::columnCount - 1) || seen[order[i]])
            return TSettingsRecord().fileListColumns;
        seen[order[i]] = true;
    }
    return order;
}
} // namespace

SettingsFile::SettingsFile(const QString &dataFolder, Prompter &prompter, SecretStore &secrets)
    : m_dataFolder(withTrailingSlash(dataFolder)), m_prompter(prompter), m_secrets(secrets) {}

QString SettingsFile::path() const {
    return m_dataFolder + fileName();
}

bool SettingsFile::isReadOnly() const {
    const QString file = path();
    if (!QFile::exists(file))
        return false;
    // The owner's write bit is the mark a user sets. Checked besides isWritable() because
    // root may write any file, so isWritable() alone would never see the mark there.
    return !(QFile::permissions(file) & QFileDevice::WriteOwner) || !QFileInfo(file).isWritable();
}

EarlySettings SettingsFile::readEarly() const {
    IniFile ini;
    ini.load(path());
    EarlySettings early;
    early.userGenres = readGenres(ini);
    const auto usable = [&](const QString &key) {
        const QString folder = withTrailingSlash(ini.readString(secOrdner, key));
        return folderExists(folder) ? folder : QString();
    };
    early.toPlugins = usable(QStringLiteral("ToPlugins"));
    early.toMyMusic = usable(QStringLiteral("ToMyMusic"));
    early.noHtmlHelp12 = ini.readBool(secShowMessages, QStringLiteral("NoHtmlHelp12"), false);
    return early;
}

TSettingsRecord SettingsFile::load(TOrdnerVerwaltung &ordner, const SettingsEnvironment &env) {
    TSettingsRecord rec = TSettingsRecord::defaults(env.screenSize, env.fileListTop);
    IniFile ini;
    ini.load(path());

    // A reset asked for in the previous run: start over with every default.
    if (ini.readBool(secIniError, QStringLiteral("Error"), false)) {
        ini.writeBool(secIniError, QStringLiteral("Error"), false);
        ini.save(path());
        QFile::remove(path());
        ini.clear();
        m_prompter.showInfo(QStringLiteral("Zelvanore.ini wurde zurückgesetzt!"));
    }

    ordner.encodeFolder = withTrailingSlash(
        ini.readString(secOrdner, QStringLiteral("ToEncode"), ordner.myMusicFolder));
    ordner.lastOpenFolder = withTrailingSlash(
        ini.readString(secOrdner, QStringLiteral("LastOpenPath"), ordner.myMusicFolder));
    ordner.playlistFolder = withTrailingSlash(ini.readString(
        secOrdner, QStringLiteral("PlayListPath"), m_dataFolder + QStringLiteral("Playlist/")));
    if (!ordner.playlistFolder.isEmpty() && !folderExists(ordner.playlistFolder) &&
        !QDir().mkpath(ordner.playlistFolder))
        m_prompter.showError(
            QStringLiteral("Kann Ordner %1 nicht anlegen!").arg(ordner.playlistFolder));
    ordner.lastPlaylistFolder = withTrailingSlash(
        ini.readString(secOrdner, QStringLiteral("LastPlayListPath"), ordner.playlistFolder));
    if (!folderExists(ordner.playlistFolder) &&
        (ordner.playlistFolder.isEmpty() || !QDir().mkpath(ordner.playlistFolder)))
        m_prompter.showError(QStringLiteral("Playlist-Ordner kann nicht erstellt werden!"));
    rec.ordner.myMusicField = ordner.myMusicFolder;

    ordner.autoProfile = ini.readString(secProfile, QStringLiteral("AutoProfilToLoad"));
    ordner.quickEncodeProfile =
        ini.readString(secProfile, QStringLiteral("ProfilToShellQuickEncode"));

    readOptions(ini, rec.options, ordner, env.cdDriveCount);

    SectionReader(ini, secAutoUpdate)
        .get(QStringLiteral("AutoUpdateMode"), rec.autoUpdate.autoUpdateMode);
    rec.autoUpdate.lastUpdateCheck = ini.readDate(secAutoUpdate, QStringLiteral("LastUpdateCheck"));
    SectionReader(ini, secPlayListOptionen)
        .get(QStringLiteral("CopyMP3CreateDirNameSwitches"), rec.copyMP3CreateDirNameSwitches);

    readPanel(ini, secEditWindow, PanelKind::EditWindow, rec.editWindow);
    {
        const SectionReader r(ini, secEditWindow);
        r.get(QStringLiteral("EditorWriteTagFormat"), rec.editWindowExtra.editorWriteTagFormat);
        r.get(QStringLiteral("EditorButtonCopyToFilenameAs"),
              rec.editWindowExtra.editorButtonCopyToFilenameAs);
        r.get(QStringLiteral("EditorCopytoFileNameSeparator"),
              rec.editWindowExtra.editorCopytoFileNameSeparator);
    }
    readPanel(ini, secOptionView, PanelKind::Other, rec.optionView);
    const int sectionCount = std::clamp(
        ini.readInteger(secOptionView, QStringLiteral("SectionCount"), 0), 0, maxSections);
    for (int i = 0; i < sectionCount; ++i)
        rec.optionViewSectionExpanded << ini.readBool(
            secOptionView, QStringLiteral("SectionState") + QString::number(i), false);
    SectionReader(ini, secCover).get(QStringLiteral("AutoCover"), rec.autoCover);
    readPanel(ini, secCoverView, PanelKind::Other, rec.coverView);

    SectionReader(ini, secLame).get(QStringLiteral("Enabled"), rec.lameCommandLine.enabled);
    SectionReader(ini, secLame).get(QStringLiteral("CommandLine"), rec.lameCommandLine.commandLine);

    readFreeDB(ini, rec.freeDB, ordner);

    {
        const SectionReader r(ini, secProxy);
        r.get(QStringLiteral("ProxyEnabled"), rec.proxy.proxyEnabled);
        r.get(QStringLiteral("ProxyUsername"), rec.proxy.proxyUsername);
        const QString legacy = ini.readString(secProxy, QStringLiteral("ProxyPasswort"));
        r.get(QStringLiteral("ProxyServer"), rec.proxy.proxyServer);
        r.get(QStringLiteral("ProxyPort"), rec.proxy.proxyPort);
        if (!legacy.isEmpty()) {
            // A password older versions kept in the file moves to the keyring.
            rec.proxy.password = ProxyScrambler::decode(legacy, rec.proxy.proxyUsername);
            storeProxyPassword(rec.proxy.password);
            writeSingle(secProxy, QStringLiteral("ProxyPasswort"), QString());
        } else {
            const SecretStore::ReadResult stored = m_secrets.read(proxyPasswordKey());
            if (stored.status == SecretStore::Status::Ok)
                rec.proxy.password = stored.value;
        }
    }

    SectionReader(ini, secWindow).get(QStringLiteral("Show"), rec.window.show);
    if (!inRange(rec.editWindowExtra.editorWriteTagFormat, 0, 5) ||
        !inRange(rec.editWindowExtra.editorButtonCopyToFilenameAs, 0, 4) ||
        !inRange(rec.options.toolbarViewAs, 0, 4) || !inRange(rec.window.show, 0, 2)) {
        if (m_prompter.askYesNo(damagedQuestion)) {
            writeIniErrorDelOnRun(true);
            rec.iniErrorDelOnRun = true;
        }
    }

    rec.fileListColumns = readColumns(ini);
    for (int n = 1; n <= TSettingsRecord::maxLastOpenPlayLists; ++n) {
        const QString file =
            ini.readString(secLastOpen, QStringLiteral("File") + QString::number(n));
        if (!file.isEmpty())
            rec.lastOpenPlayLists << file;
    }
    for (int n = 1; n <= TSettingsRecord::toolSlots; ++n) {
        const QString tool = ini.readString(secTools, QStringLiteral("Tool") + QString::number(n));
        rec.tools[n - 1] = tool == emptyToolSlot ? QString() : tool;
    }
    rec.favorites =
        readCountedList(ini, secFavorites, QStringLiteral("Item"), TSettingsRecord::maxFavorites);

    {
        const SectionReader r(ini, secWindow);
        r.get(QStringLiteral("Left"), rec.window.left);
        r.get(QStringLiteral("Width"), rec.window.width);
        r.get(QStringLiteral("Top"), rec.window.top);
        r.get(QStringLiteral("Heigth"), rec.window.heigth);
    }

    if (ordner.ripFolder.isEmpty())
        ordner.ripFolder = ordner.myMusicFolder;

    rec.userGenres = readGenres(ini);
    rec.noHtmlHelp12 = ini.readBool(secShowMessages, QStringLiteral("NoHtmlHelp12"), false);
    return rec;
}

SettingsFile::SaveResult SettingsFile::save(const TSettingsRecord &rec,
                                            const TOrdnerVerwaltung &ordner,
                                            const SaveFileListHook &saveFileList) {
    if (isReadOnly()) {
        m_prompter.showError(
            QStringLiteral("Zelvanore.ini ist Schreibgeschützt. Speichern ist nicht möglich!"));
        return SaveResult::ReadOnly;
    }

    IniFile ini;
    const bool readable = ini.load(path()) != IniFile::LoadStatus::Unreadable;

    SectionWriter ordnerW(ini, secOrdner);
    ordnerW.put(QStringLiteral("ToEncode"), ordner.encodeFolder);
    ordnerW.put(QStringLiteral("LastOpenPath"), ordner.lastOpenFolder);
    ordnerW.put(QStringLiteral("PlayListPath"), ordner.playlistFolder);
    ordnerW.put(QStringLiteral("LastPlayListPath"), ordner.lastPlaylistFolder);
    if (withTrailingSlash(rec.ordner.myMusicField) != ordner.myMusicFolder)
        ordnerW.put(QStringLiteral("ToMyMusic"), withTrailingSlash(rec.ordner.myMusicField));

    SectionWriter(ini, secProfile).put(QStringLiteral("AutoProfilToLoad"), ordner.autoProfile);
    SectionWriter(ini, secProfile)
        .put(QStringLiteral("ProfilToShellQuickEncode"), ordner.quickEncodeProfile);

    writeOptions(ini, rec.options, ordner);

    SectionWriter(ini, secAutoUpdate)
        .put(QStringLiteral("AutoUpdateMode"), rec.autoUpdate.autoUpdateMode);
    SectionWriter(ini, secPlayListOptionen)
        .put(QStringLiteral("CopyMP3CreateDirNameSwitches"), rec.copyMP3CreateDirNameSwitches);

    writePanel(ini, secEditWindow, rec.editWindow);
    {
        SectionWriter w(ini, secEditWindow);
        w.put(QStringLiteral("EditorWriteTagFormat"), rec.editWindowExtra.editorWriteTagFormat);
        w.put(QStringLiteral("EditorButtonCopyToFilenameAs"),
              rec.editWindowExtra.editorButtonCopyToFilenameAs);
        w.put(QStringLiteral("EditorCopytoFileNameSeparator"),
              rec.editWindowExtra.editorCopytoFileNameSeparator);
    }
    writePanel(ini, secOptionView, rec.optionView);
    {
        SectionWriter w(ini, secOptionView);
        w.put(QStringLiteral("SectionCount"), int(rec.optionViewSectionExpanded.size()));
        for (qsizetype i = 0; i < rec.optionViewSectionExpanded.size(); ++i)
            w.put(QStringLiteral("SectionState") + QString::number(i),
                  rec.optionViewSectionExpanded[i] ? 1 : 0);
    }
    SectionWriter(ini, secCover).put(QStringLiteral("AutoCover"), rec.autoCover);
    writePanel(ini, secCoverView, rec.coverView);

    SectionWriter(ini, secLame).put(QStringLiteral("Enabled"), rec.lameCommandLine.enabled);
    SectionWriter(ini, secLame).put(QStringLiteral("CommandLine"), rec.lameCommandLine.commandLine);

    writeFreeDB(ini, rec.freeDB, ordner);

    {
        SectionWriter w(ini, secProxy);
        w.put(QStringLiteral("ProxyEnabled"), rec.proxy.proxyEnabled);
        w.put(QStringLiteral("ProxyUsername"), rec.proxy.proxyUsername);
        // The password itself is in the keyring.
        w.put(QStringLiteral("ProxyPasswort"), QString());
        w.put(QStringLiteral("ProxyServer"), rec.proxy.proxyServer);
        w.put(QStringLiteral("ProxyPort"), rec.proxy.proxyPort);
        storeProxyPassword(rec.proxy.password);
    }

    for (int i = 0; i < TSettingsRecord::columnCount; ++i)
        ini.writeInteger(secColumns, QStringLiteral("Col") + QString::number(i),
                         rec.fileListColumns[i]);
    for (int n = 1; n <= TSettingsRecord::maxLastOpenPlayLists; ++n) {
        const QString key = QStringLiteral("File") + QString::number(n);
        if (n <= rec.lastOpenPlayLists.size())
            ini.writeString(secLastOpen, key, rec.lastOpenPlayLists[n - 1]);
        else
            ini.deleteKey(secLastOpen, key);
    }
    for (int n = 1; n <= TSettingsRecord::toolSlots; ++n) {
        // An unused slot is stored as the bare markers, which read back as unused.
        const QString &tool = rec.tools[n - 1];
        ini.writeString(secTools, QStringLiteral("Tool") + QString::number(n),
                        tool.isEmpty() ? emptyToolSlot : tool);
    }
    ini.writeInteger(secGenres, QStringLiteral("Count"), int(rec.userGenres.size()));
    for (qsizetype i = 0; i < rec.userGenres.size(); ++i)
        ini.writeString(secGenres, QStringLiteral("G") + QString::number(i + 1), rec.userGenres[i]);
    const int favorites = std::min(int(rec.favorites.size()), TSettingsRecord::maxFavorites);
    ini.writeInteger(secFavorites, QStringLiteral("Count"), favorites);
    for (int n = 1; n <= TSettingsRecord::maxFavorites; ++n) {
        const QString key = QStringLiteral("Item") + QString::number(n);
        if (n <= favorites)
            ini.writeString(secFavorites, key, rec.favorites[n - 1]);
        else
            ini.deleteKey(secFavorites, key);
    }
    {
        SectionWriter w(ini, secWindow);
        w.put(QStringLiteral("Show"), rec.window.show);
        w.put(QStringLiteral("Left"), rec.window.left);
        w.put(QStringLiteral("Width"), rec.window.width);
        w.put(QStringLiteral("Top"), rec.window.top);
        w.put(QStringLiteral("Heigth"), rec.window.heigth);
    }

    QString reason;
    SaveResult result = SaveResult::Saved;
    if (!readable) {
        // Writing over a file that could not be read would lose its other sections.
        result = SaveResult::Failed;
        reason = QStringLiteral("Die Datei kann nicht gelesen werden.");
    } else if (!ini.save(path(), &reason)) {
        result = SaveResult::Failed;
    }
    if (result == SaveResult::Failed)
        m_prompter.showError(QStringLiteral("Zelvanore.ini kann nicht gespeichert werden!\r") +
                             reason);
    if (saveFileList)
        saveFileList();
    return result;
}

bool SettingsFile::writeSingle(const QString &section, const QString &key, const QString &value) {
    if (isReadOnly())
        return false;
    IniFile ini;
    if (ini.load(path()) == IniFile::LoadStatus::Unreadable)
        return false;
    ini.writeString(section, key, value);
    return ini.save(path());
}

bool SettingsFile::writeNoHtmlHelp12(bool value) {
    return writeSingle(secShowMessages, QStringLiteral("NoHtmlHelp12"),
                       value ? QStringLiteral("1") : QStringLiteral("0"));
}

QDate SettingsFile::readLastUpdateCheck() const {
    IniFile ini;
    ini.load(path());
    return ini.readDate(secAutoUpdate, QStringLiteral("LastUpdateCheck"));
}

bool SettingsFile::writeLastUpdateCheck(const QDate &date) {
    return writeSingle(secAutoUpdate, QStringLiteral("LastUpdateCheck"),
                       date.toString(QStringLiteral("dd.MM.yyyy")));
}

bool SettingsFile::writeIniErrorDelOnRun(bool value) {
    return writeSingle(secIniError, QStringLiteral("Error"),
                       value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsFile::storeProxyPassword(const QString &password) {
    if (password.isEmpty()) {
        m_secrets.remove(proxyPasswordKey());
        return;
    }
    const SecretStore::Status status = m_secrets.write(proxyPasswordKey(), password);
    if (status != SecretStore::Status::Ok)
        tellNoKeyringOnce();
}

void SettingsFile::tellNoKeyringOnce() {
    if (m_toldNoKeyring)
        return;
    m_toldNoKeyring = true;
    m_prompter.showInfo(QStringLiteral(
        "Kein Schlüsselbund erreichbar: Das Proxy-Passwort wird nur bis zum Programmende "
        "behalten."));
}
