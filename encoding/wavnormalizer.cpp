#include "encoding/wavnormalizer.h"

#include "core/numberformat.h"
#include "metadata/replacefile.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace {

quint16 le16(const char *p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 le32(const char *p) {
    return qFromLittleEndian<quint32>(p);
}

bool readExact(QIODevice &device, char *buffer, qint64 size) {
    return device.read(buffer, size) == size;
}

// Skips a chunk body of `size` bytes and its pad byte (RIFF chunks start on even
// offsets); false when that runs past the end of the device.
bool skipChunk(QIODevice &device, qint64 size) {
    const qint64 target = device.pos() + size + (size & 1);
    return target <= device.size() && device.seek(target);
}

QString readErrorText(qint64 done, qint64 total) {
    return QStringLiteral("Fehler beim lesen; Bisher gelesen %1 von %2 bytes.")
        .arg(done)
        .arg(total);
}
QString writeErrorText(qint64 done, qint64 total) {
    return QStringLiteral("Fehler beim schreiben; Bisher geschrieben %1 von %2 bytes .")
        .arg(done)
        .arg(total);
}
QString seekErrorText(qint64 position) {
    return QStringLiteral("Fehler beim positionieren des Zeigers im File - pos = %1").arg(position);
}

} // namespace

WavNormHeaderStatus ReadWavNormHeader(QIODevice &device, TWavNormHeader &header) {
    header = TWavNormHeader();
    char riff[12];
    if (!readExact(device, riff, 12) || qstrncmp(riff, "RIFF", 4) != 0 ||
        qstrncmp(riff + 8, "WAVE", 4) != 0)
        return WavNormHeaderStatus::NotWav;

    char fmt[24];
    if (!readExact(device, fmt, 24) || qstrncmp(fmt, "fmt ", 4) != 0)
        return WavNormHeaderStatus::BadFormatChunk;
    const qint64 fmtSize = le32(fmt + 4);
    if (fmtSize < 16 || !skipChunk(device, fmtSize - 16))
        return WavNormHeaderStatus::BadFormatChunk;
    header.formatTag = le16(fmt + 8);
    header.channels = le16(fmt + 10);
    header.sampleRate = le32(fmt + 12);
    header.byteRate = le32(fmt + 16);
    header.blockAlign = le16(fmt + 20);
    header.bitsPerSample = le16(fmt + 22);
    if (header.channels == 0)
        return WavNormHeaderStatus::BadFormatChunk;
    // Float, extensible and wider samples would need their own arithmetic: refused.
    if (header.formatTag != 1 || (header.bitsPerSample != 8 && header.bitsPerSample != 16))
        return WavNormHeaderStatus::NotPcm816;

    char chunk[8];
    if (!readExact(device, chunk, 8))
        return WavNormHeaderStatus::BadDataChunk;
    if (qstrncmp(chunk, "fact", 4) == 0) {
        if (!skipChunk(device, le32(chunk + 4)) || !readExact(device, chunk, 8))
            return WavNormHeaderStatus::BadDataChunk;
    }
    if (qstrncmp(chunk, "data", 4) != 0)
        return WavNormHeaderStatus::BadDataChunk;
    header.dataOffset = device.pos();
    header.statedDataSize = le32(chunk + 4);
    header.dataSize = qMin(header.statedDataSize, device.size() - header.dataOffset);
    return WavNormHeaderStatus::Ok;
}

QString WavNormHeaderMessage(WavNormHeaderStatus status, const QString &path) {
    switch (status) {
    case WavNormHeaderStatus::Ok:
        break;
    case WavNormHeaderStatus::NotWav:
        return QStringLiteral("\"%1\" ist kein PCM-WAV file.").arg(path);
    case WavNormHeaderStatus::BadFormatChunk:
        return QStringLiteral("Fehler in subchunk 1: Datei \"%1\" ist keine PCM WAV Datei.")
            .arg(path);
    case WavNormHeaderStatus::NotPcm816:
        return QStringLiteral("\"%1\" -> Normalisieren funktioniert nur mit 8/16-bit Samples.")
            .arg(path);
    case WavNormHeaderStatus::BadDataChunk:
        return QStringLiteral("Fehler im subchunk 2: Datei \"%1\" ist kein PCM-WAV file.")
            .arg(path);
    }
    return QString();
}

void TSampleRange::scan(const char *data, qint64 size, int bits) {
    int lo = any ? minimum : std::numeric_limits<int>::max();
    int hi = any ? maximum : std::numeric_limits<int>::min();
    if (bits == 8) {
        for (qint64 i = 0; i < size; ++i) {
            const int s = int(quint8(data[i])) - 128;
            lo = qMin(lo, s);
            hi = qMax(hi, s);
        }
    } else {
        for (qint64 i = 0; i + 1 < size; i += 2) {
            const int s = qFromLittleEndian<qint16>(data + i);
            lo = qMin(lo, s);
            hi = qMax(hi, s);
        }
    }
    if (lo <= hi) {
        minimum = lo;
        maximum = hi;
        any = true;
    }
}

int NormPeak(const TSampleRange &range, int bits) {
    const int full = bits == 8 ? 127 : 32767;
    const int minimum = qMax(range.minimum, -full);
    return qMax(range.maximum, -minimum);
}

long double NormGain(int peak, int percent, int bits) {
    if (peak <= 0)
        return 1.0L;
    const long double full = bits == 8 ? 127.0L : 32767.0L;
    return (long double)(percent)*full / ((long double)(peak)*100.0L);
}

QString NormGainText(long double gain) {
    return NumberFormat::decimal(double(gain), 4);
}

TNormTable::TNormTable(long double gain, int bits) : m_bits(bits) {
    if (bits == 8) {
        for (int s = -128; s <= 127; ++s) {
            const long double a = std::trunc(s * gain);
            m_table8[size_t(s + 128)] = a > 127 ? 255 : a < -127 ? 0 : quint8(int(a) + 128);
        }
        return;
    }
    m_table16.resize(65536);
    for (int s = -32768; s <= 32767; ++s) {
        const long double a = std::trunc(s * gain);
        m_table16[quint16(qint16(s))] = a > 32767 ? 32767 : a < -32767 ? -32767 : qint16(a);
    }
}

void TNormTable::apply(char *data, qint64 size) const {
    if (m_bits == 8) {
        for (qint64 i = 0; i < size; ++i)
            data[i] = char(m_table8[quint8(data[i])]);
        return;
    }
    for (qint64 i = 0; i + 1 < size; i += 2)
        qToLittleEndian<qint16>(map16(qFromLittleEndian<qint16>(data + i)), data + i);
}

void TWavNormalizer::log(const QString &text) const {
    if (m_hooks.log)
        m_hooks.log(text);
}

void TWavNormalizer::status(const QString &text, bool logged) const {
    if (m_hooks.status)
        m_hooks.status(text);
    if (logged)
        log(text);
}

bool TWavNormalizer::goOn() const {
    return !m_hooks.goOn || m_hooks.goOn();
}

namespace {

// Percent of one pass, reported when it grows.
class PassProgress {
public:
    PassProgress(qint64 total, const std::function<void(int)> &sink)
        : m_total(total), m_sink(sink) {}
    void done(qint64 bytes) {
        const int percent = m_total > 0 ? int(std::lround(bytes * 100.0 / double(m_total))) : 100;
        if (percent > m_shown && m_sink)
            m_sink(percent);
        m_shown = qMax(m_shown, percent);
    }

private:
    qint64 m_total;
    const std::function<void(int)> &m_sink;
    int m_shown = -1;
};

// Copies `length` bytes from `offset` of `in` unchanged; false with the log's text.
bool copyRange(QFile &in, TReplaceFile &out, qint64 offset, qint64 length, QString &error) {
    if (!in.seek(offset)) {
        error = seekErrorText(offset);
        return false;
    }
    QByteArray block;
    for (qint64 done = 0; done < length;) {
        block = in.read(qMin(TWavNormalizer::BlockSize, length - done));
        if (block.isEmpty()) {
            error = readErrorText(done, length);
            return false;
        }
        if (!out.write(block)) {
            error = writeErrorText(done, length);
            return false;
        }
        done += block.size();
    }
    return true;
}

} // namespace

NormFileResult TWavNormalizer::normalize(const QString &path, const QString &savedIn) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        log(QStringLiteral("Kann Datei %1 nicht finden.").arg(path));
        return NormFailed;
    }
    const QString cannotOpen = QStringLiteral("Kann \"%1\" nicht öffnen.").arg(path);
    QFile in(path);
    // A write-protected file stays as it is, also for root whom the bits do not stop.
    if (!info.permissions().testFlag(QFileDevice::WriteOwner) || !in.open(QIODevice::ReadOnly)) {
        log(cannotOpen);
        return NormFailed;
    }
    TWavNormHeader h;
    const WavNormHeaderStatus headerStatus = ReadWavNormHeader(in, h);
    if (headerStatus != WavNormHeaderStatus::Ok) {
        log(WavNormHeaderMessage(headerStatus, path));
        return NormFailed;
    }
    const int bits = h.bitsPerSample;
    log(QStringLiteral("bearbeitete Datei \"%1\" - %2 KByte.").arg(path).arg(h.dataSize / 1024));
    if (!savedIn.isEmpty())
        log(QStringLiteral("wird gespeichert in \"%1\"").arg(savedIn));

    auto fail = [this](const QString &text) {
        log(text);
        return NormFailed;
    };

    // Pass 1: the peak.
    status(QStringLiteral("Pass 1 - suche min/max Pegel..."), true);
    if (!in.seek(h.dataOffset))
        return fail(seekErrorText(h.dataOffset));
    QByteArray block(int(BlockSize), Qt::Uninitialized);
    TSampleRange range;
    {
        PassProgress progress(h.dataSize, m_hooks.progress);
        for (qint64 done = 0; done < h.dataSize;) {
            const qint64 want = qMin(BlockSize, h.dataSize - done);
            if (!readExact(in, block.data(), want))
                return fail(readErrorText(done, h.dataSize));
            range.scan(block.constData(), want, bits);
            done += want;
            progress.done(done);
        }
    }
    log(QStringLiteral("minimum Pegel gefunden: %1, maximum Pegel gefunden: %2")
            .arg(range.minimum)
            .arg(range.maximum));

    const int peak = NormPeak(range, bits);
    if (peak == 0)
        status(QStringLiteral("Alle Null-Samples gefunden."), true);
    const long double gain = NormGain(peak, m_percent, bits);
    if (NormGainText(gain) == QLatin1String("1,0000")) {
        log(QStringLiteral("Keine normalisieren nötig, wird übersprungen."));
        return NormNothingToDo;
    }
    const QString db = NumberFormat::decimal(double(20.0L * std::log10(gain)), 3);
    log(gain > 1 ? QStringLiteral("Volumen wird um %1 dB angehoben").arg(db)
                 : QStringLiteral("Volumen wird um %1 dB gesenkt").arg(db));

    // Pass 2: header, amplified data and whatever follows the data, into a new file.
    status(QStringLiteral("Pass 2 - Amplifying..."), true);
    if (!goOn())
        return NormCancelled;
    const TNormTable table(gain, bits);
    TReplaceFile out(path);
    if (!out.open())
        return fail(cannotOpen);
    QString error;
    if (!copyRange(in, out, 0, h.dataOffset, error))
        return fail(error);
    {
        PassProgress progress(h.dataSize, m_hooks.progress);
        for (qint64 done = 0; done < h.dataSize;) {
            if (!goOn())
                return NormCancelled;
            const qint64 want = qMin(BlockSize, h.dataSize - done);
            block.resize(int(want));
            if (!readExact(in, block.data(), want))
                return fail(readErrorText(done, h.dataSize));
            table.apply(block.data(), want);
            if (!out.write(block))
                return fail(writeErrorText(done, h.dataSize));
            done += want;
            progress.done(done);
        }
    }
    const qint64 dataEnd = h.dataOffset + h.dataSize;
    if (!copyRange(in, out, dataEnd, in.size() - dataEnd, error))
        return fail(error);
    in.close();
    if (!goOn())
        return NormCancelled;
    if (!out.commit())
        return fail(writeErrorText(h.dataSize, h.dataSize));
    return NormDone;
}
