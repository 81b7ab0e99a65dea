#include "cd/ui/cdmodecontroller.h"

#include "cd/accurateripcheck.h"
#include "cd/discid.h"
#include "cd/discsources.h"
#include "cd/localfreedb.h"
#include "cd/musicbrainzlookup.h"
#include "cd/ripafterwork.h"
#include "cd/ripjob.h"
#include "cd/ripoptionrules.h"
#include "cd/ui/cddbwaitwindow.h"
#include "cd/ui/cdoptionpages.h"
#include "cd/ui/freedbform.h"
#include "cd/ui/rippform.h"
#include "cd/xmcdentry.h"
#include "core/filewriteerror.h"
#include "core/networkclient.h"
#include "core/prompter.h"
#include "core/settingsrecord.h"
#include "core/ui/mainframe.h"
#include "encoding/lameinstallation.h"
#include "encoding/profile.h"
#include "filelist/filelist.h"
#include "metadata/replacefile.h"
#include "outside/cddisc.h"
#include "playlists/lastplaylistname.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

namespace {

// The reload button's menu offers this many drives; the options' box lists them all.
constexpr int DriveMenuEntries = 5;

// What CD mode takes away: everything that adds files or works on the files of the list.
const QStringList &actionsOffInCdMode() {
    static const QStringList names = {"InsertFiles",
                                      "OrdnerSuche",
                                      "PlaylistNew",
                                      "PlaylistLoad",
                                      "PlaylistSave",
                                      "PlaylistSaveAs",
                                      "PlaylistErase",
                                      "Playlistenverwaltung",
                                      "mm_FavoritesAdd",
                                      "mm_FavoritesDel",
                                      "act_SearchID3TaginC",
                                      "MM_RecordFile",
                                      "MM_Filter",
                                      "ClearList",
                                      "DeleteFiles",
                                      "DeleteKorb",
                                      "FileCopy",
                                      "FileMove",
                                      "Eigenschaften",
                                      "PUP_OpenFolder",
                                      "PUP_OpenExplore",
                                      "ID3Tag",
                                      "acn_CoverLoad",
                                      "EncodeFile",
                                      "DecodeFile",
                                      "ReEncodeFile",
                                      "act_OGGtoWAV",
                                      "act_WMAtoWAV",
                                      "act_M4AtoWAV",
                                      "act_AACtoWAV",
                                      "act_OGGtoMP3",
                                      "act_WMAtoMP3",
                                      "act_M4AtoMP3",
                                      "act_AACtoMP3",
                                      "MM_WAVNormalisieren",
                                      "MM_MP3Normalisieren",
                                      "act_MP3Val",
                                      "WAV_Mark",
                                      "MP3_Mark",
                                      "OGG_Mark",
                                      "WMA_Mark",
                                      "AAC_Mark",
                                      "MP4_Mark"};
    return names;
}

// What needs a read disc in CD mode.
const QStringList &discActions() {
    static const QStringList names = {"AllMark",     "UnMarkAll",  "UmkehrMark", "Def_Mark",
                                      "PlayOneSong", "FileRename", "FreeDB"};
    return names;
}

// The rip folder as the tool button shows it: long folders keep their end.
QString folderButtonText(const QString &folder) {
    return folder.size() < 76 ? folder : QStringLiteral("...") + folder.right(76);
}

} // namespace

TCdModeController::TCdModeController(const Context &context, QObject *parent)
    : QObject(parent), m_ctx(context), m_naming(context.info, context.settings, context.folders),
      m_cache(TFreeDBCache::pathIn(context.dataFolder)),
      m_trackList(context.info, m_naming, context.settings, m_cache, context.prompter),
      m_editorTracks(std::make_unique<TCdEditorTracks>(context.info, m_naming, context.settings,
                                                       m_cache, context.list)) {
    m_trackList.setStatusLine(&m_ctx.frame);
    MainFrame &f = m_ctx.frame;
    f.setHandler(QStringLiteral("RipOnOff"), [this] { RipOnOffExecute(); });
    f.setHandler(QStringLiteral("CDReLoad"), [this] { CDReLoadExecute(); });
    f.setHandler(QStringLiteral("acn_Eject"), [this] { EjectToolButtonClick(); });
    f.setHandler(QStringLiteral("acn_RipTo"), [this] { RipToToolButtonClick(); });
    f.setHandler(QStringLiteral("RipCD"), [this] { RipCDExecute(); });
    f.setHandler(QStringLiteral("act_OpenCdImage"), [this] { openImageExecute(); });
    f.setHandler(QStringLiteral("FreeDB"), [this] { FreeDBExecute(); });
    const QStringList kinds = {"MM_RipNur", "MM_RipListe", "MM_RipEncode"};
    for (int kind = 0; kind < kinds.size(); ++kind)
        f.setHandler(kinds[kind], [this, kind] { MM_Rip_Liste_or_EncodeClick(kind); });
    // The CD tool bar only exists in CD mode; its actions wait for it.
    allow({"CDReLoad", "acn_Eject", "acn_RipTo", "RipCD", "FreeDB"}, false);
    connect(&m_ctx.list, &TFileList::marksChanged, this, &TCdModeController::updateRipEnabled);
    connect(&m_ctx.list, &TFileList::listChanged, this, &TCdModeController::updateRipEnabled);
    applyRipOptions();
    m_ctx.info.TrackCount = 0;
}

QWidget *TCdModeController::ripWindow() const {
    return m_ripWindow;
}

void TCdModeController::applyRipOptions() {
    const TSettingsRecord::Options &o = m_ctx.settings.options;
    allow({"MM_RipNur"}, RipOptionRules::kindSelectable(o, RipOnly));
    allow({"MM_RipListe"}, RipOptionRules::kindSelectable(o, RipToList));
    MM_Rip_Liste_or_EncodeClick(o.afterRipWork);
}

TCdModeController::~TCdModeController() = default;

void TCdModeController::allow(const QStringList &names, bool allowed) {
    for (const QString &name : names)
        m_ctx.frame.setActionAllowed(name, allowed);
}

void TCdModeController::setOptionPages(TCdOptionPages *pages) {
    m_pages = pages;
    if (!pages)
        return;
    QStringList entries;
    for (int i = 0; i < m_drives.count(); ++i)
        entries << m_drives.entryText(i);
    pages->setDrives(entries, m_ctx.info.DriveIndex);
    if (m_drives.count() > 0)
        pages->showDrive(m_ctx.info);
    connect(pages, &TCdOptionPages::driveChosen, this, &TCdModeController::CDROMComboBoxChange);
    connect(pages, &TCdOptionPages::namingChanged, this, &TCdModeController::FreeDBSongStringExit);
    connect(pages, &TCdOptionPages::ripFolderChanged, this,
            &TCdModeController::showRipFolderButton);
    connect(pages, &TCdOptionPages::ripOptionsChanged, this, &TCdModeController::applyRipOptions);
}

void TCdModeController::findDrives() {
    m_drives.findDrives();
    const int current = m_ctx.settings.options.cdromNum;
    m_ctx.info.DriveCount = m_drives.count();
    QStringList entries;
    for (int i = 0; i < m_drives.count(); ++i)
        entries << m_drives.entryText(i);
    if (m_pages)
        m_pages->setDrives(entries, current);
    QMenu *menu = m_ctx.frame.menu(QStringLiteral("DriveMenu"));
    if (menu) {
        menu->clear();
        for (int i = 0; i < qMin(DriveMenuEntries, int(entries.size())); ++i) {
            QAction *entry = menu->addAction(entries[i]);
            entry->setCheckable(true);
            entry->setObjectName(QStringLiteral("DriveMenuItem%1").arg(i + 1));
            connect(entry, &QAction::triggered, this, [this, i] {
                CDROMComboBoxChange(i);
                if (QWidget *list = m_ctx.frame.fileListWidget())
                    list->setFocus();
            });
        }
    }
    if (QToolButton *reload = m_ctx.frame.toolButton(QStringLiteral("AktualCDToolButton"))) {
        reload->setMenu(entries.size() >= 2 ? menu : nullptr);
        reload->setPopupMode(entries.size() >= 2 ? QToolButton::MenuButtonPopup
                                                 : QToolButton::DelayedPopup);
    }
    Q_EMIT drivesFound(m_drives.count());
    if (m_drives.count() == 0) {
        allow({"RipOnOff"}, false);
        return;
    }
    Set_CDROMParam(current >= 0 && current < m_drives.count() ? current : 0);
}

void TCdModeController::Set_CDROMParam(int index) {
    if (index < 0 || index >= m_drives.count())
        return;
    if (m_disc && m_disc->doorIsLocked())
        m_disc->door(CdDisc::Door::Unlock);
    if (QMenu *menu = m_ctx.frame.menu(QStringLiteral("DriveMenu"))) {
        const QList<QAction *> entries = menu->actions();
        for (int i = 0; i < entries.size(); ++i)
            entries[i]->setChecked(i == index);
    }
    if (index != m_discIndex)
        m_disc.reset();
    ReadDriveInfo(m_ctx.info, index, m_drives.entry(index).info);
    m_ctx.settings.options.cdromNum = index;
    applyDriveView();
}

void TCdModeController::applyDriveView() {
    const TCdDriveView view = CdDriveViewFor(m_ctx.info);
    MainFrame &f = m_ctx.frame;
    if (QAction *reload = f.action(QStringLiteral("CDReLoad")))
        reload->setText(view.reloadCaption);
    allow({"RipOnOff"}, view.readsAudio);
    allow({"acn_Eject"}, m_cdMode && view.canOpen);
    if (QAction *cd = f.action(QStringLiteral("RipOnOff")))
        cd->setToolTip(CdModeButtonHint(m_ctx.info, cd->toolTip()));
    if (m_pages) {
        m_pages->selectDrive(m_ctx.info.DriveIndex);
        m_pages->showDrive(m_ctx.info);
    }
}

void TCdModeController::CDROMComboBoxChange(int index) {
    Set_CDROMParam(index);
    if (m_cdMode)
        CDReLoadExecute();
}

CdDisc *TCdModeController::currentDisc() {
    const int index = m_ctx.info.DriveIndex;
    if (m_disc && m_discIndex == index)
        return m_disc.get();
    m_disc.reset();
    m_discIndex = -1;
    if (index < 0 || index >= m_drives.count())
        return nullptr;
    int code = 0;
    QString message;
    m_disc = CdDisc::open(m_drives.entry(index).source, &code, &message);
    if (!m_disc) {
        m_ctx.prompter.showError(message);
        return nullptr;
    }
    m_discIndex = index;
    return m_disc.get();
}

std::unique_ptr<AudioPcmSource> TCdModeController::openTrackForPlaying(int row, int *error) {
    CdDisc *disc = currentDisc();
    const int toc = m_ctx.info.TocIndex.value(row + 1, -1);
    if (!disc || toc < 0) {
        *error = disc ? AudioError::IllegalParam : AudioError::Device;
        return {};
    }
    return disc->openTrack(toc, CdReadOptions{}, error);
}

void TCdModeController::saveListBackup() {
    if (m_ctx.list.rowCount() == 0)
        return;
    const QString path = m_ctx.folders.playlistFolder + QStringLiteral("Zelvanore_FileBak.zvt");
    QByteArray bytes;
    for (const QString &file : m_ctx.list.allPaths())
        bytes += file.toUtf8() + '\n';
    TReplaceFile out(path);
    if (!(out.open() && out.write(bytes) && out.commit())) {
        m_ctx.prompter.showError(
            QStringLiteral("Playliste kann nicht gespeichert werden!\r\"%1\"\r%2")
                .arg(path, FileWriteErrorText(out.error(), path)));
        return;
    }
    m_ctx.frame.ShowStatus(
        QStringLiteral("Aktuelle Liste wird gesichert als Zelvanore_FileBak.zvt"));
}

void TCdModeController::RipOnOffExecute() {
    if (m_cdMode) {
        leaveCdMode(false);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    saveListBackup();
    m_ctx.list.clearFilters();
    m_cdMode = true;
    // The list turns into the disc's list: its check boxes come on with the mode.
    Q_EMIT cdModeChanged(true);
    m_ctx.list.showCdTracks({});
    allow(actionsOffInCdMode(), false);
    allow({"CDReLoad", "acn_RipTo"}, true);
    allow({"acn_Eject"}, m_ctx.info.CanOpen);
    showRipFolderButton();
    CDReLoadExecute();
    QApplication::restoreOverrideCursor();
}

void TCdModeController::leaveCdMode(bool keepArrays) {
    if (!m_cdMode)
        return;
    m_ctx.list.showCdTracks({});
    m_cdMode = false;
    allow(actionsOffInCdMode(), true);
    allow(discActions(), true);
    allow({"RenamTool"}, true);
    allow({"CDReLoad", "acn_Eject", "acn_RipTo", "RipCD", "FreeDB"}, false);
    if (!keepArrays)
        m_ctx.info.clearArrays();
    Q_EMIT cdModeChanged(false);
    Q_EMIT discChanged();
}

void TCdModeController::setDiscActions(bool on) {
    allow(discActions(), on);
    // The renaming tool works on files; with a disc's tracks shown it rests.
    allow({"RenamTool"}, !on);
    updateRipEnabled();
}

bool TCdModeController::CDReLoadExecute() {
    if (!m_cdMode)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CdDisc *disc = currentDisc();
    TCdTrackListResult result;
    bool read = false;
    if (disc) {
        read = m_trackList.CDReLoad(*disc, result);
    } else {
        m_ctx.info.TrackCount = 0;
        m_ctx.info.resizeArrays(0);
    }
    m_ctx.list.showCdTracks(result.rows);
    if (!result.rows.isEmpty()) {
        m_ctx.list.selectRow(0);
        if (m_ctx.settings.options.cdromMarkAll)
            m_ctx.list.markAll();
    }
    setDiscActions(read && !result.rows.isEmpty());
    QApplication::restoreOverrideCursor();
    Q_EMIT discChanged();
    if (result.autoFreeDB)
        Q_EMIT freeDBWanted();
    return read;
}

void TCdModeController::updateRipEnabled() {
    allow({"RipCD"}, m_cdMode && !m_ripping && m_ctx.info.TrackCount > 0 &&
                         !m_ctx.list.markedRows().isEmpty());
}

void TCdModeController::showRipFolderButton() {
    const QString folder =
        m_ctx.info.RipFolder.isEmpty() ? m_ctx.folders.ripFolder : m_ctx.info.RipFolder;
    if (QAction *to = m_ctx.frame.action(QStringLiteral("acn_RipTo"))) {
        to->setText(folderButtonText(folder));
        to->setToolTip(QStringLiteral("Speichern in:\n") + folder);
    }
}

void TCdModeController::EjectToolButtonClick() {
    CdDisc *disc = currentDisc();
    if (!disc || !m_ctx.info.CanOpen)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    disc->door(CdDisc::Door::Unlock);
    if (disc->doorIsOpen()) {
        disc->door(CdDisc::Door::Close);
        CDReLoadExecute();
    } else {
        disc->door(CdDisc::Door::Open);
        m_ctx.list.showCdTracks({});
        m_ctx.info.TrackCount = 0;
        allow({"RipCD", "FreeDB"}, false);
        Q_EMIT discChanged();
    }
    QApplication::restoreOverrideCursor();
}

void TCdModeController::RipToToolButtonClick() {
    TOrdnerVerwaltung &folders = m_ctx.folders;
    QString chosen;
    if (m_ctx.settings.options.ripOrdnerSyncToEncode) {
        // Tied folders: choosing here chooses the encode folder, and the rip folder follows.
        if (m_ctx.folderChooser
                .GetOrdner(folders.encodeFolder, QStringLiteral("Datei speichern in:"), chosen,
                           true, 0)
                .isEmpty())
            return;
        folders.encodeFolder = chosen;
    } else if (m_ctx.folderChooser
                   .GetOrdner(folders.ripFolder, QStringLiteral("Rip-Soundfile Ordner:"), chosen,
                              true, 0)
                   .isEmpty()) {
        return;
    }
    folders.ripFolder = chosen;
    if (m_pages)
        m_pages->setRipFolder(chosen);
    showRipFolderButton();
    FreeDBSongStringExit();
    m_ctx.frame.frameWidget()->activateWindow();
}

void TCdModeController::FreeDBSongStringExit() {
    if (m_cdMode)
        CDReLoadExecute();
    else
        showRipFolderButton();
}

void TCdModeController::FreeDBExecute() {
    CdDisc *disc = m_cdMode ? currentDisc() : nullptr;
    if (!disc || !disc->isReady() || m_ctx.info.TrackCount < 1)
        return;
    const QString queryText = CddbQueryText(disc->toc(), disc->leadoutLba());
    QStringList fileNames;
    const bool named = m_ctx.settings.freeDB.localFreeDBEnabled ? nameLocally(queryText, fileNames)
                                                                : nameOnline(*disc, fileNames);
    if (named) {
        // The rows take the new names; marks and the selected row stay.
        const QList<int> marked = m_ctx.list.markedRows();
        const int current = m_ctx.list.selectionModel()->currentIndex().row();
        QList<TFileListRow> rows;
        for (int n = 1; n <= m_ctx.info.TrackCount; ++n)
            rows << m_trackList.trackRow(n, fileNames.at(n - 1));
        m_ctx.list.showCdTracks(rows);
        for (const int row : marked)
            m_ctx.list.setMarked(row, true);
        m_ctx.list.selectRow(qMax(0, current));
        showRipFolderButton();
    }
    // The editor shows the disc's texts again, also those a failed count left set.
    Q_EMIT discChanged();
}

int TCdModeController::chooseEntry(const QStringList &lines) {
    if (m_choiceChooser)
        return m_choiceChooser(lines);
    return TFreeDBForm::choose(m_ctx.frame.frameWidget(), lines);
}

bool TCdModeController::nameOnline(const CdDisc &disc, QStringList &fileNames) {
    QList<DiscSource> online;
    for (const DiscSource source : DiscSourceOrder(m_ctx.settings.freeDB.sourceOrder))
        if (source == DiscSource::MusicBrainz || source == DiscSource::FreeDB)
            online << source;
    for (qsizetype i = 0; i < online.size(); ++i) {
        if (online.at(i) == DiscSource::FreeDB) {
            if (nameFromFreeDB(CddbQueryText(disc.toc(), disc.leadoutLba()), fileNames))
                return true;
            continue;
        }
        bool cancelled = false;
        if (nameFromMusicBrainz(disc, i == online.size() - 1, fileNames, cancelled))
            return true;
        if (cancelled)
            return false;
    }
    return false;
}

bool TCdModeController::nameFromMusicBrainz(const CdDisc &disc, bool last, QStringList &fileNames,
                                            bool &cancelled) {
    m_musicBrainz.setBaseUrl(
        ServiceUrlOr(m_ctx.settings.musicBrainzServer, TMusicBrainzSearch::defaultBaseUrl()));
    m_musicBrainz.setCoverArchiveUrl(ServiceUrlOr(m_ctx.settings.coverArtArchiveServer,
                                                  TMusicBrainzSearch::defaultCoverArchiveUrl()));
    m_musicBrainz.setProxy(NetworkProxyFor(m_ctx.settings.proxy));
    TMusicBrainzLookup lookup(m_ctx.info, m_naming, m_ctx.settings, m_cache, m_ctx.prompter,
                              m_musicBrainz);
    lookup.setStatusLine(&m_ctx.frame);
    lookup.setReportNotFound(last);
    lookup.setReleaseChooser([this](const QList<TOnlineRelease> &releases) {
        QStringList lines;
        for (const TOnlineRelease &release : releases)
            lines << TMusicBrainzLookup::choiceLine(release);
        // The choice is the user's turn: no wait cursor over it.
        QApplication::restoreOverrideCursor();
        const int pick = chooseEntry(lines);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return pick;
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TMusicBrainzLookup::Outcome outcome =
        lookup.lookUp(MusicBrainzDiscId(disc.toc(), disc.leadoutLba()), int(disc.toc().size()));
    QApplication::restoreOverrideCursor();
    cancelled = outcome == TMusicBrainzLookup::Outcome::Cancelled;
    if (outcome != TMusicBrainzLookup::Outcome::Applied)
        return false;
    fileNames = lookup.fileNames();
    return true;
}

bool TCdModeController::nameFromFreeDB(const QString &queryText, QStringList &fileNames) {
    TFreeDBLookup lookup(m_ctx.info, m_naming, m_ctx.settings, m_cache, m_ctx.prompter, m_cddb);
    lookup.setStatusLine(&m_ctx.frame);
    lookup.setMatchChooser([this](const QList<TCddbMatch> &matches) {
        QStringList lines;
        for (const TCddbMatch &match : matches)
            lines << match.line;
        return chooseEntry(lines);
    });
    TCddbWaitWindow wait(m_cddb, m_ctx.frame.frameWidget());
    if (lookup.FreeDBExecute(queryText) != TFreeDBLookup::Outcome::Applied)
        return false;
    fileNames = lookup.fileNames();
    return true;
}

bool TCdModeController::nameLocally(const QString &queryText, QStringList &fileNames) {
    TLocalFreeDBRequest request;
    request.folder = m_ctx.folders.localFreeDBFolder;
    request.settings = m_ctx.settings.freeDB;
    request.discId = m_ctx.info.DiscId;
    request.queryText = queryText;
    request.trackCount = m_ctx.info.TrackCount;
    const QList<TLocalFreeDBMatch> matches =
        GetLocalFreeDBInfo(request, m_ctx.prompter, &m_ctx.frame);
    if (matches.isEmpty())
        return false;
    const int pick = matches.size() == 1 ? 0 : chooseEntry(LocalFreeDBChoiceLines(matches));
    if (pick < 0 || pick >= matches.size())
        return false;
    fileNames = ApplyLocalFreeDBEntry(ParseXmcdEntry(matches.at(pick).lines), m_ctx.info, m_naming,
                                      m_ctx.settings.freeDB.createSongName);
    return true;
}

void TCdModeController::openImageExecute() {
    if (!m_imageChooser)
        return;
    const QString start =
        m_ctx.folders.lastOpenFolder.isEmpty() ? QDir::homePath() : m_ctx.folders.lastOpenFolder;
    const QString cue = m_imageChooser(start);
    if (!cue.isEmpty())
        openImage(cue);
}

bool TCdModeController::openImage(const QString &cuePath) {
    QString message;
    const int index = m_drives.addImage(cuePath, &message);
    if (index < 0) {
        m_ctx.prompter.showError(message);
        return false;
    }
    m_ctx.folders.lastOpenFolder = QFileInfo(cuePath).absolutePath() + QLatin1Char('/');
    const int keep = m_ctx.settings.options.cdromNum;
    findDrives();
    m_disc.reset();
    m_discIndex = -1;
    Set_CDROMParam(index);
    // An image is chosen for this run only; the stored drive stays the system's.
    m_ctx.settings.options.cdromNum = keep;
    if (m_cdMode)
        CDReLoadExecute();
    else
        RipOnOffExecute();
    return true;
}

void TCdModeController::MM_Rip_Liste_or_EncodeClick(int kind) {
    if (kind < RipOnly || kind > RipToMp3)
        kind = RipToMp3;
    m_ctx.settings.options.afterRipWork = kind;
    const QStringList kinds = {"MM_RipNur", "MM_RipListe", "MM_RipEncode"};
    if (QAction *entry = m_ctx.frame.action(kinds[kind]))
        entry->setChecked(true);
    if (QAction *rip = m_ctx.frame.action(QStringLiteral("RipCD")))
        rip->setText(RipKindCaption(kind));
}

void TCdModeController::RipCDExecute() {
    if (m_ripping || !m_cdMode)
        return;
    CdDisc *disc = currentDisc();
    if (!disc)
        return;
    TCDROMInfo &info = m_ctx.info;
    const TSettingsRecord::Options &o = m_ctx.settings.options;
    QList<TRipRow> rows;
    for (int r = 0; r < m_ctx.list.rowCount(); ++r) {
        TRipRow row;
        row.fileName = m_ctx.list.fileName(r);
        row.sizeKb = m_ctx.list.numericValue(r, ColSize) / 1000;
        row.ticked = m_ctx.list.isMarked(r);
        row.tocIndex = info.TocIndex.value(r + 1, -1);
        rows << row;
    }
    TRipSettings s = RipSettingsFor(o, m_ctx.profil, m_ctx.lame, m_ctx.folders, info);
    s.checksums = m_ctx.settings.accurateRip.verify;
    s.readOffset = m_ctx.settings.accurateRip.readOffset;

    m_ripping = true;
    info.Ripping = true;
    allow({"Beenden", "PlayerPlay", "RipCD", "RipOnOff"}, false);
    TRipResult result;
    {
        TRipJob job(*disc, rows, s, RipDiscTags(info), m_ctx.prompter);
        if (m_tasks)
            job.setTaskList(m_tasks, QStringLiteral("CD rippen"));
        TRippForm window(job, m_ctx.frame.frameWidget());
        m_ripWindow = &window;
        connect(&window, &TRippForm::titleChanged, this, [this](const QString &title) {
            if (m_title)
                m_title(title);
        });
        connect(&window, &TRippForm::minimiseRequested, this, [this] {
            if (m_minimise)
                m_minimise();
        });
        window.exec();
        result = job.result();
    }
    if (m_title)
        m_title(QStringLiteral("Zelvanore"));
    m_ripping = false;
    info.Ripping = false;
    allow({"Beenden", "PlayerPlay", "RipOnOff"}, true);
    updateRipEnabled();

    if (!result.cancelled && !result.checksums.isEmpty())
        showAccurateRip(*disc, result.checksums);

    TRipAfterWorkInput in;
    in.kind = s.kind;
    in.direct = s.direct;
    in.cancelled = result.cancelled;
    in.listHasRows = m_ctx.list.rowCount() > 0;
    in.rippedFiles = result.rippedFiles;
    in.canOpen = info.CanOpen;
    in.ejectAfterRip = o.cdromEjectAfterRip;
    in.codeFilesLoad = o.codeFilesLoad;
    in.ripOrdnerSyncToEncode = o.ripOrdnerSyncToEncode;
    in.ripSubOrdner = o.ripSubOrdner;
    in.autoPlaylist = o.ripAutoCreatePlayList;
    in.fileListResort = o.fileListResort;
    in.encodeFolder = m_ctx.folders.encodeFolder;
    in.ripFolder = info.RipFolder;
    const TRipAfterWork plan = PlanRipAfterWork(in);
    if (plan.eject)
        EjectToolButtonClick();
    if (s.kind == RipToMp3 && !s.direct)
        TakeRipDiscTags(info, result.discTags);
    if (plan.leaveCdMode)
        leaveCdMode(true);
    const bool resort = m_ctx.settings.options.fileListResort;
    if (!plan.filesToAdd.isEmpty()) {
        m_ctx.settings.options.fileListResort = false;
        m_ctx.list.AddFilesToFileList(plan.filesToAdd);
    }
    if (plan.runEncodeJob) {
        const QString encodeFolder = m_ctx.folders.encodeFolder;
        m_ctx.folders.encodeFolder = plan.jobEncodeFolder;
        Q_EMIT encodeRippedFiles();
        m_ctx.folders.encodeFolder = encodeFolder;
    }
    if (plan.writePlaylist) {
        const QString folder = m_ctx.folders.playlistFolder;
        const QString name =
            RipPlaylistName(info.Artist, info.Album, folder,
                            [](const QString &path) { return QFileInfo::exists(path); });
        WriteRipPlaylist(folder + name, m_ctx.list.allPaths(), plan.playlistIsCurrent,
                         m_ctx.lastPlaylist, m_ctx.prompter);
    }
    if (plan.clearDiscArrays)
        info.clearArrays();
    m_ctx.settings.options.fileListResort = resort;
    if (plan.sortByName && resort) {
        m_ctx.settings.options.fileListLastSortCol = ColFile;
        m_ctx.settings.options.fileListSortAscending = true;
        m_ctx.list.resort();
    }
    info.TrackCount = 0;
    Q_EMIT discChanged();
}

void TCdModeController::showAccurateRip(const CdDisc &disc, const QList<TRipChecksum> &checksums) {
    m_ctx.frame.ShowStatus(QStringLiteral("AccurateRip-Datenbank wird befragt..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TAccurateRipCheck check(m_network, m_ctx.settings);
    QList<TAccurateRipVerdict> verdicts;
    const bool checked = check.check(disc.toc(), disc.leadoutLba(), checksums, verdicts);
    QApplication::restoreOverrideCursor();
    if (!checked) {
        m_ctx.prompter.showInfo(QStringLiteral("AccurateRip-Prüfung nicht möglich:\r") +
                                check.error());
        return;
    }
    m_ctx.prompter.showInfo(
        QStringLiteral("AccurateRip-Prüfung:\r") +
        TAccurateRipCheck::reportLines(disc.toc(), checksums, verdicts).join(QLatin1Char('\r')));
}
