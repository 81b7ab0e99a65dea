#pragma once

#include <QString>
#include <QStringList>

// The start-up version check's equivalent: do the audio libraries load and initialise,
// and can they decode every kind the program lists?
struct AudioLibraryReport {
    bool ok = false;
    QString ffmpegVersion; // libavformat's version at run time, e.g. "59.27.100"
    QString sdlVersion;    // e.g. "2.26.5"
    QString sdlDriver;     // the audio driver SDL chose; empty when none initialised
    QStringList missing;   // demuxers or decoders that are not there
};

AudioLibraryReport audioLibraryCheck();
