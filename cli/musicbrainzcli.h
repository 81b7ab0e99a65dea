#pragma once

#include <QString>
#include <QStringList>

class CdDisc;
class Prompter;
class ProgramSession;
struct TCDROMInfo;

// The MusicBrainz lookup of the command line ("cd tracks --musicbrainz", "freedb query
// --musicbrainz"): the service of the settings (Cover/MusicBrainzServer) unless `server`
// names one, release `pick` (from 1) of those that fit the disc. With `listReleases` the
// fitting releases come first: Nr, Kategorie, DiscId (the release's MusicBrainz id),
// Titel. Then the disc and its tracks as "cd tracks" prints them; the release's front
// cover, when the archive has one, is saved as the rip folder's folder picture. ExitOk, or
// ExitFailed with the reason on standard error.
int RunCliMusicBrainz(const CdDisc &disc, TCDROMInfo &info, ProgramSession &session,
                      Prompter &prompter, const QString &server, int pick, bool listReleases);
