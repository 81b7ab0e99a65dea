#pragma once

#include <QString>

// The program's own addresses, set by the build (ZV_HOMEPAGE_URL and friends in
// CMakeLists.txt), so a release can name its real site in one place.
inline QString ZelvanoreHomepageUrl() {
    return QStringLiteral(ZV_HOMEPAGE_URL);
}
// Where the version file is asked for unless the settings name another address.
inline QString ZelvanoreVersionFeedUrl() {
    return QStringLiteral(ZV_VERSION_FEED_URL);
}
inline QString ZelvanoreMakerMail() {
    return QStringLiteral(ZV_MAKER_MAIL);
}
inline QString LameHomepageUrl() {
    return QStringLiteral("https://lame.sourceforge.io/");
}
