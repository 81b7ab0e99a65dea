#include "player/filelistplayerlist.h"

#include "filelist/filelist.h"

#include <QItemSelectionModel>

int FileListPlayerList::rowCount() const {
    return m_list.rowCount();
}

int FileListPlayerList::selectedRow() const {
    const QModelIndex current = m_list.selectionModel()->currentIndex();
    if (current.isValid() && current.row() < rowCount() &&
        (cdMode() || m_list.isMarked(current.row())))
        return current.row();
    if (cdMode())
        return -1;
    const QList<int> marked = m_list.markedRows();
    return marked.isEmpty() ? -1 : marked.first();
}

void FileListPlayerList::selectRow(int row) {
    m_list.selectRow(row);
}

QString FileListPlayerList::fullPath(int row) const {
    return row >= 0 && row < rowCount() ? m_list.fullPath(row) : QString();
}

SoundKind FileListPlayerList::kind(int row) const {
    return row >= 0 && row < rowCount() ? m_list.kind(row) : SoundKind::NoSoundFile;
}

QString FileListPlayerList::columnText(int row, int column) const {
    return row >= 0 && row < rowCount() ? m_list.columnText(row, column) : QString();
}

bool FileListPlayerList::cdMode() const {
    return m_list.cdMode();
}
