#pragma once

// Sound files for the audio-engine tests, made by ffmpeg in the test's own folder.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

// Writes `seconds` of a 440 Hz sine to `path`; `extra` are ffmpeg output options
// (channels, rate, codec, metadata). True when ffmpeg succeeded.
inline bool makeSineFixture(const QString &path, const QStringList &extra, double seconds = 2.0,
                            int rate = 44100) {
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2")
                         .arg(rate)
                         .arg(seconds)};
    args << extra << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForFinished(120000))
        return false;
    return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}
