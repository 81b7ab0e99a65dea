#pragma once

#include "cd/cddbconnect.h"
#include "cd/cddrives.h"
#include "cd/cdeditortracks.h"
#include "cd/cdrominfo.h"
#include "cd/cdtracklist.h"
#include "cd/freedbcache.h"
#include "cd/freedblookup.h"
#include "cd/ripjob.h"
#include "cd/ripnaming.h"
#include "metadata/musicbrainzsearch.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AudioPcmSource;
class CdDisc;
class FolderChooser;
class MainFrame;
class Prompter;
class TCdOptionPages;
class TFileList;
class TLastPlaylistName;
class TaskList;
struct TLameInstallation;
struct TOrdnerVerwaltung;
struct TProfil;
struct TSettingsRecord;

// CD mode of the main window: the drives and images, the disc's track list in the file
// list, the CD tool bar's buttons (reload, eject, rip folder, rip kind, rip) and the rip
// with its window and after-work. The window's parts outside the CD (file list, editor,
// playlists, encode job) follow the signals; the application connects them.
class TCdModeController : public QObject {
    Q_OBJECT
public:
    struct Context {
        MainFrame &frame;
        FolderChooser &folderChooser;
        TFileList &list;
        TCDROMInfo &info;
        TSettingsRecord &settings;
        TOrdnerVerwaltung &folders;
        TProfil &profil;
        const TLameInstallation &lame;
        TLastPlaylistName &lastPlaylist;
        Prompter &prompter;
        QString dataFolder; // where FreeDB.ini lives
    };

    explicit TCdModeController(const Context &context, QObject *parent = nullptr);
    ~TCdModeController() override;

    void setOptionPages(TCdOptionPages *pages);
    void setTaskList(TaskList *tasks) { m_tasks = tasks; }
    // The program title and the tray hint during a rip.
    void setTitleSink(std::function<void(const QString &)> sink) { m_title = std::move(sink); }
    void setMinimiseProgram(std::function<void()> minimise) { m_minimise = std::move(minimise); }
    // The file dialog of "CD-Abbild öffnen..."; returns the chosen CUE file or nothing.
    void setImageChooser(std::function<QString(const QString &start)> chooser) {
        m_imageChooser = std::move(chooser);
    }

    // Drive enumeration, once per run: the drive box of the options, the reload button's
    // menu (the first five drives), CD mode allowed only with a drive that reads audio.
    void findDrives();
    const TCdDrives &drives() const { return m_drives; }

    // The published operations of the CD tool bar and menus.
    void Set_CDROMParam(int index);
    void CDROMComboBoxChange(int index);
    void RipOnOffExecute();
    bool CDReLoadExecute();
    void EjectToolButtonClick();
    void RipToToolButtonClick();
    // "CD-Abbild öffnen...": asks for a CUE file and shows it like a disc in a drive.
    void openImageExecute();
    // Opens `cuePath` as a further drive, selects it and enters CD mode (or reloads).
    bool openImage(const QString &cuePath);
    void MM_Rip_Liste_or_EncodeClick(int kind);
    // The rip kinds the options allow now (the direct rip only to MP3).
    void applyRipOptions();
    void RipCDExecute();
    // Re-reads the disc when a naming template or the rip folder changed in CD mode.
    void FreeDBSongStringExit();
    // "FreeDB": names the disc's tracks from the local database when it is switched on,
    // else from the online sources in the order of the settings, MusicBrainz and the FreeDB
    // server (a small window waits with "Abbrechen"), the next one asked when one does not
    // know the disc; the list's rows follow.
    void FreeDBExecute();
    // Picks one of several entries by its choice line: its index, or -1 for "Abbrechen".
    using ChoiceChooser = std::function<int(const QStringList &lines)>;
    // The choice among several entries; the window TFreeDBForm unless set (tests).
    void setChoiceChooser(ChoiceChooser chooser) { m_choiceChooser = std::move(chooser); }
    TCDDBConnect &cddb() { return m_cddb; }
    // The MusicBrainz client of the disc lookups (tests give it a short interval).
    TMusicBrainzSearch &musicBrainz() { return m_musicBrainz; }

    bool cdMode() const { return m_cdMode; }
    // The rip window while a rip runs (the tray shows it again on restore).
    QWidget *ripWindow() const;
    TCdNaming &naming() { return m_naming; }
    TCdEditorTracks &editorTracks() { return *m_editorTracks; }

    // Row `row` of the CD list as a track to play; null with the error code when the
    // disc or the track cannot be read.
    std::unique_ptr<AudioPcmSource> openTrackForPlaying(int row, int *error);

Q_SIGNALS:
    // The drives (and images) were listed anew; CD mode needs at least one.
    void drivesFound(int count);
    // CD mode began or ended: the file list's check boxes, the tool bar, the editor and
    // the playlist parts follow.
    void cdModeChanged(bool on);
    // The disc was read anew (or emptied): the editor shows its texts.
    void discChanged();
    // A rip of kind "Rippen zu MP3" (not direct) handed its WAV files to the list: the
    // encode job runs on them with the disc's texts still in TCDROMInfo.
    void encodeRippedFiles();
    // The disc has no texts and the settings ask for an automatic FreeDB lookup.
    void freeDBWanted();

private:
    void applyDriveView();
    void showRipFolderButton();
    void updateRipEnabled();
    void setDiscActions(bool on);
    void saveListBackup();
    void leaveCdMode(bool keepArrays);
    CdDisc *currentDisc();
    void allow(const QStringList &names, bool allowed);
    int chooseEntry(const QStringList &lines);
    bool nameOnline(const CdDisc &disc, QStringList &fileNames);
    bool nameFromFreeDB(const QString &queryText, QStringList &fileNames);
    // `last`: no source follows, so a disc MusicBrainz does not know is told in a box.
    bool nameFromMusicBrainz(const CdDisc &disc, bool last, QStringList &fileNames,
                             bool &cancelled);
    bool nameLocally(const QString &queryText, QStringList &fileNames);
    // The AccurateRip verdict of every track ripped whole, in one information box.
    void showAccurateRip(const CdDisc &disc, const QList<TRipChecksum> &checksums);

    Context m_ctx;
    TCdDrives m_drives;
    TCdNaming m_naming;
    TFreeDBCache m_cache;
    TCdTrackList m_trackList;
    TCDDBConnect m_cddb;
    QNetworkAccessManager m_network;
    TMusicBrainzSearch m_musicBrainz{m_network};
    ChoiceChooser m_choiceChooser;
    std::unique_ptr<TCdEditorTracks> m_editorTracks;
    std::unique_ptr<CdDisc> m_disc;
    int m_discIndex = -1; // the drive m_disc belongs to
    QPointer<TCdOptionPages> m_pages;
    QPointer<QWidget> m_ripWindow;
    TaskList *m_tasks = nullptr;
    std::function<void(const QString &)> m_title;
    std::function<void()> m_minimise;
    std::function<QString(const QString &)> m_imageChooser;
    bool m_cdMode = false;
    bool m_ripping = false;
};
