#pragma once

#include "outside/cddisc.h"

#include <memory>

typedef struct _CdIo CdIo_t;

// A CD drive through libcdio: the table of contents, CD-Text, the drive's capabilities and
// its tray; audio is read through libcdio-paranoia, which verifies overlapping reads and
// re-reads damaged sectors.
class CdDeviceDisc : public CdDisc {
public:
    // Null with Device when `device` cannot be opened as a CD drive.
    static std::unique_ptr<CdDeviceDisc> open(const QString &device, int *error);
    ~CdDeviceDisc() override;

    CdDriveInfo driveInfo() const override { return m_info; }
    bool reload() override;
    bool isReady() const override { return !m_toc.isEmpty(); }
    QList<CdTocEntry> toc() const override { return m_toc; }
    qint32 leadoutLba() const override { return m_leadout; }
    QStringList cdText() const override { return m_cdText; }
    std::unique_ptr<CdTrackReader> openTrack(int index, const CdReadOptions &options,
                                             int *error) override;
    bool door(Door action) override;
    bool doorIsOpen() const override;
    bool doorIsLocked() const override { return m_locked; }

private:
    explicit CdDeviceDisc(const QString &device) { m_info.device = device; }
    void readDriveInfo();
    void readCdText();
    void closeDevice();

    CdDriveInfo m_info;
    CdIo_t *m_cdio = nullptr;
    QList<CdTocEntry> m_toc;
    QStringList m_cdText;
    qint32 m_leadout = 0;
    bool m_locked = false;
};
