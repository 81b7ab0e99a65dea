#pragma once

#include "outside/cddisc.h"
#include "outside/cuesheet.h"

#include <QFile>

#include <memory>

// A CUE sheet with its data files (BIN in either byte order, or 16-bit 44.1 kHz stereo
// WAV) behaving like a drive with a disc in it. Data files are looked up by their name in
// the sheet's own folder only, so a sheet cannot make the program read elsewhere.
class CdImageDisc : public CdDisc {
public:
    // Null with FileOpen (sheet or data file missing) or FileForm (no usable sheet);
    // `message` says why in German.
    static std::unique_ptr<CdImageDisc> open(const QString &cuePath, int *error, QString *message);

    CdDriveInfo driveInfo() const override { return m_info; }
    bool reload() override { return true; }
    bool isReady() const override { return true; }
    QList<CdTocEntry> toc() const override { return m_toc; }
    qint32 leadoutLba() const override { return m_leadout; }
    QStringList cdText() const override { return m_cdText; }
    std::unique_ptr<CdTrackReader> openTrack(int index, const CdReadOptions &options,
                                             int *error) override;
    bool door(Door) override { return false; }
    bool doorIsOpen() const override { return false; }
    bool doorIsLocked() const override { return false; }

    // A stretch of the disc: sectors from a data file, or silence no file holds.
    struct Segment {
        qint32 lba = 0;
        qint32 sectors = 0;
        int file = -1; // -1: silence
        qint64 offset = 0;
    };
    struct DataFile {
        QString path;
        qint64 dataOffset = 0; // where the sectors begin (after a WAV header)
        qint64 dataBytes = 0;
        bool swapBytes = false;
        int sectorSize = CdSectorBytes;
    };

private:
    CdImageDisc() = default;
    // The engine's error code: Ok, FileOpen or FileForm.
    int build(const QString &cuePath, const CueSheet &sheet, QString *message);
    void buildCdText(const CueSheet &sheet);

    CdDriveInfo m_info;
    QList<CdTocEntry> m_toc;
    QList<Segment> m_segments;
    QList<DataFile> m_files;
    QStringList m_cdText;
    qint32 m_leadout = 0;
};
