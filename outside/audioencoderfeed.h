#pragma once

#include "outside/audioerror.h"
#include "outside/audiopcmsource.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;

// Feeds a PCM stream (a decoded file, a CD track) to a console encoder's standard input: the
// library's encoder add-on. The child gets an argument vector (never a shell), then a WAV header
// with "unknown length" and the PCM as it is decoded. The caller pulls block by block (so its
// window stays responsive and it can cancel), or lets run() loop with a callback.
// lame prints no progress when it reads standard input; progress here is bytes written
// against the stream's length.
class AudioEncoderFeed {
public:
    explicit AudioEncoderFeed(AudioPcmSource &source);
    // A feed still running is stopped early (stdin closed, the child waited for or killed).
    ~AudioEncoderFeed();
    AudioEncoderFeed(const AudioEncoderFeed &) = delete;
    AudioEncoderFeed &operator=(const AudioEncoderFeed &) = delete;

    // Starts `program` with `arguments`. False with Create when the program cannot be
    // started (its error text in childErrorOutput). A child that starts and ends at once
    // (lame refusing a switch) is no failed start: the first write reports it, with what it
    // said, whatever the timing.
    bool start(const QString &program, const QStringList &arguments);
    // Decodes up to `maxBytes` and writes them; the bytes fed, 0 when the source has ended,
    // -1 when the child died or stopped reading (it is then cleaned up; see errorGetCode).
    qint64 feedBlock(qint64 maxBytes);
    // Writes PCM the caller read from the source itself (a rip drops the seconds it cuts).
    // False when the child died or stopped reading (it is then cleaned up).
    bool writePcm(const QByteArray &pcm);
    // After the last block: closes standard input and waits for the encoder to finish.
    // True when it ended with exit code 0.
    bool finish(int timeoutMs = 120000);
    // Early end: closes standard input, waits up to `graceMs`, then kills. Never leaves a
    // zombie behind.
    void stop(int graceMs = 5000);

    // Called after each block with bytes written and the stream length; false cancels.
    using BlockCallback = std::function<bool(qint64 written, qint64 total)>;
    // Feeds everything and finishes; false on failure or cancel (the child is stopped).
    bool run(qint64 blockBytes, const BlockCallback &perBlock);

    bool isActive() const;
    bool wasCancelled() const { return m_cancelled; }
    qint64 bytesWritten() const { return m_written; }
    qint64 totalBytes() const { return m_total; }
    // Whole percent of the stream written (0..100).
    int percent() const;
    int errorGetCode() const { return m_error.code(); }
    // What the child wrote on standard error (its last 64 KiB), or why it did not start.
    QString childErrorOutput() const { return m_stderr; }
    // The child's exit code once it has ended, else -1.
    int exitCode() const { return m_exitCode; }
    // The child's process id while it runs (0 otherwise); tests use it to look for zombies.
    qint64 processId() const { return m_pid; }

private:
    bool writeAll(const QByteArray &data);
    // The WAV header goes ahead of the first PCM (or of the end of an empty stream).
    bool writeHeaderOnce();
    void collectStderr();
    void reap(int graceMs);
    bool failChild();

    AudioPcmSource &m_source;
    std::unique_ptr<QProcess> m_process;
    bool m_headerWritten = false;
    AudioErrorState m_error;
    QString m_stderr;
    qint64 m_written = 0;
    qint64 m_total = 0;
    qint64 m_pid = 0;
    int m_exitCode = -1;
    bool m_cancelled = false;
};
