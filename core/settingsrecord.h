#pragma once

#include "core/dockplacement.h"
#include "core/programaddresses.h"
#include "core/toolstable.h"

#include <QDate>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>

// Built-in values the settings start from.
namespace SettingsDefaults {
// A placeholder, no address: a lookup with it sends nothing and asks for the address the
// user registered with the server (gnudb answers only those).
QString freeDBEmail();
// Server entries have the form "http://" + host + "/~cddb".
QStringList freeDBServers();
DockPlacement editWindow();
DockPlacement optionView();
DockPlacement coverView();
// Encoders a job runs at once: one per core, 1..32.
int encoderCount();
} // namespace SettingsDefaults

// Encoders a job may run at once are held to 1..32.
int ClampEncoderCount(int count);

// Everything Zelvanore.ini holds, as values with their defaults. The folders of the
// `Ordner` and `Profile` sections and `FreeDB`/`LocalOrdner` are not repeated here: they
// live in TOrdnerVerwaltung, the one place the rest of the program reads them from.
// Windows apply these values and write their current state back before saving.
struct TSettingsRecord {
    // Section `Ordner`, the keys without a field in the folder record.
    struct Ordner {
        // The options dialog's My Music field; "ToMyMusic" is written only when it differs
        // from the My Music folder in use.
        QString myMusicField;
        bool operator==(const Ordner &) const = default;
    };

    // Section `Options`.
    struct Options {
        bool menuAlphaBlendingEnabled = false;
        int menuAlphaBlendingPercent = 10;
        bool fileListResort = true;
        int fileListLastSortCol = 0;
        bool fileListSortAscending = true;
        bool directRipandEncode = false;
        bool eraseFilesAfterEncode = false;
        bool toSaveNoUse = true;
        bool eraseList = false;
        int toolbarViewAs = 0; // 0..4
        bool nodeAutoExpand = true;
        bool protokoll = false;
        int language = 0;
        bool viewIconsinFilelist = true;
        bool sysTray = false;
        int lamePrio = 1;
        int encoderCount = SettingsDefaults::encoderCount(); // GleichzeitigeEncoder
        bool autoProfil = false;
        bool searchSubOrdner = true;
        int afterRipWork = 2;
        bool gridLine = true;
        bool statusbar = false;
        bool delButtonFileListQuestionOnOff = true;
        bool codeFilesLoad = true;
        bool openIgnoreNoFindFiles = false;
        bool playerMode = false;
        bool randomPlay = false;
        bool repeatPlay = false;
        bool shutDownAfterLastSong = false;
        bool fileListonRunLoad = true;
        bool saveID3TagV1 = false;
        bool saveID3TagV2 = true;
        int cdromNum = 0;
        bool ripSubOrdner = true;
        QString createRipSubOrdner = QStringLiteral("%I/%A");
        bool ripOrdnerSyncToEncode = false;
        bool ripCDToOneFile = false;
        bool ripCDNoGap = false;
        bool ripAutoCreatePlayList = true;
        bool cdromEjectAfterRip = true;
        bool cdromMarkAll = true;
        bool filenameWithUnderline = false;
        bool checkforCDText = true;
        bool enabledBeginCut = false;
        int beginCutSek = 1;
        bool enabledEndCut = false;
        int endCutSek = 1;
        bool cdErrorAutoSpeed = false;
        bool cdErrorReady = true;
        int cdErrorReadCount = 2;
        bool showIconPlayInfoPopUp = true;
        bool connectHold = false;
        bool savePlaylistwithRelativePath = false;
        int quickLoadBoxWidth = 195;
        int quitAfterRunoverShell = 0; // 0..3
        bool operator==(const Options &) const = default;
    };

    struct AutoUpdate {
        int autoUpdateMode = 4; // 0..4
        // Where the version file is asked for: one address or several separated by ";",
        // tried in order.
        QString versionUrl = ZelvanoreVersionFeedUrl();
        // Read and written on its own at start (SettingsFile::writeLastUpdateCheck).
        QDate lastUpdateCheck;
        bool operator==(const AutoUpdate &) const = default;
    };

    struct EditWindowExtra {
        int editorWriteTagFormat = 2;         // 0..5
        int editorButtonCopyToFilenameAs = 0; // 0..4
        QString editorCopytoFileNameSeparator = QStringLiteral(" - ");
        bool operator==(const EditWindowExtra &) const = default;
    };

    struct LameCommandLine {
        bool enabled = false;
        QString commandLine;
        bool operator==(const LameCommandLine &) const = default;
    };

    struct FreeDB {
        QString emailAddress = SettingsDefaults::freeDBEmail();
        QString createSongName = QStringLiteral("%I - [%N] - %T");
        bool localFreeDBEnabled = false;
        bool useWinFreeDB = true;
        bool useUnixFreeDB = false;
        bool freeDBIndexCreate = false;
        int freeDBIntensivDiff = 2;
        bool autoReadLokalFreeDB = false;
        bool autoReadOnlineFreeDB = false;
        int server = 0; // index into `servers`, -1 when none is chosen
        bool saveFreeDBCall = true;
        bool swichtNwithZero = false;
        bool randomFreeDBServer = false;
        // Where the disc texts come from, first source first, joined by ",": "CDText",
        // "Cache", "MusicBrainz", "FreeDB" (the CD code reads it, forgiving unknown names).
        QString sourceOrder = QStringLiteral("CDText,Cache,MusicBrainz,FreeDB");
        QStringList servers = SettingsDefaults::freeDBServers(); // section `FreeDBServer`
        bool operator==(const FreeDB &) const = default;
    };

    // The category boxes of the FreeDB tagging window, section `SearchLokalFreeDB`.
    struct SearchLokalFreeDB {
        // The boxes in the window's order, "Newage" ... "Soundtrack"; key "InGenre" + name.
        static const QStringList &categories();
        QList<bool> inGenre = QList<bool>(categories().size(), true);
        bool operator==(const SearchLokalFreeDB &) const = default;
    };

    // The options of the MP3 check and repair window, section `MP3VALFix`. Read from the
    // file when the window opens and written when it closes, not with the other sections.
    struct Mp3ValFix {
        bool autoCheck = false;      // `AutoCheck`: check the files as the window opens
        bool autoDeleteOK = false;   // `AutoDeleteOK`: then take the "OK" files off the list
        bool deleteBAKFiles = false; // `DeleteBAKFiles`: repair without keeping ".bak" copies
        bool operator==(const Mp3ValFix &) const = default;
    };

    struct Proxy {
        bool proxyEnabled = false;
        QString proxyUsername;
        // Kept in the desktop keyring, never in the file.
        QString password;
        QString proxyServer;
        int proxyPort = 80;
        bool operator==(const Proxy &) const = default;
    };

    // Section `AccurateRip`: the check of a rip against the AccurateRip database.
    struct AccurateRip {
        bool verify = true; // `Verify`: check every rip of whole tracks
        // `ReadOffset`: the drive's read offset in samples (a drive that delivers audio late
        // has a positive one); the rip reads that many samples further on.
        int readOffset = 0;
        // `Server`: the database's address; an address that is no http(s) address falls
        // back to the public one (ServiceUrlOr).
        QString server = QStringLiteral("http://www.accuraterip.com/accuraterip/");
        bool operator==(const AccurateRip &) const = default;
    };

    struct Window {
        int show = 1; // 0 normal, 1 maximised, 2 stored position
        int left = 0;
        int width = 0;
        int top = 0;
        int heigth = 0;
        bool operator==(const Window &) const = default;
    };

    static constexpr int columnCount = 7;
    static constexpr int toolSlots = toolSlotCount;
    static constexpr int maxFreeDBServers = 50;
    static constexpr int maxLastOpenPlayLists = 5;
    static constexpr int maxFavorites = 100;

    // Section `PlayList Optionen`: the playlist manager's options and its placement.
    struct PlaylistManager {
        bool noIDTagFilenameasTitel = true;
        bool findFullWord = false;
        bool autoFullExpand = false;
        int splitterPos = 201; // width of the tree
        bool autoRescan = false;
        bool autoRescanwithSubOrdner = false;
        bool playlistSort = false;
        bool autoColSize = true;
        bool docked = true;
        int dockedPos = DockPlacement::Right; // values outside 1..3 dock left
        int unDockPosX = 0;                   // read, never written
        int unDockPosY = 0;
        int windowLeft = 0;
        int windowTop = 50;
        int windowWidth = 0; // 0: as wide as the screen
        int windowHeight = 495;
        bool operator==(const PlaylistManager &) const = default;
    };

    Ordner ordner;
    Options options;
    AutoUpdate autoUpdate;
    QString copyMP3CreateDirNameSwitches = QStringLiteral("%I\\%A"); // `PlayList Optionen`
    PlaylistManager playlistManager;                                 // `PlayList Optionen`
    DockPlacement editWindow = SettingsDefaults::editWindow();
    EditWindowExtra editWindowExtra;
    DockPlacement optionView = SettingsDefaults::optionView();
    QList<bool> optionViewSectionExpanded; // `SectionCount` and "SectionState" 0..n-1
    bool autoCover = false;                // `Cover`
    // The online services the cover search asks (`Cover`); an address that is no http(s)
    // address falls back to the public service (ServiceUrlOr).
    QString musicBrainzServer = QStringLiteral("https://musicbrainz.org/ws/2/");
    QString coverArtArchiveServer = QStringLiteral("https://coverartarchive.org/");
    DockPlacement coverView = SettingsDefaults::coverView();
    LameCommandLine lameCommandLine;
    FreeDB freeDB;
    SearchLokalFreeDB searchLokalFreeDB;
    Proxy proxy;
    AccurateRip accurateRip;
    Window window;
    std::array<int, columnCount> fileListColumns{0, 1, 2, 3, 4, 5, 6}; // display order
    QStringList lastOpenPlayLists;                                     // most recent first
    TToolTable tools;       // section `Tools`, "Tool1".."Tool9"; an unused slot is empty
    QStringList favorites;  // `PlayList Favorites`
    QStringList userGenres; // `UserDefGenre`
    bool noHtmlHelp12 = false;
    bool iniErrorDelOnRun = false;

    // Section `ID3-Tag`: the tag export's columns, 17 numbers each followed by "|", kept as
    // read; the export falls back to its default order when the text is damaged.
    QString id3ExportSequence = QStringLiteral("3|8|0|6|2|5|7|0|0|0|1|4|0|0|0|0|0|");

    // The defaults of a run on a screen of `screenSize` (the window starts at half its size)
    // whose file list begins `fileListTop` pixels from the top (where floating panels start).
    static TSettingsRecord defaults(const QSize &screenSize, int fileListTop = 0);
};
