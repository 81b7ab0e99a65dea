#include "encoding/recordingsession.h"

#include "core/basserrortext.h"
#include "encoding/lameinvocation.h"
#include "outside/audioencoderfeed.h"
#include "outside/audiowavheader.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

namespace {

constexpr int Frequency = 44100;
constexpr int Channels = 2;
constexpr int BytesPerSecond = Frequency * Channels * 2;
constexpr qsizetype BlockBytes = BytesPerSecond / 1000 * TRecordingSession::BlockMs;

AudioChannelInfo recordedFormat(int channels) {
    AudioChannelInfo info;
    info.freq = Frequency;
    info.chans = channels;
    info.ctype = AudioStreamType::WavPcm;
    return info;
}

// The encoder feed wants a source for the stream's format; the recording writes its
// blocks itself, so this source only tells the format.
class RecordedFormat final : public AudioPcmSource {
public:
    AudioChannelInfo info() const override { return recordedFormat(Channels); }
    qint64 lengthBytes() override { return 0; }
    qint64 read(char *, qint64) override { return 0; }
    int errorGetCode() const override { return AudioError::Ok; }
};

// lame's own last words name the reason best ("Could not create …", "unrecognized option").
QString lameReason(const AudioEncoderFeed &feed) {
    const QStringList lines = feed.childErrorOutput().split(
        QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        return QStringLiteral("lame: ") + lines.last().trimmed();
    if (feed.exitCode() >= 0)
        return QStringLiteral("lame endete mit Code %1").arg(feed.exitCode());
    return QStringLiteral("lame ist abgestürzt oder nimmt keine Daten mehr an");
}

class Mp3Sink final : public TRecordingSink {
public:
    Mp3Sink(const QString &lame, const QString &switches) : m_lame(lame), m_switches(switches) {}

    bool open(const QString &path, QString &error) override {
        if (m_lame.isEmpty()) {
            error = QStringLiteral("Der Encoder lame wurde nicht gefunden.");
            return false;
        }
        QStringList arguments = lameStreamJobArguments(m_lame, m_switches, path);
        const QString program = arguments.takeFirst();
        m_feed = std::make_unique<AudioEncoderFeed>(m_format);
        if (!m_feed->start(program, arguments)) {
            error = QStringLiteral("Der Encoder lame kann nicht gestartet werden (%1).")
                        .arg(m_feed->childErrorOutput().trimmed());
            m_feed.reset();
            return false;
        }
        return true;
    }
    bool write(const QByteArray &pcm, QString &error) override {
        if (m_feed->writePcm(pcm))
            return true;
        error = lameReason(*m_feed);
        return false;
    }
    bool finish(QString &error) override {
        if (m_feed->finish())
            return true;
        error = lameReason(*m_feed);
        return false;
    }

private:
    QString m_lame;
    QString m_switches;
    RecordedFormat m_format;
    std::unique_ptr<AudioEncoderFeed> m_feed; // stops a running lame when dropped
};

// A WAV file of the program's own: written under a temporary name and put in place
// complete, so a failed recording leaves no torn file behind.
class WavSink final : public TRecordingSink {
public:
    explicit WavSink(int channels) : m_info(recordedFormat(channels == 1 ? 1 : 2)) {}

    bool open(const QString &path, QString &error) override {
        m_file = std::make_unique<QSaveFile>(path);
        if (!m_file->open(QIODevice::WriteOnly) || !m_file->write(audioWavHeader(m_info, 0))) {
            error = m_file->errorString();
            return false;
        }
        m_data = 0;
        return true;
    }
    bool write(const QByteArray &pcm, QString &error) override {
        const QByteArray data = m_info.chans == 1 ? mixToMono(pcm) : pcm;
        if (m_file->write(data) != data.size()) {
            error = m_file->errorString();
            return false;
        }
        m_data += data.size();
        return true;
    }
    bool finish(QString &error) override {
        const QByteArray header = audioWavHeader(m_info, m_data);
        if (!m_file->seek(0) || m_file->write(header) != header.size() || !m_file->commit()) {
            error = m_file->errorString();
            return false;
        }
        return true;
    }

private:
    static QByteArray mixToMono(const QByteArray &stereo) {
        QByteArray mono(stereo.size() / 2, Qt::Uninitialized);
        for (qsizetype in = 0, out = 0; in + 4 <= stereo.size(); in += 4, out += 2) {
            const int l = qFromLittleEndian<qint16>(stereo.constData() + in);
            const int r = qFromLittleEndian<qint16>(stereo.constData() + in + 2);
            qToLittleEndian<qint16>(qint16((l + r) / 2), mono.data() + out);
        }
        return mono;
    }

    AudioChannelInfo m_info;
    std::unique_ptr<QSaveFile> m_file;
    qint64 m_data = 0;
};

} // namespace

TRecordingSession::TRecordingSession(const TRecordingSettings &settings)
    : m_settings(settings), m_openCapture([](int device, int *error) {
          return std::unique_ptr<AudioCapture>(
              AudioRecorder::open(device, Frequency, Channels, error));
      }) {}

TRecordingSession::~TRecordingSession() {
    stop();
}

QString TRecordingSession::encoderFailedText(const QString &fileName, const QString &reason) {
    return QStringLiteral("Die Aufnahme wurde abgebrochen: %1\r\"%2\" ist unvollständig und "
                          "wird nicht als fertige Aufnahme übernommen.")
        .arg(reason, fileName);
}

QString TRecordingSession::deviceLostText(const QString &fileName) {
    return QStringLiteral("Das Aufnahmegerät ist nicht mehr verfügbar, die Aufnahme wurde "
                          "beendet.\rDas bis dahin Aufgenommene ist in \"%1\" gespeichert.")
        .arg(fileName);
}

std::unique_ptr<TRecordingSink> TRecordingSession::makeSink() const {
    if (m_settings.format == RecordingFormat::Wav)
        return std::make_unique<WavSink>(m_settings.wavChannels);
    return std::make_unique<Mp3Sink>(m_settings.lamePath, m_settings.lameSwitches);
}

bool TRecordingSession::start(const QString &fileName) {
    if (m_recorder)
        return true;
    m_error.clear();
    m_files.clear();
    m_pending.clear();
    m_counter = 1;
    m_seriesBytes = 0;
    m_levels = {};
    int code = AudioError::Ok;
    m_recorder = m_openCapture(m_settings.device, &code);
    if (!m_recorder) {
        m_error = BassErrorText(code);
        return false;
    }
    m_recorder->setGain(m_settings.gain);
    m_pattern = RecordingFileNamePattern(fileName);
    m_fileName = m_settings.newTrack ? RecordingTrackFileName(m_pattern, 1) : fileName;
    m_pauseWatch.reset();
    if (m_settings.newTrack)
        m_pauseWatch.emplace(m_settings.threshold, m_settings.pauseSeconds);
    if (!openFile()) {
        m_recorder.reset();
        return false;
    }
    m_recorder->start();
    return true;
}

bool TRecordingSession::openFile() {
    m_sink = makeSink();
    m_fileBytes = 0;
    QString reason;
    if (m_sink->open(m_fileName, reason))
        return true;
    m_sink.reset();
    m_error = reason;
    return false;
}

bool TRecordingSession::closeFile() {
    if (!m_sink)
        return true;
    QString reason;
    const bool complete = m_sink->finish(reason);
    m_sink.reset();
    if (complete)
        m_files << m_fileName;
    else
        m_error = encoderFailedText(m_fileName, reason);
    return complete;
}

void TRecordingSession::end() {
    m_sink.reset();
    m_recorder.reset();
    m_pending.clear();
    m_levels = {};
}

TRecordingSession::Event TRecordingSession::fail(Event event, const QString &text) {
    end();
    m_error = text;
    return event;
}

void TRecordingSession::setGain(int percent) {
    m_settings.gain = percent;
    if (m_recorder)
        m_recorder->setGain(percent);
}

qint64 TRecordingSession::recordedMs() const {
    return m_fileBytes * 1000 / BytesPerSecond;
}

TRecordingSession::Event TRecordingSession::process(const QByteArray &pcm, bool all) {
    m_pending += pcm;
    Event result = Event::None;
    qsizetype at = 0;
    while (m_pending.size() - at >= BlockBytes || (all && at < m_pending.size())) {
        const qsizetype n = qMin(BlockBytes, m_pending.size() - at);
        const QByteArray block = m_pending.mid(at, n);
        at += n;
        m_levels = audioPeakLevels(block.constData(), block.size(), Channels);
        QString reason;
        if (!m_sink->write(block, reason))
            return fail(Event::EncoderFailed, encoderFailedText(m_fileName, reason));
        m_fileBytes += n;
        m_seriesBytes += n;
        if (m_pauseWatch && m_pauseWatch->feed(m_seriesBytes * 1000 / BytesPerSecond, m_levels.left,
                                               m_levels.right)) {
            if (!closeFile())
                return fail(Event::EncoderFailed, m_error);
            m_fileName = RecordingTrackFileName(m_pattern, ++m_counter);
            if (!openFile())
                return fail(Event::EncoderFailed, encoderFailedText(m_fileName, m_error));
            result = Event::NewTrack;
        }
        if (m_settings.autoStop && recordedMs() > m_settings.stopSeconds * 1000LL) {
            const bool complete = closeFile();
            end();
            return complete ? Event::AutoStopped : Event::EncoderFailed;
        }
    }
    m_pending.remove(0, at);
    return result;
}

TRecordingSession::Event TRecordingSession::tick() {
    if (!m_recorder)
        return Event::None;
    // Read before taking: what was queued before the device went away is still recorded.
    const bool lost = m_recorder->deviceLost();
    const Event event = process(m_recorder->take(), lost);
    if (!m_recorder)
        return event;
    if (lost) {
        const bool complete = closeFile();
        const QString failure = m_error;
        end();
        m_error = complete ? deviceLostText(m_fileName) : failure;
        return complete ? Event::DeviceLost : Event::EncoderFailed;
    }
    if (m_settings.driveCheck && RecordingDriveShort(m_fileName, m_settings.mbStop)) {
        if (!stop())
            return Event::EncoderFailed;
        return Event::DriveShort;
    }
    return event;
}

bool TRecordingSession::stop() {
    if (!m_recorder)
        return true;
    m_recorder->pause();
    const Event event = process(m_recorder->take(), true);
    if (!m_recorder)
        return event != Event::EncoderFailed;
    const bool complete = closeFile();
    end();
    return complete;
}
