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

AudioEncoderFeed::AudioEncoderFeed(AudioDecoder &source) : source_(source) {}

AudioEncoderFeed::~AudioEncoderFeed() {
    if (process_)
        stop();
}

bool AudioEncoderFeed::start(const QString &program, const QStringList &arguments) {
    if (process_)
        return error_.set(AudioError::Already);
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program);
    process_->setArguments(arguments);
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->start(QIODevice::ReadWrite);
    if (!process_->waitForStarted()) {
        stderr_ = process_->errorString();
        logToolStartFailed(program, arguments, stderr_);
        reap(0);
        return error_.set(AudioError::Create);
    }
    pid_ = process_->processId();
    logToolStarted(pid_, program, arguments);
    written_ = 0;
    total_ = source_.lengthBytes();
    if (!writeAll(audioWavHeader(source_.info(), -1)))
        return failChild();
    return error_.set(AudioError::Ok);
}

void AudioEncoderFeed::collectStderr() {
    if (!process_)
        return;
    stderr_ += QString::fromLocal8Bit(process_->readAllStandardError());
    if (stderr_.size() > MaxStderr)
        stderr_ = stderr_.right(MaxStderr);
}

bool AudioEncoderFeed::writeAll(const QByteArray &data) {
    if (!process_ || process_->state() != QProcess::Running)
        return false;
    if (process_->write(data) != data.size())
        return false;
    QElapsedTimer stalled;
    stalled.start();
    qint64 left = process_->bytesToWrite();
    while (left > 0) {
        process_->waitForBytesWritten(WaitSliceMs);
        collectStderr();
        if (process_->state() != QProcess::Running)
            return false;
        const qint64 now = process_->bytesToWrite();
        if (now < left)
            stalled.restart();
        else if (stalled.elapsed() > StallTimeoutMs)
            return false;
        left = now;
    }
    return true;
}

qint64 AudioEncoderFeed::feedBlock(qint64 maxBytes) {
    if (!process_) {
        error_.set(AudioError::Handle);
        return -1;
    }
    const QByteArray block = source_.read(maxBytes);
    if (block.isEmpty()) {
        if (source_.errorGetCode() != AudioError::Ok) {
            error_.set(source_.errorGetCode());
            reap(2000);
            return -1;
        }
        return 0;
    }
    if (!writeAll(block)) {
        failChild();
        return -1;
    }
    written_ += block.size();
    error_.set(AudioError::Ok);
    return block.size();
}

bool AudioEncoderFeed::failChild() {
    // The child died or stopped reading: what it said on stderr tells the user why.
    reap(2000);
    return error_.set(AudioError::Unknown);
}

bool AudioEncoderFeed::finish(int timeoutMs) {
    if (!process_)
        return error_.set(AudioError::Handle);
    process_->closeWriteChannel();
    const bool done = process_->waitForFinished(timeoutMs);
    collectStderr();
    if (!done) {
        reap(0);
        return error_.set(AudioError::Unknown);
    }
    const bool ok = process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
    reap(0);
    return error_.set(ok ? AudioError::Ok : AudioError::Unknown);
}

void AudioEncoderFeed::stop(int graceMs) {
    if (!process_)
        return;
    cancelled_ = true;
    reap(graceMs);
}

// Closes standard input, gives the child `graceMs` to end, kills it otherwise, and
// always waits for it so no zombie stays behind.
void AudioEncoderFeed::reap(int graceMs) {
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        process_->closeWriteChannel();
        if (graceMs <= 0 || !process_->waitForFinished(graceMs)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    collectStderr();
    if (process_->state() == QProcess::NotRunning && process_->exitStatus() == QProcess::NormalExit)
        exitCode_ = process_->exitCode();
    if (pid_ != 0)
        logToolEnded(pid_, process_->program(), process_->exitStatus() == QProcess::CrashExit,
                     process_->exitCode());
    process_.reset();
    pid_ = 0;
}

bool AudioEncoderFeed::run(qint64 blockBytes, const BlockCallback &perBlock) {
    for (;;) {
        const qint64 n = feedBlock(blockBytes);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (perBlock && !perBlock(written_, total_)) {
            stop();
            return false;
        }
    }
    return finish();
}

bool AudioEncoderFeed::isActive() const {
    return process_ && process_->state() == QProcess::Running;
}

int AudioEncoderFeed::percent() const {
    if (total_ <= 0)
        return 0;
    return int(qMin<qint64>(100, written_ * 100 / total_));
}
