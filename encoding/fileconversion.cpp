#include "encoding/fileconversion.h"

#include "core/basserrortext.h"
#include "core/filewriteerror.h"
#include "core/numberformat.h"
#include "core/prompter.h"
#include "encoding/conversion.h"
#include "encoding/lameinvocation.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/jobtags.h"
#include "metadata/replacefile.h"
#include "metadata/wmatags.h"
#include "outside/audiodecoder.h"
#include "outside/audioencoderfeed.h"
#include "outside/audiowavheader.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {

constexpr qsizetype MaxTagText = 255;

QString tagText(const QString &text) {
    // A WMA attribute may carry its terminating zero; ID3 texts never do.
    const qsizetype zero = text.indexOf(QChar(0));
    return (zero >= 0 ? text.left(zero) : text).trimmed().left(MaxTagText);
}

QString trackOrOne(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return QString::number(ok ? n : 1);
}

// The error boxes of the readers the conversion uses (the WMA attribute reader) reach the
// user through the job; they ask nothing.
class CallbackPrompter final : public Prompter {
public:
    explicit CallbackPrompter(const std::function<void(const QString &)> &show) : m_show(show) {}
    void showError(const QString &text) override { forward(text); }
    void showInfo(const QString &text) override { forward(text); }
    bool askYesNo(const QString &) override { return false; }
    quint32 messageDlgPL(const QString &, const QString &, const QString &, const QString &,
                         const QString &, const QString &) override {
        return messageDlgPLResult(1, false);
    }

private:
    void forward(const QString &text) {
        if (m_show)
            m_show(text);
    }
    const std::function<void(const QString &)> &m_show;
};

QStringList errorLines(const QString &path, const QString &why) {
    return {QStringLiteral("Fehler: \"%1\". %2").arg(path, why), QString(), QString()};
}

// Why a file that was decoded to its end is still not whole.
QString decodeFailureText(const AudioDecoder &decoder) {
    const QString engine = BassErrorText(decoder.errorGetCode());
    return engine.isEmpty() ? QStringLiteral("Die Datei ist beschädigt oder unvollständig.")
                            : engine;
}

QString discardedLine(const QString &output) {
    return QStringLiteral("Unvollständige Datei \"%1\" wurde nicht gespeichert.").arg(output);
}

// The last line lame wrote on standard error: why it gave up.
QString lameComplaint(const QString &stderrText) {
    const QStringList lines =
        stderrText.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// The block a converted file adds to the log.
QStringList summaryLines(JobKind kind, const TFileConversion::Report &report) {
    const qint64 kbytes = report.outputBytes / (ConversionMakesMp3(kind) ? 1000 : 1024);
    return {QStringLiteral("Dateigröße     : %1 kbytes.").arg(NumberFormat::integer(kbytes)),
            QStringLiteral("Spielzeit          : %1 min.")
                .arg(NumberFormat::decimal(report.minutes, 2)),
            QStringLiteral("Samplingrate  : %1 Hz").arg(NumberFormat::integer(report.rate)),
            QStringLiteral("Kanäle            : %1").arg(report.channels),
            QString(),
            QString()};
}

class Conversion {
public:
    Conversion(const TFileConversion::Request &request, const TFileConversion::Callbacks &cb)
        : m_request(request), m_cb(cb), m_texts(ConversionTexts(request.kind)),
          m_output(request.output) {}

    TFileConversion::Report run();

private:
    TFileConversion::Report toWav(AudioDecoder &decoder);
    TFileConversion::Report toLame(AudioDecoder &decoder);
    void log(const QStringList &lines) {
        if (m_cb.log)
            m_cb.log(lines);
    }
    bool proceed() { return !m_cb.proceed || m_cb.proceed(); }
    void progress(qint64 position, qint64 block) {
        if (m_cb.progress)
            m_cb.progress(position, m_length, block);
    }
    TFileConversion::Report failed(const QString &path, const QString &why) {
        log(errorLines(path, why));
        return {};
    }
    // The source broke off or could not be decoded whole: what was made of it is dropped.
    TFileConversion::Report sourceDamaged(const AudioDecoder &decoder) {
        log(errorLines(m_request.source, decodeFailureText(decoder)) +
            QStringList{discardedLine(m_output)});
        return {};
    }
    // An Ogg window takes Ogg Vorbis only; anything else ends the batch.
    bool typeAccepted(const AudioDecoder &decoder) {
        if (!m_texts.oggVorbisOnly || decoder.info().ctype == AudioStreamType::OggVorbis)
            return true;
        m_stopMessage = QStringLiteral("Keine gültige OGG-Vorbis Datei.\rAbbruch!");
        if (m_cb.showError)
            m_cb.showError(m_stopMessage);
        return false;
    }
    TFileConversion::Report stopped() {
        TFileConversion::Report r;
        r.outcome = TFileConversion::Outcome::Stop;
        r.stopMessage = m_stopMessage;
        return r;
    }
    TTagRecord sourceTags(const AudioDecoder &decoder);

    const TFileConversion::Request &m_request;
    const TFileConversion::Callbacks &m_cb;
    const TConversionTexts m_texts;
    const QString m_output;
    qint64 m_length = 0;
    QString m_stopMessage;
};

TFileConversion::Report Conversion::run() {
    int error = 0;
    const std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(m_request.source, &error);
    if (!decoder)
        return failed(m_request.source, BassErrorText(error));
    m_length = decoder->lengthBytes();
    // lame makes every MP3, and the single decode of an MP3 (its "--decode" turns the fed
    // WAV stream into the WAV file).
    const bool throughLame = ConversionMakesMp3(m_request.kind) || m_request.kind == JobEncode ||
                             m_request.kind == JobDecode;
    const TFileConversion::Report report = throughLame ? toLame(*decoder) : toWav(*decoder);
    if (report.outcome == TFileConversion::Outcome::Converted)
        log(summaryLines(m_request.kind, report));
    return report;
}

TFileConversion::Report Conversion::toWav(AudioDecoder &decoder) {
    const AudioChannelInfo info = decoder.info();
    TReplaceFile file(m_output);
    if (!file.open())
        return failed(m_output, FileWriteErrorText(file.error(), m_output));
    log({m_texts.inputLine.arg(m_request.source), m_texts.outputLine.arg(m_output)});
    if (!typeAccepted(decoder))
        return stopped();

    // Sizes of 4 GiB and more do not fit the header's fields: audioWavHeader writes
    // 0xFFFFFFFF, which means "up to the end of the file" to FFmpeg, lame, sox and the
    // program's own WAV reader (all checked with such a header); RF64 would need a bigger
    // header than the 44 bytes every WAV of the program has.
    bool written = file.write(audioWavHeader(info, 0));
    QByteArray block(TFileConversion::BlockBytes, Qt::Uninitialized);
    qint64 data = 0;
    bool readFailed = false;
    bool cancelled = false;
    while (written && decoder.isActive()) {
        if (!proceed()) {
            cancelled = true;
            break;
        }
        const qint64 got = decoder.read(block.data(), block.size());
        if (got < 0)
            readFailed = true;
        if (got <= 0)
            break;
        written = file.write(QByteArray::fromRawData(block.constData(), got));
        data += got;
        progress(decoder.position(), got);
    }
    // Also after a cancel: the part that was written stays a valid WAV.
    written = written && file.writeAt(0, audioWavHeader(info, data));
    if (!written) {
        log(errorLines(m_output, FileWriteErrorText(file.error(), m_output)));
        return {};
    }
    if (!cancelled && (readFailed || decoder.damaged())) {
        return sourceDamaged(decoder);
    }
    if (!file.commit())
        return failed(m_output, FileWriteErrorText(file.error(), m_output));
    TFileConversion::Report r;
    r.outcome =
        cancelled ? TFileConversion::Outcome::Cancelled : TFileConversion::Outcome::Converted;
    r.outputBytes = QFileInfo(m_output).size();
    r.rate = info.freq;
    r.channels = info.chans == 1 ? 1 : 2;
    const qint64 perSecond = qint64(r.rate) * r.channels * info.bytesPerSample();
    r.minutes = perSecond > 0 ? double(r.outputBytes) / double(perSecond) / 60.0 : 0.0;
    return r;
}

TTagRecord Conversion::sourceTags(const AudioDecoder &decoder) {
    switch (m_request.kind) {
    case JobOggToMp3:
        return OggCommentTags(decoder.tags());
    case JobWmaToMp3: {
        TTagsData attributes;
        CallbackPrompter prompter(m_cb.showError);
        ReadWmaTags(m_request.source, attributes, prompter);
        return WmaAttributeTags(attributes);
    }
    default:
        return {};
    }
}

TFileConversion::Report Conversion::toLame(AudioDecoder &decoder) {
    const double seconds = decoder.lengthSeconds();
    const TTagRecord tags = sourceTags(decoder);
    TReplaceFile file(m_output);
    if (!file.open())
        return failed(m_output, FileWriteErrorText(file.error(), m_output));
    AudioEncoderFeed feed(decoder);
    const QStringList args =
        lameStreamJobArguments(m_request.lamePath, m_request.switches, file.temporaryPath());
    if (m_request.lamePath.isEmpty() || !feed.start(args.first(), args.mid(1))) {
        m_stopMessage =
            QStringLiteral("Direktes Encodieren kann nicht gestartet werden!\rAbbruch!");
        if (m_cb.showError)
            m_cb.showError(m_stopMessage);
        return stopped();
    }
    const AudioChannelInfo info = decoder.info();
    log({m_texts.inputLine.arg(m_request.source), m_texts.outputLine.arg(m_output)});
    if (!typeAccepted(decoder)) {
        feed.stop(0);
        return stopped();
    }

    bool cancelled = false;
    qint64 fed = 0;
    for (;;) {
        if (!proceed()) {
            cancelled = true;
            break;
        }
        fed = feed.feedBlock(TFileConversion::BlockBytes);
        if (fed <= 0)
            break;
        progress(decoder.position(), fed);
    }
    if (cancelled) {
        // lame ends the file with what it got: the part stays, as a WAV's does.
        feed.stop();
    } else if (fed < 0 && decoder.errorGetCode() != AudioError::Ok) {
        return sourceDamaged(decoder);
    } else if (fed < 0 || !feed.finish()) {
        const QString why = lameComplaint(feed.childErrorOutput());
        log(errorLines(m_output, QStringLiteral("lame wurde vorzeitig beendet.") +
                                     (why.isEmpty() ? QString() : QLatin1Char(' ') + why)) +
            QStringList{discardedLine(m_output)});
        return {};
    } else if (decoder.damaged()) {
        return sourceDamaged(decoder);
    }
    if (!file.commit())
        return failed(m_output, FileWriteErrorText(file.error(), m_output));

    TFileConversion::Report r;
    r.outcome =
        cancelled ? TFileConversion::Outcome::Cancelled : TFileConversion::Outcome::Converted;
    if (!cancelled && tags.TagKind != 0) {
        TEncodeID3Tag job;
        job.Armed = true;
        job.TargetPath = m_output;
        job.Tag = tags;
        TID3v1 v1;
        TID3v2 v2;
        r.tagged = WriteJobTags(job, v1, v2);
    }
    r.outputBytes = QFileInfo(m_output).size();
    r.rate = info.freq;
    r.channels = info.chans == 1 ? 1 : 2;
    r.minutes = seconds / 60.0;
    return r;
}

} // namespace

TTagRecord OggCommentTags(const QList<QByteArray> &comments) {
    TTagRecord t;
    if (comments.isEmpty())
        return t;
    t.TagKind = 2;
    // Each field is named with its "=": a name that only begins like one (ARTISTSORT)
    // must not take its place.
    const std::pair<const char *, QString TTagRecord::*> fields[] = {
        {"ARTIST=", &TTagRecord::V2Artist},  {"ALBUM=", &TTagRecord::V2Album},
        {"TITLE=", &TTagRecord::V2Title},    {"TRACKNUMBER=", &TTagRecord::V2Track},
        {"GENRE=", &TTagRecord::V2Genre},    {"DATE=", &TTagRecord::V2Year},
        {"COMMENT=", &TTagRecord::V2Comment}};
    for (const QByteArray &raw : comments) {
        const QString comment = QString::fromUtf8(raw);
        for (const auto &[name, member] : fields) {
            const QLatin1String prefix(name);
            if (!comment.startsWith(prefix, Qt::CaseInsensitive))
                continue;
            const QString value = tagText(comment.mid(prefix.size()));
            t.*member = member == &TTagRecord::V2Track ? trackOrOne(value) : value;
        }
    }
    return t;
}

TTagRecord WmaAttributeTags(const TTagsData &a) {
    TTagRecord t;
    t.TagKind = 2;
    t.V2Artist = tagText(a.author);
    t.V2Album = tagText(a.album);
    t.V2Title = tagText(a.title);
    t.V2Track = trackOrOne(tagText(a.trackNumber));
    t.V2Year = tagText(a.year);
    t.V2Genre = tagText(a.genre);
    t.V2Comment = tagText(a.description);
    t.V2Composer = tagText(a.composer);
    t.V2Copyright = tagText(a.copyright);
    t.V2Link = tagText(a.url);
    t.V2Encoder = tagText(a.encodedBy);
    return t;
}

TFileConversion::Report TFileConversion::run(const Request &request, const Callbacks &callbacks) {
    Conversion conversion(request, callbacks);
    return conversion.run();
}
