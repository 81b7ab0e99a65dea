#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The fuzzer's input as Qt bytes.
inline QByteArray fuzzBytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Writes the input to this process's own file with the given extension ("mp3") and
// returns its path, for readers that take a path.
QString fuzzFile(const uint8_t *data, size_t size, const char *extension);

// A folder of this process for readers that write beside their input.
QString fuzzFolder();
