#include "cd/cdeditortracks.h"

#include "cd/cdrominfo.h"
#include "cd/freedbcache.h"
#include "cd/ripnaming.h"
#include "core/settingsrecord.h"
#include "filelist/filelist.h"

TCdEditorTracks::TCdEditorTracks(TCDROMInfo &info, TCdNaming &naming,
                                 const TSettingsRecord &settings, const TFreeDBCache &cache,
                                 TFileList &list)
    : m_info(info), m_naming(naming), m_settings(settings), m_cache(cache), m_list(list) {}

TEditorFields TCdEditorTracks::trackFields(int row) const {
    TEditorFields fields;
    fields.fileName = m_list.fileName(row);
    fields.artist = m_info.Artist;
    fields.album = m_info.Album;
    fields.year = m_info.Year;
    fields.genre = m_info.Genre;
    const int track = row + 1;
    if (row < 0 || track > m_info.TrackCount)
        return fields;
    fields.title = m_info.Titles.value(track);
    fields.track = m_info.TrackNumbers.value(track);
    if (m_settings.freeDB.swichtNwithZero && fields.track.size() == 1)
        fields.track.prepend(QLatin1Char('0'));
    fields.comment = m_info.Comments.value(track);
    return fields;
}

void TCdEditorTracks::storeTrackFields(int row, const TEditorFields &fields) {
    const int track = row + 1;
    if (row < 0 || track > m_info.TrackCount || track >= m_info.Titles.size())
        return;
    m_info.Titles[track] = fields.title.left(255);
    m_info.TrackNumbers[track] = fields.track.left(4);
    m_info.Comments[track] = fields.comment.trimmed().left(255);
    m_naming.Set_CDROMInfoEditRipTo(fields.artist, fields.album, fields.genre, fields.year);
    if (m_settings.options.ripSubOrdner)
        for (int r = 0; r < m_list.rowCount(); ++r)
            m_list.setColumnText(r, ColOrdner, m_info.RipFolder);
    m_cache.WriteToFreeDB_INI(m_info.DiscId, m_info.Artist, m_info.Album, m_info.Genre, m_info.Year,
                              m_info.Titles.mid(1, m_info.TrackCount));
}
