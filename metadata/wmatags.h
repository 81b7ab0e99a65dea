#pragma once

#include <QString>
#include <QtGlobal>

class Prompter;

// The descriptive attributes of a WMA file, as the WMA conversion carries them into the
// new MP3's tags. The short texts hold at most 255 characters.
struct TTagsData {
    QString encodedBy;
    QString sdkVersion;
    QString genre;
    QString author;
    QString title;
    QString album;
    QString composer;
    QString url;
    QString trackNumber;
    QString year;
    QString copyright;
    QString description; // any length
    QString lyrics;      // any length
    quint32 bitrate = 0; // bits per second
    qint64 duration = 0; // milliseconds
    qint64 fileSize = 0; // bytes
    bool isVBR = false;
};

// Fills `tags` from the file's ASF header (cleared first). False without a message when
// the file does not exist; false after the error box "Sorry ,Could not load the WMA Tag"
// when it is no ASF file or its header is damaged or unreadable.
bool ReadWmaTags(const QString &path, TTagsData &tags, Prompter &prompter);
