#include "outside/cddevicedisc.h"

#include "outside/cdioapi.h"

#include <QFile>

#include <cstring>

namespace {

// The gap between the sessions of a CD-Extra disc: its last audio track ends this far
// before the data track begins.
constexpr qint32 SessionGapSectors = 11400;

QString fixedText(const char *text) {
    return QString::fromLatin1(text).trimmed();
}

// The reader whose paranoia read runs now on this thread: paranoia's callback has no
// user pointer.
thread_local class DeviceTrackReader *tl_reading = nullptr;

class DeviceTrackReader : public CdTrackReader {
public:
    explicit DeviceTrackReader(qint32 sectors) : CdTrackReader(sectors) {}
    ~DeviceTrackReader() override {
        if (m_paranoia)
            cdio().paranoia_free(m_paranoia);
        if (m_drive)
            cdio().cddap_close_no_free_cdio(m_drive);
        if (m_cdio)
            cdio().destroy(m_cdio);
    }

    bool begin(const QString &device, lsn_t start, const CdReadOptions &options) {
        m_start = start;
        m_options = options;
        m_cdio = cdio().open(QFile::encodeName(device).constData(), DRIVER_DEVICE);
        if (!m_cdio)
            return false;
        m_drive = cdio().cddap_identify_cdio(m_cdio, CDDA_MESSAGE_FORGETIT, nullptr);
        if (!m_drive || cdio().cddap_open(m_drive) != 0)
            return false;
        m_paranoia = cdio().paranoia_init(m_drive);
        if (!m_paranoia)
            return false;
        cdio().paranoia_modeset(m_paranoia, options.retry
                                                ? PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP
                                                : PARANOIA_MODE_DISABLE);
        cdio().paranoia_seek(m_paranoia, start, SEEK_SET);
        m_next = 0;
        return true;
    }

    static void callback(long, paranoia_cb_mode_t mode) {
        if (!tl_reading)
            return;
        if (mode == PARANOIA_CB_READERR)
            tl_reading->m_readErrors++;
        if (mode == PARANOIA_CB_SKIP)
            tl_reading->m_skipped = true;
    }

protected:
    qint32 readSectors(qint32 first, qint32 count, char *out) override {
        if (first != m_next) {
            cdio().paranoia_seek(m_paranoia, m_start + first, SEEK_SET);
            m_next = first;
        }
        for (qint32 i = 0; i < count; ++i) {
            tl_reading = this;
            const int errorsBefore = m_readErrors;
            const int16_t *data = cdio().paranoia_read_limited(
                m_paranoia, &DeviceTrackReader::callback, qMax(1, m_options.retries));
            tl_reading = nullptr;
            if (m_options.autoSpeed && m_readErrors > errorsBefore)
                slowDown();
            // A sector paranoia gave up on holds guessed data: the track is not exact.
            if (!data || m_skipped) {
                failAt(first + i, AudioError::FileForm);
                return i;
            }
            std::memcpy(out + qint64(i) * CdSectorBytes, data, CdSectorBytes);
            ++m_next;
        }
        return count;
    }

private:
    void slowDown() {
        m_speed = m_speed <= 0 ? 8 : qMax(1, m_speed / 2);
        cdio().cddap_speed_set(m_drive, m_speed);
    }

    CdIo_t *m_cdio = nullptr;
    cdrom_drive_t *m_drive = nullptr;
    cdrom_paranoia_t *m_paranoia = nullptr;
    CdReadOptions m_options;
    lsn_t m_start = 0;
    qint32 m_next = 0;
    int m_readErrors = 0;
    int m_speed = 0;
    bool m_skipped = false;
};

} // namespace

std::unique_ptr<CdDeviceDisc> CdDeviceDisc::open(const QString &device, int *error) {
    if (!cdioApi()) { // without the CD module no drive can be reached
        if (error)
            *error = AudioError::Init;
        return nullptr;
    }
    std::unique_ptr<CdDeviceDisc> disc(new CdDeviceDisc(device));
    disc->m_cdio = cdio().open(QFile::encodeName(device).constData(), DRIVER_DEVICE);
    if (!disc->m_cdio) {
        if (error)
            *error = AudioError::Device;
        return nullptr;
    }
    // The disc itself is read by reload(): listing the drives must not spin them up.
    disc->readDriveInfo();
    if (error)
        *error = AudioError::Ok;
    return disc;
}

CdDeviceDisc::~CdDeviceDisc() {
    closeDevice();
}

void CdDeviceDisc::closeDevice() {
    if (m_cdio)
        cdio().destroy(m_cdio);
    m_cdio = nullptr;
}

void CdDeviceDisc::readDriveInfo() {
    cdio_hwinfo_t hw;
    if (cdio().get_hwinfo(m_cdio, &hw)) {
        m_info.vendor = fixedText(hw.psz_vendor);
        m_info.product = fixedText(hw.psz_model);
        m_info.revision = fixedText(hw.psz_revision);
    }
    cdio_drive_read_cap_t read = 0;
    cdio_drive_write_cap_t write = 0;
    cdio_drive_misc_cap_t misc = 0;
    cdio().get_drive_cap(m_cdio, &read, &write, &misc);
    m_info.readsAudio = read & CDIO_DRIVE_CAP_READ_CD_DA;
    m_info.canOpen = misc & CDIO_DRIVE_CAP_MISC_EJECT;
    m_info.canLock = misc & CDIO_DRIVE_CAP_MISC_LOCK;
    // Every drive that reads audio reads the CD-Text of the lead-in.
    m_info.canReadCdText = m_info.readsAudio;
    // The capabilities page: accurate streaming, maximum speed and buffer size.
    unsigned char page[64] = {};
    if (cdio().mmc_mode_sense_10(m_cdio, page, sizeof page, CDIO_MMC_CAPABILITIES_PAGE) ==
        DRIVER_OP_SUCCESS) {
        const unsigned char *p = page + 8;
        if ((p[0] & 0x3f) == CDIO_MMC_CAPABILITIES_PAGE) {
            m_info.accurateStream = p[5] & 0x02;
            m_info.maxSpeedKb = quint32(p[8]) << 8 | p[9];
            m_info.cacheKb = quint32(p[12]) << 8 | p[13];
        }
    }
}

bool CdDeviceDisc::reload() {
    m_toc.clear();
    m_cdText.clear();
    m_leadout = 0;
    // A new disc needs a fresh handle: the driver keeps the table it read first.
    closeDevice();
    m_cdio = cdio().open(QFile::encodeName(m_info.device).constData(), DRIVER_DEVICE);
    if (!m_cdio)
        return false;
    const track_t first = cdio().get_first_track_num(m_cdio);
    const track_t count = cdio().get_num_tracks(m_cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
        return false;
    for (track_t t = first; t < first + count; ++t) {
        CdTocEntry e;
        e.number = t;
        e.startLba = cdio().get_track_lsn(m_cdio, t);
        e.audio = cdio().get_track_format(m_cdio, t) == TRACK_FORMAT_AUDIO;
        const lsn_t gap = cdio().get_track_pregap_lsn(m_cdio, t);
        e.pregapSectors = gap != CDIO_INVALID_LSN && gap < e.startLba ? e.startLba - gap : 0;
        m_toc << e;
    }
    m_leadout = cdio().get_track_lsn(m_cdio, CDIO_CDROM_LEADOUT_TRACK);
    for (qsizetype i = 0; i < m_toc.size(); ++i) {
        CdTocEntry &e = m_toc[i];
        qint32 end = i + 1 < m_toc.size() ? m_toc.at(i + 1).startLba : m_leadout;
        if (e.audio && i + 1 < m_toc.size() && !m_toc.at(i + 1).audio && i + 2 == m_toc.size() &&
            end - e.startLba > SessionGapSectors)
            end -= SessionGapSectors;
        e.sectors = qMax(0, end - e.startLba);
    }
    readCdText();
    return true;
}

void CdDeviceDisc::readCdText() {
    const cdtext_t *text = cdio().get_cdtext(m_cdio);
    if (!text)
        return;
    auto field = [text](cdtext_field_t f, track_t t) {
        const char *value = cdio().cdtext_get_const(text, f, t);
        return value ? QString::fromUtf8(value) : QString();
    };
    m_cdText << QStringLiteral("TITLE0=") + field(CDTEXT_FIELD_TITLE, 0)
             << QStringLiteral("PERFORMER0=") + field(CDTEXT_FIELD_PERFORMER, 0);
    const QString songwriter = field(CDTEXT_FIELD_SONGWRITER, 0);
    if (!songwriter.isEmpty())
        m_cdText << QStringLiteral("SONGWRITER0=") + songwriter;
    const QString genre = field(CDTEXT_FIELD_GENRE, 0);
    if (!genre.isEmpty())
        m_cdText << QStringLiteral("GENRE0=") + genre;
    int n = 0;
    for (const CdTocEntry &e : std::as_const(m_toc)) {
        if (!e.audio)
            continue;
        ++n;
        m_cdText << QStringLiteral("TITLE%1=").arg(n) +
                        field(CDTEXT_FIELD_TITLE, track_t(e.number));
        const QString performer = field(CDTEXT_FIELD_PERFORMER, track_t(e.number));
        if (!performer.isEmpty())
            m_cdText << QStringLiteral("PERFORMER%1=").arg(n) + performer;
    }
}

std::unique_ptr<CdTrackReader> CdDeviceDisc::openTrack(int index, const CdReadOptions &options,
                                                       int *error) {
    if (index < 0 || index >= m_toc.size() || !m_toc.at(index).audio) {
        if (error)
            *error = index < 0 || index >= m_toc.size() ? AudioError::IllegalParam
                                                        : AudioError::NotAvailable;
        return nullptr;
    }
    const CdTocEntry &e = m_toc.at(index);
    auto reader = std::make_unique<DeviceTrackReader>(e.sectors);
    if (!reader->begin(m_info.device, e.startLba, options)) {
        if (error)
            *error = AudioError::Device;
        return nullptr;
    }
    if (error)
        *error = AudioError::Ok;
    return reader;
}

bool CdDeviceDisc::door(Door action) {
    if (!m_cdio)
        return false;
    switch (action) {
    case Door::Open:
        if (!m_info.canOpen)
            return false;
        return cdio().mmc_start_stop_unit(m_cdio, true, false, 0, 0) == DRIVER_OP_SUCCESS;
    case Door::Close:
        return cdio().mmc_close_tray(m_cdio) == DRIVER_OP_SUCCESS;
    case Door::Lock:
    case Door::Unlock: {
        if (!m_info.canLock)
            return false;
        const bool lock = action == Door::Lock;
        if (cdio().mmc_prevent_allow_medium_removal(m_cdio, false, lock, 0) != DRIVER_OP_SUCCESS)
            return false;
        m_locked = lock;
        return true;
    }
    }
    return false;
}

bool CdDeviceDisc::doorIsOpen() const {
    return m_cdio && cdio().mmc_get_tray_status(m_cdio) == 1;
}
