#pragma once

#include "cd/cdrominfo.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"

#include <QString>

// Names the tracks and the rip folder of the disc in TCDROMInfo from the naming templates
// of the settings. Disc texts (CD-Text, FreeDB, the cache) are outside input: whatever they
// hold, a name stays one file name and a folder stays below the rip folder.
class TCdNaming {
public:
    TCdNaming(TCDROMInfo &info, const TSettingsRecord &settings, const TOrdnerVerwaltung &folders);

    // Fills `templ`: "%I" artist, "%A" album, "%T" title, "%N" track number (a leading "0"
    // below 10 with SwichtNwithZero), "%J" year, "%G" genre, "%C" TrackCount, every
    // occurrence and regardless of case, in one pass (a "%T" inside an artist stays text).
    // Each value has its "/" turned into "-", so it never adds a folder; then the result is
    // cleaned like a file name (CleanFileName: an absolute template keeps its folders) and
    // a folder or name of only "." or ".." gets dashes instead, so nothing climbs up.
    // With TrackCount > 0 the title and the "%N" text are stored as Titles[track] and
    // TrackNumbers[track].
    QString ReplaceRipSongString(int track, const QString &artist, const QString &album,
                                 const QString &title, const QString &year, const QString &genre,
                                 const QString &templ);

    // Stores the disc texts (the year cut to 4 characters) and resolves RipFolder: the rip
    // folder (the encode folder while RipOrdnerSyncToEncode is on; My Music when it is
    // empty) with a trailing "/", plus, with RipSubOrdner, the sub-folder template
    // (CreateRipSubOrdner, "%I/%A" when empty; a "\" written by older settings counts as a
    // folder separator) filled with "Unbekannter Künstler", "Unbekanntes Album",
    // "Unbekanntes Genre" and "0000" for empty texts, ending in "/". The rip folder itself
    // is taken as it stands. Showing the texts in the tag panel is the window's part.
    void Set_CDROMInfoEditRipTo(const QString &artist, const QString &album, const QString &genre,
                                const QString &year);

    // The "%N" text of a track.
    QString trackNumberText(int track) const;

private:
    TCDROMInfo &m_info;
    const TSettingsRecord &m_settings;
    const TOrdnerVerwaltung &m_folders;
};
