#pragma once

#include <QHeaderView>
#include <QList>
#include <QStringList>
#include <QTableView>

class QLineEdit;
class TFileList;

// The column header with the optional row of seven quick-filter fields below the captions.
class FileListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit FileListHeader(QWidget *parent = nullptr);

    void setFilterRowVisible(bool on);
    bool filterRowVisible() const { return m_filterVisible; }
    QLineEdit *filterEdit(int logicalColumn) const { return m_edits.value(logicalColumn); }
    QSize sizeHint() const override;

Q_SIGNALS:
    void filterConfirmed(int logicalColumn, const QString &text);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeEdits();
    int captionHeight() const;

    QList<QLineEdit *> m_edits;
    bool m_filterVisible = false;
};

// The file list window part: multi-selection, header sorting with the arrow, movable
// columns, row drag within the list, drops of files and folders from outside, the
// quick-filter row and kind icons. The rules live in TFileList.
class FileListView : public QTableView {
    Q_OBJECT
public:
    FileListView(TFileList &list, QWidget *parent = nullptr);

    FileListHeader *filterHeader() const { return m_header; }
    void setFilterRowVisible(bool on);
    // Shows the arrow for the list's sort column and direction, or none when resorting is off.
    void showSortState();
    void setShowIcons(bool on);
    // Sizes the columns once the view is shown: captions and typical values readable, all
    // columns within the view's width where they fit (for a first start without stored widths).
    void fitColumnsWhenShown();

Q_SIGNALS:
    // Files or folders were dropped from outside at `globalPos`.
    void pathsDropped(const QStringList &paths, const QPoint &globalPos);
    // A click, key release or marking the summary in the status line follows.
    void marksTouched();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitColumns();

    TFileList &m_list;
    FileListHeader *m_header = nullptr;
    bool m_fitPending = false;
};
