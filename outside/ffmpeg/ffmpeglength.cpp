#include "outside/ffmpeg/ffmpeglength.h"

#include "outside/ffmpeg/audiolibrarylimits.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
}

#include <QFile>

namespace {

struct Input {
    AVFormatContext *fmt = nullptr;
    AVCodecContext *dec = nullptr;
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    ~Input() {
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&dec);
        avformat_close_input(&fmt);
    }
};

// Decodes the whole stream and counts its frames: for containers whose packets carry
// no duration.
qint64 countByDecoding(Input &in, int stream) {
    const AVCodec *codec = avcodec_find_decoder(in.fmt->streams[stream]->codecpar->codec_id);
    if (!codec || !(in.dec = avcodec_alloc_context3(codec)) ||
        avcodec_parameters_to_context(in.dec, in.fmt->streams[stream]->codecpar) < 0 ||
        avcodec_open2(in.dec, codec, nullptr) < 0)
        return -1;
    qint64 frames = 0;
    bool flushing = false;
    for (;;) {
        const int got = avcodec_receive_frame(in.dec, in.frame);
        if (got == 0) {
            frames += in.frame->nb_samples;
            continue;
        }
        if (got == AVERROR_EOF)
            return frames;
        if (flushing) // a decoder that neither gives frames nor ends: stop counting
            return frames;
        const int r = av_read_frame(in.fmt, in.pkt);
        if (r < 0) {
            avcodec_send_packet(in.dec, nullptr);
            flushing = true;
            continue;
        }
        if (in.pkt->stream_index == stream)
            avcodec_send_packet(in.dec, in.pkt); // a broken packet is skipped, as when playing
        av_packet_unref(in.pkt);
    }
}

// Frames one ADTS frame decodes to, from its own header: 1024 per raw data block, at
// the rate the decoder delivers (HE-AAC doubles the header's rate). Packet times of the
// raw AAC demuxer are estimates, the headers are not.
qint64 adtsSampleFrames(const uint8_t *data, int size, int rate) {
    static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};
    if (size < 7 || data[0] != 0xFF || (data[1] & 0xF0) != 0xF0)
        return 0;
    const int index = (data[2] >> 2) & 0x0F;
    if (index >= 13)
        return 0;
    const qint64 blocks = (data[6] & 0x03) + 1;
    return blocks * 1024 * rate / rates[index];
}

} // namespace

qint64 ffmpegCountSampleFrames(const QString &path, int rate) {
    if (rate <= 0)
        return -1;
    Input in;
    limitAudioLibraryAllocations();
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&in.fmt, name.constData(), nullptr, nullptr) < 0)
        return -1;
    // Stream info makes the demuxer fill in packet times, which the trimming needs.
    if (avformat_find_stream_info(in.fmt, nullptr) < 0)
        return -1;
    const int stream = av_find_best_stream(in.fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0)
        return -1;
    const QByteArray demuxer(in.fmt->iformat->name);
    if (demuxer == "asf") // packets carry no reliable duration
        return countByDecoding(in, stream);
    const AVStream *st = in.fmt->streams[stream];
    const AVRational timeBase = st->time_base;
    if (demuxer == "ogg" && st->duration > 0) // the last page's granule position is exact
        return av_rescale_q(st->duration, timeBase, AVRational{1, rate});
    const bool adts = demuxer == "aac";
    qint64 duration = 0; // in the stream's time base
    qint64 trimmed = 0;  // frames the decoder drops (encoder delay and padding)
    qint64 adtsFrames = 0;
    for (;;) {
        const int r = av_read_frame(in.fmt, in.pkt);
        if (r == AVERROR_EOF || r == AVERROR(EIO) || r == AVERROR_INVALIDDATA)
            break;
        if (r < 0)
            return -1;
        if (in.pkt->stream_index == stream && adts) {
            adtsFrames += adtsSampleFrames(in.pkt->data, in.pkt->size, rate);
        } else if (in.pkt->stream_index == stream) {
            if (in.pkt->duration <= 0) {
                av_packet_unref(in.pkt);
                av_seek_frame(in.fmt, stream, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE);
                return countByDecoding(in, stream);
            }
            duration += in.pkt->duration;
            size_t size = 0;
            const uint8_t *skip = av_packet_get_side_data(in.pkt, AV_PKT_DATA_SKIP_SAMPLES, &size);
            if (skip && size >= 8)
                trimmed += qint64(AV_RL32(skip)) + qint64(AV_RL32(skip + 4));
        }
        av_packet_unref(in.pkt);
    }
    const qint64 frames =
        av_rescale_q(duration, timeBase, AVRational{1, rate}) - trimmed + adtsFrames;
    return qMax<qint64>(0, frames);
}
