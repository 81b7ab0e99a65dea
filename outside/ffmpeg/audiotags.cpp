#include "outside/ffmpeg/audiotags.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <QHash>
#include <QSet>

namespace {

QByteArray vorbisName(const QByteArray &key) {
    static const QHash<QByteArray, QByteArray> names = {
        {"track", "TRACKNUMBER"}, {"disc", "DISCNUMBER"},        {"album_artist", "ALBUMARTIST"},
        {"comment", "COMMENT"},   {"publisher", "ORGANIZATION"}, {"encoded_by", "ENCODED-BY"},
    };
    const QByteArray lower = key.toLower();
    return names.value(lower, key.toUpper());
}

bool technical(const QByteArray &key) {
    static const QSet<QByteArray> keys = {"major_brand",   "minor_version", "compatible_brands",
                                          "creation_time", "handler_name",  "vendor_id",
                                          "wmfsdkversion", "wmfsdkneeded",  "isvbr"};
    return keys.contains(key.toLower());
}

void append(const AVDictionary *dict, QList<QByteArray> &out, QSet<QByteArray> &seen) {
    const AVDictionaryEntry *entry = nullptr;
    while ((entry = av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        const QByteArray key(entry->key);
        if (key.isEmpty() || technical(key))
            continue;
        const QByteArray line = vorbisName(key) + '=' + QByteArray(entry->value);
        if (seen.contains(line))
            continue;
        seen.insert(line);
        out.append(line);
    }
}

} // namespace

QList<QByteArray> audioTagList(const AVDictionary *first, const AVDictionary *second) {
    QList<QByteArray> out;
    QSet<QByteArray> seen;
    append(first, out, seen);
    append(second, out, seen);
    return out;
}
