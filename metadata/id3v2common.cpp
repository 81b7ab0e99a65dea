#include "metadata/id3v2common.h"

#include "metadata/replacefile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <unistd.h>

namespace id3v2 {

quint32 readBE32(const char *p) {
    const auto *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | u[3];
}

quint32 readBE24(const char *p) {
    const auto *u = reinterpret_cast<const uchar *>(p);
    return (quint32(u[0]) << 16) | (quint32(u[1]) << 8) | u[2];
}

quint32 readSyncsafe(const char *p, bool *ok) {
    const auto *u = reinterpret_cast<const uchar *>(p);
    if (ok)
        *ok = ((u[0] | u[1] | u[2] | u[3]) & 0x80) == 0;
    return (quint32(u[0] & 0x7F) << 21) | (quint32(u[1] & 0x7F) << 14) |
           (quint32(u[2] & 0x7F) << 7) | (u[3] & 0x7F);
}

void writeBE32(char *p, quint32 v) {
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

void writeBE24(char *p, quint32 v) {
    p[0] = char(v >> 16);
    p[1] = char(v >> 8);
    p[2] = char(v);
}

void writeSyncsafe(char *p, quint32 v) {
    p[0] = char((v >> 21) & 0x7F);
    p[1] = char((v >> 14) & 0x7F);
    p[2] = char((v >> 7) & 0x7F);
    p[3] = char(v & 0x7F);
}

QByteArray unsynchronise(const QByteArray &data) {
    QByteArray out;
    out.reserve(data.size() + data.size() / 16 + 1);
    for (qsizetype i = 0; i < data.size(); ++i) {
        const uchar c = uchar(data[i]);
        out.append(char(c));
        if (c == 0xFF) {
            const bool last = i + 1 == data.size();
            if (last || uchar(data[i + 1]) == 0x00 || uchar(data[i + 1]) >= 0xE0)
                out.append('\0');
        }
    }
    return out;
}

QByteArray deunsynchronise(const QByteArray &data) {
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        out.append(data[i]);
        if (uchar(data[i]) == 0xFF && i + 1 < data.size() && data[i + 1] == '\0')
            ++i;
    }
    return out;
}

bool isValidFrameId(const QByteArray &id) {
    if (id.isEmpty())
        return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

qsizetype terminatedLength(quint8 encoding, const QByteArray &bytes, qsizetype from) {
    const qsizetype n = bytes.size();
    if (from >= n)
        return 0;
    if (encoding == Utf16Bom || encoding == Utf16BE) {
        for (qsizetype i = from; i + 1 < n; i += 2)
            if (bytes[i] == '\0' && bytes[i + 1] == '\0')
                return i + 2 - from;
        return n - from;
    }
    const qsizetype z = bytes.indexOf('\0', from);
    return z < 0 ? n - from : z + 1 - from;
}

QString decodeText(quint8 encoding, const QByteArray &bytes) {
    QByteArray b = bytes.left(terminatedLength(encoding, bytes, 0));
    if (encoding == Utf16Bom || encoding == Utf16BE) {
        if (b.size() >= 2 && b.endsWith(QByteArray(2, '\0')))
            b.chop(2);
        if (b.size() % 2)
            b.chop(1);
        bool bigEndian = encoding == Utf16BE;
        qsizetype start = 0;
        if (encoding == Utf16Bom && b.size() >= 2) {
            const uchar b0 = uchar(b[0]), b1 = uchar(b[1]);
            if (b0 == 0xFF && b1 == 0xFE) {
                bigEndian = false;
                start = 2;
            } else if (b0 == 0xFE && b1 == 0xFF) {
                bigEndian = true;
                start = 2;
            }
        }
        QString out;
        out.reserve((b.size() - start) / 2);
        for (qsizetype i = start; i + 1 < b.size(); i += 2) {
            const char16_t u = bigEndian ? char16_t((uchar(b[i]) << 8) | uchar(b[i + 1]))
                                         : char16_t((uchar(b[i + 1]) << 8) | uchar(b[i]));
            out.append(QChar(u));
        }
        return out;
    }
    if (b.endsWith('\0'))
        b.chop(1);
    if (encoding == Utf8) {
        QString s = QString::fromUtf8(b);
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }
    return QString::fromLatin1(b);
}

QByteArray encodeText(quint8 encoding, const QString &text, bool terminate) {
    QByteArray out;
    switch (encoding) {
    case Utf16Bom:
    case Utf16BE: {
        const bool le = encoding == Utf16Bom;
        if (le)
            out.append("\xFF\xFE", 2);
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (le) {
                out.append(char(u & 0xFF));
                out.append(char(u >> 8));
            } else {
                out.append(char(u >> 8));
                out.append(char(u & 0xFF));
            }
        }
        if (terminate)
            out.append(QByteArray(2, '\0'));
        return out;
    }
    case Utf8:
        out = text.toUtf8();
        break;
    default:
        out = text.toLatin1();
        break;
    }
    if (terminate)
        out.append('\0');
    return out;
}

quint8 encodingFor(const QString &text, bool forceUnicode) {
    if (forceUnicode)
        return Utf16Bom;
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return Utf16Bom;
    return Latin1;
}

QString trimText(const QString &text) {
    qsizetype b = 0, e = text.size();
    auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F; };
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

Header parseHeader(const QByteArray &first10) {
    Header h;
    if (first10.size() < 10 || !first10.startsWith("ID3"))
        return h;
    h.present = true;
    h.version = quint8(first10[3]);
    h.revision = quint8(first10[4]);
    h.flags = quint8(first10[5]);
    bool ok = false;
    h.bodySize = readSyncsafe(first10.constData() + 6, &ok);
    h.sizeValid = ok;
    h.tagSize = h.bodySize + 10;
    if (h.version == 4 && (h.flags & 0x10))
        h.tagSize += 10;
    return h;
}

bool isFileWritable(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && info.isWritable() &&
           (QFile::permissions(path) & QFileDevice::WriteOwner);
}

namespace {
int rewriteAtomically(const QString &path, QFile &src, qint64 oldTagSize, const QByteArray &newTag,
                      int &systemError) {
    const qint64 tail = src.size() - oldTagSize;
    TReplaceFile out(path);
    const auto failed = [&](int code) {
        systemError = out.error();
        return code;
    };
    if (!out.open())
        return failed(TempFileNotCreated);
    if (!out.write(newTag))
        return failed(WriteError);
    if (!src.seek(oldTagSize))
        return ReadError;
    qint64 copied = 0;
    constexpr qint64 chunk = 1 << 20;
    while (copied < tail) {
        const QByteArray block = src.read(qMin(chunk, tail - copied));
        if (block.isEmpty())
            break;
        if (!out.write(block))
            return failed(WriteError);
        copied += block.size();
    }
    if (copied != tail)
        return CopyIncomplete;
    // On failure the temporary file goes and the original stays as it was.
    return out.commit() ? Done : failed(WriteError);
}
} // namespace

int replaceTagRegion(const QString &path, qint64 oldTagSize, const QByteArray &newTag, bool inPlace,
                     int *systemError) {
    int ignored = 0;
    int &error = systemError ? *systemError : ignored;
    error = 0;
    if (!QFileInfo(path).isFile()) {
        error = ENOENT;
        return FileMissing;
    }
    // A read-only file is only ever replaced whole, never opened for writing.
    if (!isFileWritable(path))
        inPlace = false;
    QFile src(path);
    if (!src.open(QIODevice::ReadOnly))
        return NotOpenedForReading;
    if (oldTagSize < 0 || oldTagSize > src.size())
        return ReadError;
    if (!(inPlace && newTag.size() == oldTagSize && oldTagSize <= kMaxInPlaceRegion))
        return rewriteAtomically(path, src, oldTagSize, newTag, error);

    // The region lies inside the file and is rewritten whole by one write of at most one
    // page, computed completely beforehand; the file's length and every byte behind the
    // region stay as they are.
    src.close();
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) {
        error = errno;
        return NotOpenedForWriting;
    }
    if (f.write(newTag) != newTag.size() || !f.flush() || ::fsync(f.handle()) != 0) {
        error = errno;
        return WriteError;
    }
    return Done;
}

} // namespace id3v2
