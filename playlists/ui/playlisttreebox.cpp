/*
 * A combo box that replaces its own list with a tree in a separate pop-up frame. The sorted tree
 * is kept as data, mirrored into an item model for the view, and the selection is remembered as
 * the texts leading to the node, so it survives a rebuild of the model. A change of the view's
 * current node updates that path and the box text, then goes out as a signal. While the code
 * itself rebuilds or clears, a flag mutes this route. The closing of the pop-up is reported from
 * its hide event.
 */
#include "playlists/ui/playlisttreebox.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// True for a playlist, false for a category; clicks and the box text depend on it.
constexpr int PlaylistRole = Qt::UserRole + 1;
}

TPlaylistTreeBox::TPlaylistTreeBox(QWidget *parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("PlaylistTreeView"));
    setEditable(false);
    // The box itself holds one entry: the text it shows.
    addItem(QString());

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("PlaylistTreeViewPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    m_view = new QTreeView(m_popup);
    m_view->setHeaderHidden(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setUniformRowHeights(true);
    layout->addWidget(m_view);
    m_model = new QStandardItemModel(this);
    m_view->setModel(m_model);
    m_popup->installEventFilter(this);
    m_view->installEventFilter(this);

    // setModel gives the view its selection model, so this connection has to come after it.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onCurrentChanged(current); });
    // A click on a playlist chooses it; a click on a category only opens or closes it.
    connect(m_view, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (index.data(PlaylistRole).toBool())
            hidePopup();
    });
    // Unlike a click, activating a node (Enter, for instance) closes the pop-up for a category
    // too.
    connect(m_view, &QTreeView::activated, this, [this] { hidePopup(); });
}

void TPlaylistTreeBox::setTree(const PlaylistTree &tree) {
    m_tree = tree;
    SortPlaylistTree(m_tree);
    m_selected.clear();
    rebuildModel();
    setText(QString());
}

// The flag keeps restoring the current node from running onCurrentChanged, which would report a
// change nobody made. Callers set the box text themselves.
void TPlaylistTreeBox::rebuildModel() {
    m_building = true;
    m_model->clear();
    addNodes(m_model->invisibleRootItem(), m_tree);
    if (!m_selected.isEmpty())
        m_view->setCurrentIndex(indexOf(m_selected));
    m_building = false;
}

void TPlaylistTreeBox::addNodes(QStandardItem *parent, const PlaylistTree &nodes) {
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const PlaylistTreeNode &node : nodes) {
        auto *item = new QStandardItem(node.playlist ? fileIcon : folderIcon, node.text);
        item->setData(node.playlist, PlaylistRole);
        parent->appendRow(item);
        if (!node.children.isEmpty())
            addNodes(item, node.children);
    }
}

// Goes down one level per text and takes the first exact match: {"Rock", "a.m3u"} looks for "Rock"
// at the top, then for "a.m3u" among its children. A missing step gives an invalid index, and so
// does an empty list.
QModelIndex TPlaylistTreeBox::indexOf(const QStringList &texts) const {
    QModelIndex index;
    for (const QString &text : texts) {
        QModelIndex found;
        for (int row = 0; row < m_model->rowCount(index); ++row) {
            const QModelIndex child = m_model->index(row, 0, index);
            if (child.data().toString() == text) {
                found = child;
                break;
            }
        }
        if (!found.isValid())
            return {};
        index = found;
    }
    return index;
}

// The reverse of indexOf: climbs from the node to the top, prepending each text so that the top
// level comes first.
QStringList TPlaylistTreeBox::textsOf(const QModelIndex &index) const {
    QStringList texts;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        texts.prepend(i.data().toString());
    return texts;
}

// The path and the text are set before the signal, so a listener already reads the new state. A
// category is remembered as selected but leaves the box text empty.
void TPlaylistTreeBox::onCurrentChanged(const QModelIndex &current) {
    if (m_building)
        return;
    m_selected = textsOf(current);
    setText(current.isValid() && current.data(PlaylistRole).toBool() ? m_selected.last()
                                                                     : QString());
    Q_EMIT selectionChanged();
}

QString TPlaylistTreeBox::selectedPath() const {
    return m_selected.isEmpty() ? QString() : PlaylistNodePath(m_folder, m_selected);
}

// An unknown node leaves the selection as it was. If the node is already current, the view signals
// nothing and no change is reported.
void TPlaylistTreeBox::selectNode(const QStringList &texts) {
    const QModelIndex index = indexOf(texts);
    if (!index.isValid())
        return;
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

// Muted, because the view would otherwise report the loss of its current node; the path and the
// text are therefore emptied by hand.
void TPlaylistTreeBox::clearSelection() {
    m_building = true;
    m_view->setCurrentIndex({});
    m_view->clearSelection();
    m_building = false;
    m_selected.clear();
    setText(QString());
}

QStringList TPlaylistTreeBox::PlaylistTreeViewFindItem(const QString &path) {
    const QStringList texts = FindPlaylistNode(m_tree, m_folder, path);
    if (texts.isEmpty())
        return {};
    // Selecting reports the change; the text is the node's own, found ignoring case.
    selectNode(texts);
    // When the node was already current, no signal has set these, so they are set here as well.
    m_selected = texts;
    setText(texts.last());
    return texts;
}

void TPlaylistTreeBox::PlaylistTreeSaveItem(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return;
    // Compares top-level playlists only, by exact name; a playlist of the same name inside a
    // category does not count.
    const bool known = std::any_of(m_tree.cbegin(), m_tree.cend(), [&](const auto &node) {
        return node.playlist && node.text == name;
    });
    if (!known) {
        m_tree.append(PlaylistTreeNode{name, true, {}});
        SortPlaylistTree(m_tree);
    }
    // Set before the rebuild, which restores the current node from it. The rebuild is muted, so
    // selectionChanged is not emitted here.
    m_selected = {name};
    rebuildModel();
    setText(name);
}

void TPlaylistTreeBox::setPreferredWidth(int width) {
    m_preferredWidth = width;
    // Makes the surrounding layout or splitter ask for sizeHint again.
    updateGeometry();
}

QSize TPlaylistTreeBox::sizeHint() const {
    const QSize own = QComboBox::sizeHint();
    return m_preferredWidth > 0 ? QSize(m_preferredWidth, own.height()) : own;
}

bool TPlaylistTreeBox::popupVisible() const {
    return m_popup->isVisible();
}

// The base class is not called, so the combo box's own one-entry list does not open.
void TPlaylistTreeBox::showPopup() {
    if (!isEnabled())
        return;
    const QPoint below = mapToGlobal(QPoint(0, height()));
    QRect area(below, QSize(m_popupWidth, popupHeight));
    // Above the box when the screen ends below it.
    if (const QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        // With the box at y 1000, 25 high, on a screen ending at 1079, the pop-up would span 1025
        // to 1374; it moves to 650 to 999, just above the box.
        if (area.bottom() > avail.bottom())
            area.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
        if (area.right() > avail.right())
            area.moveRight(avail.right());
    }
    m_popup->setGeometry(area);
    m_popup->show();
    m_view->setFocus();
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_view->scrollTo(current);
}

void TPlaylistTreeBox::hidePopup() {
    if (m_popup->isVisible())
        m_popup->hide(); // the hide event reports the close
}

// A pop-up window also closes by itself on a click outside it, so droppedUp hangs on the hide
// event rather than on hidePopup. Escape is consumed here after closing the pop-up.
bool TPlaylistTreeBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_popup && event->type() == QEvent::Hide)
        Q_EMIT droppedUp();
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            hidePopup();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
