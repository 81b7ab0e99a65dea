#include "core/soundkind.h"

QString SoundKindName(SoundKind kind) {
    switch (kind) {
    case WavFile:
        return QStringLiteral("WAV");
    case Mp3File:
        return QStringLiteral("MP3");
    case OggFile:
        return QStringLiteral("OGG");
    case WmaFile:
        return QStringLiteral("WMA");
    case AacFile:
        return QStringLiteral("AAC");
    case Mp4File:
        return QStringLiteral("MP4");
    case M4aFile:
        return QStringLiteral("M4A");
    case NoSoundFile:
        break;
    }
    return QString();
}
