#include "outside/cdimagedisc.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// A CUE sheet is a few kilobytes; anything far beyond is not one.
constexpr qint64 MaxSheetBytes = 1024 * 1024;

QString tr(const char *text) {
    return QString::fromUtf8(text);
}

// Finds the PCM data of a WAV data file; it must hold CD audio as it is on the disc.
bool locateWavData(QFile &file, CdImageDisc::DataFile &data, QString *message) {
    const QString name = QFileInfo(file.fileName()).fileName();
    const QString notCdAudio =
        tr("Die WAV-Datei \"%1\" enthält kein CD-Audio (44.100 Hz, 16 Bit, Stereo).").arg(name);
    char head[12];
    if (file.read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        *message = notCdAudio;
        return false;
    }
    bool formatOk = false;
    const qint64 size = file.size();
    qint64 at = 12;
    while (at + 8 <= size) {
        char chunk[8];
        if (!file.seek(at) || file.read(chunk, 8) != 8)
            break;
        const quint32 length = qFromLittleEndian<quint32>(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
            char fmt[16];
            if (file.read(fmt, 16) != 16)
                break;
            const quint16 tag = qFromLittleEndian<quint16>(fmt);
            formatOk = (tag == 1 || tag == 0xFFFE) && qFromLittleEndian<quint16>(fmt + 2) == 2 &&
                       qFromLittleEndian<quint32>(fmt + 4) == 44100 &&
                       qFromLittleEndian<quint16>(fmt + 14) == 16;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!formatOk)
                break;
            data.dataOffset = at + 8;
            data.dataBytes = qMin<qint64>(length, size - data.dataOffset);
            return true;
        }
        at += 8 + qint64(length) + (length & 1);
    }
    *message = notCdAudio;
    return false;
}

// Reads the sectors of one track from the image's segments; every reader has its own file
// handles, so a rip thread never shares one with the window.
class ImageTrackReader : public CdTrackReader {
public:
    ImageTrackReader(const QList<CdImageDisc::Segment> &segments,
                     const QList<CdImageDisc::DataFile> &files, qint32 startLba, qint32 sectors)
        : CdTrackReader(sectors), m_segments(segments), m_startLba(startLba) {
        for (const CdImageDisc::DataFile &f : files) {
            m_files.push_back(std::make_unique<QFile>(f.path));
            m_info << f;
        }
    }

protected:
    qint32 readSectors(qint32 first, qint32 count, char *out) override {
        for (qint32 i = 0; i < count; ++i) {
            const qint32 lba = m_startLba + first + i;
            char *sector = out + qint64(i) * CdSectorBytes;
            if (!readOne(lba, sector)) {
                failAt(first + i, AudioError::FileForm);
                return i;
            }
        }
        return count;
    }

private:
    bool readOne(qint32 lba, char *sector) {
        auto seg = std::upper_bound(
            m_segments.cbegin(), m_segments.cend(), lba,
            [](qint32 value, const CdImageDisc::Segment &s) { return value < s.lba; });
        if (seg == m_segments.cbegin())
            return false;
        --seg;
        if (lba >= seg->lba + seg->sectors)
            return false;
        if (seg->file < 0) {
            std::memset(sector, 0, CdSectorBytes);
            return true;
        }
        const CdImageDisc::DataFile &info = m_info.at(seg->file);
        QFile &file = *m_files.at(size_t(seg->file));
        if (!file.isOpen() && !file.open(QIODevice::ReadOnly))
            return false;
        const qint64 offset = seg->offset + qint64(lba - seg->lba) * info.sectorSize;
        // The WAV's data chunk ends where its size says, even when more bytes follow.
        if (offset + CdSectorBytes > info.dataOffset + info.dataBytes)
            return false;
        if (!file.seek(offset) || file.read(sector, CdSectorBytes) != CdSectorBytes)
            return false;
        if (info.swapBytes) {
            for (int b = 0; b + 1 < CdSectorBytes; b += 2)
                std::swap(sector[b], sector[b + 1]);
        }
        return true;
    }

    QList<CdImageDisc::Segment> m_segments;
    QList<CdImageDisc::DataFile> m_info;
    std::vector<std::unique_ptr<QFile>> m_files;
    qint32 m_startLba;
};

} // namespace

std::unique_ptr<CdImageDisc> CdImageDisc::open(const QString &cuePath, int *error,
                                               QString *message) {
    QString why;
    auto fail = [&](int code, const QString &text) -> std::unique_ptr<CdImageDisc> {
        if (error)
            *error = code;
        if (message)
            *message = text;
        return nullptr;
    };
    const QString name = QFileInfo(cuePath).fileName();
    QFile file(cuePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(AudioError::FileOpen,
                    tr("Die CUE-Datei \"%1\" kann nicht geöffnet werden.").arg(cuePath));
    if (file.size() > MaxSheetBytes)
        return fail(AudioError::FileForm, tr("\"%1\" ist keine CUE-Datei.").arg(name));
    const CueSheet sheet = parseCueSheet(file.read(MaxSheetBytes));
    if (!sheet.ok())
        return fail(AudioError::FileForm,
                    tr("Die CUE-Datei \"%1\" ist fehlerhaft:\r%2").arg(name, sheet.error));
    std::unique_ptr<CdImageDisc> disc(new CdImageDisc);
    const int code = disc->build(cuePath, sheet, &why);
    if (code != AudioError::Ok)
        return fail(code, why);
    if (error)
        *error = AudioError::Ok;
    return disc;
}

int CdImageDisc::build(const QString &cuePath, const CueSheet &sheet, QString *message) {
    const QFileInfo cue(cuePath);
    const QDir folder = cue.absoluteDir();
    m_info.device = cue.absoluteFilePath();
    m_info.product = tr("CD-Abbild");
    m_info.isImage = true;
    m_info.readsAudio = true;
    m_info.accurateStream = true;
    m_info.canReadCdText = true;

    for (const CueFile &f : sheet.files) {
        // Only the name counts: the file must lie beside the sheet.
        QString base = f.name;
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
        base = QFileInfo(base).fileName();
        QString path = folder.filePath(base);
        if ((base.isEmpty() || !QFileInfo(path).isFile()) && sheet.files.size() == 1)
            path = folder.filePath(cue.completeBaseName() + QStringLiteral(".bin"));
        if (!QFileInfo(path).isFile()) {
            *message = tr("Die Datei \"%1\" der CUE-Datei \"%2\" wurde nicht gefunden.")
                           .arg(f.name, cue.fileName());
            return AudioError::FileOpen;
        }
        if (f.type == CueFile::Unsupported) {
            *message = tr("Die Datei \"%1\" der CUE-Datei hat ein Format, das als CD-Abbild "
                          "nicht gelesen werden kann.")
                           .arg(f.name);
            return AudioError::FileForm;
        }
        DataFile data;
        data.path = path;
        data.swapBytes = f.type == CueFile::Motorola;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *message = tr("Die Datei \"%1\" kann nicht gelesen werden.").arg(path);
            return AudioError::FileOpen;
        }
        if (f.type == CueFile::Wave) {
            if (!locateWavData(file, data, message))
                return AudioError::FileForm;
        } else {
            data.dataBytes = file.size();
        }
        data.sectorSize = 0;
        m_files << data;
    }

    // The disc is laid out track by track: what a data file holds between the tracks'
    // indexes, and the silence of PREGAP and POSTGAP lines, which no file holds.
    qint32 abs = 0;
    int current = -1;
    qint32 pos = 0;
    qint32 postgap = 0;
    auto mapData = [&](qint32 from, qint32 to) {
        if (to <= from)
            return;
        const DataFile &f = m_files.at(current);
        m_segments << Segment{abs, to - from, current, f.dataOffset + qint64(from) * f.sectorSize};
        abs += to - from;
    };
    auto mapSilence = [&](qint32 sectors) {
        if (sectors <= 0)
            return;
        m_segments << Segment{abs, sectors, -1, 0};
        abs += sectors;
    };
    auto flush = [&]() {
        if (current < 0)
            return;
        const DataFile &f = m_files.at(current);
        // A cut-off last sector still counts: reading it fails, as on a damaged disc.
        const qint32 frames = qint32((f.dataBytes + f.sectorSize - 1) / f.sectorSize);
        mapData(pos, frames);
        mapSilence(postgap);
        postgap = 0;
    };
    QList<qint32> gapStarts;
    for (const CueTrack &t : sheet.tracks) {
        if (t.file != current) {
            flush();
            current = t.file;
            pos = 0;
        }
        DataFile &f = m_files[current];
        if (f.sectorSize == 0)
            f.sectorSize = t.sectorSize;
        // A WAV or byte-swapped file holds audio only; one file has one sector size.
        if (f.sectorSize != t.sectorSize || (t.audio && t.sectorSize != CdSectorBytes) ||
            (!t.audio && sheet.files.at(current).type != CueFile::Binary)) {
            *message = tr("Track %1 der CUE-Datei passt nicht zu seiner Datei \"%2\".")
                           .arg(t.number)
                           .arg(sheet.files.at(current).name);
            return AudioError::FileForm;
        }
        const qint32 first = t.index0 >= 0 ? t.index0 : t.index1;
        mapData(pos, first);
        mapSilence(postgap);
        postgap = t.postgap;
        const qint32 gapStart = abs;
        mapSilence(t.pregap);
        mapData(first, t.index1);
        pos = t.index1;
        CdTocEntry entry;
        entry.number = t.number;
        entry.startLba = abs;
        entry.pregapSectors = abs - gapStart;
        entry.audio = t.audio;
        m_toc << entry;
        gapStarts << gapStart;
    }
    flush();
    m_leadout = abs;
    for (qsizetype i = 0; i < m_toc.size(); ++i) {
        CdTocEntry &e = m_toc[i];
        qint32 end = m_leadout;
        if (i + 1 < m_toc.size())
            end =
                m_toc.at(i + 1).audio || !e.audio ? m_toc.at(i + 1).startLba : gapStarts.at(i + 1);
        e.sectors = qMax(0, end - e.startLba);
    }
    buildCdText(sheet);
    return AudioError::Ok;
}

void CdImageDisc::buildCdText(const CueSheet &sheet) {
    bool any = !sheet.title.isEmpty() || !sheet.performer.isEmpty();
    for (const CueTrack &t : sheet.tracks)
        any = any || !t.title.isEmpty() || !t.performer.isEmpty();
    if (!any)
        return;
    m_cdText << QStringLiteral("TITLE0=") + sheet.title
             << QStringLiteral("PERFORMER0=") + sheet.performer;
    if (!sheet.songwriter.isEmpty())
        m_cdText << QStringLiteral("SONGWRITER0=") + sheet.songwriter;
    if (!sheet.genre.isEmpty())
        m_cdText << QStringLiteral("GENRE0=") + sheet.genre;
    int n = 0;
    for (const CueTrack &t : sheet.tracks) {
        if (!t.audio)
            continue;
        ++n;
        m_cdText << QStringLiteral("TITLE%1=").arg(n) + t.title;
        if (!t.performer.isEmpty())
            m_cdText << QStringLiteral("PERFORMER%1=").arg(n) + t.performer;
    }
}

std::unique_ptr<CdTrackReader> CdImageDisc::openTrack(int index, const CdReadOptions &,
                                                      int *error) {
    if (index < 0 || index >= m_toc.size() || !m_toc.at(index).audio ||
        m_toc.at(index).sectors <= 0) {
        if (error)
            *error = index < 0 || index >= m_toc.size() ? AudioError::IllegalParam
                                                        : AudioError::NotAvailable;
        return nullptr;
    }
    if (error)
        *error = AudioError::Ok;
    const CdTocEntry &e = m_toc.at(index);
    return std::make_unique<ImageTrackReader>(m_segments, m_files, e.startLba, e.sectors);
}
