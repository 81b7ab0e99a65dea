#pragma once

#include "cd/cddbconnect.h"
#include "cd/cdrominfo.h"
#include "core/settingsrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Prompter;
class StatusLine;
class TCdNaming;
class TFreeDBCache;
struct TXmcdEntry;

// Whether a lookup on `server` can reach it: false only when the system's network
// information says there is no connection and the server is not on this computer.
bool FreeDBServerReachable(const QString &server);

// The server a lookup asks: the default one when the list is empty, a random entry with
// RandomFreeDBServer, else the chosen entry; lower-cased. `random` gives a number in
// [0, bound).
QString FreeDBServerFor(const TSettingsRecord::FreeDB &freeDB,
                        const std::function<int(int bound)> &random);

// Whether the configured e-mail address can go into the hello: not empty and not the
// placeholder the settings start with.
bool FreeDBEmailUsable(const QString &address);

// The online lookup of the disc in TCDROMInfo (FreeDBExecute without the window's part):
// the query with the disc's query text, the choice among several matches, the read of the
// entry, the disc texts and track names, and the cache entry. Every message goes through
// the prompter, progress to the status line.
class TFreeDBLookup {
public:
    enum class Outcome { Applied, Cancelled, Failed };

    // Picks one of several matches: its index, or -1 for "Abbrechen".
    using MatchChooser = std::function<int(const QList<TCddbMatch> &matches)>;

    TFreeDBLookup(TCDROMInfo &info, TCdNaming &naming, const TSettingsRecord &settings,
                  const TFreeDBCache &cache, Prompter &prompter, TCDDBConnect &connect);

    void setStatusLine(StatusLine *status) { m_status = status; }
    void setMatchChooser(MatchChooser chooser) { m_chooser = std::move(chooser); }
    // The server asked instead of the settings' choice (the command line's --server).
    void setServer(const QString &server) { m_server = server; }

    // Looks the disc up. Applied: Titles, TrackNumbers and the disc texts are set and
    // fileNames() holds one name per track; the cache entry is written when SaveFreeDBCall
    // is on. Failed or Cancelled: the track names and the cache are unchanged.
    Outcome FreeDBExecute(const QString &queryText);

    // What the server offered and what was chosen (for the command line's listing).
    const QList<TCddbMatch> &matches() const { return m_matches; }
    const TCddbMatch &chosen() const { return m_chosen; }
    // The file names (template + ".wav") of tracks 1..TrackCount after Applied.
    const QStringList &fileNames() const { return m_fileNames; }

private:
    Outcome run(const QString &queryText);
    void status(const QString &text);
    void showReplyError(const TCddbReply &reply);
    Outcome apply(const TXmcdEntry &entry);

    TCDROMInfo &m_info;
    TCdNaming &m_naming;
    const TSettingsRecord &m_settings;
    const TFreeDBCache &m_cache;
    Prompter &m_prompter;
    TCDDBConnect &m_connect;
    StatusLine *m_status = nullptr;
    MatchChooser m_chooser;
    QString m_server;
    QList<TCddbMatch> m_matches;
    TCddbMatch m_chosen;
    QStringList m_fileNames;
    int m_tocTracks = 0; // the tracks of the query text, data tracks too
};

// The file names (`songTemplate` + ".wav") of tracks 1..TrackCount, track n named by
// titles[n - 1] with the disc texts of TCDROMInfo; Titles and TrackNumbers follow. A cover
// of an earlier naming is dropped: it belongs to another release.
QStringList NameDiscTracks(TCDROMInfo &info, TCdNaming &naming, const QStringList &titles,
                           const QString &songTemplate);

// Names the disc's tracks from an entry of the local database: the disc texts (the genre
// from its DGENRE line), then as many tracks as the entry has titles, at most as many as
// the disc has; the other tracks keep their titles. The file names (`songTemplate` +
// ".wav") of tracks 1..TrackCount. The local lookup writes no cache entry.
QStringList ApplyLocalFreeDBEntry(const TXmcdEntry &entry, TCDROMInfo &info, TCdNaming &naming,
                                  const QString &songTemplate);
