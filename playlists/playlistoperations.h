#pragma once

#include <QString>
#include <QStringList>

class TLastPlaylistName;
struct PlaylistContentRow;

// What one of the manager's file operations did.
struct PlaylistOperationResult {
    bool ok = false;
    QStringList node; // the node's texts afterwards, from the top level down
    QString path;     // the playlist file or category folder afterwards
    QString error;    // the message for the user; empty when there is nothing to report
};

// The playlist manager's operations on the playlist folder, without a window. Nodes are
// named by their texts from the top level down, as in PlaylistNodePath; an empty list is
// the root node "[..]", which none of them changes. No operation overwrites a file.
// When the playlist loaded in the main window is renamed or moved (also with its
// category), `loaded` follows it.
class TPlaylistOperations {
public:
    explicit TPlaylistOperations(const QString &playlistFolder,
                                 TLastPlaylistName *loaded = nullptr);

    QString playlistFolder() const { return m_folder; }
    QString pathOf(const QStringList &node) const;

    // "Neue Kategorie": the answer split at "/" below the category `parent` (empty: the
    // playlist folder), created with its missing parents. An empty answer, "[..]" or one
    // with a "." or ".." part makes nothing (no error). `node` is the deepest new node.
    PlaylistOperationResult newCategory(const QStringList &parent, const QString &answer) const;

    // The loaded playlist and "[..]" cannot be deleted.
    bool mayDelete(const QStringList &node) const;
    // The playlist file or the category folder with everything in it to the trash.
    PlaylistOperationResult remove(const QStringList &node) const;
    // A playlist's sound files to the trash; false when one of them stayed.
    static bool removeSoundFiles(const QStringList &paths);

    // A playlist keeps its extension ("Pop" or "Pop.m3u" for "Rock.zvt" give "Pop.zvt");
    // a category whose new name is taken gets a free one ("Pop (2)").
    PlaylistOperationResult rename(const QStringList &node, const QString &newText) const;
    // Into the category `target` (empty: the playlist folder). A name taken there, or a
    // category into itself, is refused; a node already there stays without a message.
    PlaylistOperationResult move(const QStringList &node, const QStringList &target) const;
    // "Kopie (n) von X" beside the playlist X, n the first free number.
    PlaylistOperationResult clone(const QStringList &node) const;

private:
    void followLoaded(const QString &oldPath, const QString &newPath) const;

    QString m_folder; // ends with "/"
    TLastPlaylistName *m_loaded;
};

// "Datei aus Playliste entfernen": the first line that is no "#EXTINF" line and names the
// entry's file is removed, in an M3U file with its "#EXTINF" line, in a PLS file with its
// Title and Length lines and the new "NumberOfEntries=" (`rowCount` - 1). Every other line
// keeps its bytes and line end; the file is replaced atomically.
enum class EntryRemoval { Removed, NotFound, Unreadable, WriteFailed };
EntryRemoval RemovePlaylistEntry(const QString &playlistPath, const QString &entryPath,
                                 int rowCount);

// "Schreibschutz entfernen" for a found file marked read-only; its cell becomes "Nein".
// False only when the mark could not be cleared.
bool ClearRowReadOnly(PlaylistContentRow &row);
