/*
 * Picks the picture for the cover panel. coverFor tries the MP3's own tag first, then Folder.jpg
 * beside the file, and falls back to NoCover. The path of the folder picture last read stays in
 * m_folderPicture, so a second file of the same folder gets only the captions and menu states,
 * without the bytes.
 */
#include "metadata/coverview.h"

#include "metadata/soundfile.h"
#include "metadata/id3v2tag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TCoverShown NoCover() {
    TCoverShown none;
    none.caption = QStringLiteral("Cover");
    none.title = QStringLiteral("kein Cover");
    return none;
}

// Searches for the format name anywhere in the type, so "image/x-png" gives "PNG". Whatever names
// none of the five, such as "image/jpg" or an empty type, counts as "JPEG".
QByteArray CoverImageFormat(const QString &mimeType) {
    const QString m = mimeType.toUpper();
    for (const char *f : {"PNG", "GIF", "EMF", "WMF", "BMP"}) {
        if (m.contains(QLatin1String(f)))
            return QByteArray(f);
    }
    return QByteArrayLiteral("JPEG");
}

TCoverShown TCoverView::coverFor(const QString &path, bool *unchanged) {
    if (unchanged)
        *unchanged = false;
    const QFileInfo info(path);
    TCoverShown shown;
    if (SoundFileKind(path) == Mp3File) {
        TID3v2Tag tag;
        if (tag.ReadFromFile(path) == id3v2::Done) {
            QString mime;
            tag.GetPicture(shown.bytes, QString(), mime);
            // A picture without a MIME type is dropped here, and the search goes on in the folder.
            if (mime.isEmpty())
                shown.bytes.clear();
            if (!shown.bytes.isEmpty()) {
                // The MP3 cover replaces the folder picture in the panel. If the path stayed
                // remembered, the next file without its own cover would be reported as unchanged
                // and leave this cover standing.
                m_folderPicture.clear();
                shown.source = TCoverShown::Source::Mp3;
                shown.format = CoverImageFormat(mime);
                shown.title = info.completeBaseName();
                shown.caption = QStringLiteral("Cover aus MP3");
                shown.canWriteToFolder = shown.canErase = true;
                return shown;
            }
        }
    }
    const QString folderPicture = info.dir().filePath(QStringLiteral("Folder.jpg"));
    if (QFileInfo(folderPicture).isFile()) {
        shown.source = TCoverShown::Source::Folder;
        shown.caption = QStringLiteral("Cover aus Ordner");
        shown.canWriteToMp3 = shown.canErase = true;
        if (folderPicture == m_folderPicture) {
            if (unchanged)
                *unchanged = true;
            return shown;
        }
        QFile f(folderPicture);
        if (f.open(QIODevice::ReadOnly)) {
            shown.bytes = f.readAll();
            shown.format = QByteArrayLiteral("JPEG");
            shown.title = info.completeBaseName();
            // Remembered only after a successful read, so a file that could not be opened is tried
            // again at the next selection.
            m_folderPicture = folderPicture;
            return shown;
        }
    }
    m_folderPicture.clear();
    return NoCover();
}
