#pragma once

#include "playlists/playlisttree.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Prompter;

// The manager's two name searches over its tree: playlists by their file names, and the
// sound files of all playlists by file name or tag. The search term is kept upper-cased.

// Whether `candidate` matches `term`. Without `wholeWords` the candidate holds the term,
// ignoring case. With it, the word (the run of non-blank characters) around the first
// occurrence of the term, ignoring case, once the playlist extensions are taken out of the
// candidate, must equal the term: "Rock Hits.zvt" is a whole-word match for "rock",
// "Hardrock Rock.zvt" is not.
bool PlaylistNameMatches(const QString &candidate, const QString &term, bool wholeWords);

// A node of the tree in tree order (depth first, collapsed branches included).
struct PlaylistTreeStep {
    QStringList texts; // from the top level down
    bool playlist = false;
};
QList<PlaylistTreeStep> PlaylistTreeInOrder(const PlaylistTree &tree);

// Where a search goes on: the position after the node `selected` (0 when it is the root
// node, an empty list, or no longer in the tree).
int PlaylistStepAfter(const QList<PlaylistTreeStep> &steps, const QStringList &selected);

// The first playlist at or after `from` whose file name matches; -1 for none.
int FindPlaylistByName(const QList<PlaylistTreeStep> &steps, int from, const QString &term,
                       bool wholeWords);

// What the sound-file search compares for one entry, in order: its file name; for an
// existing MP3 file the tag texts (the ID3v1 ones when it has only that tag, else the
// ID3v2 ones). A tag that cannot be read gives `error` its message.
QStringList SoundFileCandidates(const QString &path, QString *error);

struct SoundFileHit {
    int step = -1;        // position in the steps, -1 for none
    int entry = -1;       // the entry's position in its playlist
    bool stopped = false; // cancelled, or ended by a tag read error (reported)
};

// The first playlist at or after `from` with an entry that matches; its entries are read
// as the manager lists them. `between` runs before each playlist with the number of
// playlists looked at so far; it returns false to stop.
SoundFileHit FindSoundFile(const QList<PlaylistTreeStep> &steps, int from,
                           const QString &playlistFolder, const QString &term, bool wholeWords,
                           Prompter &prompter, const std::function<bool(int done)> &between = {});
