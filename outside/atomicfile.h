#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole file `path` through a temporary file in the same folder and
// an atomic rename, creating the folder when missing: a crash or a full disk leaves the
// old file or the new one, never a torn one. False when anything failed.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes);
