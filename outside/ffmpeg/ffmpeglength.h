#pragma once

#include <QString>
#include <QtGlobal>

// audioCountSampleFrames (outside/audiolength.h) as FFmpeg does it.
qint64 ffmpegCountSampleFrames(const QString &path, int rate);
