// The module's entry point: the engine the program loads on first use.
#include "outside/audioengine.h"
#include "outside/ffmpeg/ffmpegdecoder.h"
#include "outside/ffmpeg/ffmpeglength.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
}

namespace {

// Unpacks FFmpeg's packed version number: major above bit 16, minor in bits 8 to 15, micro in the
// low byte. For example 0x3D1364 gives 61.19.100.
QString versionText(unsigned v) {
    return QStringLiteral("%1.%2.%3").arg(v >> 16).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

class FfmpegEngine final : public AudioEngine {
public:
    std::unique_ptr<AudioDecoder> openDecoder(const QString &path, int *error) override {
        return openFfmpegDecoder(path, error);
    }
    qint64 countSampleFrames(const QString &path, int rate) override {
        return ffmpegCountSampleFrames(path, rate);
    }
    QString versionInfo() const override { return QString::fromUtf8(av_version_info()); }
    QString formatVersion() const override { return versionText(avformat_version()); }
    // Compares the libraries loaded at run time with the headers used at build time, then asks for
    // each demuxer and decoder by name or id. An empty list means that all of these checks passed.
    QStringList missingParts() const override {
        QStringList missing;
        // A library of another major version than the one built against has another ABI.
        if (avformat_version() >> 16 != LIBAVFORMAT_VERSION_MAJOR)
            missing << QStringLiteral("libavformat %1").arg(LIBAVFORMAT_VERSION_MAJOR);
        if (avcodec_version() >> 16 != LIBAVCODEC_VERSION_MAJOR)
            missing << QStringLiteral("libavcodec %1").arg(LIBAVCODEC_VERSION_MAJOR);
        if (swresample_version() >> 16 != LIBSWRESAMPLE_VERSION_MAJOR)
            missing << QStringLiteral("libswresample %1").arg(LIBSWRESAMPLE_VERSION_MAJOR);
        // The lookup matches one name out of a demuxer's comma-separated list, so "mov" also finds
        // the demuxer that handles MP4 and M4A.
        for (const char *demuxer : {"wav", "aiff", "mp3", "ogg", "asf", "aac", "mov"}) {
            if (!av_find_input_format(demuxer))
                missing << QString::fromLatin1(demuxer);
        }
        for (AVCodecID id : {AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_U8, AV_CODEC_ID_MP3,
                             AV_CODEC_ID_VORBIS, AV_CODEC_ID_WMAV2, AV_CODEC_ID_AAC}) {
            if (!avcodec_find_decoder(id))
                missing << QString::fromLatin1(avcodec_get_name(id));
        }
        return missing;
    }
};

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by this exact string. The
// engine is a static object built on the first call; callers share it and must not delete it.
extern "C" Q_DECL_EXPORT AudioEngine *zvAudioEngine() {
    static FfmpegEngine engine;
    return &engine;
}
