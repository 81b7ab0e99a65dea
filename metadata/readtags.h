#pragma once

#include <QString>
#include <QtGlobal>

class TID3v1;
class TID3v2;

// Both tags of a file in one record, each text cut to the length the editors show.
struct TTagRecord {
    // 0 none, 1 ID3v1 only, 2 ID3v2 only, 3 both, 255 read error.
    quint8 TagKind = 0;

    QString V1Title, V1Artist, V1Album; // 30
    QString V1Year;                     // 4
    QString V1Comment;                  // 30
    QString V1Track = QStringLiteral("0");
    quint8 V1GenreID = 255; // 255 when the stored number names no genre
    QString V1Genre;        // 30

    QString V2Title, V2Artist, V2Album;                    // 255
    QString V2Track;                                       // 9
    QString V2Year;                                        // 4
    QString V2Genre;                                       // 25
    QString V2Comment, V2Composer, V2Encoder, V2Copyright; // 255
    QString V2Language;                                    // 30
    QString V2Link;                                        // 255
};

// Reads the ID3v1 and the ID3v2 tag of a file through the shared tag objects. A file with
// only an ID3v1 tag also fills the V2 fields and `v2`, so that a following ID3v2 save
// carries the ID3v1 values. When a tag cannot be read and `reportErrors` is set, TagKind
// is 255 and `errorText` gets the message for the error box; otherwise the record stays
// as far as it was filled.
TTagRecord ReadTags(const QString &path, bool reportErrors, TID3v1 &v1, TID3v2 &v2,
                    QString *errorText = nullptr);

// "Es ist ein Fehler beim lesen der Datei %s aufgetreten!"
QString ReadTagsErrorText(const QString &path);
