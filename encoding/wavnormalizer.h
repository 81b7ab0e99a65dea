#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <vector>

class QIODevice;

// What the header reader of the normaliser makes of a WAV file.
enum class WavNormHeaderStatus {
    Ok,
    NotWav,         // no "RIFF" ... "WAVE" at the start
    BadFormatChunk, // no "fmt " chunk of at least 16 bytes where it must be
    NotPcm816,      // a format other than 8- or 16-bit integer PCM
    BadDataChunk    // the chunk after "fmt " (and "fact") is not "data", or is cut off
};

// The header as the normaliser reads it: "RIFF" size "WAVE", the format chunk (24 bytes
// read, the rest of a longer one skipped), an optional "fact" chunk, then "data". Any
// other chunk in front of the data is refused. Every size is checked against the file.
struct TWavNormHeader {
    quint16 formatTag = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
    qint64 dataOffset = 0;     // where the samples start
    qint64 statedDataSize = 0; // the data chunk's size field
    qint64 dataSize = 0;       // that size, cut to the bytes the file holds after the offset
};

// Reads the header from the device's current position (its start). The device's size
// bounds every chunk. The device is left somewhere in the header.
WavNormHeaderStatus ReadWavNormHeader(QIODevice &device, TWavNormHeader &header);

// The message a refused header logs for `path`.
QString WavNormHeaderMessage(WavNormHeaderStatus status, const QString &path);

// Smallest and largest sample seen (8-bit: byte - 128; 16-bit: signed little-endian).
struct TSampleRange {
    int minimum = 0;
    int maximum = 0;
    bool any = false;
    // Takes every whole sample of `data`; a byte left over from a 16-bit sample is ignored.
    void scan(const char *data, qint64 size, int bits);
};

// The peak of a range: the most negative value (-128 / -32768) counts as -127 / -32767,
// since the positive side cannot go that far.
int NormPeak(const TSampleRange &range, int bits);
// The factor that takes `peak` to `percent` of full scale (127 / 32767); 1 for peak 0.
long double NormGain(int peak, int percent, int bits);
// The gain with four decimals and a decimal comma; "1,0000" means nothing to do.
QString NormGainText(long double gain);

// The sample table of pass 2: every possible sample mapped to trunc(sample × gain), held
// within -127..127 (8-bit, as bytes 0..255 with 128 as zero) or -32767..32767 (16-bit).
class TNormTable {
public:
    TNormTable(long double gain, int bits);
    // Replaces every whole sample of `data` in place.
    void apply(char *data, qint64 size) const;
    qint16 map16(qint16 sample) const { return m_table16[quint16(sample)]; }
    quint8 map8(quint8 sample) const { return m_table8[sample]; }

private:
    int m_bits;
    std::array<quint8, 256> m_table8{};
    std::vector<qint16> m_table16; // indexed by the sample's 16 bits
};

// How one file ended.
enum NormFileResult { NormDone = 0, NormFailed = 1, NormNothingToDo = 3, NormCancelled = 4 };

// Peak-normalises one WAV file in two passes: pass 1 finds the peak, pass 2 writes every
// sample through the table into a new file beside the original (header bytes, amplified
// data and every byte after the data as they were) and renames it over the original once
// all of it was written. A failure or a cancel at any point leaves the original untouched.
// A file without the owner's write permission is refused like one that cannot be opened;
// the new file keeps the original's permissions.
class TWavNormalizer {
public:
    struct Hooks {
        std::function<void(const QString &)> log;
        // The status label; the caller decides whether to log it too.
        std::function<void(const QString &)> status;
        // Percent of the current pass, reported when it grows.
        std::function<void(int percent)> progress;
        // Asked before pass 2 and between its blocks; false abandons the file.
        std::function<bool()> goOn;
    };

    static constexpr qint64 BlockSize = 65536;

    TWavNormalizer(int percent, Hooks hooks) : m_percent(percent), m_hooks(std::move(hooks)) {}

    // `savedIn`, when not empty, is logged as the folder the job saves into.
    NormFileResult normalize(const QString &path, const QString &savedIn = QString());

private:
    void log(const QString &text) const;
    void status(const QString &text, bool logged) const;
    bool goOn() const;

    int m_percent;
    Hooks m_hooks;
};
