#include "metadata/id3v2.h"

#include "core/filewriteerror.h"
#include "metadata/id3v2common.h"
#include "metadata/id3v2tag.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>

using namespace id3v2;

namespace {
// The 17 frames of the text tag: version 2.3/2.4 id and version 2.2 id.
enum Entry {
    eTitle,
    eArtist,
    eAlbum,
    eTrack,
    eYear,
    eGenre,
    eComment,
    eComposer,
    eEncoder,
    eCopyright,
    eLanguage,
    eLink,
    eYear2,
    eArtist2,
    eTitle2,
    eAlbum2,
    eSize,
    eCount
};
const char *const kIds[eCount][2] = {
    {"TIT2", "TT2"}, {"TPE1", "TP1"}, {"TALB", "TAL"}, {"TRCK", "TRK"}, {"TYER", "TYE"},
    {"TCON", "TCO"}, {"COMM", "COM"}, {"TCOM", "TCM"}, {"TENC", "TEN"}, {"TCOP", "TCR"},
    {"TLAN", "TLA"}, {"WXXX", "WXX"}, {"TDRC", "TOR"}, {"TOPE", "TOA"}, {"TIT1", "TT1"},
    {"TOAL", "TOT"}, {"TSIZ", "TSI"},
};

int entryOf(const QByteArray &id, quint8 version) {
    for (int i = 0; i < eCount; ++i)
        if (id == kIds[i][version == 2 ? 1 : 0])
            return i;
    return -1;
}

struct RawFrame {
    int entry;
    TID3v2Frame frame;
};

QString firstText(const QList<RawFrame> &frames, int entry) {
    for (const RawFrame &r : frames)
        if (r.entry == entry)
            return trimText(r.frame.text());
    return {};
}

// Comment and link: the frame without description, else the first one.
const TID3v2Frame *describedFrame(const QList<RawFrame> &frames, int entry) {
    const TID3v2Frame *first = nullptr;
    for (const RawFrame &r : frames) {
        if (r.entry != entry)
            continue;
        if (r.frame.description().isEmpty())
            return &r.frame;
        if (!first)
            first = &r.frame;
    }
    return first;
}

TID3v2::Fields decodeFields(const QList<RawFrame> &frames) {
    TID3v2::Fields f;
    auto text = [&](int e) { return firstText(frames, e); };
    auto either = [&](int a, int b) {
        const QString v = text(a);
        return v.isEmpty() ? text(b) : v;
    };
    f.title = either(eTitle, eTitle2);
    f.artist = either(eArtist, eArtist2);
    f.album = either(eAlbum, eAlbum2);
    f.trackString = text(eTrack);
    bool ok = false;
    const uint n = f.trackString.section(QLatin1Char('/'), 0, 0).trimmed().toUInt(&ok);
    f.track = ok && n <= 0xFFFF ? quint16(n) : 0;
    f.year = text(eYear);
    if (f.year.isEmpty())
        f.year = text(eYear2).left(4);
    f.genre = text(eGenre);
    const qsizetype paren = f.genre.lastIndexOf(QLatin1Char(')'));
    if (paren >= 0)
        f.genre = trimText(f.genre.mid(paren + 1));
    if (const TID3v2Frame *c = describedFrame(frames, eComment))
        f.comment = trimText(c->commentText());
    if (const TID3v2Frame *l = describedFrame(frames, eLink))
        f.link = trimText(l->linkUrl());
    f.composer = text(eComposer);
    f.encoder = text(eEncoder);
    f.copyright = text(eCopyright);
    f.language = text(eLanguage);
    return f;
}

QList<RawFrame> textFramesOf(const TID3v2Tag &tag) {
    QList<RawFrame> out;
    for (const TID3v2Frame &fr : tag.Frames) {
        const int e = entryOf(fr.FrameID, tag.VersionID);
        if (e >= 0 && fr.Parsable)
            out.append(RawFrame{e, fr});
    }
    return out;
}

// Walks the frames of the tag straight from the file, reading only the start of the text
// frames it wants. Every size is checked against what the tag and the file hold.
QList<RawFrame> walkTextFrames(QFile &f, const Header &h) {
    QList<RawFrame> out;
    const bool inMemory = h.version < 4 && (h.flags & 0x80);
    QByteArray body;
    qint64 bodyLen = h.bodySize;
    if (inMemory) {
        // The whole tag is unsynchronised, frame headers included: sizes only make sense
        // after undoing it. The size was checked against the file already.
        if (!f.seek(10))
            return out;
        body = deunsynchronise(f.read(h.bodySize));
        bodyLen = body.size();
    }
    auto readAt = [&](qint64 pos, qint64 len) -> QByteArray {
        if (inMemory)
            return body.mid(pos, len);
        if (!f.seek(10 + pos))
            return {};
        return f.read(len);
    };

    qint64 pos = 0;
    if (h.version >= 3 && (h.flags & 0x40)) {
        const QByteArray e = readAt(0, 4);
        if (e.size() < 4)
            return out;
        if (h.version == 3) {
            pos = 4 + qint64(readBE32(e.constData()));
        } else {
            bool ok = false;
            pos = readSyncsafe(e.constData(), &ok);
            if (!ok || pos < 6)
                return out;
        }
        if (pos > bodyLen)
            return out;
    }
    const qint64 headLen = h.version == 2 ? 6 : 10;
    const qint64 idLen = h.version == 2 ? 3 : 4;
    while (pos + headLen <= bodyLen) {
        const QByteArray head = readAt(pos, headLen);
        if (head.size() < headLen)
            break;
        const QByteArray id = head.left(idLen);
        if (id[0] < 'A' || id[0] > 'Z' || !isValidFrameId(id))
            break;
        bool ok = true;
        const quint32 size = h.version == 2   ? readBE24(head.constData() + 3)
                             : h.version == 3 ? readBE32(head.constData() + 4)
                                              : readSyncsafe(head.constData() + 4, &ok);
        if (!ok || qint64(size) > bodyLen - pos - headLen)
            break;
        const int e = entryOf(id, h.version);
        const quint8 fmt = h.version >= 3 ? quint8(head[9]) : 0;
        const bool skipped = (h.version == 3 && (fmt & 0xDF)) || (h.version == 4 && (fmt & 0xBC));
        if (e >= 0 && size > 0 && !skipped) {
            // Room for a group byte, a data length indicator and unsynchronisation.
            QByteArray data =
                readAt(pos + headLen, qMin<qint64>(size, 2 * TID3v2::kTextFrameCap + 5));
            if (h.version == 4 && (fmt & 0x02))
                data = deunsynchronise(data);
            const bool grouped =
                (h.version == 3 && (fmt & 0x20)) || (h.version == 4 && (fmt & 0x40));
            const qsizetype extra = (grouped ? 1 : 0) + (h.version == 4 && (fmt & 0x01) ? 4 : 0);
            TID3v2Frame fr(h.version, id);
            fr.Data = data.mid(extra).left(TID3v2::kTextFrameCap);
            out.append(RawFrame{e, fr});
        }
        pos += headLen + size;
    }
    return out;
}
} // namespace

void TID3v2::Clear() {
    Exists = false;
    VersionID = 0;
    Size = 0;
    setFields(Fields{});
}

void TID3v2::SetTitle(const QString &v) {
    m_title = trimText(v);
}
void TID3v2::SetArtist(const QString &v) {
    m_artist = trimText(v);
}
void TID3v2::SetAlbum(const QString &v) {
    m_album = trimText(v);
}
void TID3v2::SetYear(const QString &v) {
    m_year = trimText(v);
}
void TID3v2::SetGenre(const QString &v) {
    m_genre = trimText(v);
}
void TID3v2::SetComment(const QString &v) {
    m_comment = trimText(v);
}
void TID3v2::SetComposer(const QString &v) {
    m_composer = trimText(v);
}
void TID3v2::SetEncoder(const QString &v) {
    m_encoder = trimText(v);
}
void TID3v2::SetCopyright(const QString &v) {
    m_copyright = trimText(v);
}
void TID3v2::SetLanguage(const QString &v) {
    m_language = trimText(v);
}
void TID3v2::SetLink(const QString &v) {
    m_link = trimText(v);
}

void TID3v2::setFields(const Fields &f) {
    SetTitle(f.title);
    SetArtist(f.artist);
    SetAlbum(f.album);
    m_trackString = f.trackString;
    m_track = f.track;
    SetYear(f.year);
    SetGenre(f.genre);
    SetComment(f.comment);
    SetComposer(f.composer);
    SetEncoder(f.encoder);
    SetCopyright(f.copyright);
    SetLanguage(f.language);
    SetLink(f.link);
}

TID3v2::Fields TID3v2::fields() const {
    Fields f;
    f.title = m_title;
    f.artist = m_artist;
    f.album = m_album;
    f.trackString = m_trackString;
    f.track = m_track;
    f.year = m_year;
    f.genre = m_genre;
    f.comment = m_comment;
    f.composer = m_composer;
    f.encoder = m_encoder;
    f.copyright = m_copyright;
    f.language = m_language;
    f.link = m_link;
    return f;
}

bool TID3v2::ReadFromFile(const QString &path) {
    Clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(10);
    if (head.size() < 10)
        return false;
    const Header h = parseHeader(head);
    if (!h.present)
        return true;
    Exists = true;
    VersionID = h.version;
    Size = (h.sizeValid && qint64(h.tagSize) <= f.size()) ? h.tagSize : 0;
    if (h.version < 2 || h.version > 4 || Size == 0)
        return true;
    if (h.version == 2 && (h.flags & 0x40))
        return true; // compressed 2.2 tag: no frames to read
    const Fields read = decodeFields(walkTextFrames(f, h));
    setFields(read);
    return true;
}

bool TID3v2::SaveToFile(const QString &path) {
    m_errorText.clear();
    if (!QFileInfo(path).isFile()) {
        m_errorText = FileWriteErrorText(ENOENT, path);
        return false;
    }
    TID3v2Tag tag;
    const int r = tag.ReadFromFile(path);
    qint64 oldSize = 0;
    if (r == NoTag) {
        tag.Clear();
    } else if (r == Done) {
        oldSize = tag.TagSize;
    } else {
        // A tag we cannot read (broken sizes, unknown version, compressed 2.2) is left
        // alone rather than replaced by one that drops its frames.
        m_errorText = QStringLiteral("Das vorhandene ID3v2-Tag kann nicht gelesen werden.");
        return false;
    }
    tag.ExtendedHeader = tag.Experimental = tag.Footer = tag.Compression = false;

    // Only frames whose field changed are touched, so an unchanged field keeps its frame
    // byte for byte (encoding, "3/12" track texts, "(17)" genres, multiple values).
    const QList<RawFrame> frames = textFramesOf(tag);
    const Fields now = decodeFields(frames);
    // ReadFromFile sees text frames only up to kTextFrameCap: a field that still holds that
    // cut value was not changed and must not cut its frame.
    QList<RawFrame> capped = frames;
    for (RawFrame &r : capped)
        r.frame.Data = r.frame.Data.left(kTextFrameCap);
    const Fields seen = decodeFields(capped);
    const Fields want = fields();
    using K = TID3v2FrameKind;
    auto apply = [&](K kind, QString Fields::*field) {
        const QString &after = want.*field;
        if (now.*field != after && seen.*field != after)
            tag.SetText(kind, after);
    };
    apply(K::Title, &Fields::title);
    apply(K::Artist, &Fields::artist);
    apply(K::Album, &Fields::album);
    if (now.track != want.track) {
        // A stored "3/12" keeps its total when only the number is asked for again.
        tag.SetText(K::Track, want.track ? QString::number(want.track) : QString());
    }
    apply(K::Year, &Fields::year);
    apply(K::Genre, &Fields::genre);
    apply(K::Comment, &Fields::comment);
    apply(K::Composer, &Fields::composer);
    apply(K::Encoder, &Fields::encoder);
    apply(K::Copyright, &Fields::copyright);
    apply(K::Language, &Fields::language);
    apply(K::Link, &Fields::link);
    if (tag.Frames.empty())
        tag.AddFrame(FrameIdFor(K::Title, tag.VersionID)).setText(QStringLiteral(" "));

    // Fits in place when the old tag is big enough and at most 4096 bytes; else a new tag
    // of 4096 bytes, or just big enough.
    const QByteArray bare = tag.RenderTag(0);
    if (bare.isEmpty()) {
        m_errorText = tag.LastError;
        return false;
    }
    const qint64 needed = bare.size();
    const bool needRewrite = oldSize == 0 || oldSize < needed || oldSize > 4096;
    const qint64 total = needRewrite ? qMax<qint64>(4096, needed) : oldSize;
    const QByteArray out = total > needed ? tag.RenderTag(quint32(total - needed)) : bare;
    if (out.isEmpty()) {
        m_errorText = tag.LastError;
        return false;
    }
    if (int error = 0; replaceTagRegion(path, oldSize, out, !needRewrite, &error) != Done) {
        m_errorText = FileWriteErrorText(error, path);
        return false;
    }
    Exists = true;
    VersionID = tag.VersionID;
    Size = quint32(out.size());
    return true;
}

bool TID3v2::RemoveFromFile(const QString &path) {
    m_errorText.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_errorText = FileWriteErrorText(f.exists() ? EACCES : ENOENT, path);
        return false;
    }
    const Header h = parseHeader(f.read(10));
    if (!h.present)
        return true;
    if (!h.sizeValid || qint64(h.tagSize) > f.size()) {
        m_errorText = QStringLiteral("Das vorhandene ID3v2-Tag kann nicht gelesen werden.");
        return false;
    }
    f.close();
    int error = 0;
    if (replaceTagRegion(path, h.tagSize, QByteArray(), false, &error) == Done)
        return true;
    m_errorText = FileWriteErrorText(error, path);
    return false;
}
