#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// Kind of a sound file. A scoped enum: kinds compare with kinds, never with plain
// numbers. The kinds keep their short names in the global scope.
enum class SoundKind : quint8 {
    NoSoundFile = 0,
    WavFile = 1, // WAV and AIFF
    Mp3File = 2,
    OggFile = 3,
    WmaFile = 4,
    AacFile = 5,
    Mp4File = 6,
    M4aFile = 7,
};
using enum SoundKind;

// The seven kinds of sound files, in the order menus and messages list them.
inline constexpr std::array<SoundKind, 7> SoundKinds{WavFile, Mp3File, OggFile, WmaFile,
                                                     AacFile, Mp4File, M4aFile};

// The short name of a kind: "WAV" (for AIFF as well), "MP3", "OGG", "WMA", "AAC", "MP4",
// "M4A"; empty for NoSoundFile.
QString SoundKindName(SoundKind kind);
