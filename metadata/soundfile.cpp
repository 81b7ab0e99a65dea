#include "metadata/soundfile.h"

#include <QDateTime>
#include <QFileInfo>

SoundKind SoundFileKind(const QString &path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (dot < 0 || dot < slash)
        return NoSoundFile;
    const QString ext = path.mid(dot).toUpper();
    if (ext == QLatin1String(".WAV") || ext == QLatin1String(".AIF") ||
        ext == QLatin1String(".AIFF"))
        return WavFile;
    if (ext == QLatin1String(".MP3"))
        return Mp3File;
    if (ext == QLatin1String(".OGG"))
        return OggFile;
    if (ext == QLatin1String(".WMA"))
        return WmaFile;
    if (ext == QLatin1String(".AAC"))
        return AacFile;
    if (ext == QLatin1String(".MP4"))
        return Mp4File;
    if (ext == QLatin1String(".M4A"))
        return M4aFile;
    return NoSoundFile;
}

QString SoundFileKindName(const QString &path) {
    const SoundKind kind = SoundFileKind(path);
    if (kind == WavFile &&
        path.section(QLatin1Char('.'), -1).startsWith(QLatin1String("aif"), Qt::CaseInsensitive))
        return QStringLiteral("AIF");
    return SoundKindName(kind);
}

QString SoundInfoStatusText(quint8 status, const QString &path) {
    QString text;
    switch (status) {
    case InfoNoValidHeader:
        text = QStringLiteral("Kein gültigen Header für \"%s\" gefunden!");
        break;
    case InfoFileMissing:
        text = QStringLiteral("Datei \"%s\" nicht gefunden.");
        break;
    case InfoZeroSize:
        text = QStringLiteral("Filegröße von \"%s\" ist Null.");
        break;
    case InfoMeasured:
        return QString();
    default:
        return QStringLiteral("Unbekannter Fehler aufgetreten!");
    }
    return text.replace(QLatin1String("%s"), path);
}

qint64 FileSizeOf(const QString &path, bool inBytes) {
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    const qint64 bytes = info.size();
    return inBytes ? bytes : bytes / 1000;
}

QDate FileDateOf(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QDate();
    QDateTime when = info.birthTime();
    if (!when.isValid())
        when = info.lastModified();
    return when.toLocalTime().date();
}
