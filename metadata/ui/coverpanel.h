#pragma once

#include "metadata/coverview.h"

#include <QImage>
#include <QWidget>

class QLabel;
class TFileList;

// The "Cover" panel: the selected MP3 file's own picture, else the folder's "Folder.jpg".
// It loads only while visible, and again when it is shown.
class TCoverPanel : public QWidget {
    Q_OBJECT
public:
    explicit TCoverPanel(TFileList &list, QWidget *parent = nullptr);

    // What is shown now: caption, title and the pop-up menu's enabled states.
    const TCoverShown &shown() const { return m_shown; }
    const QImage &image() const { return m_image; }
    // The row the cover belongs to: the current row when it is selected, else the first
    // marked one; -1 without a selection and in CD mode.
    int selectedRow() const;
    // The folder picture must be read again (after a cover search, written or deleted covers).
    void forgetFolderPicture() { m_view.forgetFolderPicture(); }

Q_SIGNALS:
    // The dock's caption: "Cover aus MP3", "Cover aus Ordner" or "Cover"; the pop-up menu's
    // entries follow `shown()`.
    void coverChanged(const QString &caption);

public Q_SLOTS:
    // Loads the cover of the row (-1 clears the panel).
    void showRow(int row);
    // Follows the file list's current row.
    void followSelection();
    void clearCover();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintImage();

    TFileList &m_list;
    TCoverView m_view;
    TCoverShown m_shown;
    QImage m_image;
    QLabel *m_title = nullptr;
    QLabel *m_picture = nullptr;
};
