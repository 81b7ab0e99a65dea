#include "metadata/id3v1.h"

#include "core/filewriteerror.h"
#include "metadata/genres.h"
#include "metadata/replacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>

namespace {

constexpr qint64 id3v1Size = 128;
constexpr qint64 lyricsEndSize = 15; // six digits and "LYRICS200"
constexpr qint64 apeFooterSize = 32;
constexpr int maxLyricsFieldLength = 99999;   // five digits
constexpr qint64 copyChunk = qint64(1) << 20; // bytes per read while copying
constexpr int maxTrailerBlocks = 8;           // APE/Lyrics3 blocks walked back from the end

const QByteArray lyricsBegin = QByteArrayLiteral("LYRICSBEGIN");
const QByteArray lyricsEnd = QByteArrayLiteral("LYRICS200");
const QByteArray apeMagic = QByteArrayLiteral("APETAGEX");

bool isBlankOrControl(QChar c) {
    return c.unicode() <= 0x20;
}

QString trimRight(const QString &text) {
    qsizetype end = text.size();
    while (end > 0 && isBlankOrControl(text[end - 1]))
        --end;
    return text.left(end);
}

QString trimBoth(const QString &text) {
    qsizetype begin = 0;
    while (begin < text.size() && isBlankOrControl(text[begin]))
        ++begin;
    return trimRight(text.mid(begin));
}

// A fixed-size ID3v1 field: zero bytes pad it, so whatever follows the first zero is
// left-over padding and not part of the text.
QString fieldText(const QByteArray &record, int offset, int length) {
    QByteArray bytes = record.mid(offset, length);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return trimRight(QString::fromLatin1(bytes));
}

bool readAt(QFile &file, qint64 pos, qint64 length, QByteArray &out) {
    if (pos < 0 || length < 0 || !file.seek(pos))
        return false;
    out = file.read(length);
    return out.size() == length;
}

// A number made of ASCII digits only; -1 otherwise.
qint64 digitsValue(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return -1;
    qint64 value = 0;
    for (char c : bytes) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

quint32 littleEndian32(const QByteArray &bytes, int offset) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

// The blocks behind the audio, in file order.
struct Block {
    enum Kind { ID3v1, Lyrics3, Ape } kind;
    qint64 start;
    qint64 end;
};

struct Trailer {
    QList<Block> blocks; // file order
    qint64 audioEnd = 0; // where the first block starts (file size without blocks)
    bool id3v1 = false;
    qint32 lyricsSize = 0; // the six-digit size of the Lyrics3 block found, else 0
    const Block *find(Block::Kind kind) const {
        for (const Block &b : blocks)
            if (b.kind == kind)
                return &b;
        return nullptr;
    }
};

enum class Probe { No, Yes, IoError };

// A Lyrics3 v2 block ending at `pos`. The size in front of "LYRICS200" is only believed
// when "LYRICSBEGIN" stands exactly where it points.
Probe lyrics3EndingAt(QFile &file, qint64 pos, qint64 &start, qint32 &size) {
    if (pos < lyricsEndSize + lyricsBegin.size())
        return Probe::No;
    QByteArray tail;
    if (!readAt(file, pos - lyricsEndSize, lyricsEndSize, tail))
        return Probe::IoError;
    if (tail.mid(6) != lyricsEnd)
        return Probe::No;
    const qint64 n = digitsValue(tail.left(6));
    if (n < lyricsBegin.size() || n > pos - lyricsEndSize)
        return Probe::No;
    QByteArray begin;
    if (!readAt(file, pos - lyricsEndSize - n, lyricsBegin.size(), begin))
        return Probe::IoError;
    if (begin != lyricsBegin)
        return Probe::No;
    start = pos - lyricsEndSize - n;
    size = qint32(n);
    return Probe::Yes;
}

// An APEv1/v2 tag whose footer ends at `pos` (mp3gain stores its results there).
Probe apeEndingAt(QFile &file, qint64 pos, qint64 &start) {
    if (pos < apeFooterSize)
        return Probe::No;
    QByteArray footer;
    if (!readAt(file, pos - apeFooterSize, apeFooterSize, footer))
        return Probe::IoError;
    if (!footer.startsWith(apeMagic))
        return Probe::No;
    const quint32 size = littleEndian32(footer, 12); // items and footer, without header
    const quint32 flags = littleEndian32(footer, 20);
    if ((flags & (1u << 29)) != 0) // this is a header, not a footer
        return Probe::No;
    if (size < apeFooterSize || qint64(size) > pos)
        return Probe::No;
    start = pos - qint64(size);
    if ((flags & (1u << 31)) != 0 && start >= apeFooterSize) {
        QByteArray header;
        if (!readAt(file, start - apeFooterSize, apeMagic.size(), header))
            return Probe::IoError;
        if (header == apeMagic)
            start -= apeFooterSize;
    }
    return Probe::Yes;
}

// Walks back from the end of the file over the ID3v1 record, one Lyrics3 block and any
// APE tags. False only on a read error.
bool scanTrailer(QFile &file, Trailer &t) {
    const qint64 size = file.size();
    qint64 pos = size;
    QList<Block> reversed;

    if (size >= id3v1Size) {
        QByteArray tag;
        if (!readAt(file, size - id3v1Size, 3, tag))
            return false;
        if (tag == "TAG") {
            // A file that ends in a valid APE footer or Lyrics3 end marker has no ID3v1
            // record: "TAG" there is text inside that block, and cutting 128 bytes would
            // damage it.
            qint64 start = 0;
            qint32 lsize = 0;
            const Probe ape = apeEndingAt(file, size, start);
            const Probe lyr = lyrics3EndingAt(file, size, start, lsize);
            if (ape == Probe::IoError || lyr == Probe::IoError)
                return false;
            if (ape == Probe::No && lyr == Probe::No) {
                t.id3v1 = true;
                reversed.append({Block::ID3v1, size - id3v1Size, size});
                pos = size - id3v1Size;
            }
        }
    }

    bool haveLyrics = false;
    for (int i = 0; i < maxTrailerBlocks; ++i) {
        qint64 start = 0;
        qint32 lsize = 0;
        if (!haveLyrics) {
            const Probe p = lyrics3EndingAt(file, pos, start, lsize);
            if (p == Probe::IoError)
                return false;
            if (p == Probe::Yes) {
                haveLyrics = true;
                t.lyricsSize = lsize;
                reversed.append({Block::Lyrics3, start, pos});
                pos = start;
                continue;
            }
        }
        const Probe p = apeEndingAt(file, pos, start);
        if (p == Probe::IoError)
            return false;
        if (p == Probe::No)
            break;
        reversed.append({Block::Ape, start, pos});
        pos = start;
    }
    t.audioEnd = pos;
    t.blocks.clear();
    for (qsizetype i = reversed.size() - 1; i >= 0; --i)
        t.blocks.append(reversed[i]);
    return true;
}

bool copyRange(QFile &in, TReplaceFile &out, qint64 start, qint64 end) {
    if (!in.seek(start))
        return false;
    qint64 left = end - start;
    while (left > 0) {
        const QByteArray chunk = in.read(std::min(left, copyChunk));
        if (chunk.isEmpty())
            return false;
        if (!out.write(chunk))
            return false;
        left -= chunk.size();
    }
    return true;
}

// The new file is made beside the old one, so the folder must take it. The file's own
// write bit does not matter: a read-only file is replaced and stays read-only.
bool folderWriteProtected(const QString &path) {
    return !QFileInfo(QFileInfo(path).absolutePath()).isWritable();
}

QByteArray paddedNumber(qint64 value, int digits) {
    return QByteArray::number(value).rightJustified(digits, '0');
}

void putText(QByteArray &record, int offset, int length, const QString &text) {
    const QByteArray bytes = trimRight(text).left(length).toLatin1();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        record[offset + i] = bytes[i];
}

} // namespace

TID3v1::TID3v1() = default;

void TID3v1::clear() {
    const Status status = m_status;
    *this = TID3v1();
    m_status = status;
}

QString TID3v1::title() const {
    return m_extTitle.isEmpty() ? m_title : m_extTitle;
}
QString TID3v1::artist() const {
    return m_extArtist.isEmpty() ? m_artist : m_extArtist;
}
QString TID3v1::album() const {
    return m_extAlbum.isEmpty() ? m_album : m_extAlbum;
}
QString TID3v1::comment() const {
    return m_extComment.isEmpty() ? m_comment : m_extComment;
}

static void setShortAndLong(const QString &value, QString &shortValue, QString &longValue) {
    const QString text = trimRight(value);
    shortValue = text.left(TID3v1::FieldLength);
    longValue = text.size() > TID3v1::FieldLength ? text : QString();
}

void TID3v1::setTitle(const QString &value) {
    setShortAndLong(value, m_title, m_extTitle);
}
void TID3v1::setArtist(const QString &value) {
    setShortAndLong(value, m_artist, m_extArtist);
}
void TID3v1::setAlbum(const QString &value) {
    setShortAndLong(value, m_album, m_extAlbum);
}
void TID3v1::setComment(const QString &value) {
    setShortAndLong(value, m_comment, m_extComment);
}

void TID3v1::setYear(const QString &value) {
    m_year = trimRight(value).left(4);
}

QString TID3v1::genre() const {
    return m_genreID < GenreNames().size() ? GenreNames()[m_genreID] : QString();
}

bool TID3v1::lyrics3Due() const {
    const bool anyExt = !m_extArtist.isEmpty() || !m_extAlbum.isEmpty() || !m_extTitle.isEmpty() ||
                        !m_extComment.isEmpty();
    return (!m_lyrics.isEmpty() || !m_author.isEmpty() || !m_imageLink.isEmpty()) &&
           (!m_lyrics.isEmpty() || !m_author.isEmpty() || anyExt);
}

bool TID3v1::ReadFromFile(const QString &path) {
    clear();
    m_status = Status::Ok;
    if (!QFileInfo::exists(path)) {
        m_status = Status::NotFound;
        return false;
    }
    QFile file(path);
    Trailer t;
    if (!file.open(QIODevice::ReadOnly) || !scanTrailer(file, t)) {
        m_status = Status::ReadError;
        return false;
    }

    if (const Block *b = t.find(Block::ID3v1)) {
        QByteArray r;
        if (!readAt(file, b->start, id3v1Size, r)) {
            m_status = Status::ReadError;
            return false;
        }
        m_exists = true;
        const quint8 b125 = quint8(r[125]);
        const quint8 b126 = quint8(r[126]);
        // A blank before a control byte is how some writers pad a 1.1 comment; a blank
        // before printable text is an ordinary 30-character comment.
        const bool v11 = (b125 == 0 && b126 != 0) || (b125 == ' ' && b126 > 0 && b126 < 0x20);
        m_versionID = v11 ? 2 : 1;
        setTitle(fieldText(r, 3, 30));
        setArtist(fieldText(r, 33, 30));
        setAlbum(fieldText(r, 63, 30));
        setYear(fieldText(r, 93, 4));
        setComment(fieldText(r, 97, v11 ? 28 : 30));
        if (v11)
            m_track = b126;
        m_genreID = quint8(r[127]);
    }

    if (const Block *b = t.find(Block::Lyrics3)) {
        m_lyricsExists = true;
        m_lyricsSize = t.lyricsSize;
        QByteArray block;
        if (!readAt(file, b->start, t.lyricsSize, block)) {
            m_status = Status::ReadError;
            return false;
        }
        qint64 p = lyricsBegin.size();
        while (p + 8 <= block.size()) {
            const QByteArray id = block.mid(p, 3);
            const qint64 length = digitsValue(block.mid(p + 3, 5));
            if (length < 0 || p + 8 + length > block.size())
                break;
            const QString data = QString::fromLatin1(block.mid(p + 8, length));
            p += 8 + length;
            if (id == "IND")
                continue;
            if (id == "LYR") {
                QString text = trimBoth(data);
                text.replace(QLatin1String("\r"), QLatin1String("\r\n"));
                text.replace(QLatin1String("\r\n\n"), QLatin1String("\r\n"));
                m_lyrics = text;
            } else if (id == "INF") {
                setComment(trimBoth(data));
            } else if (id == "AUT") {
                m_author = trimBoth(data);
            } else if (id == "EAL") {
                setAlbum(trimBoth(data));
            } else if (id == "EAR") {
                setArtist(trimBoth(data));
            } else if (id == "ETT") {
                setTitle(trimBoth(data));
            } else if (id == "IMG") {
                m_imageLink = data;
            } else {
                break;
            }
        }
    }
    return true;
}

bool TID3v1::SaveToFile(const QString &path) {
    return rewrite(path, true, RemoveScope::ID3v1AndLyrics3);
}

bool TID3v1::RemoveFromFile(const QString &path, RemoveScope scope) {
    return rewrite(path, false, scope);
}

bool TID3v1::rewrite(const QString &path, bool writeTags, RemoveScope scope) {
    m_status = Status::Ok;
    m_errorText.clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        m_status = Status::NotFound;
        m_errorText = FileWriteErrorText(ENOENT, path);
        return false;
    }
    // Write to the file a symbolic link points at, so the link itself stays a link.
    TReplaceFile out(path);
    const QString target = out.target();
    QFile in(target);
    Trailer t;
    if (!in.open(QIODevice::ReadOnly) || !scanTrailer(in, t)) {
        m_status = Status::ReadError;
        m_errorText = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2")
                          .arg(target, in.errorString());
        return false;
    }
    const bool dropLyrics = writeTags || scope == RemoveScope::ID3v1AndLyrics3;
    const bool hasLyrics = t.find(Block::Lyrics3) != nullptr;
    if (!writeTags && !t.id3v1 && !(dropLyrics && hasLyrics))
        return true; // nothing to cut

    if (folderWriteProtected(target)) {
        m_status = Status::ReadOnly;
        m_errorText = FileWriteErrorText(EACCES, target);
        return false;
    }

    QByteArray lyricsBlock;
    QByteArray record;
    const bool lyricsDue = writeTags && lyrics3Due();
    if (lyricsDue) {
        lyricsBlock = lyricsBegin;
        lyricsBlock += m_lyrics.isEmpty() ? "IND0000200" : "IND0000210";
        const auto field = [&](const char *id, const QString &value) {
            if (trimBoth(value).isEmpty())
                return;
            // The length has five digits; a longer value would break the block.
            const QByteArray bytes = value.toLatin1().left(maxLyricsFieldLength);
            lyricsBlock += id;
            lyricsBlock += paddedNumber(bytes.size(), 5);
            lyricsBlock += bytes;
        };
        field("EAL", m_extAlbum);
        field("EAR", m_extArtist);
        field("ETT", m_extTitle);
        field("INF", m_extComment);
        field("AUT", m_author);
        field("LYR", m_lyrics);
        field("IMG", m_imageLink);
        const qint64 blockSize = lyricsBlock.size();
        lyricsBlock += paddedNumber(blockSize, 6);
        lyricsBlock += lyricsEnd;
    }
    if (writeTags) {
        record = QByteArray(id3v1Size, '\0');
        record.replace(0, 3, "TAG");
        putText(record, 3, 30, title());
        putText(record, 33, 30, artist());
        putText(record, 63, 30, album());
        putText(record, 93, 4, m_year);
        putText(record, 97, 30, comment());
        if (m_track != 0) {
            record[125] = '\0';
            record[126] = char(m_track);
        }
        record[127] = char(m_genreID);
    }

    // The new file is complete before it replaces the old one; on any failure the
    // temporary file is dropped and the original stays as it was.
    const auto writeFailed = [&] {
        m_status = Status::WriteError;
        m_errorText = FileWriteErrorText(out.error(), target);
        return false;
    };
    if (!out.open())
        return writeFailed();

    bool ok = copyRange(in, out, 0, t.audioEnd);
    bool lyricsPlaced = false;
    for (const Block &b : t.blocks) {
        if (!ok)
            break;
        switch (b.kind) {
        case Block::Ape:
            ok = copyRange(in, out, b.start, b.end);
            break;
        case Block::Lyrics3:
            if (lyricsDue) {
                ok = out.write(lyricsBlock);
                lyricsPlaced = true;
            } else if (!dropLyrics) {
                ok = copyRange(in, out, b.start, b.end);
            }
            break;
        case Block::ID3v1:
            break;
        }
    }
    if (ok && lyricsDue && !lyricsPlaced)
        ok = out.write(lyricsBlock);
    if (ok && writeTags)
        ok = out.write(record);
    if (!ok)
        return writeFailed();
    in.close();
    if (!out.commit())
        return writeFailed();

    if (writeTags) {
        m_exists = true;
        m_versionID = m_track != 0 ? 2 : 1;
        m_lyricsExists = lyricsDue;
        m_lyricsSize = lyricsDue ? qint32(lyricsBlock.size() - lyricsEndSize) : 0;
    } else {
        m_exists = false;
        if (dropLyrics) {
            m_lyricsExists = false;
            m_lyricsSize = 0;
        }
    }
    return true;
}
