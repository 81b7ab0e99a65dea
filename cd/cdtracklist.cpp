#include "cd/cdtracklist.h"

#include "cd/cdtext.h"
#include "cd/discid.h"
#include "cd/discsources.h"
#include "cd/freedbcache.h"
#include "cd/ripnaming.h"
#include "core/prompter.h"
#include "core/statusline.h"

TCdTrackList::TCdTrackList(TCDROMInfo &info, TCdNaming &naming, const TSettingsRecord &settings,
                           const TFreeDBCache &cache, Prompter &prompter)
    : m_info(info), m_naming(naming), m_settings(settings), m_cache(cache), m_prompter(prompter) {}

bool TCdTrackList::CDReLoad(CdDisc &disc, TCdTrackListResult &result) {
    result = {};
    if (!disc.reload() || !disc.isReady() || disc.toc().isEmpty()) {
        m_prompter.showError(QStringLiteral("CD-ROM Laufwerk %1: nicht bereit/Keine CD eingelegt!")
                                 .arg(m_info.DriveName));
        m_info.TrackCount = 0;
        m_info.resizeArrays(0);
        return false;
    }
    ReadTrackTable(disc);
    result = FillCDTrackList(disc);
    return true;
}

void TCdTrackList::ReadTrackTable(const CdDisc &disc) {
    const QList<CdTocEntry> toc = disc.isReady() ? disc.toc() : QList<CdTocEntry>();
    m_info.TrackCount = 0;
    m_info.Artist.clear();
    m_info.Album.clear();
    m_info.Genre.clear();
    m_info.Year.clear();
    m_info.Cover.clear();
    m_info.resizeArrays(int(toc.size()));
    if (toc.isEmpty()) {
        m_info.DiscId.clear();
        return;
    }
    m_info.DiscId = CddbDiscId(toc, disc.leadoutLba());
    int n = 0;
    for (qsizetype t = 0; t < toc.size(); ++t) {
        const CdTocEntry &track = toc.at(t);
        if (!track.audio)
            continue;
        ++n;
        const int seconds = int(qint64(track.sectors) * CdSectorBytes / CdBytesPerSecond);
        m_info.LengthSeconds[n] = seconds;
        m_info.Titles[n] = QStringLiteral("Track %1").arg(n, 2, 10, QLatin1Char('0'));
        m_info.TrackNumbers[n] = m_naming.trackNumberText(n);
        m_info.LengthTexts[n] = QStringLiteral("%1:%2")
                                    .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
        m_info.TocIndex[n] = int(t);
    }
    m_info.TrackCount = n;
}

CdTextSource TCdTrackList::discTexts(const CdDisc &disc, QStringList &texts) {
    CdTextSource source = CdTextSource::None;
    if (m_settings.freeDB.saveFreeDBCall) {
        texts = m_cache.ReadFreeDBCache(m_info.DiscId);
        if (texts.size() >= 5 && texts.size() == m_info.TrackCount + 4)
            source = CdTextSource::Cache;
    }
    // A cache placed before CD-Text names the disc without asking about its CD-Text.
    if (source == CdTextSource::Cache &&
        DiscSourceBefore(DiscSourceOrder(m_settings.freeDB.sourceOrder), DiscSource::Cache,
                         DiscSource::CdText))
        return source;
    if (!m_settings.options.checkforCDText || !m_info.CanReadCDText)
        return source;
    const QStringList cdText = disc.cdText();
    if (CdTextEntries(cdText).isEmpty())
        return source;
    if (!CdTextIsUsable(cdText)) {
        m_prompter.showInfo(QStringLiteral(
            "Die eingelegte CD-ROM enthält ungültige CD-Text Informationen.\rWenn Sie die CD "
            "Trackinformationen erhalten möchten, starten Sie die FreeDB abgefragt."));
        return source;
    }
    if (m_askCdText &&
        !m_prompter.askYesNo(QStringLiteral("Die eingelegte CD-ROM enthält CD-Text "
                                            "Informationen.\rMöchten Sie diese als ID3-Tag "
                                            "Informationen verwenden?")))
        return source;
    texts = CdTextDiscTexts(cdText, m_info.TrackCount);
    return CdTextSource::CdText;
}

TCdTrackListResult TCdTrackList::FillCDTrackList(const CdDisc &disc) {
    TCdTrackListResult result;
    QStringList texts;
    result.source = discTexts(disc, texts);
    if (m_status)
        m_status->ShowStatus(QStringLiteral("CD-ROM Informationen neu eingelesen."));
    const bool found = result.source != CdTextSource::None;
    if (found)
        m_naming.Set_CDROMInfoEditRipTo(texts.at(0), texts.at(1), texts.at(2), texts.at(3));
    else
        m_naming.Set_CDROMInfoEditRipTo({}, {}, {}, {});

    for (int n = 1; n <= m_info.TrackCount; ++n) {
        const QString name =
            found ? m_naming.ReplaceRipSongString(n, m_info.Artist, m_info.Album, texts.at(n + 3),
                                                  m_info.Year, m_info.Genre,
                                                  m_settings.freeDB.createSongName)
                  : m_info.Titles.at(n);
        result.rows << trackRow(n, name + QStringLiteral(".wav"));
    }
    if (m_info.TrackCount < 1)
        m_prompter.showError(QStringLiteral(
            "Keine Track auf der CD-ROM gefunden. Bitte legen Sie eine Audio-CD ein."));

    const TSettingsRecord::FreeDB &freeDB = m_settings.freeDB;
    result.autoFreeDB = !found && m_info.TrackCount > 0 &&
                        ((freeDB.autoReadLokalFreeDB && freeDB.localFreeDBEnabled) ||
                         (freeDB.autoReadOnlineFreeDB && !freeDB.localFreeDBEnabled));
    return result;
}

TFileListRow TCdTrackList::trackRow(int track, const QString &fileName) const {
    TFileListRow row;
    row.folder = m_info.RipFolder;
    row.fileName = fileName;
    const int seconds = m_info.LengthSeconds.value(track);
    row.bytes = qint64(seconds) * CdBytesPerSecond;
    // A CD track is read as 44.1 kHz 16-bit stereo, whatever the drive.
    row.bitrate = 16;
    row.samplerate = 44100;
    row.channelMode = QStringLiteral("Stereo");
    row.seconds = seconds;
    row.lengthText = m_info.LengthTexts.value(track);
    return row;
}
