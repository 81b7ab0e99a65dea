#pragma once

#include "outside/audiodecoder.h"

#include <QByteArray>

// The canonical 44-byte RIFF/WAVE header for PCM in the stream's format.
// `dataBytes` < 0 means "length unknown" (a pipe): the data size and the RIFF size are
// both 0xFFFFFFFF, which lame and FFmpeg read as "until the input ends".
QByteArray audioWavHeader(const AudioChannelInfo &info, qint64 dataBytes);
