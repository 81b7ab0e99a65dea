#include "outside/audiolibrarycheck.h"

#include "outside/audiooutput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <SDL.h>

namespace {
QString versionText(unsigned v) {
    return QStringLiteral("%1.%2.%3").arg(v >> 16).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}
} // namespace

AudioLibraryReport audioLibraryCheck() {
    AudioLibraryReport r;
    r.ffmpegVersion = versionText(avformat_version());
    SDL_version sdl{};
    SDL_GetVersion(&sdl);
    r.sdlVersion = QStringLiteral("%1.%2.%3").arg(sdl.major).arg(sdl.minor).arg(sdl.patch);

    // A library of another major version than the one built against has another ABI.
    if (avformat_version() >> 16 != LIBAVFORMAT_VERSION_MAJOR)
        r.missing << QStringLiteral("libavformat %1").arg(LIBAVFORMAT_VERSION_MAJOR);
    if (avcodec_version() >> 16 != LIBAVCODEC_VERSION_MAJOR)
        r.missing << QStringLiteral("libavcodec %1").arg(LIBAVCODEC_VERSION_MAJOR);
    if (swresample_version() >> 16 != LIBSWRESAMPLE_VERSION_MAJOR)
        r.missing << QStringLiteral("libswresample %1").arg(LIBSWRESAMPLE_VERSION_MAJOR);
    for (const char *demuxer : {"wav", "aiff", "mp3", "ogg", "asf", "aac", "mov"}) {
        if (!av_find_input_format(demuxer))
            r.missing << QString::fromLatin1(demuxer);
    }
    for (AVCodecID id : {AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_U8, AV_CODEC_ID_MP3,
                         AV_CODEC_ID_VORBIS, AV_CODEC_ID_WMAV2, AV_CODEC_ID_AAC}) {
        if (!avcodec_find_decoder(id))
            r.missing << QString::fromLatin1(avcodec_get_name(id));
    }
    {
        SdlAudioSession session; // a missing driver is allowed: then there is no sound
        if (session.ok() && SDL_GetCurrentAudioDriver())
            r.sdlDriver = QString::fromUtf8(SDL_GetCurrentAudioDriver());
    }
    r.ok = r.missing.isEmpty();
    return r;
}
