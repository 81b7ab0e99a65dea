#pragma once

#include <QString>

// The versions of the libraries the program runs with, as they report themselves.
struct LibraryVersions {
    QString ffmpeg; // av_version_info(), e.g. "5.1.6-0+deb12u1"
    QString sdl;    // e.g. "2.26.5"
    QString libcdio;
};

LibraryVersions libraryVersions();
