#pragma once

#include "outside/audioerror.h"
#include "outside/audiopcmsource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Bytes of one CD audio sector (1/75 second of 44.1 kHz 16-bit stereo).
constexpr int CdSectorBytes = 2352;
// CD audio bytes per second.
constexpr int CdBytesPerSecond = 176400;
// Sectors before the first track's address 0 (the lead-in's two seconds).
constexpr int CdLeadInSectors = 150;

// What a drive can do, as far as it tells (the audio library's drive info).
struct CdDriveInfo {
    QString device; // /dev/sr0, or the CUE file of an image
    QString vendor, product, revision;
    bool isImage = false;
    bool readsAudio = false;     // reads audio CDs
    bool accurateStream = false; // CD-DA streaming is accurate (no jitter correction needed)
    bool canOpen = false;        // opens and closes its tray
    bool canLock = false;        // locks its tray
    bool canReadCdText = false;
    quint32 maxSpeedKb = 0; // kilobytes per second
    quint32 cacheKb = 0;
};

// One track of the disc's table of contents.
struct CdTocEntry {
    int number = 0;           // as on the disc, 1..99
    qint32 startLba = 0;      // address of index 1; add CdLeadInSectors for the MSF frame
    qint32 sectors = 0;       // up to the next track's index 1 (its pause included) or the
                              // lead-out; an audio track followed by data ends at the data's pause
    qint32 pregapSectors = 0; // pause before index 1 (index 0 .. index 1)
    bool audio = true;
};

// How hard a read tries before it gives up on a sector.
struct CdReadOptions {
    bool retry = true;      // verify and re-read damaged sectors
    int retries = 2;        // re-reads of one sector before it counts as unreadable
    bool autoSpeed = false; // lower the drive's speed after a read error
};

// A track read as 44.1 kHz 16-bit stereo PCM, sector by sector from its start.
// An unreadable sector ends the stream with -1 and FileForm (Unknown when the drive
// failed); what was read before it stays valid.
class CdTrackReader : public AudioPcmSource {
public:
    explicit CdTrackReader(qint32 sectors) : m_sectors(sectors) {}
    AudioChannelInfo info() const override { return {44100, 2, false, AudioStreamType::CdAudio}; }
    qint64 lengthBytes() override { return qint64(m_sectors) * CdSectorBytes; }
    qint64 read(char *buffer, qint64 maxBytes) override;
    using AudioPcmSource::read;
    int errorGetCode() const override { return m_error.code(); }
    qint64 position() const override { return m_position; }
    // Seeks to the start of the sector holding `bytes`; beyond the end moves to the end.
    bool setPosition(qint64 bytes) override;
    // Why the read failed, for the log ("Lesefehler in Sektor 1234").
    QString errorText() const { return m_errorText; }

protected:
    // Reads `count` sectors of the track from sector `first` on into `out`; the number
    // read, fewer after a read error (failAt() is then called).
    virtual qint32 readSectors(qint32 first, qint32 count, char *out) = 0;
    void failAt(qint32 sector, int code);

private:
    qint64 finishRead(qint64 copied);

    qint32 m_sectors;
    qint64 m_position = 0;
    QByteArray m_carry; // the rest of a sector the caller did not take
    AudioErrorState m_error;
    QString m_errorText;
};

// A drive with its disc, or a CUE/BIN image that behaves like one. Everything runs on the
// caller's thread; a reader may be used on another thread while no other call runs.
class CdDisc {
public:
    // `source` is a device path or a .cue file. Null with the error code when it cannot
    // be opened; `message` then says why in German where the engine knows more. A drive
    // tells what it can do at once; its disc is read by the first reload().
    static std::unique_ptr<CdDisc> open(const QString &source, int *error,
                                        QString *message = nullptr);
    virtual ~CdDisc() = default;

    virtual CdDriveInfo driveInfo() const = 0;
    // Re-reads the table of contents (a new disc); false when no disc can be read.
    virtual bool reload() = 0;
    // A disc is in and its table of contents is known.
    virtual bool isReady() const = 0;
    // Every track, data tracks included; empty when no disc is ready.
    virtual QList<CdTocEntry> toc() const = 0;
    // Address of the lead-out (the end of the last track).
    virtual qint32 leadoutLba() const = 0;
    // The disc's CD-Text as "NAME<n>=value" texts: TITLE0, PERFORMER0, SONGWRITER0,
    // GENRE0 for the disc first, then TITLE<n>, PERFORMER<n> per track; empty without.
    virtual QStringList cdText() const = 0;
    // A reader of toc()[index] (an audio track); null with the error code otherwise.
    virtual std::unique_ptr<CdTrackReader> openTrack(int index, const CdReadOptions &options,
                                                     int *error) = 0;

    enum class Door { Close, Open, Lock, Unlock };
    // False when the drive cannot do it (an image never can).
    virtual bool door(Door action) = 0;
    virtual bool doorIsOpen() const = 0;
    virtual bool doorIsLocked() const = 0;
};
