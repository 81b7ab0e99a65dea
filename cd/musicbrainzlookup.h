#pragma once

#include "cd/cdrominfo.h"
#include "core/settingsrecord.h"
#include "metadata/musicbrainzsearch.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Prompter;
class StatusLine;
class TCdNaming;
class TFreeDBCache;

// The MusicBrainz lookup of the disc in TCDROMInfo: the releases the service lists for the
// disc id, those whose medium has as many tracks as the disc has audio tracks, the choice
// among several, and then the same steps as a FreeDB result: disc texts, track names and
// the cache entry under the CDDB disc id, so a reload finds them. Waits for the service in
// a local event loop, as the FreeDB client does.
class TMusicBrainzLookup {
public:
    enum class Outcome { Applied, Cancelled, NotFound, Failed };

    // Picks one of several releases: its index, or -1 for "Abbrechen".
    using ReleaseChooser = std::function<int(const QList<TOnlineRelease> &releases)>;

    TMusicBrainzLookup(TCDROMInfo &info, TCdNaming &naming, const TSettingsRecord &settings,
                       const TFreeDBCache &cache, Prompter &prompter, TMusicBrainzSearch &client);

    void setStatusLine(StatusLine *status) { m_status = status; }
    void setReleaseChooser(ReleaseChooser chooser) { m_chooser = std::move(chooser); }
    // Whether a disc the service does not know is reported in a box (else only in the status
    // line, when another source follows).
    void setReportNotFound(bool report) { m_reportNotFound = report; }
    // Whether the chosen release's front cover is fetched from the Cover Art Archive into
    // TCDROMInfo::Cover after the disc was named (on by default).
    void setFetchCover(bool fetch) { m_fetchCover = fetch; }

    // Looks the disc up by its MusicBrainz id; `tocTracks` counts every track of the table
    // of contents, data tracks too. Applied: Titles, TrackNumbers and the disc texts are set
    // and fileNames() holds one name per track; the cache entry is written when
    // SaveFreeDBCall is on; Cover holds the release's front cover when the archive has one.
    // Otherwise nothing of the disc or the cache has changed.
    Outcome lookUp(const QString &musicBrainzDiscId, int tocTracks);

    // The releases that fit the disc, and the one chosen (for the command line's listing).
    const QList<TOnlineRelease> &releases() const { return m_releases; }
    const TOnlineRelease &chosen() const { return m_chosen; }
    const QStringList &fileNames() const { return m_fileNames; }

    // The line of the choice window: "artist / album (year, country format)".
    static QString choiceLine(const TOnlineRelease &release);
    // The titles of the release for the disc's audio tracks: a track artist other than the
    // release's goes in front as "artist / title" (as FreeDB names the tracks of a
    // compilation); "[data track]" entries are left out, and when the count still differs
    // the tracks are taken by their place in the table of contents. Empty when the release
    // does not fit the disc.
    static QStringList audioTitles(const TOnlineRelease &release, const TCDROMInfo &info,
                                   int tocTracks);

private:
    void status(const QString &text);
    void report(const QString &text, bool always);
    Outcome apply(const QStringList &titles);
    // The front cover of the chosen release as JPEG; empty when there is none or it cannot
    // be had (a German message says why, the names stay).
    QByteArray frontCover();

    TCDROMInfo &m_info;
    TCdNaming &m_naming;
    const TSettingsRecord &m_settings;
    const TFreeDBCache &m_cache;
    Prompter &m_prompter;
    TMusicBrainzSearch &m_client;
    StatusLine *m_status = nullptr;
    ReleaseChooser m_chooser;
    bool m_reportNotFound = true;
    bool m_fetchCover = true;
    QList<TOnlineRelease> m_releases;
    TOnlineRelease m_chosen;
    QStringList m_fileNames;
};
