#include "cd/accuraterip.h"

#include "cd/discid.h"

namespace {
// Positions of the five sectors the first and last tracks leave out.
constexpr qint64 SkippedSamples = 5 * TAccurateRipChecksum::SamplesPerSector;
// More blocks than this are no reply of the database (a disc has a few pressings).
constexpr int MaxBlocks = 1000;

quint32 littleEndian(const char *p) {
    const auto *b = reinterpret_cast<const uchar *>(p);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}
} // namespace

TAccurateRipDiscIds AccurateRipDiscIds(const QList<CdTocEntry> &toc, qint32 leadoutLba) {
    TAccurateRipDiscIds ids;
    qsizetype audioEnd = toc.size();
    if (audioEnd > 1 && !toc.last().audio)
        --audioEnd;
    for (qsizetype i = 0; i < audioEnd; ++i)
        if (!toc.at(i).audio) {
            ids.unusable = QStringLiteral("Die CD hat einen Datentrack vor den Audio-Tracks; "
                                          "AccurateRip kann sie nicht prüfen.");
            return ids;
        }
    if (audioEnd < 1 || !toc.first().audio) {
        ids.unusable =
            QStringLiteral("Die CD hat keinen Audio-Track, den AccurateRip prüfen kann.");
        return ids;
    }
    ids.audioTracks = int(audioEnd);
    quint64 id1 = 0, id2 = 0;
    for (qsizetype i = 0; i < audioEnd; ++i) {
        const quint64 lba = quint64(qMax(0, toc.at(i).startLba));
        id1 += lba;
        id2 += qMax<quint64>(lba, 1) * quint64(i + 1);
    }
    const quint64 leadout = quint64(qMax(0, leadoutLba));
    id1 += leadout;
    id2 += leadout * quint64(audioEnd + 1);
    ids.id1 = quint32(id1);
    ids.id2 = quint32(id2);
    ids.cddb = CddbDiscId(toc, leadoutLba).toUInt(nullptr, 16);
    return ids;
}

QString AccurateRipPath(const TAccurateRipDiscIds &ids) {
    const auto hex8 = [](quint32 v) {
        return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0'));
    };
    return QStringLiteral("%1/%2/%3/dBAR-%4-%5-%6-%7.bin")
        .arg(ids.id1 & 0xf, 0, 16)
        .arg(ids.id1 >> 4 & 0xf, 0, 16)
        .arg(ids.id1 >> 8 & 0xf, 0, 16)
        .arg(ids.audioTracks, 3, 10, QLatin1Char('0'))
        .arg(hex8(ids.id1), hex8(ids.id2), hex8(ids.cddb));
}

TAccurateRipChecksum::TAccurateRipChecksum(qint64 totalSamples, bool firstTrack, bool lastTrack)
    : m_from(firstTrack ? SkippedSamples : 0),
      m_to(lastTrack ? totalSamples - SkippedSamples : totalSamples) {}

void TAccurateRipChecksum::addWord(quint32 word) {
    if (m_position >= m_from && m_position <= m_to) {
        const quint64 product = quint64(word) * quint64(m_position);
        m_low += quint32(product);
        m_high += quint32(product >> 32);
    }
    ++m_position;
}

void TAccurateRipChecksum::add(const char *pcm, qint64 bytes) {
    qint64 i = 0;
    while (m_carried > 0 && m_carried < 4 && i < bytes)
        m_carry[m_carried++] = pcm[i++];
    if (m_carried == 4) {
        addWord(littleEndian(m_carry));
        m_carried = 0;
    }
    for (; i + 4 <= bytes; i += 4)
        addWord(littleEndian(pcm + i));
    while (i < bytes)
        m_carry[m_carried++] = pcm[i++];
}

bool ParseAccurateRipReply(const QByteArray &bytes, QList<TAccurateRipBlock> &blocks) {
    constexpr qsizetype HeaderBytes = 13;
    constexpr qsizetype TrackBytes = 9;
    blocks.clear();
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (blocks.size() >= MaxBlocks || bytes.size() - at < HeaderBytes) {
            blocks.clear();
            return false;
        }
        const int count = uchar(bytes.at(at));
        if (count == 0 || bytes.size() - at - HeaderBytes < count * TrackBytes) {
            blocks.clear();
            return false;
        }
        TAccurateRipBlock block;
        block.id1 = littleEndian(bytes.constData() + at + 1);
        block.id2 = littleEndian(bytes.constData() + at + 5);
        block.cddb = littleEndian(bytes.constData() + at + 9);
        at += HeaderBytes;
        for (int t = 0; t < count; ++t, at += TrackBytes)
            block.tracks.append({uchar(bytes.at(at)), littleEndian(bytes.constData() + at + 1),
                                 littleEndian(bytes.constData() + at + 5)});
        blocks << block;
    }
    return !blocks.isEmpty();
}

QString TAccurateRipVerdict::text() const {
    switch (match) {
    case Match::Accurate:
        return QStringLiteral("genau (Vertrauen %1)").arg(confidence);
    case Match::NotInDatabase:
        return QStringLiteral("nicht in der Datenbank");
    case Match::Mismatch:
        return QStringLiteral("abweichend");
    }
    return QString();
}

TAccurateRipVerdict AccurateRipVerdictFor(const QList<TAccurateRipBlock> &blocks,
                                          const TAccurateRipDiscIds &ids, int track, quint32 v1,
                                          quint32 v2) {
    TAccurateRipVerdict verdict;
    bool known = false;
    for (const TAccurateRipBlock &block : blocks) {
        // A block of another disc (or track count) says nothing about this one.
        if (block.id1 != ids.id1 || block.id2 != ids.id2 || block.cddb != ids.cddb ||
            block.tracks.size() != ids.audioTracks || track < 0 || track >= block.tracks.size())
            continue;
        const TAccurateRipBlock::Track &entry = block.tracks.at(track);
        if (entry.confidence <= 0)
            continue;
        known = true;
        if (entry.crc == v1 || entry.crc == v2)
            verdict.confidence += entry.confidence;
    }
    verdict.match = verdict.confidence > 0 ? TAccurateRipVerdict::Match::Accurate
                    : known                ? TAccurateRipVerdict::Match::Mismatch
                                           : TAccurateRipVerdict::Match::NotInDatabase;
    return verdict;
}
