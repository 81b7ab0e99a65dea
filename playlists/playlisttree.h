#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The playlist folder as a tree: sub-folders are categories, files of the playlist kinds
// are playlists. The manager shows it with a root node "[..]" in front; the tool bar's
// tree box shows it without.
struct PlaylistTreeNode {
    QString text; // a folder's name, or a playlist's file name with its extension
    bool playlist = false;
    QList<PlaylistTreeNode> children; // categories only

    bool operator==(const PlaylistTreeNode &) const = default;
};
using PlaylistTree = QList<PlaylistTreeNode>;

// The manager's node that stands for the playlist folder itself.
inline const QString PlaylistRootNodeText = QStringLiteral("[..]");

// Reads the tree below `folder`: in each folder its playlist files (by the extensions of
// PlaylistKindTable, ignoring case), then its sub-folders, each level sorted by text.
// A folder reached again through a symbolic link is not entered twice. `between` runs after
// each folder, so a window can handle its events; it returns false to stop the reading.
PlaylistTree ReadPlaylistTree(const QString &folder, const std::function<bool()> &between = {});

// Sorts every level by text, ignoring case first; equal texts keep a stable order.
void SortPlaylistTree(PlaylistTree &tree);

// The file or folder a node stands for: `playlistFolder` (ending in "/") + the texts from
// the top level down to the node, joined with "/". The root node "[..]" is not part of it.
QString PlaylistNodePath(const QString &playlistFolder, const QStringList &texts);

// The texts from the top level down to the node for `path`, or empty when `path` does not
// lie below `playlistFolder` or the tree holds no such playlist. Names are compared as
// written first; only when none matches, ignoring case.
QStringList FindPlaylistNode(const PlaylistTree &tree, const QString &playlistFolder,
                             const QString &path);

// The node the texts lead to, or null.
const PlaylistTreeNode *PlaylistNodeAt(const PlaylistTree &tree, const QStringList &texts);
