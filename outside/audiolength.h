#pragma once

#include <QString>
#include <QtGlobal>

// Counts the sample frames a compressed file decodes to, for containers that only
// estimate their length (ADTS AAC, MP3 without an index, WMA). Reading packets is enough
// where each packet carries its duration (a tenth of the time of decoding); the decoder's
// trimming of encoder delay and padding is subtracted. Returns -1 when the file cannot be read.
// `rate` is the rate the decoder delivers (packet times are converted to it).
qint64 audioCountSampleFrames(const QString &path, int rate);
