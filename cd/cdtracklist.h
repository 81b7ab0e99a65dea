#pragma once

#include "cd/cdrominfo.h"
#include "core/settingsrecord.h"
#include "filelist/filelist.h"
#include "outside/cddisc.h"

#include <QList>

class Prompter;
class StatusLine;
class TCdNaming;
class TFreeDBCache;

// Where the disc texts of the track list came from.
enum class CdTextSource { None, Cache, CdText };

// What a reading of the disc gives the window.
struct TCdTrackListResult {
    // The rows of the file list in CD mode, one per audio track (data tracks are never
    // listed): folder RipFolder, file name from the naming template (+ ".wav") when disc
    // texts were found, else "Track 01.wav"; size LengthSeconds * 176400 bytes; 16 bit,
    // 44.100 Hz, "Stereo"; the length as "mm:ss".
    QList<TFileListRow> rows;
    CdTextSource source = CdTextSource::None;
    // Neither the cache nor CD-Text named the disc and the settings ask for a lookup right
    // away: the window presses the FreeDB button (the local database when it is on,
    // otherwise the online server).
    bool autoFreeDB = false;
};

// Reads the disc's track table into TCDROMInfo and builds the track list of CD mode
// (CDReLoadExecute, ReadTrackTable, FillCDTrackList without the window's part). Every
// message goes through the prompter.
class TCdTrackList {
public:
    TCdTrackList(TCDROMInfo &info, TCdNaming &naming, const TSettingsRecord &settings,
                 const TFreeDBCache &cache, Prompter &prompter);

    void setStatusLine(StatusLine *status) { m_status = status; }
    // Whether the user is asked before CD-Text names the disc (the command line is not).
    void setAskBeforeCdText(bool ask) { m_askCdText = ask; }

    // Reads the disc anew: with no disc (or no track) the error "CD-ROM Laufwerk sr0:
    // nicht bereit/Keine CD eingelegt!" and false; otherwise the arrays are sized, the
    // table read and the list filled.
    bool CDReLoad(CdDisc &disc, TCdTrackListResult &result);

    // TrackCount, DiscId, the disc texts emptied, and per audio track "Track %.2d", its
    // number text, length in seconds and "mm:ss", and its place in the table of contents.
    void ReadTrackTable(const CdDisc &disc);

    // The disc texts (cache entry of DiscId when SaveFreeDBCall is on and it holds exactly
    // TrackCount titles; CD-Text when checkforCDText is on, the drive reads it and the user
    // agrees; of the two, the one first in SourceOrder wins), Set_CDROMInfoEditRipTo, and the rows.
    // "Keine Track auf der CD-ROM gefunden. ..." when the disc has no audio track.
    TCdTrackListResult FillCDTrackList(const CdDisc &disc);

    // The row of track n (1..TrackCount) with the given file name.
    TFileListRow trackRow(int track, const QString &fileName) const;

private:
    // The disc texts and where they came from; texts: artist, album, genre, year, titles.
    CdTextSource discTexts(const CdDisc &disc, QStringList &texts);

    TCDROMInfo &m_info;
    TCdNaming &m_naming;
    const TSettingsRecord &m_settings;
    const TFreeDBCache &m_cache;
    Prompter &m_prompter;
    StatusLine *m_status = nullptr;
    bool m_askCdText = true;
};
