#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class ReadOnlyFile;

// The descriptive part of an ASF (WMA/WMV) file's header: the attributes of the content
// description, extended content description, metadata and metadata library objects, the
// file properties and the format of the first audio stream. Only reads; every size and count from
// the file is checked against the bytes that are really there.
struct TAsfAttribute {
    // ASF data types as stored in the file.
    enum Type : quint16 {
        String = 0,
        Bytes = 1,
        Bool = 2,
        DWord = 3,
        QWord = 4,
        Word = 5,
        Guid = 6
    };
    QString name;
    Type type = String;
    QString text;       // String
    quint64 number = 0; // Bool, DWord, QWord, Word
    QByteArray bytes;   // Bytes, Guid
};

// The file properties object, as stored.
struct TAsfFileProperties {
    quint64 fileSize = 0;
    quint64 playDuration = 0; // 100 ns units, preroll included
    quint64 preroll = 0;      // milliseconds
    quint32 flags = 0;        // bit 0 broadcast, bit 1 seekable
    quint32 maxBitrate = 0;   // bits per second
};

// The format of an audio stream, from its stream properties object.
struct TAsfAudioStream {
    quint16 formatTag = 0;
    quint16 channels = 0;
    quint32 samplerate = 0;
    quint32 bytesPerSecond = 0;
};

// One walk over the header objects serves the tag reader and the file list's info reader.
struct TAsfHeader {
    // In file order. The content description object gives "Title", "Author",
    // "Copyright", "Description" and "Rating" (strings, only when not empty). The file
    // properties object gives "FileSize" (QWord), "Duration" (QWord, play time without
    // the preroll, 100 ns units) and "Bitrate" (DWord, maximum bit rate), first.
    QList<TAsfAttribute> attributes;
    bool hasFileProperties = false;

    // For the info reader, from the objects the header object counts (at most 4096) at
    // the top level only: the last complete file properties object and the first audio
    // stream. Both stay empty when a counted object's size is impossible. A damaged
    // object that is framed correctly (a broken tag object, say) does not hide them:
    // the walk goes on behind it, though the status is Damaged.
    std::optional<TAsfFileProperties> fileProperties;
    std::optional<TAsfAudioStream> audioStream;
    // An extended stream properties object gives a stream a peak bit rate (its alternate
    // data bitrate) other than its average one (its data bitrate).
    bool peakDiffersFromAverage = false;

    // Whether the content is encoded with a variable bit rate: the "IsVBR" attribute where
    // the file stores one (as a boolean); otherwise what the writer leaves only for such
    // content: a "VBRPeak" or "ASFLeakyBucketPairs" attribute, or a stream whose peak bit
    // rate differs from its average.
    bool isVbr() const;

    enum class Status { Ok, NotFound, ReadError, NotAsf, Damaged };
    Status read(const QString &path);
    // The same over a file the caller has tried to open (NotFound, ReadError when it is
    // not open).
    Status read(ReadOnlyFile &file);
};
