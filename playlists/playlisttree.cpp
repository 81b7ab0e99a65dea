/*
 * Reads a folder into a tree of nodes and translates between paths and places in that tree.
 * Reading goes depth first with one set of visited real paths shared by the whole recursion, and
 * the sort follows once at the end. A node holds only its own name, so a place is given by the
 * texts from the top level down, which `FindPlaylistNode` produces and `PlaylistNodeAt` follows.
 * The pointers handed out lead into the tree's own lists and hold only while the tree stays
 * unchanged.
 */
#include "playlists/playlisttree.h"

#include "playlists/playlistformat.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// False means only that `between` asked to stop; a missing or already visited folder gives true,
// so its neighbours are still read.
bool readFolder(const QString &folder, PlaylistTree &into, QSet<QString> &visited,
                const std::function<bool()> &between) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return true;
    // Entered before the descent, so a link back to a parent folder ends the recursion.
    visited.insert(canonical);

    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries)
        if (!entry.isDir() && IsPlaylistKind(entry.fileName()))
            into.append({entry.fileName(), true, {}});
    if (between && !between())
        return false;
    for (const QFileInfo &entry : entries) {
        if (!entry.isDir())
            continue;
        PlaylistTreeNode category{entry.fileName(), false, {}};
        const bool goOn = readFolder(entry.filePath(), category.children, visited, between);
        // Appended before the stop is passed up, so the tree keeps what was read so far.
        into.append(std::move(category));
        if (!goOn)
            return false;
    }
    return true;
}

// The child of `level` named `name`: as written, else ignoring case.
const PlaylistTreeNode *childNamed(const PlaylistTree &level, const QString &name, bool playlist) {
    const PlaylistTreeNode *folded = nullptr;
    for (const PlaylistTreeNode &node : level) {
        if (node.playlist != playlist)
            continue;
        if (node.text == name)
            return &node;
        // Only the first match that differs by case is remembered, and the search goes on because
        // an exact match may still follow.
        if (!folded && node.text.compare(name, Qt::CaseInsensitive) == 0)
            folded = &node;
    }
    return folded;
}

} // namespace

PlaylistTree ReadPlaylistTree(const QString &folder, const std::function<bool()> &between) {
    PlaylistTree tree;
    QSet<QString> visited;
    readFolder(folder, tree, visited, between);
    SortPlaylistTree(tree);
    return tree;
}

void SortPlaylistTree(PlaylistTree &tree) {
    std::stable_sort(tree.begin(), tree.end(),
                     [](const PlaylistTreeNode &a, const PlaylistTreeNode &b) {
                         // Texts equal but for case are ordered by character code: "Rock" comes
                         // before "rock".
                         const int folded = a.text.compare(b.text, Qt::CaseInsensitive);
                         return folded != 0 ? folded < 0 : a.text < b.text;
                     });
    for (PlaylistTreeNode &node : tree)
        SortPlaylistTree(node.children);
}

QString PlaylistNodePath(const QString &playlistFolder, const QStringList &texts) {
    return playlistFolder + texts.join(QLatin1Char('/'));
}

QStringList FindPlaylistNode(const PlaylistTree &tree, const QString &playlistFolder,
                             const QString &path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString root = QDir::cleanPath(QFileInfo(playlistFolder).absoluteFilePath());
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    if (playlistFolder.isEmpty() || !absolute.startsWith(root, Qt::CaseInsensitive))
        return {};
    // With the root "/p/", the path "/p/Rock/a.m3u" gives the parts "Rock" and "a.m3u".
    const QStringList parts = absolute.mid(root.size()).split(QLatin1Char('/'));
    QStringList texts;
    const PlaylistTree *level = &tree;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // The last part must be a playlist and those before it categories, so the path of a folder
        // finds nothing.
        const bool last = i == parts.size() - 1;
        const PlaylistTreeNode *node = childNamed(*level, parts.at(i), last);
        if (!node)
            return {};
        // The node's own spelling is kept, because `PlaylistNodeAt` compares exactly.
        texts << node->text;
        level = &node->children;
    }
    return texts;
}

const PlaylistTreeNode *PlaylistNodeAt(const PlaylistTree &tree, const QStringList &texts) {
    const PlaylistTree *level = &tree;
    const PlaylistTreeNode *node = nullptr;
    for (const QString &text : texts) {
        const auto it = std::find_if(level->begin(), level->end(),
                                     [&](const PlaylistTreeNode &n) { return n.text == text; });
        if (it == level->end())
            return nullptr;
        node = &*it;
        level = &node->children;
    }
    // Still null when `texts` is empty.
    return node;
}
