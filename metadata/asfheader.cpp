#include "metadata/asfheader.h"

#include "outside/readonlyfile.h"

#include <array>

namespace {

// A header bigger than this is not believed: real ones hold a few cover pictures at most.
constexpr quint64 maxHeaderSize = quint64(64) << 20;
constexpr int guidSize = 16;
constexpr int objectHeaderSize = guidSize + 8;
constexpr int headerObjectSize = objectHeaderSize + 4 + 2;
// Top-level objects looked at for the info reader; real headers hold a dozen.
constexpr quint32 maxCountedObjects = 4096;
// Stream properties up to the end of the WAVEFORMATEX fields the info reader needs.
constexpr quint64 audioStreamObjectSize = 94;

using Guid = std::array<quint8, guidSize>;

// GUIDs as they lie in the file: the first three groups little-endian.
constexpr Guid guid(quint32 a, quint16 b, quint16 c, quint64 d) {
    Guid g{};
    for (int i = 0; i < 4; ++i)
        g[i] = quint8(a >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        g[4 + i] = quint8(b >> (8 * i));
        g[6 + i] = quint8(c >> (8 * i));
    }
    for (int i = 0; i < 8; ++i)
        g[8 + i] = quint8(d >> (8 * (7 - i)));
    return g;
}

constexpr Guid headerGuid = guid(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6C);
constexpr Guid fileProperties = guid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365);
constexpr Guid contentDescription = guid(0x75B22633, 0x668E, 0x11CF, 0xA6D900AA0062CE6C);
constexpr Guid extendedContent = guid(0xD2D0A440, 0xE307, 0x11D2, 0x97F000A0C95EA850);
constexpr Guid headerExtension = guid(0x5FBF03B5, 0xA92E, 0x11CF, 0x8EE300C00C205365);
constexpr Guid metadataObject = guid(0xC5F8CBEA, 0x5BAF, 0x4877, 0x8467AA8C44FA4CCA);
constexpr Guid metadataLibrary = guid(0x44231C94, 0x9498, 0x49D1, 0xA1411D134E457054);
constexpr Guid streamProperties = guid(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE600C00C205365);
constexpr Guid extendedStreamProperties = guid(0x14E6A5CB, 0xC672, 0x4332, 0x8399A96952065B5A);
constexpr Guid audioMedia = guid(0xF8699E40, 0x5B4D, 0x11CF, 0xA8FD00805F5C442B);

// Reads little-endian values from a byte range; any read past the end sets `bad` and
// answers zero, so a lying length ends the parse instead of reading foreign memory.
class Reader {
public:
    Reader(const QByteArray &data, qsizetype begin, qsizetype end)
        : m_data(data), m_pos(begin), m_end(end) {}

    bool bad() const { return m_bad; }
    qsizetype pos() const { return m_pos; }
    qsizetype left() const { return m_bad ? 0 : m_end - m_pos; }

    quint64 number(int bytes) {
        if (!take(bytes))
            return 0;
        quint64 v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | quint8(m_data[m_pos - bytes + i]);
        return v;
    }
    quint16 u16() { return quint16(number(2)); }
    quint32 u32() { return quint32(number(4)); }
    quint64 u64() { return number(8); }
    QByteArray bytes(quint64 n) {
        if (!take(n))
            return {};
        return m_data.mid(m_pos - qsizetype(n), qsizetype(n));
    }
    Guid guid() {
        Guid g{};
        const QByteArray b = bytes(guidSize);
        for (int i = 0; i < b.size(); ++i)
            g[i] = quint8(b[i]);
        return g;
    }
    QString utf16(quint64 n) {
        const QByteArray b = bytes(n);
        // Built unit by unit: the bytes need not be aligned for char16_t.
        QString s;
        s.reserve(b.size() / 2);
        for (qsizetype i = 0; i + 1 < b.size(); i += 2)
            s.append(QChar(char16_t(quint8(b[i]) | (quint8(b[i + 1]) << 8))));
        while (!s.isEmpty() && s.back() == QChar(0))
            s.chop(1);
        return s;
    }
    void fail() { m_bad = true; }

private:
    bool take(quint64 n) {
        if (m_bad || n > quint64(m_end - m_pos)) {
            m_bad = true;
            return false;
        }
        m_pos += qsizetype(n);
        return true;
    }

    const QByteArray &m_data;
    qsizetype m_pos;
    qsizetype m_end;
    bool m_bad = false;
};

// One attribute value of `type` taking `length` bytes. In the metadata objects a boolean
// is two bytes, in the extended content description four.
bool readValue(Reader &r, TAsfAttribute &a, quint16 type, quint64 length) {
    if (type > TAsfAttribute::Guid) {
        r.bytes(length); // unknown type: skipped
        return false;
    }
    a.type = TAsfAttribute::Type(type);
    switch (a.type) {
    case TAsfAttribute::String:
        a.text = r.utf16(length);
        return true;
    case TAsfAttribute::Bytes:
    case TAsfAttribute::Guid:
        a.bytes = r.bytes(length);
        return true;
    case TAsfAttribute::Bool:
    case TAsfAttribute::DWord:
    case TAsfAttribute::QWord:
    case TAsfAttribute::Word:
        if (length == 0 || length > 8) {
            r.bytes(length);
            return false;
        }
        a.number = r.number(int(length));
        return true;
    }
    return false;
}

void readContentDescription(Reader &r, QList<TAsfAttribute> &out) {
    static const char *const names[] = {"Title", "Author", "Copyright", "Description", "Rating"};
    quint16 lengths[5];
    for (quint16 &l : lengths)
        l = r.u16();
    for (int i = 0; i < 5; ++i) {
        TAsfAttribute a;
        a.name = QString::fromLatin1(names[i]);
        a.text = r.utf16(lengths[i]);
        if (r.bad())
            return;
        if (!a.text.isEmpty())
            out.append(a);
    }
}

void readExtendedContent(Reader &r, QList<TAsfAttribute> &out) {
    const quint16 count = r.u16();
    for (quint16 i = 0; i < count && !r.bad(); ++i) {
        TAsfAttribute a;
        a.name = r.utf16(r.u16());
        const quint16 type = r.u16();
        const quint16 length = r.u16();
        if (readValue(r, a, type, length) && !r.bad())
            out.append(a);
    }
}

void readMetadata(Reader &r, QList<TAsfAttribute> &out) {
    const quint16 count = r.u16();
    for (quint16 i = 0; i < count && !r.bad(); ++i) {
        r.u16(); // language list index (library) or reserved
        r.u16(); // stream number
        const quint16 nameLength = r.u16();
        const quint16 type = r.u16();
        const quint32 length = r.u32();
        TAsfAttribute a;
        a.name = r.utf16(nameLength);
        if (readValue(r, a, type, length) && !r.bad())
            out.append(a);
    }
}

TAsfFileProperties readFileProperties(Reader &r) {
    TAsfFileProperties p;
    r.guid(); // file id
    p.fileSize = r.u64();
    r.u64(); // creation date
    r.u64(); // data packets
    p.playDuration = r.u64();
    r.u64(); // send duration
    p.preroll = r.u64();
    p.flags = r.u32();
    r.u32(); // minimum packet size
    r.u32(); // maximum packet size
    p.maxBitrate = r.u32();
    return p;
}

void addFileAttributes(const TAsfFileProperties &p, QList<TAsfAttribute> &out) {
    const auto number = [](const char *name, TAsfAttribute::Type type, quint64 value) {
        TAsfAttribute a;
        a.name = QString::fromLatin1(name);
        a.type = type;
        a.number = value;
        return a;
    };
    // The duration without the preroll, as the player counts it; never below zero.
    const quint64 preroll = p.preroll > p.playDuration / 10000 ? p.playDuration : p.preroll * 10000;
    out.prepend(number("Bitrate", TAsfAttribute::DWord, p.maxBitrate));
    out.prepend(number("Duration", TAsfAttribute::QWord, p.playDuration - preroll));
    out.prepend(number("FileSize", TAsfAttribute::QWord, p.fileSize));
}

// The audio format of a stream properties object; nothing for other media and for an
// object too short to hold the format.
std::optional<TAsfAudioStream> readAudioStream(Reader &r) {
    if (quint64(r.left()) < audioStreamObjectSize - objectHeaderSize)
        return std::nullopt;
    const Guid type = r.guid();
    r.guid();                             // error correction type
    r.u64();                              // time offset
    const quint32 formatLength = r.u32(); // type-specific data
    r.u32();                              // error correction data length
    r.u16();                              // flags
    r.u32();                              // reserved
    TAsfAudioStream a;
    a.formatTag = r.u16();
    a.channels = r.u16();
    a.samplerate = r.u32();
    a.bytesPerSecond = r.u32();
    if (r.bad() || type != audioMedia || formatLength < 16)
        return std::nullopt;
    return a;
}

// The leaky buckets of an extended stream properties object: the data bitrate is the
// stream's average, the alternate data bitrate its peak (0 when none is given).
bool peakDiffersFromAverage(Reader &r) {
    r.u64(); // start time
    r.u64(); // end time
    const quint32 average = r.u32();
    r.u32(); // buffer size
    r.u32(); // initial buffer fullness
    const quint32 peak = r.u32();
    return !r.bad() && peak != 0 && peak != average;
}

struct Walk {
    const QByteArray &data;
    TAsfHeader &h;
    quint32 counted = 0; // top-level objects the header object counts
    bool damaged = false;
};

// Walks the objects in [begin, end). False when an object's size is impossible: nothing
// behind it on this level can be found. A broken object body only marks the walk damaged.
bool readObjects(Walk &w, qsizetype begin, qsizetype end, int depth) {
    const QByteArray &data = w.data;
    TAsfHeader &h = w.h;
    qsizetype pos = begin;
    for (quint32 index = 0; end - pos >= objectHeaderSize; ++index) {
        const bool counted = depth == 0 && index < w.counted;
        Reader head(data, pos, end);
        const Guid id = head.guid();
        const quint64 size = head.u64();
        if (size < quint64(objectHeaderSize) || size > quint64(end - pos)) {
            if (counted) {
                h.fileProperties.reset();
                h.audioStream.reset();
            }
            return false;
        }
        const qsizetype objectEnd = pos + qsizetype(size);
        Reader body(data, pos + objectHeaderSize, objectEnd);
        if (id == fileProperties) {
            const TAsfFileProperties p = readFileProperties(body);
            if (!body.bad()) {
                h.hasFileProperties = true;
                addFileAttributes(p, h.attributes);
                if (counted)
                    h.fileProperties = p;
            }
        } else if (id == streamProperties) {
            if (counted && !h.audioStream)
                h.audioStream = readAudioStream(body);
        } else if (id == contentDescription) {
            readContentDescription(body, h.attributes);
        } else if (id == extendedContent) {
            readExtendedContent(body, h.attributes);
        } else if (id == extendedStreamProperties && depth > 0) {
            h.peakDiffersFromAverage = peakDiffersFromAverage(body) || h.peakDiffersFromAverage;
        } else if ((id == metadataObject || id == metadataLibrary) && depth > 0) {
            readMetadata(body, h.attributes);
        } else if (id == headerExtension && depth == 0) {
            body.guid(); // reserved
            body.u16();  // reserved
            const quint32 dataSize = body.u32();
            if (body.bad() || dataSize > quint64(body.left()))
                body.fail();
            else if (!readObjects(w, body.pos(), body.pos() + qsizetype(dataSize), depth + 1))
                w.damaged = true;
        }
        if (body.bad())
            w.damaged = true;
        pos = objectEnd;
    }
    return true;
}

} // namespace

bool TAsfHeader::isVbr() const {
    const auto named = [](const TAsfAttribute &a, const char *name) {
        return a.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    for (const TAsfAttribute &a : attributes)
        if (named(a, "IsVBR") && a.type == TAsfAttribute::Bool)
            return a.number != 0;
    for (const TAsfAttribute &a : attributes)
        if (named(a, "VBRPeak") || named(a, "ASFLeakyBucketPairs"))
            return true;
    return peakDiffersFromAverage;
}

TAsfHeader::Status TAsfHeader::read(const QString &path) {
    ReadOnlyFile file(path);
    file.open(QIODevice::ReadOnly);
    return read(file);
}

TAsfHeader::Status TAsfHeader::read(ReadOnlyFile &file) {
    attributes.clear();
    hasFileProperties = false;
    fileProperties.reset();
    audioStream.reset();
    peakDiffersFromAverage = false;
    if (!file.isOpen())
        return file.exists() ? Status::ReadError : Status::NotFound;
    const QByteArray start = file.read(headerObjectSize);
    if (start.size() < headerObjectSize)
        return Status::NotAsf;
    Reader head(start, 0, start.size());
    if (head.guid() != headerGuid)
        return Status::NotAsf;
    const quint64 size = head.u64();
    const quint32 count = head.u32();
    if (size < quint64(headerObjectSize) || size > quint64(file.size()) || size > maxHeaderSize)
        return Status::Damaged;
    const QByteArray data = start + file.read(qint64(size) - headerObjectSize);
    if (quint64(data.size()) != size)
        return Status::ReadError;
    Walk walk{data, *this, qMin(count, maxCountedObjects)};
    if (!readObjects(walk, headerObjectSize, data.size(), 0) || walk.damaged)
        return Status::Damaged;
    return Status::Ok;
}
