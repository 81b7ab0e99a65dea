#pragma once

#include "metadata/id3v2common.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>
#include <vector>

// Frame kinds found through TID3v2FrameDescriptionData.
enum class TID3v2FrameKind {
    Title,
    Artist,
    Album,
    Track,
    Year,
    Genre,
    Comment,
    Composer,
    Encoder,
    Copyright,
    Language,
    Link,
    Picture,
};

struct TID3v2FrameDescriptionData {
    TID3v2FrameKind kind;
    const char *id22;
    const char *id23;
    const char *id24;
    const char *description;
};
const TID3v2FrameDescriptionData &FrameDescription(TID3v2FrameKind kind);
// The frame id of a kind for a tag version (2, 3 or 4).
QByteArray FrameIdFor(TID3v2FrameKind kind, quint8 version);

// One frame as read or to be written. A frame that is compressed, encrypted or carries
// unknown format flags is not parsable: its data stays exactly as stored.
class TID3v2Frame {
public:
    TID3v2Frame(quint8 version, const QByteArray &id) : VersionID(version), FrameID(id) {}

    quint8 VersionID;
    QByteArray FrameID;
    quint8 StatusFlags = 0;
    quint8 FormatFlags = 0;
    bool Parsable = true;
    bool Grouped = false;
    quint8 GroupID = 0;
    QByteArray Data; // without group byte and data length indicator when parsable
    bool ForceUnicode = false;

    bool isTextFrame() const {
        return FrameID.startsWith('T') && FrameID != "TXXX" && FrameID != "TXX";
    }
    bool isPictureFrame() const { return FrameID == "APIC" || FrameID == "PIC"; }

    // First value of a text frame ("T..." except the user text frame).
    QString text() const;
    // Replaces the data by the text: encoding 0, or 1 when needed; no terminating zero.
    void setText(const QString &text);

    // Comment ("COMM"/"COM") and user link ("WXXX"/"WXX") parts.
    QString description() const;
    QString commentText() const;
    QString linkUrl() const;
    void setComment(const QString &language, const QString &description, const QString &text);
    void setLink(const QString &description, const QString &url);

    struct Picture {
        QString mimeType; // 2.2 format "JPG"/"PNG" reads as "image/jpeg"/"image/png"
        quint8 pictureType = 0;
        QString description;
        QByteArray bytes;
    };
    std::optional<Picture> picture() const;
    void setPicture(const QString &mimeType, quint8 pictureType, const QString &description,
                    const QByteArray &bytes);

    // The frame as written into a tag of its version: header and body. With `unsync`
    // (version 2.4 only) the body is unsynchronised and the frame's flag set accordingly.
    QByteArray render(bool unsync) const;

private:
    // After new content: clear flags that no longer describe the data.
    void rebuilt();
};

// The frame-list tag: every frame of a tag, kept when the tag is written back.
class TID3v2Tag {
public:
    using Result = id3v2::Result;

    TID3v2Tag() { Clear(); }

    std::vector<TID3v2Frame> Frames;
    quint8 VersionID = 3;
    quint8 Revision = 0;
    bool Unsynchronisation = false;
    bool Compression = false;
    bool ExtendedHeader = false;
    bool Experimental = false;
    bool Footer = false;
    bool UnknownFlags = false;
    quint32 Padding = 0;
    quint32 TagSize = 0;
    quint32 TagSizeWithoutPadding = 0;
    bool Exists = false;
    bool UsePadding = true;
    bool UseClusterSize = true;
    QString FileName;
    bool ForceUnicode = false;
    // Set when the frame walk stopped at a frame that claimed more bytes than the tag
    // holds; the frames before it were read, the broken rest is not carried over.
    bool Damaged = false;
    // Text of the last "other" error (code 12) for the caller to show.
    QString LastError;

    void Clear();
    int ReadFromFile(const QString &path);
    int ReadFromStream(QIODevice &stream);
    // Writes the frame list into the file through a temporary file and an atomic rename
    // (or, for a tag region of at most one page that keeps its size, in place).
    int WriteToFile(const QString &path);
    // Writes into an open, seekable device (read and write). Not atomic: for files use
    // WriteToFile.
    int WriteToStream(QIODevice &stream);

    // The picture whose description equals `description` ("*" = any). `mimeType` is empty
    // when none was found.
    void GetPicture(QByteArray &picture, const QString &description, QString &mimeType,
                    quint8 *pictureType = nullptr) const;
    // "*" as description matches any picture, "*" as MIME type keeps the stored one.
    // No `picture` deletes the frame found; an empty one keeps its present bytes.
    void SetPicture(const QString &mimeType, quint8 pictureType,
                    const std::optional<QByteArray> &picture, const QString &description);
    void SetText(TID3v2FrameKind kind, const QString &text);
    QString GetText(TID3v2FrameKind kind) const;

    TID3v2Frame *FindFrame(const QByteArray &id);
    const TID3v2Frame *FindFrame(const QByteArray &id) const;
    void DeleteFrame(const TID3v2Frame *frame);
    TID3v2Frame &AddFrame(const QByteArray &id);

    // Header and frames, no padding (size field covers `padding` more bytes).
    QByteArray RenderTag(quint32 padding) const;

private:
    int planWrite(qint64 oldTagSize, qint64 fileSize, qint64 clusterSize, QByteArray &tag,
                  bool &inPlace);
};
