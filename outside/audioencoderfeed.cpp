#include "outside/audioencoderfeed.h"

#include "outside/audiowavheader.h"
#include "outside/logging.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {
// A child that takes nothing for this long has hung; it is killed.
constexpr int StallTimeoutMs = 60000;
constexpr int WaitSliceMs = 100;
constexpr qsizetype MaxStderr = 64 * 1024;
} // namespace

AudioEncoderFeed::AudioEncoderFeed(AudioPcmSource &source) : m_source(source) {}

AudioEncoderFeed::~AudioEncoderFeed() {
    if (m_process)
        stop();
}

bool AudioEncoderFeed::start(const QString &program, const QStringList &arguments) {
    if (m_process)
        return m_error.set(AudioError::Already);
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(QIODevice::ReadWrite);
    if (!m_process->waitForStarted()) {
        m_stderr = m_process->errorString();
        logToolStartFailed(program, arguments, m_stderr);
        reap(0);
        return m_error.set(AudioError::Create);
    }
    m_pid = m_process->processId();
    logToolStarted(m_pid, program, arguments);
    m_written = 0;
    m_total = m_source.lengthBytes();
    m_headerWritten = false;
    return m_error.set(AudioError::Ok);
}

bool AudioEncoderFeed::writeHeaderOnce() {
    if (m_headerWritten)
        return true;
    m_headerWritten = true;
    return writeAll(audioWavHeader(m_source.info(), -1));
}

void AudioEncoderFeed::collectStderr() {
    if (!m_process)
        return;
    m_stderr += QString::fromLocal8Bit(m_process->readAllStandardError());
    if (m_stderr.size() > MaxStderr)
        m_stderr = m_stderr.right(MaxStderr);
}

bool AudioEncoderFeed::writeAll(const QByteArray &data) {
    if (!m_process || m_process->state() != QProcess::Running)
        return false;
    if (m_process->write(data) != data.size())
        return false;
    QElapsedTimer stalled;
    stalled.start();
    qint64 left = m_process->bytesToWrite();
    while (left > 0) {
        m_process->waitForBytesWritten(WaitSliceMs);
        collectStderr();
        if (m_process->state() != QProcess::Running)
            return false;
        const qint64 now = m_process->bytesToWrite();
        if (now < left)
            stalled.restart();
        else if (stalled.elapsed() > StallTimeoutMs)
            return false;
        left = now;
    }
    return true;
}

qint64 AudioEncoderFeed::feedBlock(qint64 maxBytes) {
    if (!m_process) {
        m_error.set(AudioError::Handle);
        return -1;
    }
    const QByteArray block = m_source.read(maxBytes);
    if (block.isEmpty()) {
        if (m_source.errorGetCode() != AudioError::Ok) {
            m_error.set(m_source.errorGetCode());
            reap(2000);
            return -1;
        }
        return 0;
    }
    return writePcm(block) ? block.size() : -1;
}

bool AudioEncoderFeed::writePcm(const QByteArray &pcm) {
    if (!m_process)
        return m_error.set(AudioError::Handle);
    if (!writeHeaderOnce() || !writeAll(pcm))
        return failChild();
    m_written += pcm.size();
    return m_error.set(AudioError::Ok);
}

bool AudioEncoderFeed::failChild() {
    // The child died or stopped reading: what it said on stderr tells the user why.
    reap(2000);
    return m_error.set(AudioError::Unknown);
}

bool AudioEncoderFeed::finish(int timeoutMs) {
    if (!m_process)
        return m_error.set(AudioError::Handle);
    if (!writeHeaderOnce())
        return failChild();
    m_process->closeWriteChannel();
    const bool done = m_process->waitForFinished(timeoutMs);
    collectStderr();
    if (!done) {
        reap(0);
        return m_error.set(AudioError::Unknown);
    }
    const bool ok = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    reap(0);
    return m_error.set(ok ? AudioError::Ok : AudioError::Unknown);
}

void AudioEncoderFeed::stop(int graceMs) {
    if (!m_process)
        return;
    m_cancelled = true;
    reap(graceMs);
}

// Closes standard input, gives the child `graceMs` to end, kills it otherwise, and
// always waits for it so no zombie stays behind.
void AudioEncoderFeed::reap(int graceMs) {
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->closeWriteChannel();
        if (graceMs <= 0 || !m_process->waitForFinished(graceMs)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    collectStderr();
    if (m_process->state() == QProcess::NotRunning &&
        m_process->exitStatus() == QProcess::NormalExit)
        m_exitCode = m_process->exitCode();
    if (m_pid != 0)
        logToolEnded(m_pid, m_process->program(), m_process->exitStatus() == QProcess::CrashExit,
                     m_process->exitCode());
    m_process.reset();
    m_pid = 0;
}

bool AudioEncoderFeed::run(qint64 blockBytes, const BlockCallback &perBlock) {
    for (;;) {
        const qint64 n = feedBlock(blockBytes);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (perBlock && !perBlock(m_written, m_total)) {
            stop();
            return false;
        }
    }
    return finish();
}

bool AudioEncoderFeed::isActive() const {
    return m_process && m_process->state() == QProcess::Running;
}

int AudioEncoderFeed::percent() const {
    if (m_total <= 0)
        return 0;
    return int(qMin<qint64>(100, m_written * 100 / m_total));
}
