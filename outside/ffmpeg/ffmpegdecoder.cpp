#include "outside/ffmpeg/ffmpegdecoder.h"

#include "outside/ffmpeg/audiolibrarylimits.h"
#include "outside/ffmpeg/audiotags.h"
#include "outside/ffmpeg/ffmpeglength.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// Consecutive undecodable packets after which a stream counts as broken rather than
// damaged in places (a player skips a few bad frames, but not a whole file of them).
constexpr int MaxConsecutiveErrors = 64;

// The highest sampling rate any real recording uses; a higher one is a damaged header.
constexpr int kMaxSampleRate = 768000;

bool isPcm(AVCodecID id) {
    return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

// PCM in a container whose samples follow the header up to the end of the file, so that
// the file's size tells the length (PCM in an MP4 is packetised like any other codec).
bool isPcmFile(const AVFormatContext *fmt, AVCodecID id) {
    const QByteArray name(fmt->iformat->name);
    return isPcm(id) && (name == "wav" || name == "w64" || name == "aiff");
}

AudioStreamType streamTypeOf(const AVFormatContext *fmt, AVCodecID codec) {
    const QByteArray name(fmt->iformat->name);
    if (name == "wav" || name == "w64")
        return AudioStreamType::WavPcm;
    if (name == "aiff")
        return AudioStreamType::Aiff;
    if (name == "ogg")
        return codec == AV_CODEC_ID_VORBIS ? AudioStreamType::OggVorbis : AudioStreamType::Unknown;
    if (name == "asf")
        return AudioStreamType::Wma;
    if (name == "aac")
        return AudioStreamType::Aac;
    if (name.startsWith("mov"))
        return AudioStreamType::Mp4;
    switch (codec) {
    case AV_CODEC_ID_MP3:
        return AudioStreamType::Mp3;
    case AV_CODEC_ID_MP2:
        return AudioStreamType::Mp2;
    case AV_CODEC_ID_MP1:
        return AudioStreamType::Mp1;
    default:
        return AudioStreamType::Unknown;
    }
}

} // namespace

struct FfmpegDecoder::Impl {
    QString path;
    AVFormatContext *fmt = nullptr;
    AVCodecContext *dec = nullptr;
    SwrContext *swr = nullptr;
    AVPacket *pkt = nullptr;
    AVFrame *frame = nullptr;
    int stream = -1;
    qint64 dataStart = 0; // PCM files: where the samples begin

    AudioChannelInfo info;
    AVSampleFormat outFormat = AV_SAMPLE_FMT_S16;
    AVChannelLayout outLayout{};
    // What the resampler was set up for; a change mid-stream sets it up again.
    int swrRate = 0;
    int swrFormat = -1;
    AVChannelLayout swrLayout{};

    QByteArray pending; // converted PCM not yet handed out, from pendingOffset on
    qsizetype pendingOffset = 0;
    qint64 pos = 0;
    qint64 length = -1;
    bool lengthExact = false; // counted, not estimated: the stream ends there
    bool demuxEnded = false;
    bool decoderDone = false;
    bool ended = false;
    int consecutiveErrors = 0;
    bool anyFrame = false;
    bool damaged = false;

    // After a seek: frames of the first decoded frame to drop to land on the target.
    bool needFirstPts = false;
    qint64 seekTarget = 0;
    qint64 skipBytes = 0;

    AudioErrorState error;

    ~Impl() {
        closeInput();
        av_channel_layout_uninit(&outLayout);
    }

    void closeInput() {
        swr_free(&swr);
        av_channel_layout_uninit(&swrLayout);
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&dec);
        avformat_close_input(&fmt);
    }

    // Opens container and codec; returns an error code (Ok on success).
    int openInput() {
        const QFileInfo fi(path);
        if (!fi.exists() || !fi.isFile()) // a FIFO or folder would block or fail in odd ways
            return AudioError::FileOpen;
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            return AudioError::FileOpen;
        if (fi.size() == 0)
            return AudioError::FileForm;
        probe.close();

        pkt = av_packet_alloc();
        frame = av_frame_alloc();
        if (!pkt || !frame)
            return AudioError::Memory;
        limitAudioLibraryAllocations();
        const QByteArray name = QFile::encodeName(path);
        const int r = avformat_open_input(&fmt, name.constData(), nullptr, nullptr);
        if (r < 0)
            return (r == AVERROR(ENOENT) || r == AVERROR(EACCES)) ? AudioError::FileOpen
                                                                  : AudioError::FileForm;
        stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        const bool plainPcm = stream >= 0 &&
                              isPcmFile(fmt, fmt->streams[stream]->codecpar->codec_id) &&
                              fmt->streams[stream]->codecpar->sample_rate > 0 &&
                              fmt->streams[stream]->codecpar->ch_layout.nb_channels > 0;
        if (plainPcm) {
            // The header says everything; probing packets would only move the file position
            // that tells where the samples start.
            dataStart = avio_tell(fmt->pb);
        } else {
            if (avformat_find_stream_info(fmt, nullptr) < 0)
                return AudioError::FileForm;
            stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        }
        if (stream < 0)
            return AudioError::FileForm;
        for (unsigned i = 0; i < fmt->nb_streams; ++i)
            fmt->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

        const AVCodecParameters *par = fmt->streams[stream]->codecpar;
        const AVCodec *codec = avcodec_find_decoder(par->codec_id);
        if (!codec)
            return AudioError::Codec;
        dec = avcodec_alloc_context3(codec);
        if (!dec)
            return AudioError::Memory;
        if (avcodec_parameters_to_context(dec, par) < 0 || avcodec_open2(dec, codec, nullptr) < 0)
            return AudioError::NotAvailable;
        info.eightBit = par->codec_id == AV_CODEC_ID_PCM_U8 || par->codec_id == AV_CODEC_ID_PCM_S8;
        info.ctype = streamTypeOf(fmt, par->codec_id);
        outFormat = info.eightBit ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
        demuxEnded = decoderDone = ended = false;
        consecutiveErrors = 0;
        return AudioError::Ok;
    }

    bool pcmSource() const { return isPcmFile(fmt, fmt->streams[stream]->codecpar->codec_id); }

    // Length of a PCM file from its header, but never more than the file holds:
    // a truncated WAV promises more than it has.
    qint64 pcmFrames() const {
        const AVStream *st = fmt->streams[stream];
        const int align = st->codecpar->block_align > 0
                              ? st->codecpar->block_align
                              : st->codecpar->ch_layout.nb_channels *
                                    qMax(1, av_get_bits_per_sample(st->codecpar->codec_id) / 8);
        if (align <= 0)
            return 0;
        const qint64 size = avio_size(fmt->pb);
        qint64 frames = size > dataStart ? (size - dataStart) / align : 0;
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            frames = qMin(frames, av_rescale_q(st->duration, st->time_base,
                                               AVRational{1, st->codecpar->sample_rate}));
        return frames;
    }

    qint64 available() const { return pending.size() - pendingOffset; }

    bool setUpResampler(const AVFrame *f) {
        AVChannelLayout in{};
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, f->ch_layout.nb_channels);
        else if (av_channel_layout_copy(&in, &f->ch_layout) < 0)
            return false;
        swr_free(&swr);
        const int r = swr_alloc_set_opts2(&swr, &outLayout, outFormat, info.freq, &in,
                                          AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&swrLayout);
        swrLayout = in;
        swrRate = f->sample_rate;
        swrFormat = f->format;
        return r >= 0 && swr_init(swr) >= 0;
    }

    // Converts one decoded frame into `pending`; false when the resampler cannot be made.
    bool convert(AVFrame *f) {
        if (!anyFrame) {
            // The first frame fixes the output format: decoders such as HE-AAC know their
            // true rate and channels only once they have decoded.
            anyFrame = true;
            info.freq = f->sample_rate;
            info.chans = f->ch_layout.nb_channels == 1 ? 1 : 2;
            av_channel_layout_uninit(&outLayout);
            av_channel_layout_default(&outLayout, info.chans);
        }
        if (!swr || swrRate != f->sample_rate || swrFormat != f->format ||
            swrLayout.nb_channels != f->ch_layout.nb_channels) {
            if (!setUpResampler(f))
                return false;
        }
        if (needFirstPts) {
            needFirstPts = false;
            const AVStream *st = fmt->streams[stream];
            const qint64 ts = f->best_effort_timestamp;
            if (ts != AV_NOPTS_VALUE) {
                const qint64 start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
                const qint64 at = av_rescale_q(ts - start, st->time_base, AVRational{1, info.freq});
                const qint64 skip = seekTarget - at;
                if (skip > 0)
                    skipBytes = skip * info.blockAlign();
                else
                    pos += -skip * info.blockAlign(); // landed late: say where we really are
            }
        }
        const int outCount = swr_get_out_samples(swr, f->nb_samples);
        if (outCount < 0)
            return false;
        appendConverted(const_cast<const uint8_t **>(f->extended_data), f->nb_samples, outCount);
        return true;
    }

    void appendConverted(const uint8_t **in, int inCount, int outCount) {
        if (pendingOffset > 0 && pendingOffset >= pending.size() / 2) {
            pending.remove(0, pendingOffset);
            pendingOffset = 0;
        }
        const qsizetype old = pending.size();
        pending.resize(old + qsizetype(outCount) * info.blockAlign());
        auto *out = reinterpret_cast<uint8_t *>(pending.data() + old);
        const int n = swr_convert(swr, &out, outCount, in, inCount);
        pending.resize(old + qsizetype(qMax(0, n)) * info.blockAlign());
        if (skipBytes > 0) {
            const qint64 drop = qMin<qint64>(skipBytes, pending.size() - old);
            pending.remove(old, drop);
            skipBytes -= drop;
        }
    }

    // Decodes until new PCM is pending; false at the end of the stream.
    bool decodeMore() {
        while (!decoderDone) {
            const int got = avcodec_receive_frame(dec, frame);
            if (got == 0) {
                consecutiveErrors = 0;
                const bool ok = convert(frame);
                av_frame_unref(frame);
                if (!ok) {
                    error.set(AudioError::Memory);
                    decoderDone = true;
                    break;
                }
                if (available() > 0)
                    return true;
                continue;
            }
            if (got == AVERROR_EOF) {
                decoderDone = true;
                if (swr) // the resampler may still hold a few frames
                    appendConverted(nullptr, 0, swr_get_out_samples(swr, 0));
                break;
            }
            if (got != AVERROR(EAGAIN)) {
                damaged = true;
                if (++consecutiveErrors > MaxConsecutiveErrors)
                    return giveUp();
                continue;
            }
            if (demuxEnded) { // cannot happen with a conforming decoder; never spin
                decoderDone = true;
                break;
            }
            const int r = av_read_frame(fmt, pkt);
            if (r < 0) {
                // End of file, or the file went away or was cut short: the stream ends
                // with what could be read, as a player would.
                if (r != AVERROR_EOF)
                    damaged = true;
                demuxEnded = true;
                avcodec_send_packet(dec, nullptr);
                continue;
            }
            if (pkt->stream_index == stream) {
                const int sent = avcodec_send_packet(dec, pkt);
                if (sent < 0 && sent != AVERROR(EAGAIN))
                    damaged = true;
                if (sent < 0 && sent != AVERROR(EAGAIN) &&
                    ++consecutiveErrors > MaxConsecutiveErrors) {
                    av_packet_unref(pkt);
                    return giveUp();
                }
            }
            av_packet_unref(pkt);
        }
        return available() > 0;
    }

    bool giveUp() {
        error.set(AudioError::NotAvailable);
        decoderDone = true;
        return available() > 0;
    }

    // The frames an MP4 container's header declares (its sample tables give the exact
    // length, so fewer frames mean lost data); -1 where the container only estimates.
    qint64 declaredFrames() const {
        const AVStream *st = fmt->streams[stream];
        if (!QByteArray(fmt->iformat->name).startsWith("mov") || st->duration <= 0 ||
            info.freq <= 0)
            return -1;
        return av_rescale_q(st->duration, st->time_base, AVRational{1, info.freq});
    }

    void markEnded() {
        // A frame of slack: decoders trim encoder delay and padding by whole frames.
        constexpr qint64 slackFrames = 2048;
        const qint64 declared = fmt && stream >= 0 ? declaredFrames() : -1;
        if (declared > 0 && info.blockAlign() > 0 &&
            pos / info.blockAlign() + slackFrames < declared)
            damaged = true;
        ended = true;
        length = pos; // from now on the length is what was really delivered
        lengthExact = true;
    }
};

FfmpegDecoder::FfmpegDecoder() : d(std::make_unique<Impl>()) {}
FfmpegDecoder::~FfmpegDecoder() = default;

std::unique_ptr<AudioDecoder> openFfmpegDecoder(const QString &path, int *error) {
    std::unique_ptr<FfmpegDecoder> self(new FfmpegDecoder);
    FfmpegDecoder::Impl &d = *self->d;
    d.path = path;
    int code = d.openInput();
    if (code == AudioError::Ok) {
        // Decode the first frame now: it gives the true format, and a file that is not
        // what its name says fails here rather than in the middle of a job.
        d.error.clear();
        if (!d.decodeMore()) {
            if (d.error.code() != AudioError::Ok || !d.anyFrame) {
                if (d.error.code() != AudioError::Ok || !d.pcmSource())
                    code = AudioError::NotAvailable;
            }
        }
        if (code == AudioError::Ok && !d.anyFrame) {
            // A valid file without samples (an empty WAV): format from the header.
            const AVCodecParameters *par = d.fmt->streams[d.stream]->codecpar;
            d.info.freq = par->sample_rate;
            d.info.chans = par->ch_layout.nb_channels == 1 ? 1 : 2;
        }
        // A header with an impossible format is damaged, whatever the demuxer made of it.
        if (code == AudioError::Ok &&
            (d.info.freq < 1 || d.info.freq > kMaxSampleRate || d.info.chans < 1))
            code = AudioError::FileForm;
        if (code == AudioError::Ok && d.pcmSource()) {
            d.length = d.pcmFrames() * d.info.blockAlign();
            d.lengthExact = true;
        }
        if (code == AudioError::Ok && d.decoderDone && d.available() == 0)
            d.markEnded();
    }
    if (error)
        *error = code;
    if (code != AudioError::Ok)
        return nullptr;
    d.error.clear();
    return self;
}

QString FfmpegDecoder::path() const {
    return d->path;
}

AudioChannelInfo FfmpegDecoder::info() const {
    return d->info;
}

qint64 FfmpegDecoder::lengthBytes() {
    if (d->length < 0) {
        qint64 frames = ffmpegCountSampleFrames(d->path, d->info.freq);
        d->lengthExact = frames >= 0;
        if (frames < 0 && d->fmt && d->fmt->duration != AV_NOPTS_VALUE) // the estimate
            frames = av_rescale(d->fmt->duration, d->info.freq, AV_TIME_BASE);
        d->length = qMax<qint64>(0, frames) * d->info.blockAlign();
        if (d->length < d->pos)
            d->length = d->pos;
    }
    return d->length;
}

qint64 FfmpegDecoder::position() const {
    return d->pos;
}

bool FfmpegDecoder::setPosition(qint64 bytes) {
    Impl &s = *d;
    const int align = s.info.blockAlign();
    if (bytes < 0 || align <= 0 || bytes > lengthBytes())
        return s.error.set(AudioError::Position);
    bytes -= bytes % align;
    const qint64 target = bytes / align;
    s.pending.clear();
    s.pendingOffset = 0;
    s.skipBytes = 0;
    s.needFirstPts = false;
    const qint64 knownLength = s.length;

    bool seeked = false;
    if (target > 0 && s.fmt) {
        const AVStream *st = s.fmt->streams[s.stream];
        const qint64 start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        const qint64 ts = av_rescale_q(target, AVRational{1, s.info.freq}, st->time_base) + start;
        seeked = avformat_seek_file(s.fmt, s.stream, INT64_MIN, ts, ts, 0) >= 0 ||
                 av_seek_frame(s.fmt, s.stream, ts, AVSEEK_FLAG_BACKWARD) >= 0;
    }
    if (seeked) {
        avcodec_flush_buffers(s.dec);
        swr_free(&s.swr);
        s.demuxEnded = s.decoderDone = s.ended = false;
        s.needFirstPts = true;
        s.seekTarget = target;
    } else {
        // Back to the start by opening again: exact for every format, including the
        // encoder delay that some decoders only skip at the very beginning.
        s.closeInput();
        const int code = s.openInput();
        if (code != AudioError::Ok) {
            s.markEnded();
            return s.error.set(code);
        }
        s.skipBytes = bytes; // formats that cannot seek: decode up to the target
    }
    s.pos = bytes;
    s.length = knownLength;
    s.consecutiveErrors = 0;
    return s.error.set(AudioError::Ok);
}

qint64 FfmpegDecoder::read(char *buffer, qint64 maxBytes) {
    Impl &s = *d;
    const int align = s.info.blockAlign();
    if (!buffer || maxBytes < 0 || align <= 0) {
        s.error.set(AudioError::IllegalParam);
        return -1;
    }
    maxBytes -= maxBytes % align;
    if (s.ended)
        return 0;
    // A counted length is where the stream ends: MP4 decoders give the padding of the
    // last frame, which the container's edit list cuts off.
    const qint64 end = lengthBytes();
    if (s.lengthExact && !s.ended) {
        if (s.pos >= end) {
            s.markEnded();
            return 0;
        }
        maxBytes = qMin(maxBytes, end - s.pos);
    }
    qint64 copied = 0;
    while (copied < maxBytes) {
        if (s.available() == 0) {
            if (s.ended || !s.decodeMore())
                break;
        }
        const qint64 n = qMin(maxBytes - copied, s.available());
        std::memcpy(buffer + copied, s.pending.constData() + s.pendingOffset, size_t(n));
        s.pendingOffset += n;
        copied += n;
        s.pos += n;
    }
    if (!s.ended && s.available() == 0 && s.decoderDone)
        s.markEnded();
    if (copied == 0 && s.error.code() != AudioError::Ok)
        return -1;
    return copied;
}

bool FfmpegDecoder::isActive() const {
    return !d->ended;
}

bool FfmpegDecoder::damaged() const {
    return d->damaged;
}

QList<QByteArray> FfmpegDecoder::tags() const {
    if (!d->fmt)
        return {};
    return audioTagList(d->fmt->streams[d->stream]->metadata, d->fmt->metadata);
}

int FfmpegDecoder::errorGetCode() const {
    return d->error.code();
}
