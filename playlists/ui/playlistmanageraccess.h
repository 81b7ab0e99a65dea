#pragma once

#include "playlists/playlistcontents.h"
#include "playlists/playlisttree.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What the playlist manager's searches and maintenance tools need of the manager window.
// Nodes are named by their texts from the top level down; an empty list is the root
// node "[..]".
class PlaylistManagerAccess {
public:
    virtual QWidget *window() = 0;              // parent of the tools' dialogs
    virtual QString playlistFolder() const = 0; // ends with "/"
    virtual PlaylistTree tree() const = 0;      // as shown, without "[..]"
    virtual QStringList selectedNode() const = 0;
    virtual QString selectedPath() const = 0; // the selected node's file or folder
    virtual QList<PlaylistContentRow> rows() const = 0;
    virtual int focusedRow() const = 0; // -1 without one
    // Selects a node and shows its contents (the automatic rescan may run then).
    virtual void selectNode(const QStringList &texts) = 0;
    // Shows `rows` as the contents of the selected playlist (the rescan's new list).
    virtual void showRows(const QList<PlaylistContentRow> &rows) = 0;
    // Gives the contents list the focus with `row` selected.
    virtual void selectRow(int row) = 0;
    virtual void collapseAll() = 0;
    virtual void rebuildTree() = 0;
    virtual void showStatus(const QString &text) = 0; // the message panel
    // Enables one of the window's actions by its object name ("acn_SearchPlaylistNext", ...).
    virtual void setToolEnabled(const QString &actionName, bool on) = 0;
    // The manager's options as ticked now.
    virtual bool fileNameAsTitle() const = 0;      // "Kein ID3-Tag, Dateiname = Titel"
    virtual bool findFullWord() const = 0;         // whole words in the name searches
    virtual bool autoRescanSubFolders() const = 0; // "Im Haupt- und Subordnern"

protected:
    ~PlaylistManagerAccess() = default;
};
