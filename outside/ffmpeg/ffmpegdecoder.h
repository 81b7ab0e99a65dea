/*
 * Declares a decoder that can only be obtained through openFfmpegDecoder: the constructor is
 * private and that function is the one friend, so callers hold the result as an AudioDecoder.
 */
#pragma once

#include "outside/audiodecoder.h"

#include <memory>

// The decoder of the FFmpeg module: AudioDecoder over libavformat, libavcodec and
// libswresample.
class FfmpegDecoder final : public AudioDecoder {
public:
    // Has no body here because unique_ptr cannot delete Impl while that type is incomplete, as it
    // is in this header.
    ~FfmpegDecoder() override;

    QString path() const override;
    AudioChannelInfo info() const override;
    qint64 lengthBytes() override;
    qint64 position() const override;
    bool setPosition(qint64 bytes) override;
    qint64 read(char *buffer, qint64 maxBytes) override;
    using AudioPcmSource::read;
    bool isActive() const override;
    bool damaged() const override;
    QList<QByteArray> tags() const override;
    int errorGetCode() const override;

private:
    friend std::unique_ptr<AudioDecoder> openFfmpegDecoder(const QString &path, int *error);
    FfmpegDecoder();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// AudioDecoder::open as FFmpeg does it.
std::unique_ptr<AudioDecoder> openFfmpegDecoder(const QString &path, int *error);
