#include "cd/cddrives.h"

#include "core/numberformat.h"
#include "outside/opticaldrives.h"

#include <QFileInfo>

void ReadDriveInfo(TCDROMInfo &info, int driveIndex, const CdDriveInfo &drive) {
    info.Description = CdDriveDescription(drive);
    info.DriveIndex = driveIndex;
    info.DriveName = CdDriveName(drive);
    info.Device = drive.device;
    info.ReadWriteFlags = (drive.readsAudio ? TCDROMInfo::ReadsAudioFlag : 0u) |
                          (drive.accurateStream ? TCDROMInfo::AccurateStreamFlag : 0u);
    info.CanOpen = drive.canOpen;
    info.CanLock = drive.canLock;
    info.CanReadCDText = drive.canReadCdText;
    info.MaxSpeed = drive.maxSpeedKb > TCDROMInfo::MaxSpeedLimit ? TCDROMInfo::MaxSpeedClamped
                                                                 : drive.maxSpeedKb;
    info.CacheSize = drive.cacheKb;
}

QString CdDriveName(const CdDriveInfo &drive) {
    return QFileInfo(drive.device).fileName();
}

QString CdDriveDescription(const CdDriveInfo &drive) {
    QStringList parts;
    for (const QString &part : {drive.vendor, drive.product, drive.revision})
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(QLatin1Char(' '));
}

TCdDriveView CdDriveViewFor(const TCDROMInfo &info) {
    TCdDriveView view;
    view.readsAudio = info.ReadWriteFlags & TCDROMInfo::ReadsAudioFlag;
    view.accurateStream = info.ReadWriteFlags & TCDROMInfo::AccurateStreamFlag;
    view.canOpen = info.CanOpen;
    view.canLock = info.CanLock;
    view.canReadCdText = info.CanReadCDText;
    // 176.4 kB/s is single speed (75 sectors of 2352 bytes).
    view.speedLabel = QStringLiteral("max. Speed       %1-fach")
                          .arg(NumberFormat::decimal(info.MaxSpeed / 176.4, 2));
    view.cacheLabel = QStringLiteral("Cache                %1 KB").arg(info.CacheSize);
    view.reloadCaption = QStringLiteral("CD Reload %1:").arg(info.DriveName);
    return view;
}

QString CdModeButtonInitialHint() {
    return QStringLiteral(
        "kein CD-ROM Laufwerk Aktiv.\r\n\r\nHinweis:\r\nSobalt Sie auf den Button klicken, wird "
        "eine Datei \"Zelvanore_FileBak.zvt\"\r\nangelegt. Die wieder mit \"Playliste laden\" "
        "geöffnet werden kann.");
}

QString CdModeButtonHint(const TCDROMInfo &info, const QString &previousHint) {
    const qsizetype cr = previousHint.indexOf(QLatin1Char('\r'));
    const QString rest = cr >= 0 ? previousHint.mid(cr) : QString();
    return (info.DriveName + QStringLiteral(": ") + info.Description + rest).left(255);
}

void TCdDrives::findDrives() {
    QList<Entry> images;
    for (const Entry &e : std::as_const(m_entries))
        if (e.info.isImage)
            images << e;
    m_entries.clear();
    for (const QString &device : FindOpticalDrives()) {
        Entry e;
        e.source = device;
        int error = 0;
        // A drive that cannot be opened (no permission) is still the user's drive.
        if (const std::unique_ptr<CdDisc> disc = CdDisc::open(device, &error))
            e.info = disc->driveInfo();
        e.info.device = device;
        m_entries << e;
    }
    m_entries << images;
}

int TCdDrives::addImage(const QString &cuePath, QString *message) {
    const QString path = QFileInfo(cuePath).absoluteFilePath();
    if (const int known = indexOf(path); known >= 0)
        return known;
    int error = 0;
    const std::unique_ptr<CdDisc> disc = CdDisc::open(path, &error, message);
    if (!disc)
        return -1;
    Entry e;
    e.source = path;
    e.info = disc->driveInfo();
    e.info.device = path;
    e.info.isImage = true;
    m_entries << e;
    return int(m_entries.size()) - 1;
}

QString TCdDrives::entryText(int index) const {
    const Entry &e = m_entries.at(index);
    if (e.info.isImage)
        return QFileInfo(e.source).fileName();
    return CdDriveName(e.info) + QStringLiteral(": ") + CdDriveDescription(e.info);
}

int TCdDrives::indexOf(const QString &source) const {
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).source == source)
            return int(i);
    return -1;
}
