#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Byte-level pieces shared by the text tag (TID3v2) and the frame-list tag (TID3v2Tag).
namespace id3v2 {

// Text encodings of text, comment and picture frames.
enum Encoding : quint8 { Latin1 = 0, Utf16Bom = 1, Utf16BE = 2, Utf8 = 3 };

quint32 readBE32(const char *p);
quint32 readBE24(const char *p);
// A syncsafe integer; `ok` turns false when a byte has its top bit set.
quint32 readSyncsafe(const char *p, bool *ok = nullptr);
void writeBE32(char *p, quint32 v);
void writeBE24(char *p, quint32 v);
void writeSyncsafe(char *p, quint32 v);

// Inserts 0x00 after every 0xFF followed by 0x00 or a byte >= 0xE0, and after a final 0xFF.
QByteArray unsynchronise(const QByteArray &data);
// Turns every 0xFF 0x00 pair back into 0xFF.
QByteArray deunsynchronise(const QByteArray &data);

// A frame id is valid when every character is a digit or a capital letter.
bool isValidFrameId(const QByteArray &id);

// Decodes text of the given encoding up to its first terminator (one zero byte for
// encodings 0 and 3, one aligned zero unit for 1 and 2). An odd trailing UTF-16 byte is
// dropped; an unknown encoding reads as ISO-8859-1.
QString decodeText(quint8 encoding, const QByteArray &bytes);
// Length in bytes of a terminated string at `from` including its terminator, or the
// remaining length when it has none.
qsizetype terminatedLength(quint8 encoding, const QByteArray &bytes, qsizetype from);
// Encodes text, with a terminator when asked. Encoding 1 writes the mark FF FE and
// little-endian units.
QByteArray encodeText(quint8 encoding, const QString &text, bool terminate);
// Encoding 0 when every character fits ISO-8859-1, else encoding 1.
quint8 encodingFor(const QString &text, bool forceUnicode = false);
// Trims blanks and control characters at both ends.
QString trimText(const QString &text);

// The 10-byte tag header.
struct Header {
    bool present = false; // begins with "ID3"
    bool sizeValid = false;
    quint8 version = 0;
    quint8 revision = 0;
    quint8 flags = 0;
    quint32 bodySize = 0; // bytes after the header, footer excluded
    quint32 tagSize = 0;  // header + body (+ footer for 2.4 with the footer flag)
};
Header parseHeader(const QByteArray &first10);

// Whether the file itself may be opened for writing. Root ignores permission bits, so a
// file the user marked read-only (owner write bit cleared) counts as read-only as well.
// Such a file is still tagged, but only by replacing it whole.
bool isFileWritable(const QString &path);

// Result codes shared with TID3v2Tag.
enum Result {
    Done = 0,
    FileMissing = 1,
    TempFileNotCreated = 2,
    NotOpenedForReading = 3,
    NotOpenedForWriting = 4,
    ReadError = 6,
    WriteError = 7,
    CopyIncomplete = 8,
    NoTag = 9,
    BadVersion = 10,
    CompressedTag = 11,
    OtherError = 12,
};

// Replaces the first `oldTagSize` bytes of the file with `newTag`, keeping every byte
// behind them (audio, APEv2, Lyrics3, ID3v1). When `inPlace` is allowed, `newTag` is as
// long as the old region and that region is at most one page, the region is overwritten
// with a single write. Otherwise, and always for a read-only file, the whole file is
// written to a temporary file in the same folder and renamed over the original with the
// original's permissions, so a failure leaves the original untouched. `systemError` gets
// the system's error number of a failed write (0 when there was none).
int replaceTagRegion(const QString &path, qint64 oldTagSize, const QByteArray &newTag, bool inPlace,
                     int *systemError = nullptr);
// Largest region written in place.
constexpr qint64 kMaxInPlaceRegion = 4096;

} // namespace id3v2
