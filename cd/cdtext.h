#pragma once

#include <QString>
#include <QStringList>

// The disc's CD-Text ("TITLE0=..", "PERFORMER0=..", "GENRE0=..", "TITLE1=.." ...; see
// CdDisc::cdText) read as disc texts. Texts after the first empty one do not count.

// The texts up to the first empty one.
QStringList CdTextEntries(const QStringList &cdText);

// Whether the CD-Text can name the disc: its first text begins with "TITLE0" (any case).
bool CdTextIsUsable(const QStringList &cdText);

// The disc texts as the FreeDB cache gives them: artist (PERFORMER0, at most 500
// characters), album (TITLE0, at most 100), genre (GENRE0, at most 50), an empty year, then
// one title per "TITLE<n>" text (n not 0) in the order they come (at most 500 each),
// filled up with "CDText No TrackInfo <track>" to `trackCount` titles.
QStringList CdTextDiscTexts(const QStringList &cdText, int trackCount);
