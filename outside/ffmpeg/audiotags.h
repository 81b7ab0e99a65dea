#pragma once

#include <QByteArray>
#include <QList>

struct AVDictionary;

// Turns FFmpeg's tag dictionaries into the library's comment list: "NAME=value" UTF-8
// strings. FFmpeg renames some Vorbis comments to its own generic keys (TRACKNUMBER
// becomes "track", DESCRIPTION "comment"); they get their Vorbis names back, so a caller
// reads every kind the way the conversions read an Ogg file. `first` is searched before
// `second`; an entry already given is not repeated. Technical container keys are left out.
QList<QByteArray> audioTagList(const AVDictionary *first, const AVDictionary *second);
