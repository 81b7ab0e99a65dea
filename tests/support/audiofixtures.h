#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small sound files for tests, made on the spot. Nothing here writes outside the folder
// it is given.
namespace AudioFixtures {

// A 16-bit PCM WAV file with a 440 Hz sine. False when it could not be written.
bool writeSineWav(const QString &path, double seconds = 1.0, int rate = 44100, int channels = 2);

// A 16-bit stereo 44.1 kHz WAV with a 440 Hz sine at `volume` of full scale, made by sox
// (the normalising tests want a file whose peak sox itself measures).
bool makeSoxSineWav(const QString &path, double seconds, double volume = 0.2);

// The peak sox's "stat" measures in sample steps of a `bits`-bit file (the larger of
// |Maximum| and |Minimum amplitude|); -1 when sox cannot read the file.
double soxPeak(const QString &path, int bits = 16);

// A short MP3 made by lame (128 kbit/s) in `folder`; the path, or empty on failure.
QString makeMp3(const QString &folder, const QString &name = QStringLiteral("sine.mp3"),
                double seconds = 1.0);

// Writes `seconds` of a 440 Hz sine to `path` through ffmpeg; `ffmpegOptions` are its
// output options (channels, codec, container, metadata). True when ffmpeg succeeded and
// the file is not empty.
bool makeSine(const QString &path, const QStringList &ffmpegOptions, double seconds = 2.0,
              int rate = 44100);

// Copies `source` into `folder` under `name` (replacing an older copy); the new path, or
// empty on failure. Tests write into such copies, never into a shared fixture.
QString copyInto(const QString &source, const QString &folder, const QString &name);

// Runs a program with an argument vector and waits up to two minutes; ok only when it
// started and ended with exit code 0.
struct ProcessResult {
    bool ok = false;
    QByteArray out;
    QByteArray err;
};
ProcessResult run(const QString &program, const QStringList &arguments);

QByteArray readAll(const QString &path);
bool writeAll(const QString &path, const QByteArray &bytes);

} // namespace AudioFixtures
