#pragma once

#include "outside/consoletool.h"

#include <QString>

// The lame the program encodes with: where it is, its version and whether it is the
// multi-threaded build. Found once at start; without it encoding and decoding are off.
struct TLameInstallation {
    QString path; // empty when lame is neither in the plug-in folder nor on PATH
    LameProbeResult probe;
    bool multiThread = false;

    bool installed() const { return !path.isEmpty(); }

    static TLameInstallation find(const QString &pluginFolder);
};

// The error shown at start when lame cannot be found.
QString lameMissingText();
