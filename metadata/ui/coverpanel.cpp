#include "metadata/ui/coverpanel.h"

#include "filelist/filelist.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

TCoverPanel::TCoverPanel(TFileList &list, QWidget *parent) : QWidget(parent), m_list(list) {
    setObjectName(QStringLiteral("CoverPanel"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("CoverTitle"));
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setTextFormat(Qt::PlainText); // a file name is never markup
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("CoverImage"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(64, 64);
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The picture sits at the top as a square as wide as the panel, its name right below;
    // a tall panel keeps its empty room at the bottom.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture);
    layout->addWidget(m_title);
    layout->addStretch(1);

    connect(m_list.selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TCoverPanel::followSelection);
    connect(m_list.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TCoverPanel::followSelection);
    // An emptied list sends no selection change.
    connect(m_list.model(), &QAbstractItemModel::modelReset, this, &TCoverPanel::clearCover);
    clearCover();
}

int TCoverPanel::selectedRow() const {
    if (m_list.cdMode())
        return -1;
    QItemSelectionModel *selection = m_list.selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    // A selection restored with the list has no current row yet.
    return m_list.markedRows().value(0, -1);
}

void TCoverPanel::followSelection() {
    if (isVisible())
        showRow(selectedRow());
}

void TCoverPanel::showRow(int row) {
    if (row < 0 || row >= m_list.rowCount() || m_list.cdMode()) {
        clearCover();
        return;
    }
    bool unchanged = false;
    const TCoverShown shown = m_view.coverFor(m_list.fullPath(row), &unchanged);
    if (unchanged)
        return;
    m_shown = shown;
    // The MIME type names the format; a picture stored under a wrong one still shows.
    m_image = QImage::fromData(shown.bytes, shown.format.constData());
    if (m_image.isNull() && !shown.bytes.isEmpty())
        m_image = QImage::fromData(shown.bytes);
    m_title->setText(shown.title);
    paintImage();
    Q_EMIT coverChanged(shown.caption);
}

void TCoverPanel::clearCover() {
    m_view.forgetFolderPicture();
    m_shown = NoCover();
    m_image = QImage();
    m_title->setText(m_shown.title);
    paintImage();
    Q_EMIT coverChanged(m_shown.caption);
}

void TCoverPanel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    followSelection();
}

void TCoverPanel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const QRect room = layout()->contentsRect();
    const int below = m_title->sizeHint().height() + layout()->spacing();
    m_picture->setFixedHeight(
        qMax(m_picture->minimumWidth(), qMin(room.width(), room.height() - below)));
    paintImage();
}

void TCoverPanel::paintImage() {
    if (m_image.isNull()) {
        m_picture->clear();
        return;
    }
    m_picture->setPixmap(QPixmap::fromImage(m_image).scaled(m_picture->size(), Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation));
}
