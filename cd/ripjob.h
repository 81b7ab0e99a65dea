#pragma once

#include "core/backgroundjob.h"
#include "core/settingsrecord.h"
#include "metadata/jobtags.h"
#include "outside/cddisc.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Prompter;
struct TCDROMInfo;
struct TLameInstallation;
struct TOrdnerVerwaltung;
struct TProfil;

// One row of the disc's track list as the rip takes it.
struct TRipRow {
    QString fileName;  // the "File" cell: the track's output name with ".wav"
    qint64 sizeKb = 0; // the "Grösse (kByte)" cell
    bool ticked = false;
    int tocIndex = -1; // the track's entry in CdDisc::toc()
};

// The rip kinds (`AfterRipWork`): the positions of the rip button's menu entries.
enum TRipKind { RipOnly = 0, RipToList = 1, RipToMp3 = 2 };

// The caption of a kind's menu entry, which the rip button takes over.
QString RipKindCaption(int kind);

// Everything the rip reads of the options, the folders and the drive; taken at its start.
struct TRipSettings {
    int kind = RipToMp3;        // AfterRipWork
    bool direct = false;        // DirectRipandEncode: through lame straight into MP3
    bool oneFile = false;       // RipCDToOneFile: every track into one WAV (never direct)
    bool noGap = false;         // RipCDNoGap: the pause in front of the next track left out
    bool underline = false;     // FilenameWithUnderline
    bool beginCut = false;      // EnabledBeginCut
    int beginCutSeconds = 1;    // BeginCutSek
    bool endCut = false;        // EnabledEndCut
    int endCutSeconds = 1;      // EndCutSek
    CdReadOptions read;         // CDErrorReady, CDErrorAutoSpeed
    bool lockTray = false;      // CanLock: the tray stays locked while a track is read
    QString ripFolder;          // RipFolder, ending with "/"
    QString lamePath;           // the direct mode's encoder
    QString switches;           // lame's switch text of the current settings
    bool noHeaderWrite = false; // chk_MP3NoHeaderWrite: direct MP3s stay untagged
    int encoderCount = 1;       // direct mode: lames encoding read tracks at once (1..32)
    // AccurateRip: the checksums of every track read whole (no cut, no left-out pause, not
    // into one file), with the first and last track rules of the disc.
    bool checksums = false;
    // The drive's read offset in samples (AccurateRip/ReadOffset): each track is read that
    // many samples later (earlier when negative), the samples beyond it coming from the next
    // (previous) track, or silence at the ends of the audio. Not for the one-file rip.
    int readOffset = 0;
    static constexpr int MaxReadOffset = 10 * CdSectorBytes / 4;
};

// Whether the rip reads its tracks whole, so their AccurateRip checksums mean something.
bool RipReadsWholeTracks(const TRipSettings &settings);

// The settings of a rip as the options, the profile (cuts, lame's switches) and the disc
// give them, for the kind, direct mode and one-file choice the settings hold.
TRipSettings RipSettingsFor(const TSettingsRecord::Options &options, const TProfil &profil,
                            const TLameInstallation &lame, const TOrdnerVerwaltung &folders,
                            const TCDROMInfo &info);

// The rip window's caption: "Audio-CD <[Direct ]kind caption> [als komplettes File!]".
QString RipWindowCaption(const TRipSettings &settings);

// The output name of a ticked row: its "File" cell (with one-file on "Komplett_Track 1 -
// Track <count>.wav"), ".mp3" in the direct mode, cleaned for a file name, blanks as "_"
// with the underline option.
QString RipFileName(const TRipSettings &settings, const QString &fileCell, int tickedCount);

// The disc's texts for the tags of ripped MP3s, entry k + 1 for row k.
TDiscTags RipDiscTags(const TCDROMInfo &info);
// Puts the rip's reordered per-track texts back into the disc record (kind 2: entry k
// then describes the k-th ripped file, for the encode job that follows).
void TakeRipDiscTags(TCDROMInfo &info, const TDiscTags &tags);

// What the rip window shows; every field is ready to be put into its control.
struct TRipDisplay {
    int fileBar = 0;  // percent of the current file
    int totalBar = 0; // percent of the whole rip
    QString filePercentText = QStringLiteral("0%");
    QString totalPercentText = QStringLiteral("0%");
    QString elapsedText;  // "hh:nn:ss" since the start, questions and pauses left out
    QString estimateText; // the whole rip's estimated time, "hh:nn:ss"
    QString positionText; // "k/n": the k-th of n ticked tracks
    QString folderText = QStringLiteral("Laufwerk wird hochgefahren...");
    QString fileText = QStringLiteral("Wait...");
    QString fileHint;         // "Ordner: <folder>\nFilename: <name>"
    QString applicationTitle; // "<total>% - Zelvanore" (also the tray icon's hint)
};

// The AccurateRip checksums of one track read whole.
struct TRipChecksum {
    int tocIndex = 0; // the track's entry in CdDisc::toc()
    quint32 v1 = 0, v2 = 0;
};

struct TRipResult {
    bool cancelled = false;
    // With TRipSettings::checksums, one per track ripped to its file in rip order.
    QList<TRipChecksum> checksums;
    // Full paths in rip order: every ripped file and every skipped one (its file is there,
    // or with "skip all" the path it would have had); failed tracks are left out.
    QStringList rippedFiles;
    // The disc's texts; with kind 2 entry k describes rippedFiles[k - 1].
    TDiscTags discTags;
};

// The rip of the ticked tracks of a disc, on a worker thread: WAV files (a 44-byte header,
// then the PCM as the disc delivers it), one WAV of the whole disc, or MP3 files through lame
// (the direct mode). Each output is written to a temporary file beside it and renamed at its
// end, so a cancelled or failed track never leaves a cut-off file and a file it overwrites
// stays whole until the new one is complete.
//
// The disc is read one track at a time (drives hate seeking). In the direct mode each track's
// PCM goes to a lame of its own on its own thread, so the next track is read while the
// earlier ones are still encoding, up to encoderCount lames at once; each track is finished
// (renamed, tagged, counted, its message shown) in rip order. A cancel stops every lame; the
// tracks still encoding end as cancelled.
//
// Items: one per ticked row (index = row position), Ok, Skipped (the overwrite question's
// "Überspringen", or "skip all") or Failed (with the message shown). With one-file on the
// whole disc is item 0.
//
// The questions and error boxes are asked through the prompter on the owning thread while
// the worker waits for the answer, so they come one at a time in rip order:
//  - an existing file: "Abbrechen" (cancels), "Überschreiben", "Überspringen", with
//    "Antwort auf alle Dateien anwenden." for every later file;
//  - a track that cannot be opened: "Fehlermeldung: ..." and the next track;
//  - a track with a read error or fewer bytes than its length: its message, the next track;
//  - a rip folder that cannot be made or written to: its message; nothing is ripped and the
//    job ends without counting as cancelled (the rip kind's after-work still runs);
//  - lame missing or dying, or a write error (a full disk): its message, the job ends as
//    cancelled.
//
// The disc belongs to the job while it runs: the owner makes no call on it meanwhile.
class TRipJob : public WorkerJob {
    Q_OBJECT
public:
    TRipJob(CdDisc &disc, const QList<TRipRow> &rows, const TRipSettings &settings,
            const TDiscTags &tags, Prompter &prompter, QObject *parent = nullptr);
    ~TRipJob() override;

    // The window's cancel button ("Abbruch", Esc): holds the rip, asks "CD-Rippen
    // Abbrechen?", goes on or cancels. The time the question was open does not count as
    // elapsed. True when the job was cancelled.
    bool requestCancel();

    QString caption() const { return RipWindowCaption(m_settings); }
    const TRipDisplay &display() const { return m_display; }
    // Complete once ripFinished has come.
    const TRipResult &result() const { return m_result; }
    const TRipSettings &settings() const { return m_settings; }

Q_SIGNALS:
    // After every block read and whenever a label changes.
    void displayChanged(const TRipDisplay &display);
    // The rip is over (also after a cancel); comes just before BackgroundJob::finished.
    void ripFinished(const TRipResult &result);

protected:
    void beginWork() override;
    bool pauseWork() override;
    void resumeWork() override;

private:
    class Worker;
    friend class Worker;

    // On the owning thread: a new state of the numbers and labels.
    void showDisplay(const TRipDisplay &display);

    CdDisc &m_disc;
    QList<TRipRow> m_rows;
    TRipSettings m_settings;
    TDiscTags m_tags;
    Prompter &m_prompter;

    TRipDisplay m_display;
    TRipResult m_result;
    QDateTime m_start;     // moved on by the time the job was held
    QDateTime m_heldSince; // while paused
};
