#include "filelist/ui/filelistview.h"

#include "core/ui/filedrop.h"
#include "filelist/columnfit.h"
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
#include <QTimer>

#include <iterator>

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

void FileListView::fitColumnsWhenShown() {
    m_fitPending = true;
    if (isVisible())
        QTimer::singleShot(0, this, &FileListView::fitColumns);
}

void FileListView::showEvent(QShowEvent *event) {
    QTableView::showEvent(event);
    // Once the window's layout has settled the viewport has its real width.
    if (m_fitPending)
        QTimer::singleShot(0, this, &FileListView::fitColumns);
}

void FileListView::fitColumns() {
    if (!m_fitPending || !isVisible())
        return;
    m_fitPending = false;
    // Typical values per column: a folder path, a file name, then size, bitrate,
    // sampling rate, channel mode and length as the list writes them.
    static const char *const samples[] = {"/home/benutzer/Musik/Interpret/",
                                          "Interpret - Titel des Liedes.mp3",
                                          "99.999",
                                          "320 VBR",
                                          "44.100",
                                          "Joint stereo",
                                          "999:59"};
    const QFontMetrics metrics(font());
    const int padding = 2 * metrics.horizontalAdvance(QLatin1Char('M'));
    QList<int> wanted;
    QList<int> least;
    for (int c = 0; c < m_header->count(); ++c) {
        const QString sample =
            c < int(std::size(samples)) ? QString::fromUtf8(samples[c]) : QString();
        int width = metrics.horizontalAdvance(sample) + padding;
        if (c == 0)
            width += iconSize().width();
        wanted << qMax(m_header->sectionSizeHint(c) + padding / 2, width);
        // Folder and name may give up width: their texts are cut at the end and shown whole
        // in the tool tip; the short values must stay whole.
        least << (c < 2 ? qMax(m_header->sectionSizeHint(c),
                               metrics.horizontalAdvance(QStringLiteral("/home/benutzer/")))
                        : wanted.last());
    }
    const QList<int> widths = fitColumnWidths(wanted, least, viewport()->width(), 1);
    for (int c = 0; c < widths.size(); ++c)
        m_header->resizeSection(c, widths[c]);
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
