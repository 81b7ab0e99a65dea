#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// Reads `device` to its end, but never more than `limit` + 1 bytes: a result longer than
// `limit` means the file is too large. Memory grows with what is really read; a plain
// read(limit + 1) would reserve the whole limit for every small file.
QByteArray readAtMost(QIODevice &device, qint64 limit);
