#pragma once

#include "outside/cddisc.h"

#include <QList>
#include <QString>

// The disc's identity as CDDB servers and the FreeDB cache know it, computed from the table
// of contents. Every track counts, data tracks too; offsets are MSF frames (LBA + 150).

// The CDDB disc id: eight upper-case hexadecimal digits.
QString CddbDiscId(const QList<CdTocEntry> &toc, qint32 leadoutLba);

// The query text of "cddb query": "discid ntracks offset1 ... offsetN seconds", with the
// disc id in lower case as servers expect it and the disc's length in whole seconds.
QString CddbQueryText(const QList<CdTocEntry> &toc, qint32 leadoutLba);

// The MusicBrainz disc id (28 characters of URL-safe Base64 of a SHA-1 over the audio
// session's table of contents). A data track at the end sits in a second session: it is
// left out and the audio session ends 11 400 sectors before it, as MusicBrainz counts an
// enhanced CD. Empty when the disc has no tracks.
QString MusicBrainzDiscId(const QList<CdTocEntry> &toc, qint32 leadoutLba);
