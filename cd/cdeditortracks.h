#pragma once

#include "metadata/tageditor.h"

class StatusLine;
class TCdNaming;
class TFileList;
class TFreeDBCache;
struct TCDROMInfo;
struct TSettingsRecord;

// The tag editor's view of the disc in CD mode: row k of the file list is track k + 1 of
// TCDROMInfo.
class TCdEditorTracks final : public TEditorCdTracks {
public:
    TCdEditorTracks(TCDROMInfo &info, TCdNaming &naming, const TSettingsRecord &settings,
                    const TFreeDBCache &cache, TFileList &list);

    // The row's file name, the track's title, number (a leading "0" for a one-digit number
    // with SwichtNwithZero) and comment, and the disc's artist, album, year and genre.
    TEditorFields trackFields(int row) const override;
    // With tracks on the disc: stores title, number, comment for the track and artist, album,
    // genre, year for the disc (Set_CDROMInfoEditRipTo, so with RipSubOrdner the rip folder is
    // rebuilt and every row moves to it), then writes the disc's cache entry. A cache that
    // cannot be written is no error of the save: the names stay in the list.
    void storeTrackFields(int row, const TEditorFields &fields) override;

private:
    TCDROMInfo &m_info;
    TCdNaming &m_naming;
    const TSettingsRecord &m_settings;
    const TFreeDBCache &m_cache;
    TFileList &m_list;
};
