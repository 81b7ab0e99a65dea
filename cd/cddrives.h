#pragma once

#include "cd/cdrominfo.h"
#include "outside/cddisc.h"

#include <QList>
#include <QString>

// The drive's own part of TCDROMInfo (ReadDriveInfo): Description, DriveIndex,
// DriveName, Device, ReadWriteFlags, CanOpen, CanLock, CanReadCDText, MaxSpeed (a speed
// above 9200 kB/s is stored as 9173) and CacheSize.
void ReadDriveInfo(TCDROMInfo &info, int driveIndex, const CdDriveInfo &drive);

// How messages and captions name a drive: "sr0" for /dev/sr0, the file name of an image.
QString CdDriveName(const CdDriveInfo &drive);
// Vendor, product and revision joined by single blanks (empty parts left out).
QString CdDriveDescription(const CdDriveInfo &drive);

// The texts and states the options page and the CD tool bar show for the selected drive
// (Set_CDROMParam).
struct TCdDriveView {
    bool readsAudio = false; // "Unterstützt Audio-CD lesen"; CD mode can be entered
    bool canOpen = false;    // the eject button works
    bool canLock = false;
    bool accurateStream = false;
    bool canReadCdText = false; // cbx_UseCDText is enabled (and switched off without)
    QString speedLabel;         // "max. Speed       52,00-fach"
    QString cacheLabel;         // "Cache                2048 KB"
    QString reloadCaption;      // "CD Reload sr0:"
};
TCdDriveView CdDriveViewFor(const TCDROMInfo &info);

// The hint of the CD-mode tool button before a drive is chosen.
QString CdModeButtonInitialHint();
// The hint once a drive is chosen: its name, ": ", Description and the part of the
// previous hint from its first line break on, at most 255 characters.
QString CdModeButtonHint(const TCDROMInfo &info, const QString &previousHint);

// The drives of the run: the system's CD drives, found once, and the CUE/BIN images the
// user opens meanwhile, which then count as further drives.
class TCdDrives {
public:
    struct Entry {
        QString source; // device path or CUE file
        CdDriveInfo info;
    };

    // Lists the system's drives (FindOpticalDrives) with what each says about itself; the
    // images opened so far stay after them.
    void findDrives();
    // Adds the image as a drive and returns its index; an image already listed keeps its
    // index. -1 (with `message`) when it cannot be opened.
    int addImage(const QString &cuePath, QString *message = nullptr);

    int count() const { return int(m_entries.size()); }
    const Entry &entry(int index) const { return m_entries.at(index); }
    // The text of the drive box and the reload menu: "sr0: Vendor Product Rev", or the
    // image's file name.
    QString entryText(int index) const;
    // The index of a device path or image, -1 when not listed.
    int indexOf(const QString &source) const;

private:
    QList<Entry> m_entries;
};
