#include "cd/ripnaming.h"

#include "core/songtemplate.h"

TCdNaming::TCdNaming(TCDROMInfo &info, const TSettingsRecord &settings,
                     const TOrdnerVerwaltung &folders)
    : m_info(info), m_settings(settings), m_folders(folders) {}

QString TCdNaming::trackNumberText(int track) const {
    const QString number = QString::number(track);
    return m_settings.freeDB.swichtNwithZero && track <= 9 ? QLatin1Char('0') + number : number;
}

QString TCdNaming::ReplaceRipSongString(int track, const QString &artist, const QString &album,
                                        const QString &title, const QString &year,
                                        const QString &genre, const QString &templ) {
    const QString number = trackNumberText(track);
    const QString filled = FillSongTemplate(
        templ, {artist, album, title, number, year, genre, QString::number(m_info.TrackCount)});
    if (m_info.TrackCount > 0 && track >= 0) {
        if (track < m_info.Titles.size())
            m_info.Titles[track] = title.left(255);
        if (track < m_info.TrackNumbers.size())
            m_info.TrackNumbers[track] = number.left(4);
    }
    return filled;
}

void TCdNaming::Set_CDROMInfoEditRipTo(const QString &artist, const QString &album,
                                       const QString &genre, const QString &year) {
    m_info.Artist = artist;
    m_info.Album = album;
    m_info.Genre = genre;
    m_info.setYear(year);

    QString base =
        m_settings.options.ripOrdnerSyncToEncode ? m_folders.encodeFolder : m_folders.ripFolder;
    if (base.isEmpty())
        base = m_folders.myMusicFolder;
    m_info.RipFolder = withTrailingSlash(base);
    if (!m_settings.options.ripSubOrdner)
        return;

    const QString sub = SubFolderTemplate(m_settings.options.createRipSubOrdner);
    const SongTemplateValues values =
        FolderTemplateValues(m_info.Artist, m_info.Album, m_info.Year, m_info.Genre);
    // A leading "/" keeps the template's folders through the cleaning; it is the rip
    // folder's own.
    const QString filled =
        ReplaceRipSongString(0, values.artist, values.album, QString(), values.year, values.genre,
                             QLatin1Char('/') + sub + QLatin1Char('/'));
    m_info.RipFolder += filled.mid(1);
}
