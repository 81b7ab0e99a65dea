#include "metadata/id3v2tag.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

using namespace id3v2;

namespace {
const TID3v2FrameDescriptionData kFrameKinds[] = {
    {TID3v2FrameKind::Title, "TT2", "TIT2", "TIT2", "Title"},
    {TID3v2FrameKind::Artist, "TP1", "TPE1", "TPE1", "Artist"},
    {TID3v2FrameKind::Album, "TAL", "TALB", "TALB", "Album"},
    {TID3v2FrameKind::Track, "TRK", "TRCK", "TRCK", "Track"},
    {TID3v2FrameKind::Year, "TYE", "TYER", "TDRC", "Year"},
    {TID3v2FrameKind::Genre, "TCO", "TCON", "TCON", "Genre"},
    {TID3v2FrameKind::Comment, "COM", "COMM", "COMM", "Comment"},
    {TID3v2FrameKind::Composer, "TCM", "TCOM", "TCOM", "Composer"},
    {TID3v2FrameKind::Encoder, "TEN", "TENC", "TENC", "Encoder"},
    {TID3v2FrameKind::Copyright, "TCR", "TCOP", "TCOP", "Copyright"},
    {TID3v2FrameKind::Language, "TLA", "TLAN", "TLAN", "Language"},
    {TID3v2FrameKind::Link, "WXX", "WXXX", "WXXX", "User link"},
    {TID3v2FrameKind::Picture, "PIC", "APIC", "APIC", "Attached picture"},
};

// Largest frame body each version can state.
quint32 maxFrameSize(quint8 version) {
    return version == 2 ? 0xFFFFFFu : 0x0FFFFFFFu;
}

// Largest cluster we round to; some file systems report huge block sizes.
constexpr qint64 kMaxCluster = 65536;
constexpr qint64 kDefaultCluster = 2048;
} // namespace

const TID3v2FrameDescriptionData &FrameDescription(TID3v2FrameKind kind) {
    for (const auto &row : kFrameKinds)
        if (row.kind == kind)
            return row;
    return kFrameKinds[0];
}

QByteArray FrameIdFor(TID3v2FrameKind kind, quint8 version) {
    const auto &row = FrameDescription(kind);
    return QByteArray(version == 2 ? row.id22 : version == 4 ? row.id24 : row.id23);
}

// ---- TID3v2Frame ----

QString TID3v2Frame::text() const {
    if (!Parsable || Data.isEmpty())
        return {};
    return decodeText(quint8(Data[0]), Data.mid(1));
}

void TID3v2Frame::setText(const QString &value) {
    const quint8 enc = encodingFor(value, ForceUnicode);
    Data = QByteArray(1, char(enc)) + encodeText(enc, value, false);
    rebuilt();
}

namespace {
// Offset of the description in a comment or user link frame.
qsizetype descriptionStart(const QByteArray &id) {
    return (id == "COMM" || id == "COM") ? 4 : 1;
}
} // namespace

QString TID3v2Frame::description() const {
    const qsizetype start = descriptionStart(FrameID);
    if (!Parsable || Data.size() < start)
        return {};
    const quint8 enc = quint8(Data[0]);
    return decodeText(enc, Data.mid(start, terminatedLength(enc, Data, start)));
}

QString TID3v2Frame::commentText() const {
    const qsizetype start = descriptionStart(FrameID);
    if (!Parsable || Data.size() < start)
        return {};
    const quint8 enc = quint8(Data[0]);
    return decodeText(enc, Data.mid(start + terminatedLength(enc, Data, start)));
}

QString TID3v2Frame::linkUrl() const {
    if (!Parsable || Data.isEmpty())
        return {};
    const quint8 enc = quint8(Data[0]);
    // The address itself is always ISO-8859-1.
    return decodeText(Latin1, Data.mid(1 + terminatedLength(enc, Data, 1)));
}

void TID3v2Frame::setComment(const QString &language, const QString &desc, const QString &value) {
    const quint8 enc = encodingFor(desc + value, ForceUnicode);
    QByteArray lang = language.toLatin1().left(3);
    while (lang.size() < 3)
        lang.append(' ');
    Data = QByteArray(1, char(enc)) + lang + encodeText(enc, desc, true) +
           encodeText(enc, value, false);
    rebuilt();
}

void TID3v2Frame::setLink(const QString &desc, const QString &url) {
    const quint8 enc = encodingFor(desc, ForceUnicode);
    Data = QByteArray(1, char(enc)) + encodeText(enc, desc, true) + url.toLatin1();
    rebuilt();
}

std::optional<TID3v2Frame::Picture> TID3v2Frame::picture() const {
    if (!Parsable || !isPictureFrame() || Data.isEmpty())
        return std::nullopt;
    Picture p;
    const quint8 enc = quint8(Data[0]);
    qsizetype pos = 1;
    if (VersionID == 2) {
        if (Data.size() < pos + 3)
            return std::nullopt;
        const QByteArray fmt = Data.mid(pos, 3).toUpper();
        p.mimeType = fmt == "PNG"   ? QStringLiteral("image/png")
                     : fmt == "JPG" ? QStringLiteral("image/jpeg")
                                    : QString::fromLatin1(Data.mid(pos, 3));
        pos += 3;
    } else {
        const qsizetype len = terminatedLength(Latin1, Data, pos);
        p.mimeType = decodeText(Latin1, Data.mid(pos, len));
        pos += len;
    }
    if (pos >= Data.size())
        return std::nullopt;
    p.pictureType = quint8(Data[pos++]);
    const qsizetype len = terminatedLength(enc, Data, pos);
    p.description = trimText(decodeText(enc, Data.mid(pos, len)));
    pos += len;
    p.bytes = Data.mid(pos);
    return p;
}

void TID3v2Frame::setPicture(const QString &mimeType, quint8 pictureType, const QString &desc,
                             const QByteArray &bytes) {
    const quint8 enc = encodingFor(desc, ForceUnicode);
    QByteArray d(1, char(enc));
    if (VersionID == 2) {
        if (mimeType.size() == 3)
            d += mimeType.toLatin1();
        else
            d += mimeType.compare(QLatin1String("image/png"), Qt::CaseInsensitive) == 0
                     ? QByteArray("PNG")
                     : QByteArray("JPG");
    } else {
        d += mimeType.toLatin1() + '\0';
    }
    d.append(char(pictureType > 20 ? 0 : pictureType));
    d += encodeText(enc, desc, true);
    d += bytes;
    Data = d;
    rebuilt();
}

void TID3v2Frame::rebuilt() {
    if (VersionID == 3) {
        StatusFlags &= 0xC0; // keep tag and file alter preservation
        FormatFlags &= 0x20; // keep grouping
    } else if (VersionID == 4) {
        StatusFlags &= 0x60;
        FormatFlags &= 0x40;
    }
    if (!Parsable)
        Grouped = false; // any group byte was part of the replaced raw data
    if (VersionID == 3 && !Grouped)
        FormatFlags &= ~0x20;
    if (VersionID == 4 && !Grouped)
        FormatFlags &= ~0x40;
    Parsable = true;
}

QByteArray TID3v2Frame::render(bool unsync) const {
    QByteArray body;
    quint8 format = FormatFlags;
    if (Parsable) {
        body = Grouped ? QByteArray(1, char(GroupID)) + Data : Data;
        if (VersionID == 3)
            format = quint8((format & ~0x20) | (Grouped ? 0x20 : 0));
        else if (VersionID == 4)
            format = quint8((format & ~(0x40 | 0x02 | 0x01)) | (Grouped ? 0x40 : 0));
    } else {
        body = Data;
        if (VersionID == 4)
            format &= ~0x02; // the data was stored de-unsynchronised
    }
    if (VersionID == 4 && unsync) {
        const QByteArray u = unsynchronise(body);
        if (u.size() != body.size()) {
            body = u;
            format |= 0x02;
        }
    }
    if (quint64(body.size()) > maxFrameSize(VersionID))
        return {};
    QByteArray head;
    if (VersionID == 2) {
        head = FrameID.left(3);
        head.resize(6);
        writeBE24(head.data() + 3, quint32(body.size()));
    } else {
        head = FrameID.left(4);
        head.resize(10);
        if (VersionID == 4)
            writeSyncsafe(head.data() + 4, quint32(body.size()));
        else
            writeBE32(head.data() + 4, quint32(body.size()));
        head[8] = char(StatusFlags);
        head[9] = char(format);
    }
    return head + body;
}

// ---- TID3v2Tag ----

void TID3v2Tag::Clear() {
    Frames.clear();
    VersionID = 3;
    Revision = 0;
    Unsynchronisation = Compression = ExtendedHeader = Experimental = Footer = UnknownFlags = false;
    Padding = TagSize = TagSizeWithoutPadding = 0;
    Exists = false;
    UsePadding = true;
    UseClusterSize = true;
    Damaged = false;
    LastError.clear();
}

int TID3v2Tag::ReadFromFile(const QString &path) {
    Clear();
    FileName = path;
    if (!QFileInfo(path).isFile())
        return FileMissing;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return NotOpenedForReading;
    return ReadFromStream(f);
}

int TID3v2Tag::ReadFromStream(QIODevice &stream) {
    Clear();
    if (!stream.isOpen() || !stream.seek(0))
        return ReadError;
    const QByteArray head = stream.read(10);
    const Header h = parseHeader(head);
    if (!h.present)
        return NoTag;
    if (h.version < 2 || h.version > 4)
        return BadVersion;
    Exists = true;
    VersionID = h.version;
    Revision = h.revision;
    Unsynchronisation = h.flags & 0x80;
    if (h.version == 2) {
        Compression = h.flags & 0x40;
        UnknownFlags = h.flags & 0x3F;
    } else {
        ExtendedHeader = h.flags & 0x40;
        Experimental = h.flags & 0x20;
        Footer = h.version == 4 && (h.flags & 0x10);
        UnknownFlags = h.flags & (h.version == 4 ? 0x0F : 0x1F);
    }
    // Sizes come from the file: a tag that claims more than the file holds is broken and
    // is neither read nor trusted.
    if (!h.sizeValid || qint64(h.tagSize) > stream.size())
        return ReadError;
    TagSize = h.tagSize;
    if (h.version == 2 && Compression)
        return CompressedTag;
    QByteArray body = stream.read(h.bodySize);
    if (body.size() != qsizetype(h.bodySize))
        return ReadError;
    if (h.version < 4 && Unsynchronisation)
        body = deunsynchronise(body);

    qsizetype pos = 0;
    if (ExtendedHeader) {
        if (body.size() < 4)
            return ReadError;
        if (h.version == 3) {
            // Size without its own 4 bytes.
            const quint32 ext = readBE32(body.constData());
            if (ext > quint32(body.size() - 4))
                return ReadError;
            pos = 4 + qsizetype(ext);
        } else {
            bool ok = false;
            const quint32 ext = readSyncsafe(body.constData(), &ok);
            if (!ok || ext < 6 || ext > quint32(body.size()))
                return ReadError;
            pos = qsizetype(ext);
        }
    }

    const qsizetype headLen = h.version == 2 ? 6 : 10;
    const qsizetype idLen = h.version == 2 ? 3 : 4;
    UsePadding = false;
    while (pos < body.size()) {
        const QByteArray id = body.mid(pos, idLen);
        if (body.size() - pos < headLen || !isValidFrameId(id)) {
            Padding = quint32(body.size() - pos);
            UsePadding = true;
            break;
        }
        const char *p = body.constData() + pos;
        quint32 size = 0;
        bool ok = true;
        if (h.version == 2)
            size = readBE24(p + 3);
        else if (h.version == 3)
            size = readBE32(p + 4);
        else
            size = readSyncsafe(p + 4, &ok);
        if (!ok || size > quint64(body.size() - pos - headLen)) {
            Damaged = true;
            break;
        }
        const qsizetype dataPos = pos + headLen;
        pos = dataPos + qsizetype(size);
        if (size == 0)
            continue; // an empty frame is invalid and carries nothing
        TID3v2Frame fr(h.version, id);
        fr.ForceUnicode = ForceUnicode;
        QByteArray data = body.mid(dataPos, size);
        if (h.version >= 3) {
            fr.StatusFlags = quint8(p[8]);
            fr.FormatFlags = quint8(p[9]);
        }
        const quint8 fmt = fr.FormatFlags;
        if (h.version == 4 && (fmt & 0x02))
            data = deunsynchronise(data);
        if (h.version == 3)
            fr.Parsable = (fmt & ~0x20) == 0;
        else if (h.version == 4)
            fr.Parsable = (fmt & ~(0x40 | 0x02 | 0x01)) == 0;
        if (fr.Parsable) {
            const bool grouped =
                (h.version == 3 && (fmt & 0x20)) || (h.version == 4 && (fmt & 0x40));
            const bool dli = h.version == 4 && (fmt & 0x01);
            const qsizetype extra = (grouped ? 1 : 0) + (dli ? 4 : 0);
            if (data.size() < extra) {
                fr.Parsable = false;
            } else {
                if (grouped) {
                    fr.Grouped = true;
                    fr.GroupID = quint8(data[0]);
                }
                data.remove(0, extra);
            }
        }
        fr.Data = data;
        Frames.push_back(std::move(fr));
    }
    TagSizeWithoutPadding = TagSize - qMin(TagSize, Padding);
    return Done;
}

QByteArray TID3v2Tag::RenderTag(quint32 padding) const {
    QByteArray frames;
    const bool perFrameUnsync = VersionID == 4 && Unsynchronisation;
    for (const TID3v2Frame &fr : Frames) {
        TID3v2Frame copy = fr;
        copy.VersionID = VersionID;
        const QByteArray r = copy.render(perFrameUnsync);
        if (r.isEmpty())
            return {};
        frames += r;
    }
    if (VersionID < 4 && Unsynchronisation)
        frames = unsynchronise(frames);
    const quint64 body = quint64(frames.size()) + padding;
    if (body > 0x0FFFFFFFu)
        return {};
    QByteArray tag("ID3");
    tag.append(char(VersionID));
    tag.append(char(Revision));
    tag.append(char(Unsynchronisation ? 0x80 : 0));
    tag.resize(10);
    writeSyncsafe(tag.data() + 6, quint32(body));
    tag += frames;
    tag.append(QByteArray(qsizetype(padding), '\0'));
    return tag;
}

int TID3v2Tag::planWrite(qint64 oldTagSize, qint64 fileSize, qint64 clusterSize, QByteArray &tag,
                         bool &inPlace) {
    if (Frames.empty())
        AddFrame(FrameIdFor(TID3v2FrameKind::Title, VersionID)).setText(QStringLiteral(" "));
    const QByteArray bare = RenderTag(0);
    if (bare.isEmpty()) {
        LastError = QStringLiteral("Ein Frame ist zu groß für das Tag.");
        return OtherError;
    }
    const qint64 newSize = bare.size();
    const bool rewrite = !UsePadding || newSize + 30 >= oldTagSize;
    qint64 padding = 0;
    if (!UsePadding)
        padding = 0;
    else if (!rewrite)
        padding = oldTagSize - newSize;
    else {
        const qint64 total = newSize + (fileSize - oldTagSize);
        padding = clusterSize - total % clusterSize; // 1 .. one cluster
    }
    tag = padding > 0 ? RenderTag(quint32(padding)) : bare;
    if (tag.isEmpty()) {
        LastError = QStringLiteral("Das Tag ist zu groß.");
        return OtherError;
    }
    inPlace = !rewrite;
    TagSizeWithoutPadding = quint32(newSize);
    Padding = quint32(padding);
    return Done;
}

namespace {
qint64 clusterSizeFor(const QString &path, bool useClusterSize) {
    if (!useClusterSize)
        return kDefaultCluster;
    const qint64 b = QStorageInfo(QFileInfo(path).absolutePath()).blockSize();
    return (b > 0 && b <= kMaxCluster) ? b : kDefaultCluster;
}

// Size of an existing tag at the start, 0 when none; -1 when a header is there but its
// size is broken or larger than the data, which must not be overwritten blindly.
qint64 existingTagSize(QIODevice &dev) {
    if (!dev.seek(0))
        return -1;
    const Header h = parseHeader(dev.read(10));
    if (!h.present)
        return 0;
    if (!h.sizeValid || qint64(h.tagSize) > dev.size())
        return -1;
    return h.tagSize;
}
} // namespace

int TID3v2Tag::WriteToFile(const QString &path) {
    LastError.clear();
    FileName = path;
    if (!QFileInfo(path).isFile())
        return FileMissing;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return NotOpenedForReading;
    const qint64 oldTagSize = existingTagSize(f);
    if (oldTagSize < 0)
        return ReadError;
    const qint64 fileSize = f.size();
    f.close();
    QByteArray tag;
    bool inPlace = false;
    const int planned =
        planWrite(oldTagSize, fileSize, clusterSizeFor(path, UseClusterSize), tag, inPlace);
    if (planned != Done)
        return planned;
    const int r = replaceTagRegion(path, oldTagSize, tag, inPlace);
    if (r == Done) {
        Exists = true;
        TagSize = quint32(tag.size());
    }
    return r;
}

int TID3v2Tag::WriteToStream(QIODevice &stream) {
    LastError.clear();
    if (!stream.isOpen() || !stream.isWritable() || !stream.isReadable())
        return NotOpenedForWriting;
    const qint64 oldTagSize = existingTagSize(stream);
    if (oldTagSize < 0)
        return ReadError;
    const qint64 size = stream.size();
    QByteArray tag;
    bool inPlace = false;
    const int planned = planWrite(oldTagSize, size, kDefaultCluster, tag, inPlace);
    if (planned != Done)
        return planned;
    if (inPlace) {
        if (!stream.seek(0) || stream.write(tag) != tag.size())
            return WriteError;
    } else {
        QTemporaryFile audio;
        if (!audio.open())
            return TempFileNotCreated;
        const qint64 tail = size - oldTagSize;
        qint64 copied = 0;
        if (!stream.seek(oldTagSize))
            return ReadError;
        while (copied < tail) {
            const QByteArray block = stream.read(qMin<qint64>(1 << 20, tail - copied));
            if (block.isEmpty())
                break;
            if (audio.write(block) != block.size())
                return WriteError;
            copied += block.size();
        }
        if (copied != tail)
            return CopyIncomplete;
        if (!stream.seek(0) || stream.write(tag) != tag.size() || !audio.seek(0))
            return WriteError;
        while (!audio.atEnd()) {
            const QByteArray block = audio.read(1 << 20);
            if (block.isEmpty() || stream.write(block) != block.size())
                return WriteError;
        }
        const qint64 end = tag.size() + tail;
        if (auto *file = qobject_cast<QFileDevice *>(&stream)) {
            if (!file->resize(end))
                return WriteError;
        } else if (auto *buffer = qobject_cast<QBuffer *>(&stream)) {
            buffer->buffer().resize(end);
        }
    }
    Exists = true;
    TagSize = quint32(tag.size());
    return Done;
}

TID3v2Frame *TID3v2Tag::FindFrame(const QByteArray &id) {
    for (TID3v2Frame &fr : Frames)
        if (fr.FrameID == id)
            return &fr;
    return nullptr;
}

const TID3v2Frame *TID3v2Tag::FindFrame(const QByteArray &id) const {
    for (const TID3v2Frame &fr : Frames)
        if (fr.FrameID == id)
            return &fr;
    return nullptr;
}

void TID3v2Tag::DeleteFrame(const TID3v2Frame *frame) {
    for (auto it = Frames.begin(); it != Frames.end(); ++it)
        if (&*it == frame) {
            Frames.erase(it);
            return;
        }
}

TID3v2Frame &TID3v2Tag::AddFrame(const QByteArray &id) {
    TID3v2Frame fr(VersionID, id);
    fr.ForceUnicode = ForceUnicode;
    Frames.push_back(std::move(fr));
    return Frames.back();
}

void TID3v2Tag::GetPicture(QByteArray &picture, const QString &description, QString &mimeType,
                           quint8 *pictureType) const {
    mimeType.clear();
    for (const TID3v2Frame &fr : Frames) {
        if (!fr.isPictureFrame())
            continue;
        const auto p = fr.picture();
        if (p && (description == QLatin1String("*") || p->description == description)) {
            picture = p->bytes;
            mimeType = p->mimeType;
            if (pictureType)
                *pictureType = p->pictureType;
            return;
        }
    }
}

void TID3v2Tag::SetPicture(const QString &mimeType, quint8 pictureType,
                           const std::optional<QByteArray> &picture, const QString &description) {
    const QString any = QStringLiteral("*");
    TID3v2Frame *found = nullptr;
    std::optional<TID3v2Frame::Picture> current;
    for (TID3v2Frame &fr : Frames) {
        if (!fr.isPictureFrame())
            continue;
        const auto p = fr.picture();
        if (p && (description == any || p->description == description)) {
            found = &fr;
            current = p;
            break;
        }
    }
    if (!found) {
        if (picture && !picture->isEmpty())
            AddFrame(FrameIdFor(TID3v2FrameKind::Picture, VersionID))
                .setPicture(mimeType == any ? QStringLiteral("image/jpeg") : mimeType, pictureType,
                            description == any ? QString() : description, *picture);
        return;
    }
    if (!picture) {
        DeleteFrame(found);
        return;
    }
    found->setPicture(mimeType == any ? current->mimeType : mimeType, pictureType,
                      description == any ? current->description : description,
                      picture->isEmpty() ? current->bytes : *picture);
}

namespace {
bool isCommentOrLink(TID3v2FrameKind kind) {
    return kind == TID3v2FrameKind::Comment || kind == TID3v2FrameKind::Link;
}
} // namespace

void TID3v2Tag::SetText(TID3v2FrameKind kind, const QString &text) {
    if (kind == TID3v2FrameKind::Picture)
        return;
    const QByteArray id = FrameIdFor(kind, VersionID);
    TID3v2Frame *fr = nullptr;
    for (TID3v2Frame &f : Frames)
        if (f.FrameID == id && f.Parsable &&
            (!isCommentOrLink(kind) || f.description().isEmpty())) {
            fr = &f;
            break;
        }
    if (text.isEmpty()) {
        if (fr)
            DeleteFrame(fr);
        return;
    }
    if (!fr)
        fr = &AddFrame(id);
    if (kind == TID3v2FrameKind::Comment) {
        const QString lang =
            fr->Data.size() >= 4 ? QString::fromLatin1(fr->Data.mid(1, 3)) : QStringLiteral("eng");
        fr->setComment(lang, QString(), text);
    } else if (kind == TID3v2FrameKind::Link) {
        fr->setLink(QString(), text);
    } else {
        fr->setText(text);
    }
}

QString TID3v2Tag::GetText(TID3v2FrameKind kind) const {
    const QByteArray id = FrameIdFor(kind, VersionID);
    for (const TID3v2Frame &f : Frames) {
        if (f.FrameID != id || !f.Parsable)
            continue;
        if (kind == TID3v2FrameKind::Comment && f.description().isEmpty())
            return f.commentText();
        if (kind == TID3v2FrameKind::Link && f.description().isEmpty())
            return f.linkUrl();
        if (!isCommentOrLink(kind) && kind != TID3v2FrameKind::Picture)
            return f.text();
    }
    return {};
}
