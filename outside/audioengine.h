#pragma once

#include "outside/audiodecoder.h"

#include <QString>
#include <QStringList>

#include <memory>

// What the FFmpeg module does for the program. The module (zelvanore-ffmpeg.so) is opened
// the first time the program decodes a file, counts its frames or asks for FFmpeg's
// version: FFmpeg's codec libraries are well over a hundred shared libraries, and a program
// that never decodes (zelvanore-cli --help, an info run over MP3 files) never maps them.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    virtual std::unique_ptr<AudioDecoder> openDecoder(const QString &path, int *error) = 0;
    virtual qint64 countSampleFrames(const QString &path, int rate) = 0;
    // av_version_info(), e.g. "5.1.6-0+deb12u1".
    virtual QString versionInfo() const = 0;
    // libavformat's version at run time, e.g. "59.27.100".
    virtual QString formatVersion() const = 0;
    // Libraries of another major version than the module was built against, and the
    // demuxers and decoders of the program's kinds that are not there.
    virtual QStringList missingParts() const = 0;
};

// The module's engine, loaded on the first call (from any thread; see ProgramModule for
// where it is looked for); null when the module cannot be loaded.
AudioEngine *audioEngine();

// The file name of the module and the name of its entry point, extern "C"
// `AudioEngine *zvAudioEngine()`.
inline constexpr char AudioEngineModuleName[] = "zelvanore-ffmpeg.so";
inline constexpr char AudioEngineEntryPoint[] = "zvAudioEngine";
