/*
 * Makes and measures audio files for the tests, partly in code and partly with lame, ffmpeg and
 * sox, which have to be installed. The external tools go through run(), which waits for the
 * program and reports success only for a normal exit with code 0. Failures come back as false, an
 * empty string or -1, so the calling test decides what to do. None of the functions creates a
 * missing folder.
 */
#include "support/audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace AudioFixtures {

bool writeSineWav(const QString &path, double seconds, int rate, int channels) {
    const qint64 frames = qint64(seconds * rate);
    // Two bytes for each 16-bit sample: 0.5 s at 8000 Hz in stereo are 4000 frames and 16000
    // bytes.
    const quint32 dataBytes = quint32(frames * channels * 2);
    QByteArray bytes;
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    };
    bytes += "RIFF";
    // The RIFF size leaves out its own 8 bytes, so of the 44-byte header 36 are added to the data.
    u32(36 + dataBytes);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(quint16(channels));
    u32(quint32(rate));
    u32(quint32(rate * channels * 2));
    u16(quint16(channels * 2));
    u16(16);
    bytes += "data";
    u32(dataBytes);
    for (qint64 i = 0; i < frames; ++i) {
        // The peak of 12000 stays well inside the 16-bit range, so the conversion cannot overflow.
        // Every channel gets the same sample.
        const auto sample = qint16(
            std::lround(12000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / rate)));
        for (int c = 0; c < channels; ++c)
            u16(quint16(sample));
    }
    return writeAll(path, bytes);
}

QString makeMp3(const QString &folder, const QString &name, double seconds) {
    // The suffix is appended, as in love.mp3.wav, so source and target never share a name. The WAV
    // is removed even if lame fails.
    const QString wav = QDir(folder).filePath(name + QStringLiteral(".wav"));
    const QString mp3 = QDir(folder).filePath(name);
    if (!writeSineWav(wav, seconds))
        return {};
    const ProcessResult r =
        run(QStringLiteral("lame"),
            {QStringLiteral("--silent"), QStringLiteral("-b"), QStringLiteral("128"), wav, mp3});
    QFile::remove(wav);
    return r.ok && QFile::exists(mp3) ? mp3 : QString();
}

bool makeSine(const QString &path, const QStringList &ffmpegOptions, double seconds, int rate) {
    QStringList args{
        QStringLiteral("-v"),
        QStringLiteral("error"),
        QStringLiteral("-y"),
        QStringLiteral("-f"),
        QStringLiteral("lavfi"),
        QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds)};
    // The caller's options stand after the input, so ffmpeg applies them to the output file.
    args << ffmpegOptions << path;
    return run(QStringLiteral("ffmpeg"), args).ok && QFileInfo(path).size() > 0;
}

QString copyInto(const QString &source, const QString &folder, const QString &name) {
    const QString target = QDir(folder).filePath(name);
    // QFile::copy does not overwrite, so an old target has to go first, made writable in case it
    // was read-only.
    if (QFile::exists(target)) {
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(target);
    }
    if (!QFile::copy(source, target))
        return {};
    // The copy takes over the source's permissions; tests must be able to change it even if the
    // source is write-protected.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
    return target;
}

ProcessResult run(const QString &program, const QStringList &arguments) {
    QProcess p;
    p.start(program, arguments);
    ProcessResult r;
    if (!p.waitForStarted() || !p.waitForFinished(120000)) {
        // After the kill the process still has to be waited for, or it would be destroyed while
        // running.
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    // A file that cannot be opened and an empty one give the same result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // QFile buffers its writes, so a full disk may show only at the flush.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
           f.flush();
}

bool makeSoxSineWav(const QString &path, double seconds, double volume) {
    return run(QStringLiteral("sox"),
               {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                QStringLiteral("16"), path, QStringLiteral("synth"), QString::number(seconds),
                QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("vol"),
                QString::number(volume)})
        .ok;
}

double soxPeak(const QString &path, int bits) {
    const ProcessResult r =
        run(QStringLiteral("sox"), {path, QStringLiteral("-n"), QStringLiteral("stat")});
    // sox prints its statistics to the error channel, not to standard output.
    const QString text = QString::fromUtf8(r.err);
    const auto mx =
        QRegularExpression(QStringLiteral("Maximum amplitude:\\s+(-?[0-9.]+)")).match(text);
    const auto mn =
        QRegularExpression(QStringLiteral("Minimum amplitude:\\s+(-?[0-9.]+)")).match(text);
    if (!r.ok || !mx.hasMatch() || !mn.hasMatch())
        return -1;
    // sox reports amplitudes as fractions of full scale: a maximum of 0.5 and a minimum of -0.4
    // give 16384 at 16 bits and 64 at 8. A real peak is never negative, which keeps -1 free for
    // failure.
    const double full = bits == 8 ? 128.0 : 32768.0;
    return qMax(std::abs(mx.captured(1).toDouble()), std::abs(mn.captured(1).toDouble())) * full;
}

} // namespace AudioFixtures
