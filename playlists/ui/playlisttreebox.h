#pragma once

#include "playlists/playlisttree.h"

#include <QComboBox>
#include <QStringList>

class QFrame;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

// The tool bar's playlist tree box (`PlaylistTreeView`): a drop-down box that cannot be
// edited and whose pop-up is the tree of the playlist folder, without the manager's root
// node. The box shows the selected playlist's file name, or nothing. Nodes are named by
// their texts from the top level down, as in the manager.
class TPlaylistTreeBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int popupHeight = 350;
    static constexpr int defaultPopupWidth = 300;

    explicit TPlaylistTreeBox(QWidget *parent = nullptr);

    void setPlaylistFolder(const QString &folder) { m_folder = folder; }
    QString playlistFolder() const { return m_folder; }

    // A new tree (sorted here); no node is selected and the text is empty.
    void setTree(const PlaylistTree &tree);
    const PlaylistTree &tree() const { return m_tree; }

    // Finds the node of the playlist `path`, selects it and shows its file name; empty
    // (and nothing changes) when the tree holds none or `path` lies outside the folder.
    QStringList PlaylistTreeViewFindItem(const QString &path);
    // A playlist saved where the tree has no node for it: a top-level node with its file
    // name (one already there is reused), selected.
    void PlaylistTreeSaveItem(const QString &path);

    QStringList selectedNode() const { return m_selected; }
    // The selected node's file (a category's folder), or empty without a selection.
    QString selectedPath() const;
    // Selects the node (as a click in the pop-up does) and reports the change.
    void selectNode(const QStringList &texts);
    // No node selected, empty text.
    void clearSelection();

    QString text() const { return itemText(0); }
    void setText(const QString &text) { setItemText(0, text); }

    // The width the box asks its splitter for.
    void setPreferredWidth(int width);
    QSize sizeHint() const override;

    // The pop-up's width follows the box once the user sized it.
    void setPopupWidth(int width) { m_popupWidth = width; }
    int popupWidth() const { return m_popupWidth; }
    QTreeView *treeView() const { return m_view; }
    bool popupVisible() const;

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    // The selected node changed (PlaylistTreeViewChange).
    void selectionChanged();
    // The pop-up closed (PlaylistTreeViewDropUp).
    void droppedUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildModel();
    void addNodes(QStandardItem *parent, const PlaylistTree &nodes);
    QModelIndex indexOf(const QStringList &texts) const;
    QStringList textsOf(const QModelIndex &index) const;
    void onCurrentChanged(const QModelIndex &current);

    QString m_folder;
    PlaylistTree m_tree;
    QStringList m_selected;
    QStandardItemModel *m_model = nullptr;
    QFrame *m_popup = nullptr;
    QTreeView *m_view = nullptr;
    int m_popupWidth = defaultPopupWidth;
    int m_preferredWidth = 0; // 0: the combo box's own
    bool m_building = false;
};
