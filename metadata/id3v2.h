#pragma once

#include <QString>
#include <QtGlobal>

// The text tag: the common text frames of a version 2.2, 2.3 or 2.4 tag as plain fields.
// Saving changes only the frames whose field differs from what the file holds and keeps
// every other frame (pictures, lyrics, user texts, replay gain ...). A new tag is written as
// version 2.3; an existing 2.2 or 2.4 tag keeps its version, since turning it into 2.3
// would mean rewriting frames the text tag does not understand.
class TID3v2 {
public:
    TID3v2() { Clear(); }
    void Clear();

    bool ReadFromFile(const QString &path);
    bool SaveToFile(const QString &path);
    bool RemoveFromFile(const QString &path);
    // Why the last SaveToFile or RemoveFromFile answered false, for the user.
    QString LastErrorText() const { return m_errorText; }

    bool Exists = false;
    quint8 VersionID = 0;
    quint32 Size = 0; // whole tag size, 0 when none

    // Setters trim blanks and control characters at both ends.
    QString Title() const { return m_title; }
    QString Artist() const { return m_artist; }
    QString Album() const { return m_album; }
    quint16 Track() const { return m_track; }
    QString TrackString() const { return m_trackString; }
    QString Year() const { return m_year; }
    QString Genre() const { return m_genre; }
    QString Comment() const { return m_comment; }
    QString Composer() const { return m_composer; }
    QString Encoder() const { return m_encoder; }
    QString Copyright() const { return m_copyright; }
    QString Language() const { return m_language; }
    QString Link() const { return m_link; }

    void SetTitle(const QString &v);
    void SetArtist(const QString &v);
    void SetAlbum(const QString &v);
    void SetTrack(quint16 v) { m_track = v; }
    void SetYear(const QString &v);
    void SetGenre(const QString &v);
    void SetComment(const QString &v);
    void SetComposer(const QString &v);
    void SetEncoder(const QString &v);
    void SetCopyright(const QString &v);
    void SetLanguage(const QString &v);
    void SetLink(const QString &v);

    // Largest part of a text frame the reader looks at; pictures are never loaded.
    static constexpr qint64 kTextFrameCap = 2048;

    // The managed fields as plain values, so reading and saving share one decoder.
    struct Fields {
        QString title, artist, album, trackString, year, genre, comment, composer, encoder,
            copyright, language, link;
        quint16 track = 0;
    };

private:
    void setFields(const Fields &f);
    Fields fields() const;

    QString m_title, m_artist, m_album, m_trackString, m_year, m_genre, m_comment, m_composer,
        m_encoder, m_copyright, m_language, m_link;
    quint16 m_track = 0;
    QString m_errorText;
};
