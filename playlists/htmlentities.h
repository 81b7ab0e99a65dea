#pragma once

#include <QString>

// Replaces the HTML character entities that playlists exported from web pages carry
// ("&eacute;", "&#233;", "&amp;", ...) by their characters. An entity ending in ";" that
// is not known becomes a blank; an "&" without ";" within the next 8 characters is kept
// as it stands.
QString DecodeHtmlEntities(const QString &text);
