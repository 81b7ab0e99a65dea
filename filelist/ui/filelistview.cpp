#include "filelist/ui/filelistview.h"

#include "core/ui/filedrop.h"
#include "filelist/filelist.h"
#include "metadata/soundfile.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QIcon>
#include <QLineEdit>
#include <QMap>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>

namespace {

// One icon per kind, from the desktop's icon theme through the MIME type of a name with
// that extension; AIFF rows carry the WAV icon as they share the kind.
QIcon kindIcon(SoundKind kind) {
    static QMap<SoundKind, QIcon> cache;
    if (kind == NoSoundFile)
        return {};
    if (!cache.contains(kind)) {
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(
            QStringLiteral("x.") + SoundKindName(kind).toLower(), QMimeDatabase::MatchExtension);
        QIcon icon = QIcon::fromTheme(mime.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(mime.genericIconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(QStringLiteral("audio-x-generic"));
        if (icon.isNull())
            icon = QFileIconProvider().icon(QFileIconProvider::File);
        cache.insert(kind, icon);
    }
    return cache.value(kind);
}

} // namespace

// --- header ---

FileListHeader::FileListHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    for (int c = 0; c < FileListColumnCount; ++c) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("ed_Filter%1").arg(c));
        edit->setPlaceholderText(QStringLiteral("*"));
        edit->setClearButtonEnabled(true);
        edit->hide();
        connect(edit, &QLineEdit::returnPressed, this,
                [this, c, edit] { Q_EMIT filterConfirmed(c, edit->text()); });
        m_edits << edit;
    }
    connect(this, &QHeaderView::sectionResized, this, [this] { placeEdits(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { placeEdits(); });
}

int FileListHeader::captionHeight() const {
    return QHeaderView::sizeHint().height();
}

QSize FileListHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    if (m_filterVisible && !m_edits.isEmpty())
        s.rheight() += m_edits.first()->sizeHint().height();
    return s;
}

void FileListHeader::setFilterRowVisible(bool on) {
    m_filterVisible = on;
    for (QLineEdit *edit : m_edits) {
        edit->setVisible(on);
        if (!on)
            edit->clear();
    }
    updateGeometry();
    if (parentWidget())
        parentWidget()->updateGeometry();
    placeEdits();
    viewport()->update();
}

void FileListHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    QRect caption = rect;
    if (m_filterVisible)
        caption.setHeight(captionHeight());
    QHeaderView::paintSection(painter, caption, logicalIndex);
}

void FileListHeader::updateGeometries() {
    QHeaderView::updateGeometries();
    placeEdits();
}

void FileListHeader::resizeEvent(QResizeEvent *event) {
    QHeaderView::resizeEvent(event);
    placeEdits();
}

void FileListHeader::placeEdits() {
    if (!m_filterVisible)
        return;
    const int top = captionHeight();
    const int height = qMax(0, this->height() - top);
    for (int c = 0; c < m_edits.size(); ++c)
        m_edits[c]->setGeometry(sectionViewportPosition(c), top, sectionSize(c), height);
}

// --- view ---

FileListView::FileListView(TFileList &list, QWidget *parent) : QTableView(parent), m_list(list) {
    setObjectName(QStringLiteral("FileList"));
    m_header = new FileListHeader(this);
    setHorizontalHeader(m_header);
    setModel(list.model());
    setSelectionModel(list.selectionModel());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_header->setStretchLastSection(false);
    m_header->setSortIndicatorShown(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setIconSize(QSize(16, 16));

    list.model()->setIconProvider([](SoundKind kind) { return QVariant(kindIcon(kind)); });

    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_list.headerClicked(column))
            showSortState();
    });
    connect(m_header, &FileListHeader::filterConfirmed, this, [this](int column, const QString &t) {
        const QString used = m_list.setFilterText(column, t);
        if (QLineEdit *edit = m_header->filterEdit(column))
            edit->setText(used.isEmpty() ? QString() : t.trimmed());
    });
    showSortState();
}

void FileListView::setFilterRowVisible(bool on) {
    if (!on)
        m_list.clearFilters();
    m_header->setFilterRowVisible(on);
}

void FileListView::setShowIcons(bool on) {
    m_list.model()->setShowIcons(on);
}

void FileListView::showSortState() {
    if (!m_list.resortOn() || m_list.cdMode()) {
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    m_header->setSortIndicator(m_list.sortColumn(),
                               m_list.sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void FileListView::dragEnterEvent(QDragEnterEvent *event) {
    if (event->source() == this || event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void FileListView::dragMoveEvent(QDragMoveEvent *event) {
    if (event->source() == this) {
        if (m_list.cdMode() || m_list.rowCount() < 2) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileListView::dropEvent(QDropEvent *event) {
    if (event->source() == this) {
        const QModelIndex at = indexAt(event->position().toPoint());
        const int before = at.isValid() ? at.row() : m_list.rowCount();
        QList<int> rows;
        for (const QModelIndex &index : selectionModel()->selectedRows())
            rows << index.row();
        if (m_list.dragRows(rows, before))
            showSortState();
        // The list moved the rows itself; a MoveAction would make the view remove them.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    const QStringList paths = DroppedLocalPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT pathsDropped(paths, mapToGlobal(event->position().toPoint()));
}

void FileListView::keyReleaseEvent(QKeyEvent *event) {
    QTableView::keyReleaseEvent(event);
    Q_EMIT marksTouched();
}

void FileListView::mouseReleaseEvent(QMouseEvent *event) {
    QTableView::mouseReleaseEvent(event);
    Q_EMIT marksTouched();
}
