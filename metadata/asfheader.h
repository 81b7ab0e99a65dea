#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// The descriptive part of an ASF (WMA/WMV) file's header: the attributes of the content
// description, extended content description, metadata and metadata library objects, and
// the file properties. Only reads; every size and count from the file is checked against
// the bytes that are really there.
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

struct TAsfHeader {
    // In file order. The content description object gives "Title", "Author",
    // "Copyright", "Description" and "Rating" (strings, only when not empty). The file
    // properties object gives "FileSize" (QWord), "Duration" (QWord, play time without
    // the preroll, 100 ns units) and "Bitrate" (DWord, maximum bit rate), first.
    QList<TAsfAttribute> attributes;
    bool hasFileProperties = false;

    enum class Status { Ok, NotFound, ReadError, NotAsf, Damaged };
    Status read(const QString &path);
};
