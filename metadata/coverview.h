#pragma once

#include <QByteArray>
#include <QString>

// What the Cover panel shows for the selected file: the MP3's own cover (the picture with
// an empty description), else the folder's "Folder.jpg", else nothing.
struct TCoverShown {
    enum class Source { None, Mp3, Folder };
    Source source = Source::None;
    QByteArray bytes;
    // Image format for the decoder: "PNG", "GIF", "EMF", "WMF", "BMP" or "JPEG".
    QByteArray format;
    QString title;   // the file name without extension, or "kein Cover"
    QString caption; // "Cover aus MP3", "Cover aus Ordner" or "Cover"
    // Enabled states of the panel's pop-up menu entries.
    bool canWriteToFolder = false; // "Cover aus MP3 in Ordner schreiben"
    bool canWriteToMp3 = false;    // "Cover in MP3's schreiben"
    bool canErase = false;         // "Cover löschen"
};

// The empty panel: caption "Cover", title "kein Cover", every menu entry disabled.
TCoverShown NoCover();

// The image format a picture's MIME type names.
QByteArray CoverImageFormat(const QString &mimeType);

// Chooses the cover for each selection and remembers the folder picture shown, so that
// moving between files of one folder does not read it again.
class TCoverView {
public:
    // The cover for `path`. `unchanged` turns true when it is the folder picture already
    // shown: `bytes` stays empty and the panel keeps its picture.
    TCoverShown coverFor(const QString &path, bool *unchanged);
    // Forgets the remembered folder picture (after a cover search or removal).
    void forgetFolderPicture() { m_folderPicture.clear(); }
    QString folderPicture() const { return m_folderPicture; }

private:
    QString m_folderPicture;
};
