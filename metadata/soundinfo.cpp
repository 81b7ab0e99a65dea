#include "metadata/soundinfo.h"

#include "metadata/mpeginfo.h"

#include <QFileInfo>

bool OpenInfoSource(const QString &path, InfoSource &source, quint8 &status) {
    if (!QFileInfo::exists(path)) {
        status = InfoFileMissing;
        return false;
    }
    source.file.setFileName(path);
    if (!source.file.open(QIODevice::ReadOnly)) {
        status = InfoNoValidHeader;
        return false;
    }
    source.fileSize = source.file.size();
    source.audioStart = Id3v2TagSizeAt(source.file, 0);
    return true;
}
